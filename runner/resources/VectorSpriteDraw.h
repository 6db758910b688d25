// Drawing the frames of vector sprites: every placed shape becomes triangle
// list vertices in the open batch, optionally with an anti-aliasing fringe;
// clip layers are realised with the stencil buffer. Angles are degrees.
#pragma once

#include <cstdint>

#include "resources/VectorSprite.h"

class CSprite;

// One frame (wrapped into the frame count) with its origin at (x, y).
void Sprite_DrawVector(const CSprite& sprite, int32_t frame, float originX, float originY, float x, float y,
                       float xscale, float yscale, float angle, uint32_t colour, float alpha);
// The frame repeated over a region, one tile's origin on (x, y); the sprite's
// size scaled is the tile size.
void Sprite_DrawVectorTiled(const CSprite& sprite, int32_t frame, float x, float y, float xscale, float yscale,
                            float regionX, float regionY, float regionWidth, float regionHeight, uint32_t colour,
                            float alpha);
// value - floor(value / period) x period in single precision; the value when period <= 0.
float WrapToPeriod(float value, float period);
