/*
 * Holds the built-in variables' shared state; services start null.
 */
#include "core/BuiltinVariableServices.h"

#include "core/MemoryManager.h"

CurrentRoomSettings g_CurrentRoom;
GraphicsVariableState g_GraphicsVariables;
FrameStatistics g_FrameStatistics;
GameHeaderInfo g_GameHeaderInfo;
BuiltinVariableServices g_BuiltinVariableServices{};

void CurrentRoom_Reset() {
    // Must precede the assignment, which nulls the owning pointer.
    MemoryManager_FreeBlock(g_CurrentRoom.caption);
    g_CurrentRoom = CurrentRoomSettings{};
}
