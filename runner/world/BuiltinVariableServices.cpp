#include "world/BuiltinVariableServices.h"

CRoomData g_CurrentRoom;
GraphicsVariableState g_GraphicsVariables;
FrameStatistics g_FrameStatistics;
GameHeaderInfo g_GameHeaderInfo;

void CurrentRoom_Reset() {
    g_CurrentRoom.Free();
    for (CRoomView& view : g_CurrentRoom.views) view.surface_id = -1;  // as in a new record
}

CRoomData& Room_Current() { return Run_Room != nullptr ? *Run_Room : g_CurrentRoom; }
