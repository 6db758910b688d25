// Vortex: the swirling field a craft carries in front of its Tesla gun. It
// only draws itself: the owner places it, and the players' family collision
// handler treats it as a companion drone (tag "TeslaDrone"), paying for what
// it damages and absorbs with its life of 1000. The drawing fades as that
// life runs down and flickers by random mirroring, rotation and blend mode.
#include "common/PlayerWeapons.h"

using namespace fwl;
using namespace fwl::weapons;

namespace {

constexpr double kFullLife = 1000;

// 0.9 at full life, falling linearly to about 0.13 at life 1.
double AlphaOfLife(double life) { return (kFullLife - life) / -1300 + 0.9; }

}  // namespace

void fwl_Object_Vortex_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me[slot::vida] = kFullLife;
    me[slot::nombre] = "TeslaDrone";
}

void fwl_Object_Vortex_Step_0(CLiveInstance*, CLiveInstance*) {}

void fwl_Object_Vortex_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.CallNamed("draw_set_blend_mode", me.CallNamed("choose", bm_normal, bm_add));
    const double alpha = AlphaOfLife(me[slot::vida]);
    // Drawn one after the other: the order the generator is asked in is fixed.
    const Value xscale = me.CallNamed("choose", -1, 1);
    const Value yscale = me.CallNamed("choose", -1, 1);
    const Value angle = me.CallNamed("random", 360);
    me.CallNamed("draw_sprite_ext", sprite::vortex_SPR, me.Get(var::image_index), me.Get(var::x), me.Get(var::y),
                 xscale, yscale, angle, c_white, alpha);
    me.CallNamed("draw_set_blend_mode", bm_normal);
}
