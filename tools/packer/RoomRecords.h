// The rooms the packer writes, as plain data: a room entry with its eight
// background slots, eight views, placed instances and tiles.
#pragma once

#include "core/ContainerFormat.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace packer {

struct RoomBackgroundRecord {
    bool visible = false;
    bool foreground = false;
    int32_t index = -1;
    int32_t x = 0;
    int32_t y = 0;
    bool htiled = true;
    bool vtiled = true;
    int32_t hspeed = 0;
    int32_t vspeed = 0;
    bool stretch = false;
};

struct RoomViewRecord {
    bool visible = false;
    int32_t xview = 0, yview = 0, wview = 640, hview = 480;
    int32_t xport = 0, yport = 0, wport = 640, hport = 480;
    int32_t hborder = 32, vborder = 32;
    int32_t hspeed = -1, vspeed = -1;
    int32_t object = -1;
};

// A placed instance. Its creation code is a code id (kRoomCodeNone: none) or,
// in a container that carries its code as source text, a text.
struct RoomInstanceRecord {
    int32_t x = 0;
    int32_t y = 0;
    int32_t object = 0;
    int32_t id = kRoomFirstInstanceId;
    uint32_t codeId = kRoomCodeNone;
    std::optional<std::string> sourceText;
    float xscale = 1;
    float yscale = 1;
    uint32_t colour = 0xFFFFFFFFu;  // 0xAARRGGBB
    float angle = 0;
};

struct RoomTileRecord {
    int32_t x = 0;
    int32_t y = 0;
    int32_t background = 0;
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t depth = 0;
    int32_t id = kRoomFirstTileId;
    float xscale = 1;
    float yscale = 1;
    uint32_t colour = 0xFFFFFFFFu;  // 0xAARRGGBB
};

// A room entry. Words 14-21 (physics) are always written; the runner reads
// them from format version 6 on.
struct RoomRecord {
    std::optional<std::string> name = "room";
    std::optional<std::string> caption;
    int32_t width = 640;
    int32_t height = 480;
    int32_t speed = 30;
    bool persistent = false;
    uint32_t colour = 0xC0C0C0;
    bool showColour = true;
    uint32_t codeId = kRoomCodeNone;           // the room's creation code
    std::optional<std::string> sourceText;     // instead of the code id
    bool viewsEnabled = false;
    bool clearBeforeViews = false;
    bool clearDisplay = true;
    bool physics = false;
    float gravityX = 0;
    float gravityY = 10;
    float pixelsToMetres = 0.1f;
    std::array<RoomBackgroundRecord, kRoomListSlots> backgrounds{};
    std::array<RoomViewRecord, kRoomListSlots> views{};
    std::vector<RoomInstanceRecord> instances;
    std::vector<RoomTileRecord> tiles;
};

}  // namespace packer
