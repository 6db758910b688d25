// Player 1's craft VoreVevazo: what its event files share. The Step event
// runs the sections below in its fixed order (VoreVevazoStep.cpp); each
// section lives in the file of its topic.
#pragma once

#include "layer/GameLayer.h"

#include <initializer_list>

namespace fwl::craft {

// Health limits: alive above kDeadAt; a value at or below kDeathHandled marks a
// death whose game-over work already ran.
inline constexpr double kDeadAt = -90;
inline constexpr double kDeathHandled = -90000000;
inline constexpr double kFullHealth = 150;
inline constexpr double kStartHealth = 145;

// The rig frames in which the craft sinks (and loses health) and rises (and regains it).
inline constexpr int32_t kSinkFrame = 5;
inline constexpr int32_t kRiseFrame = 2;
// A vortex shield's strength when it is put away.
inline constexpr double kVortexStrength = 1000;

// Rows of the actor rig's part table, and the room-position columns.
inline constexpr int32_t kPartMuzzle = 0;
inline constexpr int32_t kPartBombBay = 2;
inline constexpr int32_t kPartChimney = 3;
inline constexpr int32_t kPartRayMuzzle = 5;
inline constexpr int32_t kPartRoomX = 4;
inline constexpr int32_t kPartRoomY = 5;

// The main tile layer of every level, the sea's second layer, the final level's foreground.
inline constexpr double kMainTiles = 1000000;
inline constexpr double kSeaTiles = 105;
inline constexpr double kFinalForeground = -1001;

bool IsAlive(const Unit& me);
bool Exists(const Unit& me, double instance);
// The second craft, when it exists.
bool HasPlayerTwo(const Unit& me);
// A part's room position from the rig's table.
double PartX(const Unit& me, int32_t part);
double PartY(const Unit& me, int32_t part);
// A view 0 edge or size.
double ViewX(const Unit& me);
double ViewY(const Unit& me);
double ViewW(const Unit& me);
double ViewH(const Unit& me);
// A sound effect at priority 10, not looped, at the effects volume.
void PlayEffect(const Unit& me, int32_t sound);
// Particles of one of the craft's types (a type slot) in one of its systems (a system slot).
void EmitParticles(const Unit& me, int32_t systemSlot, double x, double y, const ValueView& type, double count);
// One of the values, picked with equal chance.
double ChooseOf(std::initializer_list<double> values);
bool KeyHeld(const Unit& me, const ValueView& key);
// Increments a pool index, back to 0 past the pool's last index.
void AdvancePoolIndex(const Unit& me, int32_t indexSlot, int32_t lastIndexSlot);

// Create event helpers.
void CreateParticleSystemsAndTypes(const Unit& me);
// The touch joystick's home x and the bounds of its zone and of the buttons, by
// global.switchControles; the second form leaves the joystick zone alone.
void SetTouchLayout(const Unit& me);
void SetTouchButtons(const Unit& me);

// Step sections, in the order the Step event runs them.
void Scroll(const Unit& me);
void UpdateNoDamageFlag(const Unit& me);
void SmokeWhenDamaged(const Unit& me);
void ReadInput(const Unit& me);
void FireWeapons(const Unit& me);
void DropMinesAndBombs(const Unit& me);
void HoldVortex(const Unit& me);
void ApplySpeedLaw(const Unit& me);
void PaceAnimation(const Unit& me);
void PuffExhaustSmoke(const Unit& me);
void Bob(const Unit& me);
void CoupleWithPlayerTwo(const Unit& me);
void MoveParallax(const Unit& me);
void RunDeathSequence(const Unit& me);
void OrbitDrones(const Unit& me);
void RunLevelEffects(const Unit& me);

}  // namespace fwl::craft
