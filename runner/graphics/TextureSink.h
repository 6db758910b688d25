// Where the game loader hands the container's texture pages: the graphics side
// makes a texture from each page image and answers its texture id.
#pragma once

#include <cstdint>
#include <vector>

// Makes a texture from a page image (PNG bytes; null for a page without an
// image). The decoder reads no more than `sizeBound` bytes from `image`. The
// third argument is not used; `flag` is bit 0 of the page entry's flags.
// Answers the texture id (negative when no texture could be made).
int32_t Texture_CreateFromTXTR(const uint8_t* image, uint32_t sizeBound, int32_t unused, bool flag);

// Loader tests can have the pages get stand-in ids instead of textures (no
// pixels decoded or kept; each page gets the next id) and the hand-overs
// recorded, to see what the loader gave.
struct TextureSinkCall {
    const uint8_t* image;
    uint32_t sizeBound;
    bool flag;
    int32_t id;
};

// Stand-in ids from `firstId` on; forgets the recorded calls and stops recording.
void TextureSink_Reset(int32_t firstId);
// Back to the texture table; forgets the recorded calls.
void TextureSink_Reset();
void TextureSink_Record(bool on);
const std::vector<TextureSinkCall>& TextureSink_Calls();
