// What the world lends the overlay: visible virtual keys drawn as white
// rectangles in window pixels, the panel's game line, and the default font
// made from the debug font on first need.
#include "debugger/DebugOverlayLink.h"

#include "core/DebugFontImage.h"
#include "graphics/DebugOverlay.h"
#include "graphics/DrawingTestSupport.h"
#include "input/ViewTransform.h"
#include "input/VirtualKeyTable.h"
#include "resources/DefaultFont.h"
#include "resources/Font.h"
#include "resources/TextLayout.h"

namespace {

// A window of 660 x 480 whose application surface starts 10 pixels in, and a
// GUI of 320 x 240.
void FillLetterboxed(ViewMappingContext* context) {
    context->surfaceX = 10;
    context->surfaceY = 0;
    context->clientWidth = 660;
    context->clientHeight = 480;
    context->guiWidth = 320;
    context->guiHeight = 240;
}

// The index goes into the upper 16 bits and the flags into the lower ones, so a flag above bit 15
// would change the index. `right` and `bottom` are the first pixels outside the key.
VirtualKeyRecord Key(int32_t index, uint32_t flags, int32_t x, int32_t y, int32_t w, int32_t h) {
    VirtualKeyRecord key{};
    key.flagsAndIndex = flags | (static_cast<uint32_t>(index) << 16);
    key.x = x;
    key.y = y;
    key.w = w;
    key.h = h;
    key.right = x + w;
    key.bottom = y + h;
    key.key = 65;
    return key;
}

class DebugOverlayLinkTest : public DrawingTest {
protected:
    // The mapping services are a global that other suites use too, so they are saved here and put
    // back in the teardown. The base class sets up first and tears down last, so the text and key
    // state is released while the drawing setup still exists.
    void SetUp() override {
        DrawingTest::SetUp();
        savedMapping = g_ViewMappingServices;
        g_ViewMappingServices.fill = &FillLetterboxed;
        VirtualKey_Create();
        DebugOverlay_Reset();
        Text_Reset();
    }
    void TearDown() override {
        Text_Reset();
        VirtualKey_Free();
        g_ViewMappingServices = savedMapping;
        DebugOverlay_Reset();
        DrawingTest::TearDown();
    }
    ViewMappingServices savedMapping;
};

TEST_F(DebugOverlayLinkTest, VisibleVirtualKeysAreWhiteRectanglesOverTheWindow) {
    const VirtualKeyRecord keys[] = {
        Key(0, kVirtualKeyInUse | kVirtualKeyVisible, 0, 0, 32, 24),
        Key(1, kVirtualKeyInUse, 100, 100, 10, 10),  // hidden: still reacts, not drawn
        Key(2, kVirtualKeyInUse | kVirtualKeyVisible, 160, 120, 160, 120),
    };
    // The hidden key sits between the two visible ones, so the 12 vertices below show that it was
    // left out and that the second visible key follows directly after the first.
    ASSERT_TRUE(VirtualKey_Restore(keys, 3));
    VirtualKey_Draw();
    const std::vector<DeviceCall> draws = Draws();
    ASSERT_EQ(draws.size(), 1u) << "one triangle list for all keys";
    EXPECT_EQ(draws[0].a, static_cast<uint32_t>(PrimitiveKind::TriangleList));
    const std::vector<Vertex24> v = VerticesOf(draws[0]);
    // Two visible keys, each of two triangles with three corners.
    ASSERT_EQ(v.size(), 12u);
    struct Corner {
        float x, y;
    };
    // left = x / 320 x (660 - 20) + 10, top = y / 240 x 480.
    const Corner first[6] = {{10, 0}, {74, 0}, {74, 48}, {74, 48}, {10, 48}, {10, 0}};
    // The left edge is 160 / 320 x 640 + 10 = 330 and the right edge 320 / 320 x 640 + 10 = 650.
    // Vertically 120 / 240 x 480 gives 240, and the bottom of 240 gives 480.
    const Corner second[6] = {{330, 240}, {650, 240}, {650, 480}, {650, 480}, {330, 480}, {330, 240}};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, first[i].x) << i;
        EXPECT_FLOAT_EQ(v[i].y, first[i].y) << i;
        EXPECT_FLOAT_EQ(v[6 + i].x, second[i].x) << i;
        EXPECT_FLOAT_EQ(v[6 + i].y, second[i].y) << i;
    }
    for (const Vertex24& vertex : v) {
        EXPECT_EQ(vertex.colour, 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(vertex.z, 0.5f);
        EXPECT_FLOAT_EQ(vertex.u, 0.0f);
    }
}

// With nothing to show there must be no draw call at all, not one with an empty list.
TEST_F(DebugOverlayLinkTest, NoVisibleKeyDrawsNothingAndAGuiOfNoSizeDrawsNothing) {
    const VirtualKeyRecord hidden[] = {Key(0, kVirtualKeyInUse, 0, 0, 32, 24)};
    ASSERT_TRUE(VirtualKey_Restore(hidden, 1));
    VirtualKey_Draw();
    EXPECT_TRUE(Draws().empty());
    // The key position is divided by the GUI width, so a width of 0 has no usable result. The
    // lambda captures nothing and so can stand in for the plain function pointer.
    g_ViewMappingServices.fill = [](ViewMappingContext* context) {
        FillLetterboxed(context);
        context->guiWidth = 0;
    };
    // The same kind of key is drawn in the test above; here only the GUI's missing width keeps it
    // off the screen.
    const VirtualKeyRecord shown[] = {Key(0, kVirtualKeyInUse | kVirtualKeyVisible, 0, 0, 32, 24)};
    ASSERT_TRUE(VirtualKey_Restore(shown, 1));
    VirtualKey_Draw();
    EXPECT_TRUE(Draws().empty());
}

TEST_F(DebugOverlayLinkTest, TheDefaultFontIsTheDebugFont) {
    // No font is chosen, so asking for the measuring font is what creates the default one.
    Text_SetFont(-1);
    const CFontFW* font = Text_MeasuringFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font, Font_Default());
    EXPECT_EQ(font->faceName, "debug");
    EXPECT_EQ(font->size, 10);
    EXPECT_EQ(font->first, 32);
    EXPECT_EQ(font->last, 136);
    EXPECT_EQ(font->GetLineHeight(), 15) << "the tallest glyph";
    EXPECT_FLOAT_EQ(font->texelMargin, 0.5f);
    ASSERT_NE(font->pageEntry, nullptr);
    EXPECT_EQ(font->pageEntry->page, DebugFont_TextureId());
    EXPECT_EQ(font->GetAdvance('A'), 11);
    // The width is the sum of the advances: 11 for 'A' and 7 for '!'.
    EXPECT_EQ(Text_Width("A!", 0, kTextNoWrap), 11 + 7);
    // The reset deletes the font, so `font` must not be used after this line.
    Text_Reset();
    EXPECT_EQ(Font_Default(), nullptr) << "deleted at game end";
}

}  // namespace
