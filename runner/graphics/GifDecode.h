// GIF decoding of the first image into a logical-screen-sized picture of
// 32-bit pixels B, G, R, A (rows top first). The image stands at its own
// position with its own colour map (else the global one); pixels it does not
// cover and its transparent index are transparent black.
#pragma once

#include <cstdint>

#include "graphics/PngDecode.h"

// False (and no pixels) for data that is not a whole, readable GIF.
bool Gif_Decode(const uint8_t* data, uint32_t size, DecodedImage* out);
// True when the data begins with "GIF8".
bool Gif_Is(const uint8_t* data, uint32_t size);
