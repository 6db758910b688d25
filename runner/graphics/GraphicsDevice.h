// The runner's one render device, made by the display layer at start-up.
#pragma once

#include "platform/RenderDevice.h"

// The device, or null before creation and after shutdown.
IRenderDevice* Graphics_Device();
// Installs the device (the display layer; tests install a recording device).
void Graphics_SetDevice(IRenderDevice* device);

// Draws the open vertex batch and then sends the waiting render states.
void GraphicsFlush();
