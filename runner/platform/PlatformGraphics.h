// The graphics device of the runner: the display mode, the device the game
// draws with, and the frame it draws into.
#pragma once

#include <cstdint>

// Changes the display mode; -1 leaves a value as it is.
void Display_ChangeMode(int32_t width, int32_t height, int32_t frequency, int32_t depth);
// Creates the drawing device for the game window. False when none can be made.
bool GR_D3D_Init(int32_t width, int32_t height, uint32_t windowFlags);
// Begins a frame.
void Start_Frame();
// Releases the device (shutdown).
void Graphics_Shutdown();
// Frees every texture of the texture table (shutdown).
void Graphics_FreeTextures();
