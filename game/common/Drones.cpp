// What the drones (Drone1, Drone2) share (common/Drones.h).
#include "common/Drones.h"

#include <cmath>

#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

constexpr double kLife = 5;
constexpr double kSpeed = 5;
constexpr double kImageSpeed = 0.6;
constexpr double kTurnRate = 2.5;
constexpr double kLeaveMargin = 200;

// A marker's tag is its heading clockwise on screen; the drones keep headings
// counter-clockwise. "180" gives -180, which turns a drone flying right
// through downward.
struct MarkerHeading {
    const char* tag;
    double heading;
};
constexpr MarkerHeading kMarkerHeadings[] = {
    {"0", 0},     {"45", 315}, {"90", 270}, {"135", 225},
    {"180", -180}, {"225", 135}, {"270", 90}, {"315", 45},
};

}  // namespace

namespace fwl::drones {

void CreateDrone(const Unit& me) {
    me.Run(fwl_Script_IniciaActor);
    enemy::StartEnemyBody(me, kLife);
    me.Set(var::hspeed, kSpeed);
    me.Set(var::image_speed, kImageSpeed);
    me[slot::objetivoDir] = 0;
}

void Trail(const Unit& me) { enemy::Burst(me, me.Get(var::x), me.Get(var::y), slot::chispa3, 1); }

void LeaveFarOutside(const Unit& me) {
    if (enemy::FarOutsideView(me, kLeaveMargin)) instance_destroy_direct(me.self);
}

// The shorter arc towards the target heading, 2.5 degrees per step.
void TurnTowardsTarget(const Unit& me) {
    const double direction = me.Get(var::direction);
    const double target = me[slot::objetivoDir];
    double d = direction - target;
    if (RealGreater(std::abs(d), 180)) {
        d = RealGreater(direction, target) ? -(360 - direction + target) : 360 - target + direction;
    }
    if (RealLess(d, 0)) me.Set(var::direction, direction + kTurnRate);
    else if (RealGreater(d, 0)) me.Set(var::direction, direction - kTurnRate);
}

void TouchMarker(const Unit& me) {
    if (me.other == nullptr) return;
    const Value tag = Unit(me.other, me.other)[slot::nombre];
    for (const MarkerHeading& marker : kMarkerHeadings) {
        if (tag == marker.tag) {
            me[slot::objetivoDir] = marker.heading;
            return;
        }
    }
}

void DrawDrone(const Unit& me) {
    const double colour = enemy::TakeHitTint(me);
    me.CallNamed("draw_sprite_ext", me.Get(var::sprite_index), me.Get(var::image_index), me.Get(var::x),
                 me.Get(var::y), 1, 1, me.Get(var::direction), colour, me.Get(var::image_alpha));
}

}  // namespace fwl::drones
