// Which texture-page regions of the game's container hold only opaque texels,
// with the border of one texel around them that a filtered read at their edge
// reaches. A draw of such a region whose vertex colours are opaque too makes
// only fragments of alpha 1, and alpha-weighted blending of those gives the
// fragment's own colour exactly (source times 1, target times 0): the device
// may then draw without blending, which a software rasteriser does more
// cheaply (it reads no target pixels and mixes nothing).
#pragma once

#include <cstdint>

#include "core/ContainerFormat.h"

// The container's regions, `count` records `stride` bytes apart from `first`
// (their page fields already hold their pages' texture ids); nothing is known
// opaque until a page's texels are noted. Regions not laid out so are never
// known opaque: call with count 0.
void TextureOpacity_SetRegions(const CTextureRegion* first, uint32_t stride, uint32_t count);
// Forgets the regions (the container is going).
void TextureOpacity_ForgetRegions();

// The texels of page `pageId` (B, G, R, A, rows of `width` texels, top first):
// Start, every row once (in bands, any order), then Finish, after which the
// page's regions whose texels and border are all opaque are known so.
void TextureOpacity_Start(int32_t pageId, int32_t width, int32_t height);
void TextureOpacity_NoteRows(int32_t pageId, int32_t firstRow, int32_t rowCount, const uint8_t* pixels);
void TextureOpacity_Finish(int32_t pageId);
// The page's texels are gone or not to be trusted: none of its regions is opaque.
void TextureOpacity_Forget(int32_t pageId);

// Whether `region` is one of the container's regions known to be opaque.
bool TextureOpacity_IsOpaque(const CTextureRegion* region);
