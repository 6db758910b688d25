// Drone1 and Drone2: small flyers that steer by the direction markers. Each
// flies at 5 pixels per step, turns 2.5 degrees per step towards the heading
// of the last marker it touched, trails sparks and bursts into an explosion
// when its life is spent. Drone2 also fires at the nearer player craft.
#include <cmath>

#include "EnemyFlight.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

constexpr double kLife = 5;
constexpr double kSpeed = 5;
constexpr double kImageSpeed = 0.6;
constexpr double kTurnRate = 2.5;
constexpr double kLeaveMargin = 200;
constexpr double kDrone1Points = 30;
constexpr double kDrone2Points = 50;
constexpr double kShotSpeed = 8;
constexpr double kShotSpeedUp = 6;
constexpr double kAimAhead = 200;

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

// On 2 % of steps a shot at a point 200 pixels ahead of the nearer craft;
// faster when that craft is to the right. No craft, no shot.
void MaybeFire(const Unit& me) {
    if (!RealGreater(enemy::Random(me, 10), 9.8)) return;
    const std::optional<double> craft = enemy::NearerCraft(me);
    if (!craft) return;
    const double x = me.Get(var::x);
    const double y = me.Get(var::y);
    const double shot = enemy::Spawn(x, y, object::Disparo2);
    const double target = *craft;
    const double targetX = VarOf(target, var::x);
    const double targetY = VarOf(target, var::y);
    SetVarOf(shot, var::direction, me.CallNamed("point_direction", x, y, targetX + kAimAhead, targetY));
    SetVarOf(shot, var::speed, RealGreater(targetX, x) ? kShotSpeed + kShotSpeedUp : kShotSpeed);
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

}  // namespace

void fwl_Object_Drone1_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateDrone(Unit(self, other)); }

void fwl_Object_Drone1_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    if (enemy::LifeUsedUp(me)) enemy::DieWithPoints(me, kDrone1Points);
    Trail(me);
    LeaveFarOutside(me);
    TurnTowardsTarget(me);
    enemy::FollowParallax(me);
}

void fwl_Object_Drone1_Collision_24(CLiveInstance* self, CLiveInstance* other) { TouchMarker(Unit(self, other)); }
void fwl_Object_Drone1_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawDrone(Unit(self, other)); }

void fwl_Object_Drone2_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateDrone(Unit(self, other)); }

void fwl_Object_Drone2_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    if (enemy::LifeUsedUp(me)) enemy::DieWithPoints(me, kDrone2Points);
    MaybeFire(me);
    LeaveFarOutside(me);
    Trail(me);
    TurnTowardsTarget(me);
    enemy::FollowParallax(me);
}

void fwl_Object_Drone2_Collision_24(CLiveInstance* self, CLiveInstance* other) { TouchMarker(Unit(self, other)); }
void fwl_Object_Drone2_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawDrone(Unit(self, other)); }
