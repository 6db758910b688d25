// What the mounted guns and their carriers share: the choice of the nearer
// player craft, the horizontal "inside the view" test that arms a gun, the
// carrier's side of mounting (make, place, collect damage, silence, remove),
// particles into either of the player-1 craft's systems, and the big
// explosion sound of a wreck.
#pragma once

#include <optional>

#include "common/EnemyPattern.h"

namespace fwl::mount {

// A point of the room.
struct Point {
    double x, y;
};

// The player-1 craft's position, when the global JugadorId names a live instance.
std::optional<Point> PlayerOnePosition();

// The position of the craft to aim at: player 2's only when strictly nearer
// (by distance_to_object, which gives a missing craft a huge distance), else
// player 1's. None without a player-1 craft.
std::optional<Point> NearerCraft(const Unit& me);

// view_xview[0] < x < view_xview[0] + view_wview[0]: only the horizontal
// position arms a gun.
bool InsideViewHorizontally(const Unit& me);

// Carrier side. A gun made at the carrier's position, its depth the carrier's
// plus the offset; the gun's id.
double MakeGun(const Unit& me, int32_t object, double depthOffset);
void PlaceGun(const Value& gun, double x, double y);
// A negative life of the gun moves into the carrier's life and the gun's goes
// back to 0; true when some damage was moved.
bool CollectDamage(const Unit& me, const Value& gun);
// Writes one of the gun's own variables (silencing: `vida`, `permiso`).
void SetGunSlot(const Value& gun, int32_t slot, double value);
// The carrier's Destroy: the gun goes too (a gun already gone is skipped).
void RemoveGun(const Unit& me, const Value& gun);

// part_particles_create in the player-1 craft's system (an instance slot of
// the craft) with one of its particle types; nothing without a craft.
void BurstIn(const Unit& me, int32_t systemSlot, double x, double y, const Value& type, double count);
// The value of one of the craft's particle types (undefined without a craft).
Value CraftType(int32_t particleTypeSlot);
// One of the craft's particle types picked by choose() among those given.
Value ChooseType(const Unit& me, std::initializer_list<int32_t> particleTypeSlots);

// The wreck's explosion: bigexplo_SFX at priority 10, its pitch 0.7 to 1.3.
void PlayWreckExplosion(const Unit& me);

}  // namespace fwl::mount
