// What the two players' crafts (VoreVevazo and DeduRodi) share: the player's
// globals that tell them apart, the small queries both make, the steering
// and the speed law, the damage smoke, and the weapons that work alike for
// both (tesla ray, rockets, drone rays, main gun, mines and bombs, vortex,
// drone orbit) and the pieces of their drawing that look alike.
#pragma once

#include "common/WeaponHoldings.h"
#include "layer/GameLayer.h"

#include <initializer_list>

namespace fwl::craft {

// Health limits: alive above kDeadAt.
inline constexpr double kDeadAt = -90;
inline constexpr double kFullHealth = 150;
inline constexpr double kStartHealth = 145;
// A vortex shield's strength when it is put away.
inline constexpr double kVortexStrength = 1000;
// The main tile layer of every level (the cave walls in the caverns).
inline constexpr double kMainTiles = 1000000;

// One player's globals: weapon levels (in the order of the crafts' copies),
// movement, fire and bomb keys, and the gamepad.
struct Player {
    holdings::Holdings levels;
    int32_t left, right, up, down, fire, bomb;
    int32_t joystick, port;
};
inline constexpr Player kPlayer1 = {holdings::kPlayer1,    global::teclaIzquierda1, global::teclaDerecha1,
                                    global::teclaArriba1,  global::teclaAbajo1,     global::teclaDisparo1,
                                    global::teclaBomba1,   global::joystick1,       global::port_num1};
inline constexpr Player kPlayer2 = {holdings::kPlayer2,    global::teclaIzquierda2, global::teclaDerecha2,
                                    global::teclaArriba2,  global::teclaAbajo2,     global::teclaDisparo2,
                                    global::teclaBomba2,   global::joystick2,       global::port_num2};

// A player's weapon level by kind (1..7), and the two drone flags.
inline int32_t LevelOf(const Player& player, int kind) { return player.levels[holdings::HoldingOfKind(kind)]; }
inline int32_t FirstDroneFlag(const Player& player) { return player.levels[7]; }
inline int32_t SecondDroneFlag(const Player& player) { return player.levels[8]; }

bool IsAlive(const Unit& me);
bool Exists(const Unit& me, double instance);
// A view 0 edge or size.
double ViewX(const Unit& me);
double ViewY(const Unit& me);
double ViewW(const Unit& me);
double ViewH(const Unit& me);
// A sound effect at priority 10, not looped, at the effects volume.
void PlayEffect(const Unit& me, int32_t sound);
// Particles of one of the craft's types (a type slot) in one of its systems (a system slot).
void EmitParticles(const Unit& me, int32_t systemSlot, double x, double y, const ValueView& type, double count);
// Particles of a type the particle owner (the player-1 craft) keeps, in its
// front system; nothing while the owner does not exist.
void BurstFront(const Unit& me, double owner, double x, double y, int32_t typeSlot, double count);
// One of the values, picked with equal chance.
double ChooseOf(std::initializer_list<double> values);
bool KeyHeld(const Unit& me, const ValueView& key);
// Increments a pool index, back to 0 past the pool's last index.
void AdvancePoolIndex(const Unit& me, int32_t indexSlot, int32_t lastIndexSlot);
// Lowers an instance's life when it holds a number.
void Hurt(double instance, double amount);
// Puts the vortex away at x and deactivates it.
void ParkVortex(const Unit& me, double x);
// All nine weapon levels of the player to 0.
void ClearLevels(const Player& player);

// Steering: the gamepad (d-pad, else the stick; face buttons set the fire and
// bomb flags) or the four keys, each pair with one side winning.
void ReadGamepad(const Unit& me, const Player& player);
void ReadKeyboard(const Unit& me, const Player& player);
// Top speed 8, then 0.2 of friction.
void ApplySpeedLaw(const Unit& me);
// Smoke of a damaged craft: heavy below -50 every step, light below -10 one
// step in five; types kept by `owner`. The offsets are drawn before the type.
void SmokeWhenDamaged(const Unit& me, double owner);

// Weapons. Muzzle points come from the caller; particles from `owner`.
bool FireHeld(const Unit& me, const Player& player);
void DischargeTeslaRay(const Unit& me, const Player& player);
void LaunchRocket(const Unit& me, const Player& player, double x, double y);
void FireDroneRays(const Unit& me, const Player& player, double owner);
// The main gun: a burst every sixth firing step, the side shots `sideDx` to the right of the muzzle.
void FireMainGun(const Unit& me, const Player& player, double muzzleX, double muzzleY, double sideDx);
// The bomb button (mines at the mine point) and the bomb drop (the bomb at the bomb point).
struct DropPoints {
    double mineX, mineY, bombX, bombY;
};
void DropMinesAndBombs(const Unit& me, const Player& player, const DropPoints& points);
void HoldVortex(const Unit& me, const Player& player, double x, double y);
void OrbitDrones(const Unit& me, const Player& player);

// Drawing pieces.
void DrawSprite(const Unit& me, double sprite, double frame, double x, double y, double xscale, double yscale,
                double angle, double colour, double alpha);
// The hit tint of this frame into `color`.
void TintForHit(const Unit& me);
// On a firing frame: the drone rays of the owned drones (clears `disparando`).
void DrawDroneRays(const Unit& me, const Player& player, double owner);
// The tesla lightning: rebuilt from (startX, startY) with the jittered points
// measured from (fromX, fromY) when a target is set, drawn while it fades,
// with its muzzle flash (at `flashFrame`) at the start point.
void DrawTeslaLightning(const Unit& me, double startX, double startY, double fromX, double fromY, double flashFrame,
                        double owner);

}  // namespace fwl::craft
