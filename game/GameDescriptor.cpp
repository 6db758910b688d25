/*
 * Fills the descriptor through which the runner reaches the game: container bytes, slot counts,
 * reference tables and unit table. A single flag, set through Game_UseEmbeddedContainer, decides
 * whether the container is handed over or left null, so it has to be set before
 * FillCompiledGameInfo runs. The container is not copied; the descriptor points into the
 * executable's own data.
 */
#include "GameDescriptor.h"

#include "GameReferences.h"
#include "GameResourceIds.h"
#include "layer/GameSlots.h"

extern const ScriptTableEntry g_GameUnitTable[];
extern const int32_t g_GameUnitTableCount;

// The container's bytes, placed by EmbeddedContainer.S.
extern "C" const uint8_t g_GameContainerStart[];
extern "C" const uint8_t g_GameContainerEnd[];

// Both headers number the same slots; a mismatch stops the build before a slot number can reach
// the wrong variable.
static_assert(fwl::kGlobalSlotCount == fwl::index::kGlobalSlotCount, "the index and GameSlots.h disagree on globals");
static_assert(fwl::kInstanceSlotCount == fwl::index::kInstanceSlotCount,
              "the index and GameSlots.h disagree on instance slots");

namespace {
bool s_useEmbedded = true;
}

const uint8_t* Game_EmbeddedContainer() { return g_GameContainerStart; }

// The distance between the two symbols, narrowed to 32 bits, so the container must stay below 4
// GiB.
uint32_t Game_EmbeddedContainerSize() { return static_cast<uint32_t>(g_GameContainerEnd - g_GameContainerStart); }

void Game_UseEmbeddedContainer(bool use) { s_useEmbedded = use; }

void FillCompiledGameInfo(CompiledGameInfo* out) {
    // Pointer and size switch on the same flag, so a null container comes with size 0.
    out->container = s_useEmbedded ? Game_EmbeddedContainer() : nullptr;
    out->containerSize = s_useEmbedded ? Game_EmbeddedContainerSize() : 0;
    out->globalSlotCount = fwl::kGlobalSlotCount;
    out->instanceSlotCount = fwl::kInstanceSlotCount;
    out->unitCount = g_GameUnitTableCount;
    out->variableReferences = g_GameVariableReferences;
    out->functionReferences = g_GameFunctionReferences;
    out->unitTable = g_GameUnitTable;
}
