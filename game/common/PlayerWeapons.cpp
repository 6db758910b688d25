/*
 * Gives weapons their link to the craft named by the global JugadorId, along with the start and
 * the cave wall probe they share. The bursts read the particle system from the craft's slots, and
 * so go through CraftExists first; CraftSlot does no check of its own. StartPooledWeapon leaves
 * the level name empty and the tile unset, for ReadLevelName and NoteCaveWallAhead to fill in
 * later.
 */
#include "common/PlayerWeapons.h"

#include "world/InstanceFunctions.h"

namespace fwl::weapons {

namespace {
constexpr double kFirstInstanceId = 100000;
constexpr double kWallProbeAhead = 16;
}  // namespace

ViewRect ViewRect::Of(const Unit& me) {
    return {me.Get(var::view_xview, 0), me.Get(var::view_yview, 0), me.Get(var::view_wview, 0),
            me.Get(var::view_hview, 0)};
}

bool CraftExists(const Unit& me) {
    // Below the first instance id the global names no craft (it would name an object).
    const Cell craft = Global(global::JugadorId);
    // The order matters: the value must be a number before it is compared, and in the instance
    // range before the lookup, which would accept an object index too.
    return craft.IsNumber() && craft.Real() >= kFirstInstanceId &&
           instance_exists_direct(me.self, me.other, craft.Int());
}

Value CraftSlot(int32_t slot) { return SlotOf(Global(global::JugadorId).Real(), slot); }

void Burst(const Unit& me, int32_t systemSlot, double x, double y, int32_t typeSlot, double count) {
    if (!CraftExists(me)) return;
    me.Call(fn::part_particles_create, CraftSlot(systemSlot), x, y, CraftSlot(typeSlot), count);
}

void BurstOfType(const Unit& me, int32_t systemSlot, double x, double y, const ValueView& type, double count) {
    if (!CraftExists(me)) return;
    me.Call(fn::part_particles_create, CraftSlot(systemSlot), x, y, type, count);
}

bool IsCaveLevel(const ValueView& levelName) { return levelName == kCaveLevel; }

Value CaveWallAt(const Unit& me, double x, double y) { return me.Call(fn::tile_layer_find, kCaveWallDepth, x, y); }

void NoteCaveWallAhead(const Unit& me, const ValueView& levelName) {
    // On other levels the tile slot is not touched, so it keeps the kNoTile set at the start.
    if (IsCaveLevel(levelName))
        me[slot::tile] = CaveWallAt(me, me.Get(var::x).Real() + kWallProbeAhead, me.Get(var::y));
}

void StartPooledWeapon(const Unit& me, const char* tag) {
    me[slot::vida] = 1;
    me[slot::nombre] = tag;
    me[slot::fase] = "";
    me[slot::tile] = kNoTile;
    // Alarm 0 is set to run out after one step.
    me.Set(var::alarm, 1, 0);
}

void ReadLevelName(const Unit& me) { me[slot::fase] = Global(global::fase); }

// Unlike the crafts' function of this name, this one leaves the gain alone and returns the voice,
// so the caller can adjust it.
Value PlayEffect(const Unit& me, int32_t sound) { return me.Call(fn::audio_play_sound, sound, 10, false); }

double RandomRange(const Unit& me, double a, double b) { return me.CallNamed("random_range", a, b).Real(); }

}  // namespace fwl::weapons
