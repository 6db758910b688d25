// MantenerEnPantalla(): keeps a craft's sprite inside view 0; an edge that was
// crossed puts the craft back on it and pushes its speed away by 0.3. The
// horizontal and the vertical edge are handled independently.
#include "layer/GameLayer.h"

using namespace fwl;

CTaggedValue* fwl_Script_MantenerEnPantalla(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv) {
    const Unit me(self, other);
    const double viewX = me.Get(var::view_xview, 0);
    const double viewY = me.Get(var::view_yview, 0);
    const double viewW = me.Get(var::view_wview, 0);
    const double viewH = me.Get(var::view_hview, 0);
    const double xOffset = me.Get(var::sprite_xoffset);
    const double yOffset = me.Get(var::sprite_yoffset);
    const double width = me.Get(var::sprite_width);
    const double height = me.Get(var::sprite_height);

    const double x = me.Get(var::x);
    if (RealLess(x + xOffset - width, viewX)) {
        me.Set(var::x, viewX + xOffset);
        me.Set(var::hspeed, me.Get(var::hspeed).Real() + 0.3);
    } else if (RealGreater(x + xOffset, viewX + viewW)) {
        me.Set(var::x, viewX + viewW + xOffset - width);
        me.Set(var::hspeed, me.Get(var::hspeed).Real() - 0.3);
    }

    const double y = me.Get(var::y);
    if (RealLess(y - yOffset, viewY)) {
        me.Set(var::y, viewY + yOffset);
        me.Set(var::vspeed, me.Get(var::vspeed).Real() + 0.3);
    } else if (RealGreater(y - yOffset + height, viewY + viewH)) {
        me.Set(var::y, viewY + viewH + yOffset - height);
        me.Set(var::vspeed, me.Get(var::vspeed).Real() - 0.3);
    }
    return result;
}
