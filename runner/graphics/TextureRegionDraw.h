// The quad drawers: a texture-page entry (or a whole texture of the table) as
// two triangles of the open vertex batch. Every quad is six 24-byte vertices
// top-left, top-right, bottom-right, bottom-right, bottom-left, top-left.
// Angles are radians; x grows to the right and y downward.
#pragma once

#include <cstdint>

#include "core/ContainerFormat.h"

struct DeviceTexture;

struct Vertex24 {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(Vertex24) == 24);

// Corners top-left, top-right, bottom-right, bottom-left; always true.
bool Texture_DrawQuad(const DeviceTexture* texture, const float xs[4], const float ys[4], float uL, float vT, float uR,
                      float vB, const uint32_t colours[4]);
bool Texture_Draw(int32_t id, float x, float y);
bool Texture_DrawExt(int32_t id, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale, float angle,
                     uint32_t colour, double alpha);
bool Texture_DrawPartExt(int32_t id, float left, float top, float width, float height, float x, float y, float xScale,
                         float yScale, float angle, uint32_t colour, double alpha);
// A part of a whole texture of the table with four corner colours (game
// colours) and one alpha, as TextureRegion_DrawGeneral draws an entry's part.
bool Texture_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y, float xScale,
                         float yScale, float angle, const uint32_t colours[4], double alpha);
bool Texture_DrawTiled(int32_t id, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                       bool hTiled, bool vTiled, float portLeft, float portTop, float portWidth, float portHeight,
                       uint32_t colour, double alpha);

bool TextureRegion_Draw(CTextureRegion* entry, float x, float y);
bool TextureRegion_DrawPos(const CTextureRegion* entry, const float xs[4], const float ys[4], uint32_t colour,
                           double alpha);
bool TextureRegion_DrawExt(CTextureRegion* entry, float xOrigin, float yOrigin, float x, float y, float xScale,
                           float yScale, float angle, uint32_t colour, double alpha);
bool TextureRegion_DrawPartExt(const CTextureRegion* entry, float left, float top, float width, float height, float x,
                               float y, float xScale, float yScale, float angle, uint32_t colour, double alpha);
bool TextureRegion_DrawGeneral(const CTextureRegion* entry, float left, float top, float width, float height, float x,
                               float y, float xScale, float yScale, float angle, const uint32_t colours[4],
                               double alpha);
// Tiles over the current view's bounds.
bool TextureRegion_DrawTiled(const CTextureRegion* entry, float xOrigin, float yOrigin, float x, float y, float xScale,
                             float yScale, bool hTiled, bool vTiled, uint32_t colour, double alpha);
// True when the entry's page names a texture in use.
bool TextureRegion_IsDrawable(const CTextureRegion* entry);
