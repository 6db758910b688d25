// Zeppelin: an airship crossing the top of the screen. It drops a parachuting
// soldier every two seconds, smokes once damaged, and shot down falls out of
// the picture in a trail of explosions, scoring once it has left the view.
#include "common/EnemyFlight.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

constexpr double kLife = 200;
constexpr double kPoints = 200;
constexpr double kDamagedBelow = 75;
constexpr double kDropEvery = 120;
constexpr double kFallAcceleration = 0.2;

}  // namespace

void fwl_Object_Zeppelin_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    enemy::StartEnemyBody(me, kLife);
    me[slot::tocado] = 0;
    me[slot::color_tocado] = MakeColourRgb(180, 80, 80);
    me.Set(var::hspeed, 5.5);
    me.Set(var::image_speed, 0.5);
    me[slot::contaAnim] = 0;
    me.Set(var::alarm, kDropEvery, 0);
}

// Soldiers keep dropping in every state, also while the airship falls.
void fwl_Object_Zeppelin_Alarm_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    enemy::Spawn(me.Get(var::x).Real() - 90, me.Get(var::y).Real() + 40, object::Parachuter);
    me.Set(var::alarm, kDropEvery, 0);
}

void fwl_Object_Zeppelin_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    enemy::FollowParallax(me);
    if (!enemy::InView(me)) {
        if (enemy::LifeUsedUp(me)) enemy::AddScore(me, kPoints);
        instance_destroy_direct(self);
    }
    if (me[slot::vida] >= kDamagedBelow) return;
    if (!enemy::LifeUsedUp(me)) {
        enemy::SmokeAround(me, enemy::kDamageSmoke, 100, -60, 120);
        return;
    }
    if (enemy::StartsDying(me)) enemy::BlowUpHull(me);
    enemy::SmokeAround(me, enemy::kDyingSmoke, 100, -100, 100);
    me.Set(var::vspeed, me.Get(var::vspeed).Real() + kFallAcceleration);
}

// The propellers turn half a turn apart.
void fwl_Object_Zeppelin_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const double colour = enemy::TakeHitTint(me);
    const double x = me.Get(var::x);
    const double y = me.Get(var::y);
    const Value anim = me[slot::contaAnim];
    me.CallNamed("draw_sprite_ext", sprite::helices_SPR, me.Call(fn::floor, anim), x - 14, y + 127, 1, 1, 0, colour, 1);
    me.CallNamed("draw_sprite_ext", sprite::zeppelin_SPR, me.Get(var::image_index), x, y, 1, 1, 0, colour, 1);
    me.CallNamed("draw_sprite_ext", sprite::helices_SPR, me.Call(fn::floor, anim.Real() + 2), x + 98, y + 127, 1, 1, 0,
                 colour, 1);
    me[slot::contaAnim] += 0.25;
    if (me[slot::contaAnim] > 4) me[slot::contaAnim] = 0;
}
