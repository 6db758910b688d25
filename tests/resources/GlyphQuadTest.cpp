// Glyph quads of texture fonts: corners and texture coordinates widened by the
// texel margin, plain, scaled and rotated, with and without a page entry.
#include "resources/internal/GlyphQuad.h"

#include "gtest/gtest.h"

#include <cmath>

namespace {

struct GlyphQuadFixture : ::testing::Test {
    CTextureRegion entry{16, 32, 64, 64, 0, 0, 64, 64, 64, 64, 0};
    FontGlyph glyph{'A', 4, 8, 10, 12, 11, 1, 0};
    CFontFW font;
    void SetUp() override { font.pageEntry = &entry; }
};

TEST_F(GlyphQuadFixture, PageEntryGlyphWidenedByHalfATexel) {
    const GlyphQuad q = Font_GlyphQuad(font, glyph, {100, 50, 1, 1}, 1.0f / 256, 1.0f / 128);
    const float xs[4] = {99.5f, 110.5f, 110.5f, 99.5f};
    const float ys[4] = {49.5f, 49.5f, 62.5f, 62.5f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(q.x[i], xs[i]) << i;
        EXPECT_FLOAT_EQ(q.y[i], ys[i]) << i;
    }
    EXPECT_FLOAT_EQ(q.uL, 19.5f / 256);
    EXPECT_FLOAT_EQ(q.uR, 30.5f / 256);
    EXPECT_FLOAT_EQ(q.vT, 39.5f / 128);
    EXPECT_FLOAT_EQ(q.vB, 52.5f / 128);
}

TEST_F(GlyphQuadFixture, ScalesStretchTheCellNotTheMargin) {
    const GlyphQuad q = Font_GlyphQuad(font, glyph, {0, 0, 2, 3}, 1.0f / 256, 1.0f / 128);
    EXPECT_FLOAT_EQ(q.x[1], 20.5f);
    EXPECT_FLOAT_EQ(q.y[2], 36.5f);
    EXPECT_FLOAT_EQ(q.uR - q.uL, 11.0f / 256);
}

TEST_F(GlyphQuadFixture, OwnTextureFontHasNoMargin) {
    font.pageEntry = nullptr;
    font.texelMargin = 0;
    const GlyphQuad q = Font_GlyphQuad(font, glyph, {10, 20, 1, 1}, 0.5f, 0.25f);
    EXPECT_FLOAT_EQ(q.x[0], 10);
    EXPECT_FLOAT_EQ(q.x[2], 20);
    EXPECT_FLOAT_EQ(q.uL, 2.0f);
    EXPECT_FLOAT_EQ(q.uR, 7.0f);
    EXPECT_FLOAT_EQ(q.vT, 2.0f);
    EXPECT_FLOAT_EQ(q.vB, 5.0f);
}

TEST_F(GlyphQuadFixture, RotatedQuarterTurnPointsTheBaselineUp) {
    font.texelMargin = 0;
    GlyphPlacement at{0, 0, 1, 1};
    at.c = 0;
    at.s = 1;  // 90 degrees counter-clockwise on screen
    at.rotated = true;
    const GlyphQuad q = Font_GlyphQuad(font, glyph, at, 1, 1);
    EXPECT_FLOAT_EQ(q.x[1], 0);
    EXPECT_FLOAT_EQ(q.y[1], -10);  // top-right: along the baseline, upward
    EXPECT_FLOAT_EQ(q.x[3], 12);
    EXPECT_FLOAT_EQ(q.y[3], 0);  // bottom-left: down the glyph, to the right
    EXPECT_FLOAT_EQ(q.x[2], 12);
    EXPECT_FLOAT_EQ(q.y[2], -10);
}

}  // namespace
