/*
 * Draws text with the current font, upright or transformed, in the draw colour or shaded from four
 * corner colours. The Text_ functions pass through DrawText or DrawTextTransformed, which split
 * the text, align each line and hand it to DrawGlyphs; that walks the line with a pen and draws
 * sprite frames or texture quads. A null gradient selects the single-colour path all the way down.
 * Font, alignment, colour and alpha are read when a Text_ function is called, so they must be set
 * first. The Font_ functions skip splitting and alignment and take colour and alpha as arguments.
 */
#include "resources/TextDraw.h"

#include <cmath>
#include <numbers>

#include "graphics/Colour.h"
#include "graphics/DrawState.h"
#include "graphics/Primitives.h"
#include "graphics/TextureRegionDraw.h"
#include "graphics/TimingBars.h"
#include "graphics/Textures.h"
#include "resources/SpriteDraw.h"
#include "resources/internal/GlyphQuad.h"
#include "resources/Sprite.h"
#include "resources/TextLayout.h"

namespace {

constexpr uint16_t kSpaceCharacter = 32;

// Below this angle (degrees) a line is drawn unrotated.
constexpr float kRotationThreshold = 0.001f;

const CTexture* FontTexture(const CFontFW& font) {
    return Texture_Get(font.pageEntry != nullptr ? font.pageEntry->page : font.ownTexture);
}

// The game colours of a glyph's corners over [from, to] of the line's width
// (measured in advances).
void GradientGameColours(const TextColours& gradient, float from, float to, float lineWidth, uint32_t out[4]) {
    const double l = lineWidth > 0 ? from / lineWidth : 0.0, r = lineWidth > 0 ? to / lineWidth : 0.0;
    const uint32_t* c = gradient.colours;
    // The output runs clockwise from the top left, as the gradient's colours do, hence r before l
    // in the bottom pair.
    out[0] = Colour_Lerp(c[0], c[1], l);
    out[1] = Colour_Lerp(c[0], c[1], r);
    out[2] = Colour_Lerp(c[3], c[2], r);
    out[3] = Colour_Lerp(c[3], c[2], l);
}

float AngleInDegrees(const GlyphPlacement& shape) {
    // The angle is recovered from its sine and cosine, so 270 degrees comes back as about -90.
    return shape.rotated ? static_cast<float>(std::atan2(shape.s, shape.c) * 180.0 / std::numbers::pi) : 0.0f;
}

// A shaded glyph of a texture font goes through the general part drawers,
// which widen nothing: its quad and texture coordinates are the glyph's cell
// exactly, without the texel margin of the single-colour glyphs.
void DrawShadedGlyph(const CFontFW& font, const FontGlyph& glyph, const GlyphPlacement& at, const uint32_t corners[4],
                     double alpha) {
    const auto radians = static_cast<float>(AngleInDegrees(at) * std::numbers::pi / 180.0);
    const auto x = static_cast<float>(glyph.x), y = static_cast<float>(glyph.y);
    const auto w = static_cast<float>(glyph.width), h = static_cast<float>(glyph.height);
    if (font.pageEntry != nullptr) {
        TextureRegion_DrawGeneral(font.pageEntry, x, y, w, h, at.left, at.top, at.xs, at.ys, radians, corners, alpha);
    } else {
        Texture_DrawGeneral(font.ownTexture, x, y, w, h, at.left, at.top, at.xs, at.ys, radians, corners, alpha);
    }
}

// Glyphs of a sprite font are frames of its sprite (the glyph's width word is
// the frame); a space only moves the pen.
void DrawSpriteGlyphs(const CFontFW& font, float x, float y, const uint16_t* line, const GlyphPlacement& shape,
                      uint32_t colour, double alpha, const TextColours* gradient) {
    CSprite* sprite = Sprite_Get(font.sprite);
    if (sprite == nullptr || line == nullptr) return;
    // The sprite drawers are given degrees, the texture part drawers radians.
    const float angle = AngleInDegrees(shape);
    // The width and the pen both count unscaled advances, so the shading does not depend on the
    // scales.
    const auto lineWidth = static_cast<float>(gradient != nullptr ? font.LineWidth(line) : 0);
    float pen = 0;
    for (const uint16_t* c = line; *c != 0; ++c) {
        const FontGlyph* glyph = font.GetGlyph(*c);
        // A character without a glyph draws nothing and leaves the pen where it is.
        if (glyph == nullptr) continue;
        const float offset = glyph->offset * shape.xs;
        // The offset runs along the text direction. y grows downwards, so a counter-clockwise
        // angle subtracts the sine: at 90 degrees an offset of 4 puts the glyph 4 higher.
        const float left = x + shape.c * offset, top = y - shape.s * offset;
        if (*c != kSpaceCharacter && gradient != nullptr) {
            uint32_t corners[4];
            GradientGameColours(*gradient, pen, pen + static_cast<float>(glyph->advance), lineWidth, corners);
            Sprite_DrawGeneral(sprite, glyph->width, 0, 0, static_cast<float>(sprite->width),
                               static_cast<float>(sprite->height), left, top, shape.xs, shape.ys, angle, corners,
                               static_cast<float>(gradient->alpha));
        } else if (*c != kSpaceCharacter) {
            SpriteDraw(sprite, glyph->width, left, top, shape.xs, shape.ys, angle, colour, static_cast<float>(alpha));
        }
        // Spaces move the pen too, so the next glyph's shade allows for the gap.
        pen += static_cast<float>(glyph->advance);
        const float advance = glyph->advance * shape.xs;
        x += shape.c * advance;
        y -= shape.s * advance;
    }
}

void DrawGlyphs(const CFontFW& font, float x, float y, const uint16_t* line, const GlyphPlacement& shape,
                uint32_t colour, double alpha, const TextColours* gradient = nullptr) {
    if (font.sprite >= 0) {
        DrawSpriteGlyphs(font, x, y, line, shape, colour, alpha, gradient);
        return;
    }
    const CTexture* texture = FontTexture(font);
    if (texture == nullptr || line == nullptr) return;
    uint32_t colours[4];
    // The single-colour branch uses these four words for the whole line, so they are made once.
    Colour_CornerWords(Colour_PackARGB(colour, alpha), Draw_State().cornerIds, colours);
    const auto lineWidth = static_cast<float>(gradient != nullptr ? font.LineWidth(line) : 0);
    float pen = 0;
    for (const uint16_t* c = line; *c != 0; ++c) {
        const FontGlyph* glyph = font.GetGlyph(*c);
        if (glyph == nullptr) continue;
        GlyphPlacement at = shape;
        const float offset = glyph->offset * shape.xs;
        at.left = x + shape.c * offset;
        at.top = y - shape.s * offset;
        if (gradient != nullptr) {
            uint32_t corners[4];
            GradientGameColours(*gradient, pen, pen + static_cast<float>(glyph->advance), lineWidth, corners);
            pen += static_cast<float>(glyph->advance);
            DrawShadedGlyph(font, *glyph, at, corners, gradient->alpha);
        } else {
            const GlyphQuad q = Font_GlyphQuad(font, *glyph, at, texture->reciprocalWidth, texture->reciprocalHeight);
            Texture_DrawQuad(texture->device, q.x, q.y, q.uL, q.vT, q.uR, q.vB, colours);
        }
        const float advance = glyph->advance * shape.xs;
        x += shape.c * advance;
        y -= shape.s * advance;
    }
}

const CFontFW* ChosenFont() { return Text_MeasuringFont(); }

}  // namespace

void Font_DrawLine(const CFontFW& font, float x, float y, const uint16_t* line, uint32_t colour, double alpha) {
    // Left and top are 0 because the glyph loop works out each glyph's position itself.
    DrawGlyphs(font, x, y, line, {0, 0, font.xScale, font.yScale}, colour, alpha);
}

namespace {

void DrawLineTransformed(const CFontFW& font, float x, float y, const uint16_t* line, float xScale, float yScale,
                         float angle, uint32_t colour, double alpha, const TextColours* gradient) {
    GlyphPlacement shape{0, 0, xScale, yScale};
    // A tiny angle leaves the placement's default direction and its rotated flag alone. The given
    // scales stand in for the font's own, which are not multiplied in.
    if (std::fabs(angle) >= kRotationThreshold) {
        const auto radians = static_cast<float>(angle * std::numbers::pi / 180.0);
        shape.c = std::cos(radians);
        shape.s = std::sin(radians);
        shape.rotated = true;
    }
    DrawGlyphs(font, x, y, line, shape, colour, alpha, gradient);
}

void DrawText(float x, float y, const char* text, int32_t separation, int32_t wrapWidth, const TextColours* gradient) {
    const CFontFW* font = ChosenFont();
    if (font == nullptr) return;
    TextLines lines;
    SplitTextLines(lines, text, wrapWidth, font);
    // Has to be settled before the block shift, which multiplies it by the line count.
    if (separation < 0) separation = font->GetLineHeight();
    y -= static_cast<float>(Text_BlockShift(lines.Count(), separation));
    for (int32_t i = 0; i < lines.Count(); ++i) {
        const uint16_t* line = lines.Line(i);
        // An empty line draws nothing but still takes up its separation.
        if (*line != 0) {
            const float shift = static_cast<float>(Text_LineShift(font->LineWidth(line)));
            DrawGlyphs(*font, x + shift, y, line, {0, 0, font->xScale, font->yScale}, Draw_GetColour(), Draw_GetAlpha(),
                       gradient);
        }
        y += static_cast<float>(separation);
    }
}

void DrawTextTransformed(float x, float y, const char* text, int32_t separation, int32_t wrapWidth, float xScale,
                         float yScale, float angle, const TextColours* gradient) {
    const CFontFW* font = ChosenFont();
    if (font == nullptr) return;
    TextLines lines;
    SplitTextLines(lines, text, wrapWidth, font);
    if (separation < 0) separation = font->GetLineHeight();
    const auto radians = static_cast<float>(angle * std::numbers::pi / 180.0);
    const float s = std::sin(radians);
    const float c = std::cos(radians);
    // (dx, dy) is the step from one line to the next, at right angles to the text: at 90 degrees
    // with scale 1 and separation 20 it is (20, 0), since the text runs upwards and the next line
    // lies to its right.
    const float dx = s * yScale * static_cast<float>(separation);
    const float dy = c * yScale * static_cast<float>(separation);
    const auto count = static_cast<float>(lines.Count());
    // Text_BlockShift only serves a move straight up, so the block is moved back along the line
    // step here instead, by half its extent or all of it.
    if (Text_GetVAlign() == 1) {
        x -= count * dx * 0.5f;
        y -= count * dy * 0.5f;
    } else if (Text_GetVAlign() == 2) {
        x -= count * dx;
        y -= count * dy;
    }
    for (int32_t i = 0; i < lines.Count(); ++i) {
        const uint16_t* line = lines.Line(i);
        if (*line != 0) {
            const auto width = static_cast<float>(font->LineWidth(line));
            // The shift runs along the text: a width of 100 at scale 2, centred, gives h = -100,
            // which moves the start left at 0 degrees and down at 90.
            const float h = Text_GetHAlign() == 1 ? -(width * xScale * 0.5f) : Text_GetHAlign() == 2 ? -(width * xScale) : 0.0f;
            DrawLineTransformed(*font, x + h * c, y - h * s, line, xScale, yScale, angle, Draw_GetColour(),
                                Draw_GetAlpha(), gradient);
        }
        x += dx;
        y += dy;
    }
}

}  // namespace

void Font_DrawLineTransformed(const CFontFW& font, float x, float y, const uint16_t* line, float xScale, float yScale,
                              float angle, uint32_t colour, double alpha) {
    DrawLineTransformed(font, x, y, line, xScale, yScale, angle, colour, alpha, nullptr);
}

void Text_Draw(float x, float y, const char* text, int32_t separation, int32_t wrapWidth) {
    // The named local lasts until the drawing returns; an unnamed temporary would be destroyed
    // before it starts.
    const TimingBarSection bar(kTimingBarTextColour, "Text");
    DrawText(x, y, text, separation, wrapWidth, nullptr);
}

void Text_DrawTransformed(float x, float y, const char* text, int32_t separation, int32_t wrapWidth, float xScale,
                          float yScale, float angle) {
    const TimingBarSection bar(kTimingBarTextColour, "Text");
    DrawTextTransformed(x, y, text, separation, wrapWidth, xScale, yScale, angle, nullptr);
}

void Text_DrawColour(float x, float y, const char* text, int32_t separation, int32_t wrapWidth,
                     const TextColours& colours) {
    // The glyphs take colour and alpha from the gradient, not from the draw state.
    DrawText(x, y, text, separation, wrapWidth, &colours);
}

void Text_DrawTransformedColour(float x, float y, const char* text, int32_t separation, int32_t wrapWidth,
                                float xScale, float yScale, float angle, const TextColours& colours) {
    DrawTextTransformed(x, y, text, separation, wrapWidth, xScale, yScale, angle, &colours);
}
