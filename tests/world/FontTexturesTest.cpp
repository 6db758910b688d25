// Fonts with a coverage map get a texture of their own from it; fonts drawing
// from a texture page or a glyph cache keep theirs.
#include <memory>
#include <vector>

#include "graphics/DrawingTestSupport.h"
#include "resources/Font.h"
#include "resources/FontTextures.h"

namespace {

// Checks when a font is given a texture made from its coverage map and when that texture is freed
// again. MappedFont builds a font that meets the conditions, the tests alter it or add it to the
// font list, and AlphaAt reads single texels back from the device. TearDown empties the list
// before the drawing fixture goes down, because listed fonts can still hold textures.
class FontTexturesTest : public DrawingTest {
protected:
    void TearDown() override {
        Font_ResetList();
        DrawingTest::TearDown();
    }

    // The map holds one byte per texel, row by row, so texel (x, y) is entry y * 3 + x: (1, 0) is
    // entry 1 with 50 and (2, 1) is entry 5 with 250.
    static std::unique_ptr<CFontFW> MappedFont() {
        auto font = std::make_unique<CFontFW>();
        font->faceName = "Mapped";
        font->textureWidth = 3;
        font->textureHeight = 2;
        font->coverageMap = {0, 50, 100, 150, 200, 250};
        return font;
    }

    uint8_t AlphaAt(int32_t id, int32_t x, int32_t y) {
        uint8_t texel[4] = {};
        EXPECT_TRUE(device.ReadPixels(Texture_GetHandle(id)->handle, x, y, 1, 1, texel));
        return texel[3];
    }
};

TEST_F(FontTexturesTest, ACoverageMapBecomesTheFontsOwnTexture) {
    auto font = MappedFont();
    Font_CreateTexture(*font);
    const int32_t id = font->ownTexture;
    ASSERT_TRUE(Texture_Exists(id));
    EXPECT_EQ(Texture_Get(id)->width, 3);
    EXPECT_EQ(Texture_Get(id)->height, 2);
    EXPECT_EQ(AlphaAt(id, 1, 0), 50);
    EXPECT_EQ(AlphaAt(id, 2, 1), 250);
    font->coverageMap[0] = 77;
    Font_CreateTexture(*font);
    EXPECT_EQ(Texture_Count(), 1) << "the old texture is freed before the new one takes its row";
    EXPECT_EQ(AlphaAt(font->ownTexture, 0, 0), 77);
    const int32_t last = font->ownTexture;
    font.reset();
    EXPECT_FALSE(Texture_Exists(last)) << "the texture goes with the font";
}

TEST_F(FontTexturesTest, FontsWithoutAUsableMapGetNoTexture) {
    struct Case {
        const char* name;
        void (*change)(CFontFW&);
    };
    // Each case breaks just one condition of a font that would otherwise get a texture. The short
    // map has 5 bytes where 3 x 2 texels need 6.
    const Case cases[] = {
        {"a sprite font", [](CFontFW& f) { f.sprite = 2; }},
        {"no face name", [](CFontFW& f) { f.faceName.clear(); }},
        {"no map", [](CFontFW& f) { f.coverageMap.clear(); }},
        {"a map shorter than the texture", [](CFontFW& f) { f.coverageMap.resize(5); }},
        {"no texture size", [](CFontFW& f) { f.textureWidth = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto font = MappedFont();
        c.change(*font);
        Font_CreateTexture(*font);
        EXPECT_EQ(font->ownTexture, -1);
        EXPECT_EQ(Texture_Count(), 0);
    }
}

TEST_F(FontTexturesTest, ATextureTheFontDoesNotOwnIsLeftAlone) {
    const int32_t cachePage = MakePage(8, 8);
    auto font = std::make_unique<CFontFW>();
    font->faceName = "FromFile";
    // The id is set by hand, so the font holds a texture it did not create. Creating, freeing and
    // destroying must each leave that page alone.
    font->ownTexture = cachePage;  // as a glyph cache's page
    Font_CreateTexture(*font);
    Font_FreeTexture(*font);
    EXPECT_EQ(font->ownTexture, cachePage);
    font.reset();
    EXPECT_TRUE(Texture_Exists(cachePage));
}

TEST_F(FontTexturesTest, TheListsFontsAreGivenAndFreedTheirTexturesTogether) {
    const int32_t mapped = Font_Append(MappedFont().release());
    auto plain = std::make_unique<CFontFW>();
    plain->faceName = "Plain";
    const int32_t other = Font_Append(plain.release());
    Font_InitTextures();
    EXPECT_TRUE(Texture_Exists(Font_Get(mapped)->ownTexture));
    EXPECT_EQ(Font_Get(other)->ownTexture, -1);
    // The id is kept before the free, which resets the field to -1.
    const int32_t id = Font_Get(mapped)->ownTexture;
    Font_FreeTextures();
    EXPECT_EQ(Font_Get(mapped)->ownTexture, -1);
    EXPECT_FALSE(Texture_Exists(id));
}

}  // namespace
