// The game header (the GEN8 chunk): what the loader takes from it for the run.
// The first pass takes the names, ids, flags and window size before any window
// exists; the chunk walk takes the id counters, the window again and the room
// order.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ContainerView.h"

struct GameHeaderState {
    const uint8_t* header = nullptr;  // the chunk body, in the container
    uint8_t debugFlag = 0;
    uint32_t version = 0;
    // Copies of the header's names; an absent name is the empty text.
    char* configurationName = nullptr;
    char* gameName = nullptr;
    char* displayName = nullptr;
    int32_t gameId = 0;
    uint8_t guid[kHeaderGuidBytes] = {};
    uint64_t version11Value = 0;
    uint64_t optionFlags = kHeaderOptionFlagsAllSet;
    int32_t dedovAppId = 0;
    uint32_t version14Value = 0;
    bool dedovSupport = false;
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    uint32_t windowFlags = 0;
    // The display size the graphics side starts from.
    int32_t displayStartWidth = 0;
    int32_t displayStartHeight = 0;
    // The container's last instance and tile ids; the running counters
    // (g_LastInstanceId, g_LastTileId in Room.h) start from them.
    int32_t lastInstanceId = 0;
    int32_t lastTileId = 0;
    // The rooms in play order (room indices) as read; the room list takes a copy.
    std::vector<int32_t> roomOrder;
};

extern GameHeaderState g_GameHeader;

// XInput gamepad polling is on (option flag 0x4 of the header).
bool GameHeader_XInputPolling();
// Frees the copies and puts every field back to its start value.
void GameHeader_Free();
