// Machingun: a machine-gun barrel mounted on a carrier. While allowed and
// inside the view horizontally it points straight at the nearer craft, stays
// quiet for 180 counting steps, then fires five bullets six steps apart and
// starts over (211 counting steps a cycle). It has no life: it is outside the
// enemies' family.
#include "common/MountedGuns.h"
#include "code/MathFunctions.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

constexpr double kQuietSteps = 180;
constexpr double kCycleEnd = 210;        // the count passing this starts over
constexpr double kStepsBetweenShots = 5;  // a shot once the count passes this
constexpr float kBarrelLength = 100;
constexpr double kBulletSpeed = 10;
constexpr double kBulletDrift = 6;  // added to the bullet's hspeed

double DirectionTo(const Unit& me, const mount::Point& target) {
    return point_direction_direct(static_cast<float>(me.Get(var::x).Real()),
                                  static_cast<float>(me.Get(var::y).Real()), static_cast<float>(target.x),
                                  static_cast<float>(target.y));
}

void FireBullet(const Unit& me) {
    const double a = me.Get(var::image_angle);
    const double x = me.Get(var::x).Real() + lengthdir_x_direct(kBarrelLength, static_cast<float>(a));
    const double y = me.Get(var::y).Real() + lengthdir_y_direct(kBarrelLength, static_cast<float>(a));
    const double bullet = instance_create_direct(static_cast<float>(x), static_cast<float>(y), object::Disparo1);
    SetVarOf(bullet, var::direction, a);
    SetVarOf(bullet, var::image_angle, a);
    SetVarOf(bullet, var::image_xscale, -1);
    SetVarOf(bullet, var::image_yscale, -1);
    SetVarOf(bullet, var::speed, kBulletSpeed);
    SetVarOf(bullet, var::hspeed, VarOf(bullet, var::hspeed).Real() + kBulletDrift);
}

bool Idle(const Unit& me) { return me[slot::permiso] != 1 || !mount::InsideViewHorizontally(me); }

}  // namespace

void fwl_Object_Machingun_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me[slot::contador1] = 0;
    me[slot::contador2] = 0;
    me[slot::permiso] = 1;
    if (const std::optional<mount::Point> craft = mount::PlayerOnePosition()) {
        me.Set(var::image_angle, DirectionTo(me, *craft));
    }
}

void fwl_Object_Machingun_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const std::optional<mount::Point> target = Idle(me) ? std::nullopt : mount::NearerCraft(me);
    if (!target) {
        me.Set(var::image_index, 0);
        return;
    }
    me.Set(var::image_angle, DirectionTo(me, *target));
    me[slot::contador1] += 1;
    if (me[slot::contador1] <= kQuietSteps) {
        me.Set(var::image_index, 0);
        return;
    }
    if (me[slot::contador1] > kCycleEnd) {
        me[slot::contador1] = 0;
        me[slot::contador2] = 0;
    }
    me[slot::contador2] += 1;
    if (me[slot::contador2] <= kStepsBetweenShots) return;
    FireBullet(me);
    me[slot::contador2] = 0;
}

void fwl_Object_Machingun_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.CallNamed("draw_sprite_ext", me.Get(var::sprite_index), me.Get(var::image_index), me.Get(var::x),
                 me.Get(var::y), me.Get(var::image_xscale), me.Get(var::image_yscale), me.Get(var::image_angle),
                 me.Get(var::image_blend), me.Get(var::image_alpha));
}
