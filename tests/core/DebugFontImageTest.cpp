// The built-in debug font: its table's given rows, cells inside the picture
// and apart from each other, and ink only inside the cells.
#include "core/DebugFontImage.h"

#include <gtest/gtest.h>

namespace {

// The 105 table entries begin at the space, 32, so the last character is 32 + 104 = 136; 31 and
// 137 are the first codes past either end and give null.
TEST(DebugFontImageTest, TheTableHoldsTheGivenRows) {
    struct Row {
        int32_t character;
        DebugFontGlyph glyph;
    };
    const Row rows[] = {
        {' ', {255, 2, 7, 13}}, {'!', {7, 2, 7, 13}},   {'#', {24, 2, 12, 13}},  {'0', {0, 17, 11, 13}},
        {'@', {0, 32, 13, 13}}, {'A', {14, 32, 11, 13}}, {'m', {129, 65, 15, 14}}, {'p', {1, 81, 10, 15}},
    };
    ASSERT_EQ(DebugFont_Table().size(), 105u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.character);
        const DebugFontGlyph* glyph = DebugFont_Glyph(row.character);
        // Fatal, as the checks below read through the pointer.
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->u, row.glyph.u);
        EXPECT_EQ(glyph->v, row.glyph.v);
        EXPECT_EQ(glyph->width, row.glyph.width);
        EXPECT_EQ(glyph->height, row.glyph.height);
    }
    EXPECT_EQ(DebugFont_Glyph(31), nullptr);
    EXPECT_EQ(DebugFont_Glyph(137), nullptr);
    EXPECT_EQ(DebugFont_LineHeight(), 15);
}

TEST(DebugFontImageTest, CellsLieInsideThePictureWithoutOverlapping) {
    const auto table = DebugFont_Table();
    // Starts at 1, so entry 0, the space, is held to neither the picture's bounds nor the distance
    // from other cells.
    for (size_t i = 1; i < table.size(); ++i) {
        const DebugFontGlyph& a = table[i];
        SCOPED_TRACE(i + kDebugFontFirst);
        EXPECT_LE(a.u + a.width, kDebugFontTextureWidth);
        EXPECT_LE(a.v + a.height, kDebugFontTextureHeight);
        EXPECT_GE(a.height, 13);
        EXPECT_LE(a.height, 15);
        for (size_t j = i + 1; j < table.size(); ++j) {
            const DebugFontGlyph& b = table[j];
            // One side lying wholly before the other on either axis is enough, and touching edges
            // count as apart: '@' ends at 0 + 13 = 13, before 'A' begins at 14.
            const bool apart = a.u + a.width <= b.u || b.u + b.width <= a.u || a.v + a.height <= b.v ||
                               b.v + b.height <= a.v;
            EXPECT_TRUE(apart) << "with " << j + kDebugFontFirst;
        }
    }
}

TEST(DebugFontImageTest, EveryGlyphHasInkAndNoInkLiesOutsideTheCells) {
    const std::vector<uint8_t> pixels = DebugFont_MakePixels();
    // Four bytes a pixel; fatal because the loops below index by this size.
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kDebugFontTextureWidth * kDebugFontTextureHeight * 4));
    std::vector<bool> inCell(static_cast<size_t>(kDebugFontTextureWidth * kDebugFontTextureHeight), false);
    const auto table = DebugFont_Table();
    for (size_t i = 1; i < table.size(); ++i) {
        const DebugFontGlyph& g = table[i];
        int32_t ink = 0;
        for (int32_t y = g.v; y < g.v + g.height; ++y) {
            for (int32_t x = g.u; x < g.u + g.width; ++x) {
                const size_t at = static_cast<size_t>(y * kDebugFontTextureWidth + x);
                inCell[at] = true;
                // The fourth byte is the alpha, and only a fully opaque pixel counts as ink.
                if (pixels[at * 4 + 3] == 0xFF) ++ink;
            }
        }
        EXPECT_GT(ink, 0) << "character " << i + kDebugFontFirst;
    }
    for (size_t at = 0; at < inCell.size(); ++at) {
        EXPECT_EQ(pixels[at * 4], 0xFF) << "white everywhere";
        if (!inCell[at]) { ASSERT_EQ(pixels[at * 4 + 3], 0) << "ink outside every cell at " << at; }
    }
}

// The count is an upper limit: 'A' and '0' advance 11 each, so two give 22 and one gives 11. The
// terminator ends the text sooner, as with "MMM" and 100, and a character without a glyph adds
// nothing.
TEST(DebugFontImageTest, TextWidthAddsAdvancesOfTheFirstCharacters) {
    EXPECT_EQ(DebugFont_TextWidth("A0", 2), 22);
    EXPECT_EQ(DebugFont_TextWidth("A0", 1), 11);
    EXPECT_EQ(DebugFont_TextWidth("A\tA", 3), 22) << "a tab has no glyph";
    EXPECT_EQ(DebugFont_TextWidth("\xC8", 1), 0) << "character 200";
    EXPECT_EQ(DebugFont_TextWidth(nullptr, 4), 0);
    EXPECT_EQ(DebugFont_TextWidth("MMM", 100), 3 * 11);
}

}  // namespace
