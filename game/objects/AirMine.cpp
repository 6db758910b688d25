// AirMine: a small homing mine the crafts release. It drifts forward, blinking
// for its first 100 steps, homes on the nearest destructible target within
// 250 pixels (horizontal speed 0 to 7, vertical -2 to 2, 0.1 per step) and
// otherwise settles to a drift of 5.8 to the right. It decides its own hits:
// touching anything of the enemies' family costs that 50 life and sets the
// mine off in its next step; so does a cave wall ahead in the caverns level.
#include "common/PlayerWeapons.h"
#include "world/InstanceFunctions.h"

#include <algorithm>

using namespace fwl;
using namespace fwl::weapons;

namespace {

constexpr double kTrailSteps = 100;
constexpr double kLaterDepth = -80;
constexpr double kLaterDepthAfter = 60;
constexpr double kHomingRange = 250;
constexpr double kCruiseSpeed = 5.8;
constexpr double kRelaxStep = 0.01;
constexpr double kHomingStep = 0.1;
constexpr double kMaxForward = 7;
constexpr double kMaxVertical = 2;
constexpr double kWallProbeAhead = 20;
constexpr double kHitDamage = 50;

// One step of `speed` toward `target`, by `amount`; unchanged when equal.
double Toward(double speed, double target, double amount) {
    if (RealGreater(speed, target)) return speed - amount;
    if (RealLess(speed, target)) return speed + amount;
    return speed;
}

void RelaxToCruise(const Unit& me) {
    me.Set(var::hspeed, Toward(me.Get(var::hspeed), kCruiseSpeed, kRelaxStep));
    me.Set(var::vspeed, Toward(me.Get(var::vspeed), 0, kRelaxStep));
}

// Accelerates toward the target within the limits; braking stops at 0, so the
// mine never flies backwards.
void HomeOn(const Unit& me, double target) {
    Burst(me, slot::ParticulasSobre, me.Get(var::x), me.Get(var::y), slot::minaLed2);
    const double x = me.Get(var::x);
    const double targetX = VarOf(target, var::x);
    const double hspeed = me.Get(var::hspeed);
    if (RealLess(targetX, x)) me.Set(var::hspeed, std::max(hspeed - kHomingStep, 0.0));
    else if (RealGreater(targetX, x)) me.Set(var::hspeed, std::min(hspeed + kHomingStep, kMaxForward));
    const double y = me.Get(var::y);
    const double targetY = VarOf(target, var::y);
    const double vspeed = me.Get(var::vspeed);
    if (RealLess(targetY, y)) me.Set(var::vspeed, std::max(vspeed - kHomingStep, -kMaxVertical));
    else if (RealGreater(targetY, y)) me.Set(var::vspeed, std::min(vspeed + kHomingStep, kMaxVertical));
}

}  // namespace

void fwl_Object_AirMine_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Set(var::hspeed, RandomRange(me, 5, 7));
    me.Set(var::vspeed, RandomRange(me, -1, 1));
    me.Set(var::image_speed, 0.5);
    me[slot::nombre] = "AirMine";
    me[slot::vida] = 1;
    // Without the craft the mine keeps its own height as the parallax base.
    me[slot::desfaseY] = CraftExists(me) ? VarOf(Global(global::JugadorId).Real(), var::y) : me.Get(var::y);
    const double x = me.Get(var::x);
    const double y = me.Get(var::y);
    Burst(me, slot::ParticulasSobre, x, y, slot::humoTrail);
    const double puffX = x + 4 + me.CallNamed("random", 4).Real();
    const double puffY = y + 4 + me.CallNamed("random", 4).Real();
    Burst(me, slot::ParticulasSobre, puffX, puffY, slot::balazo);
    me[slot::contador] = 0;
    me.Set(var::alarm, kLaterDepthAfter, 0);
}

void fwl_Object_AirMine_Alarm_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Set(var::depth, kLaterDepth);
}

void fwl_Object_AirMine_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    if (me[slot::contador] < kTrailSteps) {
        me[slot::contador] += 1;
        Burst(me, slot::ParticulasSobre, me.Get(var::x), me.Get(var::y), slot::minaLed2);
    }
    if (me.Get(var::x) < ViewRect::Of(me).x - me.Get(var::sprite_width).Real()) instance_destroy_direct(self);

    // Only destructible targets are sought; none near (or none at all) relaxes.
    const Value target = me.Call(fn::instance_nearest, me.Get(var::x), me.Get(var::y), object::Objetivos);
    const Value distance = me.Call(fn::distance_to_object, target);
    if (distance >= kHomingRange) RelaxToCruise(me);
    else HomeOn(me, target);

    if (me[slot::vida] < 1) {
        Burst(me, slot::ParticulasSobre, me.Get(var::x), me.Get(var::y), slot::simpleExplo);
        instance_destroy_direct(self);
    }
    if (IsCaveLevel(Global(global::fase)) &&
        CaveWallAt(me, me.Get(var::x).Real() + kWallProbeAhead, me.Get(var::y)) != kNoTile)
        me[slot::vida] = -1;
    if (CraftExists(me)) me.Run(fwl_Script_DesfaseY);
}

// Any member of the enemies' family: the mine goes off and takes 50 life.
void fwl_Object_AirMine_Collision_53(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me[slot::vida] = -1;
    Cell life = Unit(other, self)[slot::vida];
    if (life.IsNumber()) life -= kHitDamage;
}
