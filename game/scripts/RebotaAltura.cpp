// RebotaAltura(): a soft bounce inside the view's height: near the top or the
// bottom the vertical speed turns back by 0.1 per call, up to a speed of 2.
#include "layer/GameLayer.h"

using namespace fwl;

CTaggedValue* fwl_Script_RebotaAltura(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv) {
    const Unit me(self, other);
    const double y = me.Get(var::y);
    const double height = me.Get(var::sprite_height);
    if (RealLess(y, height)) {
        me.Set(var::vspeed, me.Get(var::vspeed).Real() + 0.1);
        if (me.Get(var::vspeed) > 2) me.Set(var::vspeed, 2);
    } else if (RealGreater(y, me.Get(var::view_hview, 0).Real() - height)) {
        me.Set(var::vspeed, me.Get(var::vspeed).Real() - 0.1);
        if (me.Get(var::vspeed) < -2) me.Set(var::vspeed, -2);
    }
    return result;
}
