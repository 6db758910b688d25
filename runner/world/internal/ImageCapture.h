// Pixels captured from the screen or a surface for run-time sprites and
// backgrounds, and their pictures saved as PNG files in the save area.
#pragma once

#include <cstdint>

class CBitmap32;
struct CTaggedValue;

// A region, clipped to the screen or surface, as a block of pixels B, G, R, A
// (the caller frees it); width and height become the sizes read. Null for no image.
uint8_t* Capture_Screen(int32_t x, int32_t y, int32_t* width, int32_t* height);
uint8_t* Capture_Surface(int32_t surface, int32_t x, int32_t y, int32_t* width, int32_t* height);
// A capture whose region a built-in's arguments give: x, y, width, height from
// `first` on (a surface capture has the surface first). Null pixels for no image.
struct CapturedPixels {
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};
CapturedPixels Capture_ScreenFromArgs(int32_t argc, const CTaggedValue* args, int32_t first);
CapturedPixels Capture_SurfaceFromArgs(int32_t argc, const CTaggedValue* args, int32_t first);
// File names from game code go through the save-area rules.
bool Capture_SavePng(const char* name, const CBitmap32& image);
