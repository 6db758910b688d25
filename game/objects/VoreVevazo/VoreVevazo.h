// Player 1's craft VoreVevazo: what its event files share. The Step event
// runs the sections below in its fixed order (VoreVevazoStep.cpp); each
// section lives in the file of its topic.
#pragma once

#include "common/PlayerCraft.h"

namespace fwl::craft {

// A health at or below kDeathHandled marks a death whose game-over work already ran.
inline constexpr double kDeathHandled = -90000000;

// The rig frames in which the craft sinks (and loses health) and rises (and regains it).
inline constexpr int32_t kSinkFrame = 5;
inline constexpr int32_t kRiseFrame = 2;

// Rows of the actor rig's part table, and the room-position columns.
inline constexpr int32_t kPartMuzzle = 0;
inline constexpr int32_t kPartBombBay = 2;
inline constexpr int32_t kPartChimney = 3;
inline constexpr int32_t kPartRayMuzzle = 5;
inline constexpr int32_t kPartRoomX = 4;
inline constexpr int32_t kPartRoomY = 5;

// The sea's second tile layer, the final level's foreground.
inline constexpr double kSeaTiles = 105;
inline constexpr double kFinalForeground = -1001;

// The second craft, when it exists.
bool HasPlayerTwo(const Unit& me);
// A part's room position from the rig's table.
double PartX(const Unit& me, int32_t part);
double PartY(const Unit& me, int32_t part);
// Create event helpers.
void CreateParticleSystemsAndTypes(const Unit& me);
// The touch joystick's home x and the bounds of its zone and of the buttons, by
// global.switchControles; the second form leaves the joystick zone alone.
void SetTouchLayout(const Unit& me);
void SetTouchButtons(const Unit& me);

// Step sections, in the order the Step event runs them.
void Scroll(const Unit& me);
void UpdateNoDamageFlag(const Unit& me);
void ReadInput(const Unit& me);
void FireWeapons(const Unit& me);
void DropMinesAndBombs(const Unit& me);
void HoldVortex(const Unit& me);
void PaceAnimation(const Unit& me);
void PuffExhaustSmoke(const Unit& me);
void Bob(const Unit& me);
void CoupleWithPlayerTwo(const Unit& me);
void MoveParallax(const Unit& me);
void RunDeathSequence(const Unit& me);
void OrbitDrones(const Unit& me);
void RunLevelEffects(const Unit& me);

}  // namespace fwl::craft
