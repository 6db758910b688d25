// The runner's built-in debug font: a 256 x 128 picture of white glyphs on a
// transparent ground, drawn from small glyph designs of our own when first
// needed, and the table that places characters 32 to 136 on it. The debug
// overlay and the default text font draw with it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

inline constexpr int32_t kDebugFontTextureWidth = 256;
inline constexpr int32_t kDebugFontTextureHeight = 128;
inline constexpr int32_t kDebugFontFirst = 32;
inline constexpr int32_t kDebugFontLast = 136;
inline constexpr int32_t kDebugFontGlyphCount = kDebugFontLast - kDebugFontFirst + 1;
// The built-in image the picture is.
inline constexpr int32_t kDebugFontBuiltinImage = 15;

// A glyph's place on the picture in texels; the width is also the advance.
struct DebugFontGlyph {
    uint8_t u, v, width, height;
};

// 105 records, character 32 first.
std::span<const DebugFontGlyph> DebugFont_Table();
// The record of a character, or null outside 32..136.
const DebugFontGlyph* DebugFont_Glyph(int32_t character);
// Sum of the advances of the first `count` bytes of `text` (a character
// without a glyph counts 0; tabs are not expanded); 0 for a null text.
int32_t DebugFont_TextWidth(const char* text, int32_t count);
// Height of the at sign + 2: the line height of debug text.
int32_t DebugFont_LineHeight();
// The picture: width x height pixels, bytes B, G, R, A, rows top first.
std::vector<uint8_t> DebugFont_MakePixels();
