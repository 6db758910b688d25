// Small commands shared by built-ins of several families: error texts with a
// number, and saving the screen to a PNG file. (Giving an instance a sprite is
// SetInstanceSprite in InstanceFunctions.h; message boxes and questions are the
// window layer's, PlatformWindow.h.)
#pragma once

#include <cstdint>

// The prefix followed by n in decimal, in one buffer that the next call overwrites.
const char* InstanceMessage_WithNumber(const char* prefix, int32_t n);

// screen_save and action_snapshot: an empty name is reported; a screen that
// cannot be read writes nothing. True when the file was written.
bool SaveScreenshot(const char* fileName);
// The region (clipped to the screen) read back with graphics' reader, made
// opaque and written as a PNG beside the game's saves; false when nothing was
// written. screen_save_part's routine.
bool SaveScreenRegion(const char* fileName, int32_t x, int32_t y, int32_t width, int32_t height);
