// View 0 enlarged by the calling instance's sprite size on every side: the
// region the view-bound scripts test against.
#pragma once

#include "layer/GameLayer.h"

namespace fwl {

struct EnlargedView {
    double left, right, top, bottom;

    static EnlargedView Of(const Unit& me) {
        const double viewX = me.Get(var::view_xview, 0);
        const double viewY = me.Get(var::view_yview, 0);
        const double width = me.Get(var::sprite_width);
        const double height = me.Get(var::sprite_height);
        return {viewX - width, viewX + me.Get(var::view_wview, 0) + width, viewY - height,
                viewY + me.Get(var::view_hview, 0) + height};
    }
};

}  // namespace fwl
