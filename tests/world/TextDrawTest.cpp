// Text drawn through the vertex batch with a container font: glyph placement
// by offset and advance, alignment, line separation, colour and the texel
// margin, and nothing drawn for no lines.
#include "resources/TextDraw.h"

#include "graphics/DrawingTestSupport.h"
#include "resources/FontFixture.h"
#include "resources/Font.h"
#include "resources/TextLayout.h"
#include "files/HighScoreTable.h"
#include "world/HighScoreFunctions.h"

namespace {

class TextDrawTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        const int32_t page = MakePage(256, 128);
        packer::GameDescription game = fonttest::FontGame();
        game.textureRegions[0]->page = static_cast<int16_t>(page);
        bytes = fonttest::Pack(game);
        const ContainerView view(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(Font_LoadChunk(view, fonttest::FindChunk(view, kTagFONT)));
        Text_SetFont(0);
    }
    void TearDown() override {
        Text_Reset();
        Font_ResetList();
        DrawingTest::TearDown();
    }
    std::vector<Vertex24> AllVertices() {
        std::vector<Vertex24> all;
        for (const DeviceCall& draw : Draws()) {
            const auto v = VerticesOf(draw);
            all.insert(all.end(), v.begin(), v.end());
        }
        return all;
    }

    std::vector<uint8_t> bytes;
};

TEST_F(TextDrawTest, GlyphsFollowOffsetAndAdvanceWithHalfTexelMargin) {
    Text_Draw(100, 50, "AB", -1, -1);
    const auto v = AllVertices();
    ASSERT_EQ(v.size(), 12u);
    // 'A': offset 1, width 9, height 12 x yscale 2; the font's scales apply.
    EXPECT_FLOAT_EQ(v[0].x, 100.5f);
    EXPECT_FLOAT_EQ(v[0].y, 49.5f);
    EXPECT_FLOAT_EQ(v[2].x, 110.5f);
    EXPECT_FLOAT_EQ(v[2].y, 74.5f);
    EXPECT_FLOAT_EQ(v[6].x, 110.5f);  // 'B' after an advance of 10
    // 'A' sits at x 5 of the entry, whose source starts at (16, 32).
    EXPECT_FLOAT_EQ(v[0].u, 20.5f / 256);
    EXPECT_FLOAT_EQ(v[0].v, 31.5f / 128);
    EXPECT_FLOAT_EQ(v[2].u, 30.5f / 256);
    EXPECT_EQ(v[0].colour, 0xFF000000u);  // the initial draw colour is opaque black
}

TEST_F(TextDrawTest, LinesStepBySeparationAndAlign) {
    Text_SetHAlign(2);
    Text_SetVAlign(1);
    Text_Draw(100, 100, "A#BC", 20, -1);
    const auto v = AllVertices();
    ASSERT_EQ(v.size(), 18u);
    EXPECT_FLOAT_EQ(v[0].x, 100 - 10 + 1 - 0.5f);  // right-aligned 'A'
    EXPECT_FLOAT_EQ(v[0].y, 100 - 20 - 0.5f);      // two lines of 20 halved
    EXPECT_FLOAT_EQ(v[6].x, 100 - 20 + 1 - 0.5f);
    EXPECT_FLOAT_EQ(v[6].y, 100 - 0.5f);
}

TEST_F(TextDrawTest, DrawColourAndAlphaReachEveryVertex) {
    Draw_SetColour(0x0000FF);
    Draw_SetAlpha(0.5f);
    Text_Draw(0, 0, "A", -1, -1);
    const auto v = AllVertices();
    ASSERT_EQ(v.size(), 6u);
    for (const Vertex24& vertex : v) EXPECT_EQ(vertex.colour, 0x7FFF0000u);
}

TEST_F(TextDrawTest, NothingDrawnWithoutLinesOrGlyphs) {
    Text_Draw(0, 0, "AB", -1, 0);
    Text_Draw(0, 0, "abc", -1, -1);
    Text_Draw(0, 0, nullptr, -1, -1);
    EXPECT_TRUE(AllVertices().empty());
}

TEST_F(TextDrawTest, TransformedUsesTheGivenScalesAndTurns) {
    Text_DrawTransformed(0, 0, "AB", -1, -1, 2, 1, 90);
    const auto v = AllVertices();
    ASSERT_EQ(v.size(), 12u);
    // 'B' starts 2 x 10 up the turned baseline, its offset 2 x 1 further.
    EXPECT_NEAR(v[6].x, -0.5f, 1e-4);
    EXPECT_NEAR(v[6].y, -22.5f, 1e-4);
    // Unturned, the scales replace the font's own.
    device.ClearCalls();
    Text_DrawTransformed(0, 0, "A", -1, -1, 2, 1, 0);
    const auto w = AllVertices();
    ASSERT_EQ(w.size(), 6u);
    EXPECT_FLOAT_EQ(w[2].x, 2 + 18 + 0.5f);
    EXPECT_FLOAT_EQ(w[2].y, 12 + 0.5f);
}

// The shaded drawers give each glyph its cell exactly: no texel margin on
// the quad or on the texture coordinates, unturned or turned.
TEST_F(TextDrawTest, ShadedGlyphsTakeNoTexelMargin) {
    const TextColours white{{0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, 1.0};
    Text_DrawColour(100, 50, "A", -1, -1, white);
    const auto v = AllVertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 101.0f);  // offset 1
    EXPECT_FLOAT_EQ(v[0].y, 50.0f);
    EXPECT_FLOAT_EQ(v[2].x, 110.0f);  // width 9
    EXPECT_FLOAT_EQ(v[2].y, 74.0f);   // height 12 x yscale 2
    EXPECT_FLOAT_EQ(v[0].u, 21.0f / 256);
    EXPECT_FLOAT_EQ(v[0].v, 32.0f / 128);
    EXPECT_FLOAT_EQ(v[2].u, 30.0f / 256);
    EXPECT_FLOAT_EQ(v[2].v, 44.0f / 128);
    device.ClearCalls();
    Text_DrawTransformedColour(0, 0, "A", -1, -1, 2, 1, 90, white);
    const auto w = AllVertices();
    ASSERT_EQ(w.size(), 6u);
    // Turned up, the offset of 2 x 1 runs up the baseline.
    EXPECT_NEAR(w[0].x, 0.0f, 1e-4);
    EXPECT_NEAR(w[0].y, -2.0f, 1e-4);
    EXPECT_FLOAT_EQ(w[0].u, 21.0f / 256);
    EXPECT_FLOAT_EQ(w[2].u, 30.0f / 256);
}

}  // namespace

// draw_highscore: ten rows in the box, each name at the left edge and its
// value right-aligned, rows a tenth of the box's height apart.
class HighScoreDrawTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        const int32_t page = MakePage(256, 128);
        packer::GameDescription game = fonttest::FontGame();
        game.textureRegions[0]->page = static_cast<int16_t>(page);
        auto& glyphs = game.fonts[0]->glyphs;
        int16_t x = 5;
        for (uint16_t c = '0'; c <= '9'; ++c, x += 8) glyphs.insert(glyphs.begin() + 1 + (c - '0'), {c, x, 20, 7, 12, 8, 0});
        bytes = fonttest::Pack(game);
        const ContainerView view(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(Font_LoadChunk(view, fonttest::FindChunk(view, kTagFONT)));
        Text_SetFont(0);
        HighScore_Reset();
        HighScore_Clear();
    }
    void TearDown() override {
        HighScore_Reset();
        Text_Reset();
        Font_ResetList();
        DrawingTest::TearDown();
    }
    std::vector<uint8_t> bytes;
};

TEST_F(HighScoreDrawTest, NamesAtTheLeftValuesAgainstTheRightEdgeOneRowPerPlace) {
    HighScore_Add("AB", 25);
    HighScore_Add("C", 7);
    HighScore_Draw(10, 20, 210, 120);  // rows 10 high
    std::vector<Vertex24> v;
    for (const DeviceCall& draw : Draws()) {
        const auto part = VerticesOf(draw);
        v.insert(v.end(), part.begin(), part.end());
    }
    // "AB", "25", "C", "7", then eight entries of the cleared table (no name, value 0).
    ASSERT_EQ(v.size(), (2 + 2 + 1 + 1 + 8) * 6u);
    EXPECT_FLOAT_EQ(v[0].x, 10 + 1 - 0.5f);          // 'A' at the left edge (glyph offset 1)
    EXPECT_FLOAT_EQ(v[12].x, 210 - 16 - 0.5f);       // "25": two digits of 8 end at the right edge
    EXPECT_FLOAT_EQ(v[24].y, 30 - 0.5f);             // 'C' one row (10) lower
    EXPECT_FLOAT_EQ(v[30].x, 210 - 8 - 0.5f);        // "7"
    EXPECT_FLOAT_EQ(v[v.size() - 6].y, 20 + 9 * 10 - 0.5f);  // the tenth row's "0"
    EXPECT_FLOAT_EQ(v[v.size() - 6].x, 210 - 8 - 0.5f);
}
