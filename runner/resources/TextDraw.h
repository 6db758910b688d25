// Drawing text: lines laid out by the text layout, aligned, and each glyph of
// a texture font drawn as a quad of the vertex batch in the draw colour.
#pragma once

#include <cstdint>

class CFontFW;

// The line's glyphs from the pen position (x, y) at the line's top left, with
// the font's own scales.
void Font_DrawLine(const CFontFW& font, float x, float y, const uint16_t* line, uint32_t colour, double alpha);
// The same with the given scales and an angle in degrees (counter-clockwise).
void Font_DrawLineTransformed(const CFontFW& font, float x, float y, const uint16_t* line, float xScale, float yScale,
                              float angle, uint32_t colour, double alpha);

void Text_Draw(float x, float y, const char* text, int32_t separation, int32_t wrapWidth);
void Text_DrawTransformed(float x, float y, const char* text, int32_t separation, int32_t wrapWidth, float xScale,
                          float yScale, float angle);

// The colour forms: each line shaded from colours[0] (top left) to [1] (top
// right), [2] (bottom right) and [3] (bottom left), at one alpha.
struct TextColours {
    uint32_t colours[4];
    double alpha;
};
void Text_DrawColour(float x, float y, const char* text, int32_t separation, int32_t wrapWidth,
                     const TextColours& colours);
void Text_DrawTransformedColour(float x, float y, const char* text, int32_t separation, int32_t wrapWidth,
                                float xScale, float yScale, float angle, const TextColours& colours);
