// The render device over OpenGL 3.3 core. Everything is drawn into framebuffer
// objects whose row 0 is the top row; present copies the back-buffer object
// to the window with a vertical flip. The fixed-function states (alpha test,
// fog, texture blending) are served by the device's own GLSL program.
#pragma once

#include "platform/RenderDevice.h"

struct SDL_Window;

// Makes a GL 3.3 core context for the window and a device drawing with it;
// null (with a console line) when the context or its objects cannot be made.
IRenderDevice* GLRenderDevice_Create(SDL_Window* window, const DevicePresentParams& params);
