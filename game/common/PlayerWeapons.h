// What the player weapons share: the player-1 craft's particle systems and
// types that every weapon bursts into, the cave walls of the caverns level,
// view 0's rectangle and the weapons' sound effects.
#pragma once

#include "layer/GameLayer.h"

namespace fwl::weapons {

// The tile layer whose tiles are the cave walls.
inline constexpr double kCaveWallDepth = 1000000;
// The level whose walls stop shots, bombs, mines and rockets.
inline constexpr char kCaveLevel[] = "cavernas";
inline constexpr double kNoTile = -1;

struct ViewRect {
    double x, y, w, h;
    static ViewRect Of(const Unit& me);

    // Whether (px, py) lies in this rectangle grown by the margins, edges
    // included.
    bool Holds(const ValueView& px, const ValueView& py, double left, double top, double right, double bottom) const {
        return px >= x - left && py >= y - top && py <= y + h + bottom && px <= x + w + right;
    }
};

// The player-1 craft (its id in JugadorId) owns the particle systems and
// types; while it does not exist no particle is made.
bool CraftExists(const Unit& me);
// One of the craft's own variables (a particle system or type); undefined
// when the craft does not exist.
Value CraftSlot(int32_t slot);
// `count` particles of the craft's type in `typeSlot` into its system in
// `systemSlot`, at (x, y).
void Burst(const Unit& me, int32_t systemSlot, double x, double y, int32_t typeSlot, double count = 1);
// The same with the particle type given as a value.
void BurstOfType(const Unit& me, int32_t systemSlot, double x, double y, const ValueView& type, double count = 1);

bool IsCaveLevel(const ValueView& levelName);
// The id of the cave-wall tile covering (x, y), or -1.
Value CaveWallAt(const Unit& me, double x, double y);

// On the caves level (by `levelName`), the cave-wall tile 16 pixels ahead of
// the instance into its `tile`, or -1 when there is none.
void NoteCaveWallAhead(const Unit& me, const ValueView& levelName);

// A pooled shot or bomb at creation: alive, tagged, no wall met, and the
// level's name read a step later (the room's creation code sets it after the
// pool exists).
void StartPooledWeapon(const Unit& me, const char* tag);
// The pooled weapon's alarm 0: takes the level's name.
void ReadLevelName(const Unit& me);

// A sound effect at priority 10, not looped; the new voice.
Value PlayEffect(const Unit& me, int32_t sound);

// A uniform real between the bounds, from the runtime's generator.
double RandomRange(const Unit& me, double a, double b);

}  // namespace fwl::weapons
