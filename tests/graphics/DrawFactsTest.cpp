// The facts the quad drawers give the device with each draw: quads (six
// vertices a quad, corners 0 1 2 2 3 0) and white (every vertex colour is
// opaque white). A batch has the facts all its vertices share; facts never
// split a batch, and hold for one draw only.
#include "graphics/DrawingTestSupport.h"

namespace {

// A square region of the given side at the page's top left corner, with no offset and with all its
// sizes equal, so trimming plays no part in the results. The page number is narrowed to 16 bits
// here, so it must fit an int16_t.
CTextureRegion Region(int32_t page, int16_t side) {
    return CTextureRegion{0, 0, side, side, 0, 0, side, side, side, side, static_cast<int16_t>(page)};
}

class DrawFactsTest : public DrawingTest {
protected:
    // The facts of each draw made since the last call.
    std::vector<uint32_t> DrawnFacts() {
        // Draws() flushes the pending batch before it reads the log, so quads still waiting are
        // counted. Clearing the log afterwards is what lets the next call see new draws only.
        std::vector<uint32_t> facts;
        for (const DeviceCall& draw : Draws()) facts.push_back(draw.d);
        device.ClearCalls();
        return facts;
    }
};

// The lambdas capture nothing, so they convert to plain function pointers; whatever a case needs
// must come in through the region.
struct DrawerCase {
    const char* what;
    bool (*draw)(CTextureRegion& region);
    uint32_t facts;
};

constexpr uint32_t kWhiteQuads = kDrawFactWhite | kDrawFactQuads;

TEST_F(DrawFactsTest, EachQuadDrawerGivesQuadsAndWhetherItsCornersAreWhite) {
    CTextureRegion region = Region(MakePage(32, 32), 16);
    // The near misses matter most: 0xFFFEFF is one step short of white in a single channel, and
    // alpha 0.99 is just below opaque. Both must lose the white fact and keep the quad fact.
    const DrawerCase cases[] = {
        {"plain", [](CTextureRegion& r) { return TextureRegion_Draw(&r, 0, 0); }, kWhiteQuads},
        {"scaled and turned", [](CTextureRegion& r) { return TextureRegion_DrawExt(&r, 0, 0, 5, 5, 2, 2, 0.5f, 0xFFFFFF, 1.0); },
         kWhiteQuads},
        {"tinted", [](CTextureRegion& r) { return TextureRegion_DrawExt(&r, 0, 0, 5, 5, 1, 1, 0, 0xFFFEFF, 1.0); }, kDrawFactQuads},
        {"at alpha 0.99", [](CTextureRegion& r) { return TextureRegion_DrawExt(&r, 0, 0, 5, 5, 1, 1, 0, 0xFFFFFF, 0.99); }, kDrawFactQuads},
        {"part", [](CTextureRegion& r) { return TextureRegion_DrawPartExt(&r, 2, 2, 4, 4, 0, 0, 1, 1, 0, 0xFFFFFF, 1.0); },
         kWhiteQuads},
        {"whole texture", [](CTextureRegion& r) { return Texture_DrawExt(r.page, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1.0); },
         kWhiteQuads},
        {"tiled", [](CTextureRegion& r) { return TextureRegion_DrawTiled(&r, 0, 0, 3, 3, 1, 1, true, true, 0xFFFFFF, 1.0); },
         kWhiteQuads},
        {"tiled at alpha 0.5",
         [](CTextureRegion& r) { return TextureRegion_DrawTiled(&r, 0, 0, 3, 3, 1, 1, true, false, 0xFFFFFF, 0.5); },
         kDrawFactQuads},
        {"whole texture tinted", [](CTextureRegion& r) { return Texture_DrawExt(r.page, 0, 0, 0, 0, 1, 1, 0, 0x00FF00, 1.0); },
         kDrawFactQuads},
    };
    for (const DrawerCase& c : cases) {
        ASSERT_TRUE(c.draw(region)) << c.what;
        // Comparing with a vector of one element also checks that the drawer made exactly one
        // draw, even when tiling produces many quads.
        EXPECT_EQ(DrawnFacts(), std::vector<uint32_t>{c.facts}) << c.what;
    }
}

TEST_F(DrawFactsTest, APlainSpriteIsWhiteOnlyAtFullDrawAlphaWithoutCornerIds) {
    CTextureRegion region = Region(MakePage(32, 32), 16);
    struct StateCase {
        const char* what;
        uint32_t alphaByte;
        bool cornerIds;
        uint32_t facts;
    };
    // White needs both conditions: 254 loses it by one step, and corner ids lose it even at alpha
    // 255.
    const StateCase cases[] = {
        {"opaque", 255, false, kWhiteQuads},
        {"draw alpha 254", 254, false, kDrawFactQuads},
        {"draw alpha 0", 0, false, kDrawFactQuads},
        {"corner ids, opaque", 255, true, kDrawFactQuads},
        {"corner ids, draw alpha 254", 254, true, kDrawFactQuads},
    };
    for (const StateCase& c : cases) {
        Draw_State().alphaByte = c.alphaByte;
        Draw_State().cornerIds = c.cornerIds;
        ASSERT_TRUE(TextureRegion_Draw(&region, 0, 0)) << c.what;
        EXPECT_EQ(DrawnFacts(), std::vector<uint32_t>{c.facts}) << c.what;
    }
    DrawState_Reset();
}

TEST_F(DrawFactsTest, ABatchHasTheFactsAllItsQuadsShareAndFactsNeverSplitIt) {
    CTextureRegion region = Region(MakePage(32, 32), 16);
    TextureRegion_Draw(&region, 0, 0);
    TextureRegion_Draw(&region, 20, 0);
    EXPECT_EQ(DrawnFacts(), std::vector<uint32_t>{kWhiteQuads});
    TextureRegion_Draw(&region, 0, 0);
    // One tinted quad between two white ones: the batch stays whole with 3 x 6 = 18 vertices,
    // keeps the quad fact all three share and loses white.
    TextureRegion_DrawExt(&region, 0, 0, 5, 5, 1, 1, 0, 0x00FF00, 1.0);
    TextureRegion_Draw(&region, 40, 0);
    const std::vector<DeviceCall> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].c, 18u);
    EXPECT_EQ(draws[0].d, kDrawFactQuads) << "a tinted quad in the batch";
    // Draws() leaves the log as it is, so it is emptied by hand before the next step.
    device.ClearCalls();
    // The bytes are all 0xFF, so the colours are in fact opaque white, yet the draw has no facts:
    // they come from what the caller declares and not from reading the vertices.
    std::memset(ReserveVertices(PrimitiveKind::TriangleList, Texture_GetHandle(region.page), 24, 6), 0xFF, 6 * 24);
    EXPECT_EQ(DrawnFacts(), std::vector<uint32_t>{0u}) << "vertices reserved without facts";
    TextureRegion_Draw(&region, 0, 0);
    // Same kind, texture and vertex size as the quads around it, so all three join one batch of 6
    // + 3 + 6 = 15 vertices.
    std::memset(ReserveVertices(PrimitiveKind::TriangleList, Texture_GetHandle(region.page), 24, 3), 0xFF, 3 * 24);
    TextureRegion_Draw(&region, 40, 0);
    const std::vector<DeviceCall> mixed = Draws();
    ASSERT_EQ(mixed.size(), 1u);
    EXPECT_EQ(mixed[0].c, 15u);
    EXPECT_EQ(mixed[0].d, 0u) << "a lone triangle among the quads: no longer six vertices a quad";
}

TEST_F(DrawFactsTest, FactsHoldForOneDrawOnly) {
    // These draws go straight to the device without batching, so the log can be read with no
    // flush. The second draw, made without setting facts again, must log 0.
    device.SetDrawFacts(kDrawFactWhite);
    const float vertices[4 * 3] = {};
    device.DrawPrimitive(PrimitiveKind::TriangleList, kVertexFormatColour, vertices, 3);
    device.DrawPrimitive(PrimitiveKind::TriangleList, kVertexFormatColour, vertices, 3);
    const auto draws = device.CallsOf(DeviceCallKind::Draw);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].d, kDrawFactWhite);
    EXPECT_EQ(draws[1].d, 0u);
}

}  // namespace
