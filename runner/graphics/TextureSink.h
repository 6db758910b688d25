// Where the game loader hands the container's texture pages: the graphics side
// makes a texture from each page image and answers its texture id.
#pragma once

#include <cstdint>

// Makes a texture from a page image (PNG bytes; null for a page without an
// image). The decoder reads no more than `sizeBound` bytes from `image`. The
// third argument is not used; `flag` is bit 0 of the page entry's flags.
// Answers the texture id (negative when no texture could be made).
int32_t Texture_CreateFromTXTR(const uint8_t* image, uint32_t sizeBound, int32_t unused, bool flag);
