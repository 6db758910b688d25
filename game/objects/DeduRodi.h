// Player 2's craft DeduRodi: what its event files share. The Step event runs
// its stages in a fixed order (DeduRodi.cpp); weapons and drawing live in
// files of their own.
#pragma once

#include "layer/GameLayer.h"

namespace fwl::player2 {

// The player-1 craft, which owns the particle systems and types both crafts use.
double PlayerOne();
// A particle type of the player-1 craft (a type slot) in its front system.
void EmitFront(const Unit& me, double x, double y, int32_t typeSlot, double count);

// Fire handling (shots, rockets, tesla ray, drone rays), the bomb button and
// drop, the vortex, and the drones' orbit.
void FireWeapons(const Unit& me);
void DropMinesAndBombs(const Unit& me);
void HoldVortex(const Unit& me);
void OrbitDrones(const Unit& me);

}  // namespace fwl::player2
