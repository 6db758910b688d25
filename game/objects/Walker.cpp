// Walker: a walking machine that marches right kicking up dust and launches a
// rocket steeply up and to the right every 101 steps. In the caves it hops
// along the ground tiles. Destroyed, it bursts into an explosion and ten
// falling flames.
#include "common/EnemyFlight.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

constexpr double kLife = 100;
constexpr double kPoints = 150;
constexpr double kFireAfter = 100;
constexpr double kFeetBelow = 65;
constexpr double kHop = -4;
constexpr double kGravity = 0.4;
constexpr int kFlames = 10;

// The feet are on the ground during these stretches of the walk.
bool FeetDown(double frame) {
    return (RealGreater(frame, 2) && RealLess(frame, 5)) || (RealGreater(frame, 6) && RealLess(frame, 10));
}

void LaunchRocket(const Unit& me) {
    me[slot::contadisparo] = 0;
    const double x = me.Get(var::x);
    const double y = me.Get(var::y);
    enemy::Burst(me, x, y, slot::roce, 8);
    const double rocket = enemy::Spawn(x + 20, y, object::Rocket);
    SetVarOf(rocket, var::direction, enemy::RandomRange(me, 50, 80));
    SetVarOf(rocket, var::speed, enemy::RandomRange(me, 5, 9));
}

void BurstIntoFlames(const Unit& me) {
    const double x = me.Get(var::x);
    const double y = me.Get(var::y);
    enemy::AddScore(me, kPoints);
    enemy::Spawn(x, y, object::Explosion);
    for (int i = 0; i < kFlames; ++i) {
        const double flame = enemy::Spawn(x, y, object::Llama);
        SetVarOf(flame, var::image_alpha, 1);
        SetSlotOf(flame, slot::escala, 1);
        SetVarOf(flame, var::hspeed, enemy::RandomRange(me, 2, 4));
        SetVarOf(flame, var::vspeed, enemy::RandomRange(me, -2, -8));
        SetSlotOf(flame, slot::status, "raruno");
    }
    instance_destroy_direct(me.self);
}

void FollowGround(const Unit& me) {
    const bool ground =
        me.Call(fn::tile_layer_find, enemy::kCaveWallDepth, me.Get(var::x), me.Get(var::y).Real() + kFeetBelow) != -1;
    me.Set(var::vspeed, ground ? kHop : me.Get(var::vspeed).Real() + kGravity);
}

}  // namespace

void fwl_Object_Walker_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    enemy::StartTintedBody(me, kLife);
    enemy::TakeParallaxBase(me);
    me.Set(var::direction, 0);
    me.Set(var::speed, 4.5);
    me.Set(var::image_speed, 0.4);
    me[slot::contadisparo] = 0;
    me[slot::fase] = "";
    me.Set(var::alarm, 1, 0);
}

// The room's creation code has named the level by now.
void fwl_Object_Walker_Alarm_0(CLiveInstance* self, CLiveInstance* other) {
    Unit(self, other)[slot::fase] = Global(global::fase);
}

void fwl_Object_Walker_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    if (FeetDown(me.Get(var::image_index))) {
        enemy::Burst(me, me.Get(var::x), me.Get(var::y).Real() + 70 + enemy::Random(me, 20), slot::humoTrail, 1);
    }
    me[slot::contadisparo] += 1;
    if (me[slot::contadisparo] > kFireAfter) LaunchRocket(me);
    if (enemy::LifeUsedUp(me)) BurstIntoFlames(me);
    if (!enemy::InView(me)) instance_destroy_direct(self);
    if (me[slot::fase] == "cavernas") FollowGround(me);
    enemy::FollowParallax(me);
}

// Mirrored to face its march; only the drawing is, not the collision box.
void fwl_Object_Walker_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const double colour = enemy::TakeHitTint(me);
    me.CallNamed("draw_sprite_ext", sprite::walker_SPR, me.Get(var::image_index), me.Get(var::x), me.Get(var::y), -1, 1,
                 0, colour, 1);
}
