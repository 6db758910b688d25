// Drone2: the armed drone (common/Drones.h), worth 50 points; it also fires at
// the nearer player craft.
#include "common/Drones.h"
#include "world/InstanceFunctions.h"

using namespace fwl;
using namespace fwl::drones;

namespace {

constexpr double kDrone2Points = 50;
constexpr double kShotSpeed = 8;
constexpr double kShotSpeedUp = 6;
constexpr double kAimAhead = 200;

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

}  // namespace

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
