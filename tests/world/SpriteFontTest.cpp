// Fonts made from a 3-frame run-time sprite: glyph boxes from the frames'
// content, the appended space, characters from a string or a first code,
// replacement in place, and the glyphs drawn as the sprite's frames.
#include "code/ErrorState.h"
#include "graphics/DrawingTestSupport.h"
#include "graphics/internal/TransformStack.h"
#include "resources/Font.h"
#include "resources/Sprite.h"
#include "resources/TextLayout.h"
#include "support/BuiltinCallByName.h"
#include "world/ResourceFunctions.h"
#include "resources/SpriteCreate.h"
#include "resources/TextDraw.h"

namespace {

constexpr uint32_t kInk = 0xFF00FF00;

class SpriteFontTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        Graphics_SetViewport(0, 0, 640, 480);
        View_SetProjection(0, 0, 640, 480, 0);
        Code_Function_FreeTable();
        Function_Resource_Register();
        Code_ShowErrorDialogs = false;
        Code_Error_ResetState();
        Sprite_FreeAll();
        Font_ResetList();
        // Three 4 x 5 frames: full, columns 1-2 only, column 3 only.
        std::vector<uint32_t> strip(12 * 5, 0);
        for (int32_t y = 0; y < 5; ++y) {
            for (int32_t x = 0; x < 4; ++x) strip[static_cast<size_t>(y) * 12 + x] = kInk;
            strip[static_cast<size_t>(y) * 12 + 4 + 1] = kInk;
            strip[static_cast<size_t>(y) * 12 + 4 + 2] = kInk;
            strip[static_cast<size_t>(y) * 12 + 8 + 3] = kInk;
        }
        SpriteLoadOptions options;
        options.frames = 3;
        m_sprite = Sprite_CreateEmpty();
        Sprite_LoadFromPixels(*Sprite_Get(m_sprite), reinterpret_cast<const uint8_t*>(strip.data()), 12, 5, options);
        GraphicsFlush();
        device.ClearCalls();
    }
    void TearDown() override {
        Text_Reset();
        Font_ResetList();
        Sprite_FreeAll();
        Code_Function_FreeTable();
        Code_Error_ResetState();
        DrawingTest::TearDown();
    }
    static double Real(const char* name, std::initializer_list<CallArg> args) { return CallBuiltinReal(name, args); }

    int32_t m_sprite = -1;
};

TEST_F(SpriteFontTest, ProportionalGlyphsTakeTheirFramesContent) {
    const double index = Real("font_add_sprite_ext", {m_sprite, "abc", 1, 1});
    ASSERT_EQ(index, 0);
    const CFontFW* font = Font_Get(0);
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(Font_GetName(0), "__newfont0");
    ASSERT_EQ(font->glyphs.size(), 4u);  // a, b, c and the appended space
    const FontGlyph* b = font->GetGlyph('b');
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 1);  // the frame index
    EXPECT_EQ(b->advance, 3);
    EXPECT_EQ(b->offset, -1);
    EXPECT_EQ(font->GetGlyph('c')->advance, 2);
    EXPECT_EQ(font->GetGlyph(' ')->advance, 5);  // the widest glyph
    EXPECT_EQ(font->GetLineHeight(), 5);
    EXPECT_EQ(font->first, ' ');
}

TEST_F(SpriteFontTest, FixedSpacingAndCharactersFromAFirstCode) {
    ASSERT_EQ(Real("font_add_sprite", {m_sprite, 65, 0, 0}), 0);
    const CFontFW* font = Font_Get(0);
    for (uint16_t c : {uint16_t{'A'}, uint16_t{'B'}, uint16_t{'C'}}) {
        ASSERT_NE(font->GetGlyph(c), nullptr) << c;
        EXPECT_EQ(font->GetGlyph(c)->advance, 4);
    }
    EXPECT_EQ(Real("font_replace_sprite", {0, m_sprite, 97, 1, 0}), 1);
    EXPECT_EQ(Font_Get(0)->GetGlyph('A'), nullptr);
    EXPECT_EQ(Font_Get(0)->GetGlyph('b')->advance, 2);
    EXPECT_STREQ(Font_GetName(0), "__newfont0");  // the name stays
    EXPECT_EQ(Real("font_add_sprite", {7, 65, 0, 0}), 0);  // reported
    EXPECT_EQ(Real("font_replace_sprite_ext", {3, m_sprite, "x", 0, 0}), 0);
}

TEST_F(SpriteFontTest, GlyphsAreDrawnAsTheSpritesFrames) {
    const int32_t font = static_cast<int32_t>(Real("font_add_sprite_ext", {m_sprite, "abc", 1, 0}));
    Text_SetFont(font);
    Text_Draw(10, 20, "ab c", -1, -1);
    std::vector<Vertex24> all;
    for (const DeviceCall& draw : Draws()) {
        const auto v = VerticesOf(draw);
        all.insert(all.end(), v.begin(), v.end());
    }
    ASSERT_EQ(all.size(), 18u);  // three frames; the space draws nothing
    EXPECT_FLOAT_EQ(all[0].x, 10.0f);   // 'a' at the pen
    EXPECT_FLOAT_EQ(all[6].x, 13.0f);   // 'b' after 4, moved left by its offset 1
    EXPECT_FLOAT_EQ(all[12].x, 17.0f);  // 'c': 10 + 4 + 2 + 4 (space) - 3
    EXPECT_FLOAT_EQ(all[0].y, 20.0f);
}

}  // namespace
