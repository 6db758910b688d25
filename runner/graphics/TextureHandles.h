// Texture handles of game code: what the texture queries answer and the
// textured primitives and texture queries take back. A handle names either a
// texture of the table or a texture-page entry; both are tagged indices,
// decoded and checked on every use, never addresses.
#pragma once

#include <cstdint>

struct CTextureRegion;

struct TextureHandleTarget {
    int32_t texture = -1;                   // a texture id in use, or -1
    const CTextureRegion* entry = nullptr;  // a page entry, or null
};

// The handle of a page entry (the same entry always gets the same handle).
double TextureHandle_OfEntry(const CTextureRegion* entry);
// What a handle names; neither for anything else (a stale or made-up number).
TextureHandleTarget TextureHandle_Decode(double handle);
// Forgets every entry handle (the container that holds the entries is gone).
void TextureHandles_Reset();
