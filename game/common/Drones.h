// What the drones Drone1 and Drone2 share: small flyers that steer by the
// direction markers. Each flies at 5 pixels per step, turns 2.5 degrees per
// step towards the heading of the last marker it touched, trails sparks and
// bursts into an explosion when its life is spent.
#pragma once

#include "common/EnemyFlight.h"

namespace fwl::drones {

void CreateDrone(const Unit& me);
void Trail(const Unit& me);
void LeaveFarOutside(const Unit& me);
// The shorter arc towards the target heading, 2.5 degrees per step.
void TurnTowardsTarget(const Unit& me);
// The heading of the marker touched (the other instance of the collision).
void TouchMarker(const Unit& me);
void DrawDrone(const Unit& me);

}  // namespace fwl::drones
