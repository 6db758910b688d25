// The bunnymark game: a 1080 x 720 room whose creation code makes the set
// number of Bunny instances at random places (a fixed sequence); each Bunny's
// Create gives it a random speed, its Step adds gravity and bounces it off the
// room's edges, and the default draw draws its 32 x 32 sprite.
#pragma once

#include "code/CompiledGame.h"

#include <cstdint>

extern const ScriptTableEntry g_BunnymarkUnitTable[];
extern const int32_t g_BunnymarkUnitTableCount;

// The number of bunnies the room makes at its next start.
void Bunnymark_SetCount(int32_t count);

// The descriptor: the game file is used (no built-in container), two own
// variables per instance (the speeds), the unit table.
void Bunnymark_FillCompiledGameInfo(CompiledGameInfo* out);
