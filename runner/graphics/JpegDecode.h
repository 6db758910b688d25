// JPEG decoding into 32-bit pixels B, G, R, A (rows top first). Grey images
// become opaque grey, colour images opaque colour; four-component images keep
// their fourth byte as alpha.
#pragma once

#include <cstdint>

#include "graphics/PngDecode.h"

// False (and no pixels) for data that is not a whole, readable JPEG: a
// truncated or corrupt stream never ends the program and never reads past `size`.
bool Jpeg_Decode(const uint8_t* data, uint32_t size, DecodedImage* out);
// True when the data begins with a JPEG start-of-image marker (FF D8 FF).
bool Jpeg_Is(const uint8_t* data, uint32_t size);
