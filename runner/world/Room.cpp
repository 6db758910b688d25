#include "world/Room.h"

CRoom* Run_Room = nullptr;
int32_t New_Room = kNewRoomNone;
