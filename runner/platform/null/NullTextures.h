// The null graphics layer's textures: no pixels are decoded or kept; each page
// handed over gets the next texture id. Tests can have the hand-overs recorded
// to see what the loader gave.
#pragma once

#include <cstdint>
#include <vector>

struct NullTextureCall {
    const uint8_t* image;
    uint32_t sizeBound;
    bool flag;
    int32_t id;
};

// Forgets the recorded calls and stops recording; the next texture gets `firstId`.
void NullTextures_Reset(int32_t firstId = 0);
void NullTextures_Record(bool on);
const std::vector<NullTextureCall>& NullTextures_Calls();
