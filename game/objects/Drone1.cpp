// Drone1: the unarmed drone (common/Drones.h), worth 30 points.
#include "common/Drones.h"
#include "world/InstanceFunctions.h"

using namespace fwl;
using namespace fwl::drones;

namespace {

constexpr double kDrone1Points = 30;

}  // namespace

void fwl_Object_Drone1_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateDrone(Unit(self, other)); }

void fwl_Object_Drone1_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    // No return follows, so the trail, turn and parallax still run in the step of its death.
    if (enemy::LifeUsedUp(me)) enemy::DieWithPoints(me, kDrone1Points);
    Trail(me);
    LeaveFarOutside(me);
    // Takes the shorter arc: at 350 with target 0, d becomes -10, so the direction rises to 352.5.
    TurnTowardsTarget(me);
    enemy::FollowParallax(me);
}

// A marker tagged "90" sets the target to 270; an unlisted tag leaves it unchanged.
void fwl_Object_Drone1_Collision_24(CLiveInstance* self, CLiveInstance* other) { TouchMarker(Unit(self, other)); }
void fwl_Object_Drone1_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawDrone(Unit(self, other)); }
