// Rocketeer: a soldier on a jet pack. He flies right, bobbing with his
// four-frame animation, and fires a rocket every 36 steps, alternately from
// two launch points 100 pixels apart; in the caves he keeps clear of the floor
// and the ceiling. Animated with the actor rig.
#include "common/EnemyFlight.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

constexpr int kOverlay = 0;
constexpr int kLauncher = 1;

constexpr double kLife = 60;
constexpr double kPoints = 250;
constexpr double kFireAt = 30;
constexpr double kCycleEndsAfter = 35;
constexpr double kLaunchShift = 100;
constexpr double kBob = 0.3;
constexpr double kBreakUpSpread = 100;

void Bob(const Unit& me) {
    const double vspeed = me.Get(var::vspeed);
    if (me[slot::frameActual] == 1) me.Set(var::vspeed, vspeed + kBob);
    else if (me[slot::frameActual] == 3) me.Set(var::vspeed, vspeed - kBob);
}

// From the launcher's place as the last End Step left it.
void FireRocket(const Unit& me) {
    const double x = enemy::PartX(me, kLauncher) + me[slot::cambiaDisparo].Real();
    const double y = enemy::PartY(me, kLauncher);
    enemy::Spawn(x, y, object::Rocket);
    enemy::Burst(me, x, y, slot::roce, 8);
    enemy::Burst(me, x, y, slot::simpleHumo, 3);
    me[slot::cambiaDisparo] = me[slot::cambiaDisparo] == 0 ? kLaunchShift : 0;
}

void Die(const Unit& me) {
    enemy::AddScore(me, kPoints);
    const double x = me.Get(var::x);
    const double y = me.Get(var::y);
    for (int i = 0; i < 3; ++i) {
        const double b = enemy::RandomRange(me, -kBreakUpSpread, kBreakUpSpread);
        const double a = enemy::RandomRange(me, -kBreakUpSpread, kBreakUpSpread);
        enemy::Spawn(x + a, y + b, object::Explosion);
    }
    instance_destroy_direct(me.self);
}

void KeepClearOfCaveWalls(const Unit& me) {
    const double vspeed = me.Get(var::vspeed);
    if (RealGreater(vspeed, 0.1)) me.Set(var::vspeed, vspeed - 0.1);
    else if (RealLess(vspeed, -0.1)) me.Set(var::vspeed, vspeed + 0.1);
    const double aheadX = me.Get(var::x).Real() + 100;
    const double y = me.Get(var::y);
    if (me.Call(fn::tile_layer_find, enemy::kCaveWallDepth, aheadX, y + 60) != -1) me.Set(var::vspeed, -4);
    else if (me.Call(fn::tile_layer_find, enemy::kCaveWallDepth, aheadX, y - 44) != -1) me.Set(var::vspeed, 4);
}

}  // namespace

void fwl_Object_Rocketeer_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me[slot::capa].SetRow(kLauncher, {-80, 40, 0, 0, 0, 0, 0});
    me[slot::capa].SetRow(kOverlay, {-61, -3, 0, 0, 0, 0, 0});
    me[slot::animacion].SetRow(0, {10, 3, 10, 3});
    me[slot::contaDisparo] = 0;
    me[slot::cambiaDisparo] = 0;
    me.Set(var::hspeed, 5.5);
    me.Set(var::vspeed, -0.6);
    enemy::StartEnemyBody(me, kLife);
    me[slot::fase] = "";
    me.Set(var::alarm, 1, 0);
    me.Run(fwl_Script_IniciaActor);
}

// The room's creation code has named the level by now.
void fwl_Object_Rocketeer_Alarm_0(CLiveInstance* self, CLiveInstance* other) {
    Unit(self, other)[slot::fase] = Global(global::fase);
}

void fwl_Object_Rocketeer_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    Bob(me);
    me[slot::contaDisparo] += 1;
    if (me[slot::contaDisparo] == kFireAt) FireRocket(me);
    if (enemy::LifeUsedUp(me)) Die(me);
    if (me[slot::fase] == "cavernas") KeepClearOfCaveWalls(me);
    enemy::FollowParallax(me);
    enemy::LeaveAtLeftEdge(me);
}

void fwl_Object_Rocketeer_Step_2(CLiveInstance* self, CLiveInstance* other) {
    Unit(self, other).Run(fwl_Script_UpdateActor);
}

// Only drawing closes the firing cycle.
void fwl_Object_Rocketeer_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const enemy::RigPen pen = enemy::RigPen::Scaled(me);
    pen.Body(me[slot::frameActual]);
    if (me[slot::contaDisparo] > kFireAt) {
        pen.Part(sprite::rocketcapa_SPR, 0, kOverlay);
        if (me[slot::contaDisparo] > kCycleEndsAfter) me[slot::contaDisparo] = 0;
    }
}
