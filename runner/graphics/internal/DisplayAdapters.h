// The table of the machine's display adapters: one per display monitor the
// window system lists, with its desktop and its 16- and 32-bit modes. The
// device's own driver strings and capabilities go to the adapter it draws on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/RenderDevice.h"

struct DisplayModeEntry {
    int16_t width = 0;
    int16_t height = 0;
    uint8_t bitsPerPixel = 0;
    uint8_t refreshRate = 0;
    int16_t modeNumber = 0;  // the index under which the system listed it
    uint32_t adapterOrdinal = 0;
};

inline constexpr uint32_t kAdapterFlagPortrait = 0x1;
inline constexpr uint32_t kAdapterFlagGroupMember = 0x2;
inline constexpr size_t kAdapterTextLimit = 511;  // bytes kept of driver and description
inline constexpr size_t kAdapterNameLimit = 255;  // bytes kept of the device name

struct DisplayAdapter {
    uint32_t flags = 0;
    uint32_t groupSize = 1;  // every monitor is a group of its own
    DeviceCaps caps;
    std::string driver;
    std::string description;
    std::string deviceName;
    std::vector<DisplayModeEntry> modes;
    int32_t desktopX = 0;
    int32_t desktopY = 0;
    int32_t desktopWidth = 640;
    int32_t desktopHeight = 480;
    int32_t desktopBits = 8;
    int32_t desktopRefreshRate = 60;
    uint32_t ordinal = 0;
};

// Fills the table from the window system's displays (empty without any).
void Display_EnumerateAdapters();
const std::vector<DisplayAdapter>& Display_Adapters();
// Gives the first adapter the device's capabilities and driver strings.
void Display_SetAdapterDevice(const DeviceCaps& caps);
// The desktop size of the first adapter; false when the table is empty.
bool Display_FirstAdapterDesktop(int32_t* width, int32_t* height);
void Display_FreeAdapters();
