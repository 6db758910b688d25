// Humo: a pooled smoke puff. The player-1 craft parks its puffs at
// x = -10000 and launches them with a position and a motion; a launched puff
// fades and grows while it drifts with the scroll, then parks itself again.
#include "layer/GameLayer.h"

using namespace fwl;

namespace {

constexpr double kParkedX = -10000;
constexpr double kFadePerStep = 0.01;
constexpr double kGrowthPerStep = 0.01;
constexpr double kDriftPerStep = 6;

void Park(const Unit& me) {
    me.Set(var::x, kParkedX);
    me.Set(var::hspeed, 0);
    me.Set(var::vspeed, 0);
    me.Set(var::image_alpha, 1);
    me.Set(var::image_xscale, 1);
    me.Set(var::image_yscale, 1);
}

}  // namespace

void fwl_Object_Humo_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    if (!RealGreater(me.Get(var::x), kParkedX)) return;
    if (!(me.Get(var::image_alpha) > 0)) {
        Park(me);
        return;
    }
    me.Set(var::image_alpha, me.Get(var::image_alpha).Real() - kFadePerStep);
    me.Set(var::image_xscale, me.Get(var::image_xscale).Real() + kGrowthPerStep);
    me.Set(var::image_yscale, me.Get(var::image_yscale).Real() + kGrowthPerStep);
    me.Set(var::x, me.Get(var::x).Real() + kDriftPerStep);
}

void fwl_Object_Humo_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.CallNamed("draw_sprite_ext", me.Get(var::sprite_index), me.Get(var::image_index), me.Get(var::x),
                 me.Get(var::y), me.Get(var::image_xscale), me.Get(var::image_yscale), me.Get(var::image_angle),
                 me.Get(var::image_blend), me.Get(var::image_alpha));
}
