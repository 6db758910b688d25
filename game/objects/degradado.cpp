// degradado: the level's translucent colour gradient, stretched over the
// whole view behind every instance.
#include "layer/GameLayer.h"

using namespace fwl;

namespace {

constexpr double kGradientWidthScale = 110;  // the 10-pixel strip over 1100 pixels
constexpr double kLeftMargin = 10;

}  // namespace

void fwl_Object_degradado_Create_0(CLiveInstance* self, CLiveInstance* other) { Unit(self, other)[slot::deg] = background::degCity; }

void fwl_Object_degradado_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Set(var::x, me.Get(var::view_xview, 0).Real() + kLeftMargin);
    me.Set(var::y, me.Get(var::view_yview, 0).Real() + kLeftMargin);
}

void fwl_Object_degradado_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Call(fn::draw_background_ext, me[slot::deg], me.Get(var::view_xview, 0).Real() - kLeftMargin,
            me.Get(var::view_yview, 0), kGradientWidthScale, 1, 0, c_white, 1);
}
