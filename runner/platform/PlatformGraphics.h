// What the platform backend adds to the graphics layer (graphics/Display.h
// holds the device, the frame and the display): the texture table's release
// at shutdown.
#pragma once

// Frees every texture of the texture table (shutdown).
void Graphics_FreeTextures();
