// Reading drawn pixels back into memory, and copying between device textures.
// Pixel blocks are memory-manager blocks (the caller frees them) of width x
// height pixels B, G, R, A, rows top first, no padding.
#pragma once

#include <cstdint>

#include "platform/RenderDevice.h"

// Sets the device viewport (depth 0..1) when a device exists.
void Device_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
// Reads a rectangle of the current render target, clipped to (limit width,
// limit height) and to the target; the sizes read are written back.
uint8_t* Screen_ReadPixels(int32_t limitWidth, int32_t limitHeight, int32_t x, int32_t y, int32_t* width, int32_t* height);
// Reads width x height pixels of a texture at (x, y); pixels outside the
// texture are 0.
uint8_t* Texture_ReadPixels(DeviceTextureHandle texture, int32_t x, int32_t y, int32_t width, int32_t height);
uint8_t* Texture_ReadPixelsEntry(DeviceTextureHandle texture, int32_t x, int32_t y, int32_t width, int32_t height);
void Texture_CopyRegion(DeviceTextureHandle destination, int32_t dx, int32_t dy, DeviceTextureHandle source, int32_t sx,
                        int32_t sy, int32_t width, int32_t height);
