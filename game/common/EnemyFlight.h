// What the drones, mines, bombers, airships, platforms and walkers share
// beyond the common enemy pattern: the nearer player craft as a target,
// leaving well outside the view, random particles around a damaged or dying
// hull, the sound of a hull blowing up, and the launch of a spawned shot.
#pragma once

#include <span>

#include "common/EnemyPattern.h"

namespace fwl::enemy {

// The player-1 craft, unless the player-2 craft it records is strictly nearer
// by the gap between bounding boxes (a missing craft is never nearer). None
// without a player-1 craft: there is nobody to aim at.
std::optional<double> NearerCraft(const Unit& me);

// More than `margin` pixels outside view 0 on any side.
bool FarOutsideView(const Unit& me, double margin);

// Inside view 0 widened by the sprite's size (script EnPantalla360).
bool InView(const Unit& me);

// One particle at (x + random_range(-dx, dx), y + random_range(dyLow, dyHigh))
// of a type drawn with equal chances from `typeSlots`.
void SmokeAround(const Unit& me, std::span<const int32_t> typeSlots, double dx, double dyLow, double dyHigh);
// The seven types of a damaged hull's smoke, the two of a dying one.
inline constexpr int32_t kDamageSmoke[] = {slot::balazo, slot::humoTrail,  slot::minaLed,   slot::mecha,
                                           slot::roce,   slot::chispa2,    slot::simpleHumo};
inline constexpr int32_t kDyingSmoke[] = {slot::simpleExplo, slot::simpleHumo};

// The first dying step of a hull whose death plays out over several steps:
// the big explosion at a random pitch, and 10000 off the life (a death
// already handled lies at or below -10000).
bool StartsDying(const Unit& me);
void BlowUpHull(const Unit& me);

// A new instance of the object at (x, y), its Create already run.
double Spawn(double x, double y, int32_t objectIndex);

// A random real in [0, bound) and between two bounds, from the runtime's generator.
double Random(const Unit& me, double bound);
double RandomRange(const Unit& me, double low, double high);

}  // namespace fwl::enemy
