// Small state records that the built-in variables read and that the
// subsystems around the game model keep current: the running room's settings,
// background slots and views; graphics ids; frame statistics; the game header.
// What the variables read of input, files, resources and physics they ask of
// those areas directly.
#pragma once

#include <cstdint>

#include "world/Room.h"

// The room the room, background and view variables act on: the live room
// (Run_Room) while one runs; without one a stand-in record with a reset room's
// values, so that game code running before the first room reads and writes
// harmlessly. Nothing but those variables uses the stand-in: the frame, the
// step and its stages act on the live room alone.
extern CRoomData g_CurrentRoom;
// Frees what the stand-in holds and puts the reset room's values back.
void CurrentRoom_Reset();
// Run_Room, or the stand-in when no room runs.
CRoomData& Room_Current();

// Kept by the graphics subsystem.
struct GraphicsVariableState {
    int32_t viewCurrent = 0;          // index of the view being drawn
    uint32_t multisampleLevels = 0;   // 2, 4, 8, 16 or-ed in for each supported level
};
extern GraphicsVariableState g_GraphicsVariables;

// Kept by the frame loop and the frame statistics.
struct FrameStatistics {
    int32_t fps = 0;                     // frames counted in the last second
    int64_t deltaTimeMicroseconds = 0;   // what the last frame took
};
extern FrameStatistics g_FrameStatistics;

// Taken from the container header when the game loads (texts point into the
// container; they are not owned).
struct GameHeaderInfo {
    uint8_t firstByte = 1;  // bit 0 clear: the game was built for debugging
    int32_t gameId = 0;
    const char* displayName = nullptr;
    const char* projectName = nullptr;
};
extern GameHeaderInfo g_GameHeaderInfo;
