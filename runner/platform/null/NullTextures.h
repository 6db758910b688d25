// Where the loader's page images go. Normally they become textures of the
// graphics texture table. Loader tests can switch to stand-in ids instead (no
// pixels decoded or kept; each page gets the next id) and have the hand-overs
// recorded to see what the loader gave.
#pragma once

#include <cstdint>
#include <vector>

struct NullTextureCall {
    const uint8_t* image;
    uint32_t sizeBound;
    bool flag;
    int32_t id;
};

// Stand-in ids from `firstId` on; forgets the recorded calls and stops recording.
void NullTextures_Reset(int32_t firstId);
// Back to the texture table; forgets the recorded calls.
void NullTextures_Reset();
void NullTextures_Record(bool on);
const std::vector<NullTextureCall>& NullTextures_Calls();
