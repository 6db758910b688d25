// Fonts added from a font file: the glyph table of every mapped character,
// glyphs rasterised into the cache page on lookup, and a cache thrashed within
// one frame flushing the queued quads before each cell is overwritten.
#include "resources/FileFont.h"

#include "resources/Font.h"
#include "resources/TextLayout.h"
#include "support/ResourceBuiltinTest.h"
#include "resources/TextDraw.h"

namespace {

constexpr char kFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FileFontTest : public ResourceBuiltinTest {
protected:
    FileFontTest() : ResourceBuiltinTest("fonts") {}
    void SetUp() override {
        ResourceBuiltinTest::SetUp();
        if (!std::filesystem::exists(kFontFile)) GTEST_SKIP() << "no font file to test with";
        Font_ResetList();
        std::ifstream in(kFontFile, std::ios::binary);
        m_saves.Write("face.ttf", std::vector<uint8_t>{std::istreambuf_iterator<char>(in), {}});
    }
    void TearDown() override {
        FileFont_SetPageEdgeForTests(0);
        Text_Reset();
        Font_ResetList();
        ResourceBuiltinTest::TearDown();
    }
};

TEST_F(FileFontTest, EveryMappedCharacterHasAGlyphBroughtIntoTheCacheOnLookup) {
    const double index = Real("font_add", {"face.ttf", 16, 0, 0, -5, 300});
    ASSERT_EQ(index, 0);
    EXPECT_EQ(Real("font_get_first", {0}), 0);
    EXPECT_EQ(Real("font_get_last", {0}), 255);
    CFontFW* font = Font_Get(0);
    ASSERT_GT(font->glyphs.size(), 200u);
    EXPECT_GT(font->GetLineHeight(), 16);
    EXPECT_TRUE(Texture_Exists(font->ownTexture));
    const FontGlyph* a = font->GetGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_GE(a->x, 2);  // in a cell of the page now
    EXPECT_GE(a->y, 2);
    EXPECT_GT(a->width, 5);
    EXPECT_GT(a->advance, 5);
    EXPECT_GT(font->GetAdvance(' '), 0);
}

TEST_F(FileFontTest, AMissingFileGivesAFontWithoutGlyphs) {
    EXPECT_EQ(Real("font_add", {"absent.ttf", 12, 0, 0, 32, 127}), 0);
    EXPECT_NE(m_console->text.find("FreeType :: unable to find font file absent.ttf\n"), std::string::npos);
    EXPECT_TRUE(Font_Get(0)->glyphs.empty());
    m_saves.Write("broken.ttf", std::string(300, 'q'));
    EXPECT_EQ(Real("font_add", {"broken.ttf", 12, 0, 0, 32, 127}), 1);
    EXPECT_NE(m_console->text.find("Unable to open font file broken.ttf"), std::string::npos);
    EXPECT_EQ(Real("font_replace", {1, "face.ttf", 12, 0, 0, 32, 127}), 1);
    EXPECT_FALSE(Font_Get(1)->glyphs.empty());
}

TEST_F(FileFontTest, AThrashedCacheFlushesBeforeEachOverwrite) {
    FileFont_SetPageEdgeForTests(64);  // a handful of cells
    ASSERT_EQ(Real("font_add", {"face.ttf", 16, 0, 0, 32, 127}), 0);
    Text_SetFont(0);
    const char kText[] = "ABCDEFGHIJKLMNOP";
    Text_Draw(0, 0, kText, -1, -1);
    const std::vector<DeviceCall> draws = Draws();
    ASSERT_GT(draws.size(), 1u);  // the overwrites forced flushes within the frame
    size_t glyphs = 0;
    for (const DeviceCall& draw : draws) {
        const size_t quads = VerticesOf(draw).size() / 6;
        EXPECT_LE(quads, 4u);  // no batch holds more glyphs than the cache has cells
        glyphs += quads;
    }
    EXPECT_EQ(glyphs, sizeof kText - 1);
}

}  // namespace
