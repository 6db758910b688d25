// The quad of one glyph of a texture font: its four corners (top-left,
// top-right, bottom-right, bottom-left) and texture coordinates, widened by
// the font's texel margin so that filtering at the cell's edge stays inside.
#pragma once

#include "resources/Font.h"

struct GlyphQuad {
    float x[4], y[4];
    float uL, vT, uR, vB;
};

struct GlyphPlacement {
    float left, top;     // the glyph's top-left corner
    float xs, ys;        // scales
    float c = 1, s = 0;  // cosine and sine of the angle; s = 0 and c = 1 unrotated
    bool rotated = false;
};

// `texelWidth` and `texelHeight` are the texture's coordinate steps of one texel.
GlyphQuad Font_GlyphQuad(const CFontFW& font, const FontGlyph& glyph, const GlyphPlacement& at, float texelWidth,
                         float texelHeight);
