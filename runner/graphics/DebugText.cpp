/*
 * Turns text into textured triangles in the current vertex batch, two for each visible glyph. The
 * printf-style functions format into a buffer on their own stack and end in DebugFont_DrawText,
 * which moves a pen along the characters and answers how far it got. That function reserves
 * vertices for the longest case before it knows how many glyphs will show, so the reservation and
 * the return of the unused rest belong together.
 */
#include "graphics/DebugText.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/DebugFontImage.h"
#include "graphics/DebugOverlay.h"
#include "graphics/TextureRegionDraw.h"
#include "graphics/Textures.h"
#include "graphics/VertexBatch.h"

namespace {

constexpr float kTextureWidth = kDebugFontTextureWidth;
constexpr float kTextureHeight = kDebugFontTextureHeight;

// A negative count means the whole text, and a larger one is cut to the real length. The text must
// end in a zero byte even when a count is given, because strlen runs first.
int32_t Length(const char* text, int32_t count) {
    const auto length = static_cast<int32_t>(std::strlen(text));
    return count < 0 || count > length ? length : count;
}

// The next multiple of the tab stop at or after x.
float NextTabStop(float x) { return std::ceil(x / kDebugTextTabStop) * kDebugTextTabStop; }

// Writes six vertices, two triangles sharing the diagonal from top left to bottom right. The
// scales stretch only the quad on screen; the texture rectangle stays the glyph's own size.
void WriteGlyphQuad(Vertex24* v, float x, float y, const DebugFontGlyph& glyph, float xScale, float yScale,
                    uint32_t colour) {
    const float right = x + glyph.width * xScale;
    const float bottom = y + glyph.height * yScale;
    const float u0 = glyph.u / kTextureWidth, v0 = glyph.v / kTextureHeight;
    const float u1 = (glyph.u + glyph.width) / kTextureWidth, v1 = (glyph.v + glyph.height) / kTextureHeight;
    v[0] = {x, y, kDebugTextDepth, colour, u0, v0};
    v[1] = {right, y, kDebugTextDepth, colour, u1, v0};
    v[2] = {right, bottom, kDebugTextDepth, colour, u1, v1};
    v[3] = {right, bottom, kDebugTextDepth, colour, u1, v1};
    v[4] = {x, bottom, kDebugTextDepth, colour, u0, v1};
    v[5] = {x, y, kDebugTextDepth, colour, u0, v0};
}

}  // namespace

int32_t DebugFont_DrawText(float x, float y, float xScale, float yScale, uint32_t colour, const char* text,
                           int32_t count) {
    if (text == nullptr) return 0;
    const int32_t length = Length(text, count);
    if (length == 0) return 0;
    float pen = std::trunc(x);
    const float top = std::trunc(y);
    const uint32_t deviceColour = DebugOverlay_DeviceColour(colour);
    const int32_t textureId = DebugFont_TextureId();
    const DeviceTexture* texture = textureId >= 0 ? Texture_GetHandle(textureId) : nullptr;
    // One reservation for the whole text; what tabs, spaces and characters
    // without a glyph did not use is handed back.
    auto* vertices = static_cast<Vertex24*>(ReserveVertices(PrimitiveKind::TriangleList, texture, 24, length * 6));
    int32_t written = 0;
    for (int32_t i = 0; i < length; ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (c == '\t') {
            // Stops are counted from the screen's left edge, not from the start of the text: a pen
            // at 70 goes to 128, and one already at 128 stays there.
            pen = NextTabStop(pen);
            continue;
        }
        const DebugFontGlyph* glyph = DebugFont_Glyph(c);
        if (glyph == nullptr) continue;
        // A space moves the pen but gets no quad. Without a reservation the loop still runs, so
        // the width is answered even when nothing can be drawn.
        if (c != ' ' && vertices != nullptr) {
            WriteGlyphQuad(vertices + written * 6, pen, top, *glyph, xScale, yScale, deviceColour);
            ++written;
        }
        pen += glyph->width * xScale;
    }
    // Written quads lie packed at the front, so the unused part is one piece at the end: "A", tab,
    // "B" reserves 18 vertices, fills 12 and returns 6.
    if (vertices != nullptr && written < length) ReturnVertices((length - written) * 6);
    return static_cast<int32_t>(pen - x);
}

namespace {

// Formats into the 2,048-byte buffer (longer output is cut); false for a null format.
bool Format(char (&buffer)[kDebugTextBufferSize], const char* format, va_list args) {
    if (format == nullptr) return false;
    std::vsnprintf(buffer, sizeof buffer, format, args);
    return true;
}

}  // namespace

int32_t DebugText_Draw(float x, float y, uint32_t colour, const char* format, ...) {
    char buffer[kDebugTextBufferSize];
    va_list args;
    va_start(args, format);
    const bool ok = Format(buffer, format, args);
    va_end(args);
    return ok ? DebugFont_DrawText(x, y, 1.0f, 1.0f, colour, buffer, -1) : 0;
}

int32_t DebugText_DrawOutlined(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...) {
    char buffer[kDebugTextBufferSize];
    va_list args;
    va_start(args, format);
    const bool ok = Format(buffer, format, args);
    va_end(args);
    if (!ok) return 0;
    constexpr float kOffsets[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const auto& offset : kOffsets) {
        DebugFont_DrawText(x + offset[0], y + offset[1], 1.0f, 1.0f, outline, buffer, -1);
    }
    // All copies share one depth, so the text itself goes last to lie over its outline. The 2 adds
    // the outline's pixel on either side.
    return DebugFont_DrawText(x, y, 1.0f, 1.0f, colour, buffer, -1) + 2;
}

int32_t DebugText_DrawCentred(float y, int32_t width, uint32_t colour, const char* format, ...) {
    char buffer[kDebugTextBufferSize];
    va_list args;
    va_start(args, format);
    const bool ok = Format(buffer, format, args);
    va_end(args);
    if (!ok) return 0;
    // The added 1 gives an odd spare pixel to the left margin: a text of 20 in a span of 101
    // starts at 41. A text wider than the span starts at a negative x.
    const int32_t x = (width + 1 - DebugFont_TextWidth(buffer, kDebugTextBufferSize)) / 2;
    return DebugFont_DrawText(static_cast<float>(x), y, 1.0f, 1.0f, colour, buffer, -1);
}
