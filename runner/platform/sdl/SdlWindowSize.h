// The size the window really has. SDL answers a window's size from what was
// last asked of it when the windowing system does not say otherwise: on X
// without a window manager, a window asked to go full screen keeps its size,
// yet SDL answers the full screen's. There the X server is asked (through
// GLX, which the window's OpenGL context already uses); elsewhere SDL's
// answer is the window's.
#pragma once

#include <SDL.h>

// The window's size in pixels; false when there is no window.
bool SdlWindow_RealSize(SDL_Window* window, int* width, int* height);
