// Drawing one frame of a sprite: the frame wrapped into the frame count, the
// sprite skipped when its bounds square lies outside the cull bounds, then
// handed to the texture-page quad drawers. Angles are degrees.
#pragma once

#include <cstdint>

#include "resources/SkeletonDraw.h"

class CSprite;

// Frame modulo the frame count, negative remainders wrapped (-1 is the last frame).
int32_t Sprite_WrapFrame(const CSprite& sprite, int32_t frame);

// A skeleton sprite is posed in the skeleton state of `skeleton` (an
// instance drawing itself), else in a temporary one.
void SpriteDraw(CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                uint32_t colour, float alpha, const SkeletonDrawSource& skeleton = {});
void SpriteDrawSimple(CSprite* sprite, int32_t frame, float x, float y, const SkeletonDrawSource& skeleton = {});
void Sprite_DrawStretched(CSprite* sprite, int32_t frame, float x, float y, float width, float height, uint32_t colour,
                          float alpha);
void Sprite_DrawPart(CSprite* sprite, int32_t frame, float left, float top, float width, float height, float x, float y,
                     float xscale, float yscale, uint32_t colour, float alpha);
void Sprite_DrawGeneral(CSprite* sprite, int32_t frame, float left, float top, float width, float height, float x,
                        float y, float xscale, float yscale, float angle, const uint32_t colours[4], float alpha);
void Sprite_DrawPos(CSprite* sprite, int32_t frame, const float xs[4], const float ys[4], uint32_t colour, float alpha);
// Bitmap tiles fill the view; vector tiles cover the area from (0, 0) to
// (coverWidth, coverHeight) (the room's area, for the draw built-ins).
void Sprite_DrawTiled(CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, bool hTiled,
                      bool vTiled, uint32_t colour, float alpha, float coverWidth, float coverHeight);
