/*
 * Holds the header state and releases it together with g_GameHeaderInfo.
 */
#include "world/GameHeader.h"

#include "core/MemoryManager.h"
#include "world/BuiltinVariableServices.h"

GameHeaderState g_GameHeader;

bool GameHeader_XInputPolling() { return (g_GameHeader.optionFlags & kHeaderOptionXInputPolling) != 0; }

void GameHeader_Free() {
    MemoryManager_FreeBlock(g_GameHeader.configurationName);
    MemoryManager_FreeBlock(g_GameHeader.gameName);
    MemoryManager_FreeBlock(g_GameHeader.displayName);
    // Assignment only overwrites the name pointers, hence the frees before it.
    g_GameHeader = GameHeaderState{};
    g_GameHeaderInfo = GameHeaderInfo{};
}
