/*
 * Builds a bitmap font from text drawings: a table of glyph cells worked out at compile time, and
 * a pixel buffer painted on request. The row layout and the designs feed the table, and the
 * painter takes its cells from that same table, so the picture and the lookups agree as long as
 * both come from here. Measuring text reads only the table and needs no picture first. Nothing
 * here changes after compilation, so the calls can come in any order, and a new pixel buffer is
 * made on each call.
 */
#include "core/DebugFontImage.h"

#include <array>
#include <cstring>
#include <string_view>

namespace {

// Each design: rows separated by '|', '#' for ink; rows 0-6 stand on the
// baseline, rows 7 and 8 hang below it. Columns are drawn two texels wide and
// a blank column follows every glyph.
constexpr std::string_view kDesigns[kDebugFontGlyphCount] = {
    "...|...|...|...|...|...|...",                                  // space
    ".#.|.#.|.#.|.#.|.#.|...|.#.",                                  // !
    "#..#|#..#|....|....|....|....|....",                           // "
    ".#.#.|.#.#.|#####|.#.#.|#####|.#.#.|.#.#.",                    // #
    "..#..|.####|#.#..|.###.|..#.#|####.|..#..",                    // $
    "##...|##..#|...#.|..#..|.#...|#..##|...##",                    // %
    ".##..|#..#.|#.#..|.#...|#.#.#|#..#.|.##.#",                    // &
    "#|#|.|.|.|.|.",                                                // '
    "..#|.#.|#..|#..|#..|.#.|..#",                                  // (
    "#..|.#.|..#|..#|..#|.#.|#..",                                  // )
    ".....|..#..|#.#.#|.###.|#.#.#|..#..|.....",                    // *
    ".....|..#..|..#..|#####|..#..|..#..|.....",                    // +
    "..|..|..|..|..|.#|.#|#.",                                      // ,
    ".....|.....|.....|#####|.....|.....|.....",                    // -
    "..|..|..|..|..|##|##",                                         // .
    ".....|....#|...#.|..#..|.#...|#....|.....",                    // /
    ".###.|#...#|#..##|#.#.#|##..#|#...#|.###.",                    // 0
    "..#..|.##..|..#..|..#..|..#..|..#..|.###.",                    // 1
    ".###.|#...#|....#|...#.|..#..|.#...|#####",                    // 2
    "#####|...#.|..#..|...#.|....#|#...#|.###.",                    // 3
    "...#.|..##.|.#.#.|#..#.|#####|...#.|...#.",                    // 4
    "#####|#....|####.|....#|....#|#...#|.###.",                    // 5
    "..##.|.#...|#....|####.|#...#|#...#|.###.",                    // 6
    "#####|....#|...#.|..#..|.#...|.#...|.#...",                    // 7
    ".###.|#...#|#...#|.###.|#...#|#...#|.###.",                    // 8
    ".###.|#...#|#...#|.####|....#|...#.|.##..",                    // 9
    "..|##|##|..|##|##|..",                                         // :
    "..|##|##|..|##|##|.#|#.",                                      // ;
    "...#|..#.|.#..|#...|.#..|..#.|...#",                           // <
    ".....|.....|#####|.....|#####|.....|.....",                    // =
    "#...|.#..|..#.|...#|..#.|.#..|#...",                           // >
    ".###.|#...#|....#|...#.|..#..|.....|..#..",                    // ?
    ".####.|#....#|#.##.#|#.#.##|#.###.|#.....|.####.",             // @
    ".###.|#...#|#...#|#####|#...#|#...#|#...#",                    // A
    "####.|#...#|#...#|####.|#...#|#...#|####.",                    // B
    ".###.|#...#|#....|#....|#....|#...#|.###.",                    // C
    "###..|#..#.|#...#|#...#|#...#|#..#.|###..",                    // D
    "#####|#....|#....|####.|#....|#....|#####",                    // E
    "#####|#....|#....|####.|#....|#....|#....",                    // F
    ".###.|#...#|#....|#.###|#...#|#...#|.####",                    // G
    "#...#|#...#|#...#|#####|#...#|#...#|#...#",                    // H
    "###|.#.|.#.|.#.|.#.|.#.|###",                                  // I
    "..###|...#.|...#.|...#.|#..#.|#..#.|.##..",                    // J
    "#...#|#..#.|#.#..|##...|#.#..|#..#.|#...#",                    // K
    "#....|#....|#....|#....|#....|#....|#####",                    // L
    "#...#|##.##|#.#.#|#.#.#|#...#|#...#|#...#",                    // M
    "#...#|#...#|##..#|#.#.#|#..##|#...#|#...#",                    // N
    ".###.|#...#|#...#|#...#|#...#|#...#|.###.",                    // O
    "####.|#...#|#...#|####.|#....|#....|#....",                    // P
    ".###.|#...#|#...#|#...#|#.#.#|#..#.|.##.#",                    // Q
    "####.|#...#|#...#|####.|#.#..|#..#.|#...#",                    // R
    ".####|#....|#....|.###.|....#|....#|####.",                    // S
    "#####|..#..|..#..|..#..|..#..|..#..|..#..",                    // T
    "#...#|#...#|#...#|#...#|#...#|#...#|.###.",                    // U
    "#...#|#...#|#...#|#...#|#...#|.#.#.|..#..",                    // V
    "#...#|#...#|#...#|#.#.#|#.#.#|#.#.#|.#.#.",                    // W
    "#...#|#...#|.#.#.|..#..|.#.#.|#...#|#...#",                    // X
    "#...#|#...#|.#.#.|..#..|..#..|..#..|..#..",                    // Y
    "#####|....#|...#.|..#..|.#...|#....|#####",                    // Z
    "###|#..|#..|#..|#..|#..|###",                                  // [
    ".....|#....|.#...|..#..|...#.|....#|.....",                    // backslash
    "###|..#|..#|..#|..#|..#|###",                                  // ]
    "..#..|.#.#.|#...#|.....|.....|.....|.....",                    // ^
    ".....|.....|.....|.....|.....|.....|#####",                    // _
    "#.|.#|..|..|..|..|..",                                         // `
    ".....|.....|.###.|....#|.####|#...#|.####",                    // a
    "#....|#....|#.##.|##..#|#...#|#...#|####.",                    // b
    ".....|.....|.###.|#....|#....|#...#|.###.",                    // c
    "....#|....#|.##.#|#..##|#...#|#...#|.####",                    // d
    ".....|.....|.###.|#...#|#####|#....|.###.",                    // e
    "..##|.#..|.#..|###.|.#..|.#..|.#..",                           // f
    ".....|.....|.####|#...#|#...#|.####|....#|....#|.###.",        // g
    "#....|#....|#.##.|##..#|#...#|#...#|#...#",                    // h
    ".#.|...|##.|.#.|.#.|.#.|###",                                  // i
    "...#|....|..##|...#|...#|...#|#..#|#..#|.##.",                 // j
    "#...|#...|#..#|#.#.|##..|#.#.|#..#",                           // k
    "##.|.#.|.#.|.#.|.#.|.#.|###",                                  // l
    ".......|.......|###.##.|#..#..#|#..#..#|#..#..#|#..#..#",      // m
    ".....|.....|#.##.|##..#|#...#|#...#|#...#",                    // n
    ".....|.....|.###.|#...#|#...#|#...#|.###.",                    // o
    "....|....|###.|#..#|#..#|#..#|###.|#...|#...",                 // p
    ".....|.....|.####|#...#|#...#|#...#|.####|....#|....#",        // q
    ".....|.....|#.##.|##..#|#....|#....|#....",                    // r
    ".....|.....|.####|#....|.###.|....#|####.",                    // s
    ".#..|.#..|####|.#..|.#..|.#..|..##",                           // t
    ".....|.....|#...#|#...#|#...#|#..##|.##.#",                    // u
    ".....|.....|#...#|#...#|#...#|.#.#.|..#..",                    // v
    ".....|.....|#...#|#...#|#.#.#|#.#.#|.#.#.",                    // w
    ".....|.....|#...#|.#.#.|..#..|.#.#.|#...#",                    // x
    ".....|.....|#...#|#...#|#...#|.####|....#|....#|.###.",        // y
    ".....|.....|#####|...#.|..#..|.#...|#####",                    // z
    "..##|.#..|.#..|#...|.#..|.#..|..##",                           // {
    "#|#|#|#|#|#|#",                                                // |
    "##..|..#.|..#.|...#|..#.|..#.|##..",                           // }
    ".....|.....|.#...|#.#.#|...#.|.....|.....",                    // ~
    "#####|#####|#####|#####|#####|#####|#####",                    // 127
    "#####|#...#|#...#|#...#|#...#|#...#|#####",                    // 128
    "#####|#...#|#...#|#...#|#...#|#...#|#####",                    // 129
    "#####|#...#|#...#|#...#|#...#|#...#|#####",                    // 130
    "#####|#...#|#...#|#...#|#...#|#...#|#####",                    // 131
    "#####|#...#|#...#|#...#|#...#|#...#|#####",                    // 132
    "#####|#...#|#...#|#...#|#...#|#...#|#####",                    // 133
    "#####|#...#|#...#|#...#|#...#|#...#|#####",                    // 134
    "#####|#...#|#...#|#...#|#...#|#...#|#####",                    // 135
    "#####|#...#|#...#|#...#|#...#|#...#|#####",                    // 136
};

// Rows of the picture: which characters, where the first one starts, and the
// blank texels between neighbours.
struct PictureRow {
    // Both ends are inclusive. The characters of a row must be consecutive, because the table
    // builder steps from first to last by one.
    int32_t first, last;
    int32_t x, y;
    int32_t gap;
};
// Together the rows must cover 33 to 136 without a hole, since a character left out would keep an
// all-zero record. The y steps must leave room for the tallest glyph of the row above: the row at
// 65 holds 15-texel glyphs that end at texel 79, and the next row starts at 81.
constexpr PictureRow kRows[] = {
    {33, 47, 7, 2, 0},   {48, 63, 0, 17, 1}, {64, 79, 0, 32, 1},  {80, 95, 0, 48, 1},
    {96, 111, 6, 65, 0}, {112, 127, 1, 81, 1}, {128, 136, 0, 97, 1},
};
// Character 32 is in none of the rows, so its record is written by hand. The width of 7 is what
// its three-column design would give (3 * 2 + 1). Its cell starts in the last texel column, which
// the other glyphs do not reach.
constexpr DebugFontGlyph kSpace{255, 2, 7, 13};

// Seven design rows fill texels 1 to 10 of a cell and an eighth reaches texel 12, so 13 holds
// both.
constexpr int32_t kCapHeight = 13;
constexpr int32_t kLowerHeight = 14;
// A ninth design row lands on texel 13, which a cell of 13 would cut off.
constexpr int32_t kDescenderHeight = 15;

// Only the first row is measured, so the rows of one design must be equally long. A design without
// a bar counts as a single row.
constexpr int32_t DesignColumns(std::string_view design) {
    const size_t bar = design.find('|');
    return static_cast<int32_t>(bar == std::string_view::npos ? design.size() : bar);
}

// Bars separate rows, so the count starts at 1. The limit is 8 and not 7 because the comma and
// semicolon have eight rows, which still fit the ordinary height; only nine-row designs such as
// 'g' need the taller cell.
constexpr bool HasDescender(std::string_view design) {
    int32_t rows = 1;
    for (char c : design) rows += c == '|' ? 1 : 0;
    return rows > 8;
}

// Two texels per design column plus one blank texel: 'A' has 5 columns and gets 11. The three
// listed characters are one texel wider than that rule gives, for example 10 instead of 9 for the
// four-column 'p'. The character must lie in 32 to 136, as it indexes the designs unchecked.
constexpr int32_t WidthOf(int32_t character) {
    switch (character) {
        case '"': return 10;
        case '#': return 12;
        case 'p': return 10;
        default: return DesignColumns(kDesigns[character - kDebugFontFirst]) * 2 + 1;
    }
}

// The descender test has to come before the lower-case test, or 'g' would get 14 instead of 15. So
// 'g' gives 15, 'a' gives 14 and ',' gives 13.
constexpr int32_t HeightOf(int32_t character) {
    if (HasDescender(kDesigns[character - kDebugFontFirst])) return kDescenderHeight;
    if (character >= 'a' && character <= 'z') return kLowerHeight;
    return kCapHeight;
}

constexpr std::array<DebugFontGlyph, kDebugFontGlyphCount> MakeTable() {
    std::array<DebugFontGlyph, kDebugFontGlyphCount> table{};
    table[0] = kSpace;
    for (const PictureRow& row : kRows) {
        // The pen restarts at the row's own left edge and moves right by each glyph's width and
        // the gap. In the first row '!' sits at 7 and is 7 wide with no gap, so '"' starts at 14;
        // in the second '0' is 11 wide with a gap of 1, so '1' starts at 12.
        int32_t x = row.x;
        for (int32_t c = row.first; c <= row.last; ++c) {
            const int32_t width = WidthOf(c);
            // The record holds bytes, so positions must stay below 256 or the casts would wrap
            // silently. The widest row, 64 to 79, leaves the pen at 190; check this when widening
            // a design or adding characters to a row.
            table[static_cast<size_t>(c - kDebugFontFirst)] = {static_cast<uint8_t>(x), static_cast<uint8_t>(row.y),
                                                               static_cast<uint8_t>(width),
                                                               static_cast<uint8_t>(HeightOf(c))};
            x += width + row.gap;
        }
    }
    return table;
}

// Being constexpr, the table exists before any code runs, so lookups need no set-up call and can
// be made from several threads.
constexpr std::array<DebugFontGlyph, kDebugFontGlyphCount> kTable = MakeTable();

// Design row r covers texel rows [1 + 3r/2, 1 + 3(r+1)/2) of the glyph's cell.
constexpr int32_t RowTop(int32_t row) { return 1 + row * 3 / 2; }

// Walks the design once, with row and column as the cursor: a bar starts the next row, and any
// other character moves one column on, inked or not.
void PaintGlyph(std::vector<uint8_t>& pixels, const DebugFontGlyph& glyph, std::string_view design) {
    int32_t row = 0;
    int32_t column = 0;
    for (char c : design) {
        if (c == '|') {
            ++row;
            column = 0;
            continue;
        }
        if (c == '#') {
            // Design rows are one and two texels tall in turn: row 0 covers texel 1, row 1 covers
            // 2 and 3, row 2 covers 4. Texel 0 of the cell stays blank.
            for (int32_t y = RowTop(row); y < RowTop(row + 1) && y < glyph.height; ++y) {
                for (int32_t dx = 0; dx < 2; ++dx) {
                    const int32_t x = column * 2 + dx;
                    // Ink past the cell's width would run into the neighbour, and ink past the
                    // right edge of the texture would land at the left of the next texel row,
                    // because the buffer is one continuous block.
                    if (x >= glyph.width || glyph.u + x >= kDebugFontTextureWidth) continue;
                    // Four bytes per pixel. For the top dot of '!' (u 7, v 2, texel row 1, x 2)
                    // this is ((2 + 1) * 256 + 7 + 2) * 4 = 3108.
                    const size_t at = (static_cast<size_t>(glyph.v + y) * kDebugFontTextureWidth + glyph.u + x) * 4;
                    // Only alpha is written; the colour bytes were already set to white by the
                    // caller.
                    pixels[at + 3] = 0xFF;
                }
            }
        }
        ++column;
    }
}

}  // namespace

// The span points at static data, so it stays valid for the whole run.
std::span<const DebugFontGlyph> DebugFont_Table() { return kTable; }

// The range test guards the array index: 'A' (65) reads entry 33, while a negative value or 137
// gives null.
const DebugFontGlyph* DebugFont_Glyph(int32_t character) {
    if (character < kDebugFontFirst || character > kDebugFontLast) return nullptr;
    return &kTable[static_cast<size_t>(character - kDebugFontFirst)];
}

int32_t DebugFont_TextWidth(const char* text, int32_t count) {
    if (text == nullptr) return 0;
    int32_t width = 0;
    // The count is tested before the byte is read, so text without a terminator is fine when the
    // count is right. A count of 0 or less gives 0.
    for (int32_t i = 0; i < count && text[i] != '\0'; ++i) {
        // Plain char may be signed; without the cast, bytes 128 to 136 would turn negative and
        // lose their glyphs. "Hi" gives 11 + 7 = 18.
        if (const DebugFontGlyph* glyph = DebugFont_Glyph(static_cast<uint8_t>(text[i]))) width += glyph->width;
    }
    return width;
}

// With the at sign's height of 13 this is 15. The pointer needs no null test because '@' lies
// inside the table's range.
int32_t DebugFont_LineHeight() { return DebugFont_Glyph('@')->height + 2; }

std::vector<uint8_t> DebugFont_MakePixels() {
    // 256 * 128 * 4 = 131072 bytes. The zero fill is what leaves alpha transparent wherever no
    // glyph puts ink.
    std::vector<uint8_t> pixels(static_cast<size_t>(kDebugFontTextureWidth) * kDebugFontTextureHeight * 4, 0);
    // White everywhere, so filtering at glyph edges blends toward white, not black.
    for (size_t i = 0; i < pixels.size(); i += 4) pixels[i] = pixels[i + 1] = pixels[i + 2] = 0xFF;
    // Starts one past the first character: the space has no ink to paint.
    for (int32_t c = kDebugFontFirst + 1; c <= kDebugFontLast; ++c) {
        PaintGlyph(pixels, kTable[static_cast<size_t>(c - kDebugFontFirst)], kDesigns[c - kDebugFontFirst]);
    }
    return pixels;
}
