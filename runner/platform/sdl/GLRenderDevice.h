// The render device over OpenGL 3.3 core. Everything is drawn into framebuffer
// objects whose row 0 is the top row; present copies the back-buffer object
// to the window with a vertical flip (on a video driver that shows no window,
// such as the offscreen one, the copy is left out and present only flushes).
// The fixed-function states (alpha test,
// fog, texture blending) are served by the device's own GLSL program.
#pragma once

#include "platform/RenderDevice.h"

struct SDL_Window;

// Makes a GL 3.3 core context for the window and a device drawing with it;
// null (with a console line) when the context or its objects cannot be made.
IRenderDevice* GLRenderDevice_Create(SDL_Window* window, const DevicePresentParams& params);


// Present copies into the window even when the video driver shows none (a
// test reading the window's own framebuffer turns it on, then off again).
void GLRenderDevice_SetCopyToHiddenWindow(bool on);
