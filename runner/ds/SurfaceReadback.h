// What the buffers ask the graphics side about surfaces: whether one exists, its
// size, and its pixels read back into memory. The graphics backend installs the
// routines from its wiring file; until then no surface exists.
#pragma once

#include <cstdint>

struct SurfaceReadbackHooks {
    bool (*exists)(int32_t surface);
    int32_t (*width)(int32_t surface);
    int32_t (*height)(int32_t surface);
    uint8_t* (*readPixels)(int32_t surface, int32_t width, int32_t height);
};
// Installs the routines (a copy is kept); a null member keeps the answer of
// "no surfaces".
void Surface_InstallReadback(const SurfaceReadbackHooks& hooks);

bool Surface_Exists(int32_t surface);
// Width and height in pixels; -1 when the surface is unknown.
int32_t Surface_GetWidth(int32_t surface);
int32_t Surface_GetHeight(int32_t surface);
// A new managed block (the caller frees it) of width * height 32-bit pixels read
// back from the surface, rows top to bottom, width * 4 bytes a row; null when the
// pixels cannot be read.
uint8_t* Surface_ReadPixels(int32_t surface, int32_t width, int32_t height);
