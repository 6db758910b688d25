// The running room. Only the instance chains exist so far; the room record
// grows with the rest of the world.
#pragma once

#include "world/LiveInstance.h"

struct CRoom {
    InstanceChain active;
    InstanceChain deactivated;
};

// The current room, or null before the first room starts.
extern CRoom* Run_Room;

// The pending room change, carried out at the end of the frame.
inline constexpr int32_t kNewRoomNone = -1;
inline constexpr int32_t kNewRoomEndGame = -100;
inline constexpr int32_t kNewRoomRestart = -200;
inline constexpr int32_t kNewRoomLoadGame = -300;
inline constexpr int32_t kNewRoomAbort = -400;
extern int32_t New_Room;
