// What the caverns trains share, the boss Molestenaut and the escort trains
// MoleTemp alike: a locomotive pulling a cargo car, two wagons and a tail
// car that it makes, places, steers along the tunnel floor and takes the
// damage of; the smoke of the chimney and the wheels; the mines dropped at
// the cargo car; and the drawing of the whole train.
#pragma once

#include "common/EnemyFlight.h"

namespace fwl::train {

// The tile layer of the tunnel floor.
inline constexpr double kFloorDepth = 1000000;
inline constexpr double kFirstStepShift = 300;
inline constexpr double kStartSpeed = 5;

// Create: the four cars, made at the locomotive's position in train order
// (cargo car, wagon, wagon, tail car), their ids kept in vagon1..vagon4.
void MakeCars(const Unit& me);
// Create: the counters and the drawing state every train starts with.
void StartCounters(const Unit& me);

// Step: the first step moves the train 300 pixels right, once.
void ShiftOnFirstStep(const Unit& me);
// Step: chimney smoke behind, wheel dust in front under the locomotive and
// under each car.
void Smoke(const Unit& me);
// Step: each car at its distance behind the locomotive, hopping along the
// floor on its own; a car's damage moves into the locomotive's life and
// raises its hit flag. A train already destroyed leaves its cars where they are.
void PullCars(const Unit& me);
// Step: a mine at the cargo car once the counter passes the wait and the
// train still has life; true when one was dropped.
bool DropMine(const Unit& me);
// The cars moved far out of the room's way and deactivated, for a train that
// leaves for good.
void ParkCars(const Unit& me);
// Step: the locomotive's own hop along the floor.
void RideFloor(const Unit& me);

// Draw: the locomotive and its cars in the hit tint of this frame, the wheels
// turned one notch, the two light beams flickering.
void DrawTrain(const Unit& me);

}  // namespace fwl::train
