// The fixture game: a handful of hand-written compiled units (listed in
// units.list, whose generated table is g_FixtureUnitTable) and the descriptor
// routine that hands them to the runner. Its container is packed from
// manifest.json at build time; targets that link `fixture_game` get its path
// as TRV2_FIXTURE_GAME_CONTAINER and the source folder as TRV2_FIXTURE_GAME_DIR.
//
// What the units do, so that a test can see that they ran:
//   Double(a)          the script's result is a * 2 (0 without an argument)
//   Greeting()         the script's result is kFixtureGreeting
//   Probe Create       global slot kFixtureCreateCountSlot += 1
//   Probe Step         global slot kFixtureStepCountSlot += 1
//   Probe Room End     nothing more
//   Probe Game End     calls the built-in abs(-21) through the runner, when registered
//   room start Create  global slot kFixtureRoomCreatedSlot = 1
// Each event unit also prints kFixtureTracePrefix and its name on a line of
// the normal console. The one room, "start", holds one Probe.
#pragma once

#include "code/CompiledGame.h"

#include <cstdint>

inline constexpr int32_t kFixtureGlobalSlotCount = 4;
inline constexpr int32_t kFixtureInstanceSlotCount = 8;
inline constexpr int32_t kFixtureCreateCountSlot = 0;
inline constexpr int32_t kFixtureStepCountSlot = 1;
inline constexpr int32_t kFixtureRoomCreatedSlot = 2;
inline constexpr const char* kFixtureGreeting = "hello from the fixture game";
inline constexpr const char* kFixtureTracePrefix = "fixture: ";

extern const ScriptTableEntry g_FixtureUnitTable[];
extern const int32_t g_FixtureUnitTableCount;

// The descriptor's references, bound by the runner at load.
extern VarRefEntry g_FixtureVariableX;
extern FuncRefEntry g_FixtureFunctionDouble;

// The descriptor: no built-in container (the game file is used), the slot
// counts above, the unit table, one variable reference ("x") and one function
// reference ("Double", a script).
void FixtureGame_FillCompiledGameInfo(CompiledGameInfo* out);
