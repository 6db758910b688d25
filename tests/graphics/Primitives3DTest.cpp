// Immediate 3D primitives on the recording device: what each vertex form
// writes, how long primitives are cut at the kind's limit and restarted, and
// texture-page entries mapping texture coordinates.
#include "Draw3DTestSupport.h"

#include "graphics/TextureHandles.h"

namespace {

using Primitives3DTest = Draw3DTest;

// These are the numbers given to D3DPrimitive_Begin. The test of long primitives casts a captured
// kind back to int32_t and compares it with them, so they must stay equal to the PrimitiveKind
// values.
constexpr int32_t kTriangleList = 4, kLineStrip = 3, kTriangleStrip = 5, kTriangleFan = 6;

// All eight calls go into one point list, so a vertex's index tells which form wrote it, and the
// table below must keep the order of the calls.
TEST_F(Primitives3DTest, EachVertexFormWritesWhatItTakesAndDefaultsTheRest) {
    Draw_SetColour(0x030201);  // device word 0xFF010203: bit 0 set, so clearing it shows
    Draw_SetAlpha(1.0f);
    // Forms without a colour take the current one with bit 0 cleared: 0xFF010203 becomes
    // 0xFF010202. The top byte of the explicit colour comes from alpha 0.5, since 0.5 * 255 =
    // 127.5 is cut to 127, or 0x7F.
    constexpr uint32_t kDefault = 0xFF010202u;
    // An explicit colour gets bit 0 of the game colour set: 0x030200 -> 0x030201.
    constexpr uint32_t kExplicit = 0x7F010203u;
    D3DPrimitive_Begin(1, -1);
    D3DPrimitive_Vertex(1, 2, 3);
    D3DPrimitive_VertexColour(1, 2, 3, 0x030200, 0.5f);
    D3DPrimitive_VertexTexture(1, 2, 3, 0.25f, 0.75f);
    D3DPrimitive_VertexTextureColour(1, 2, 3, 0.25f, 0.75f, 0x030200, 0.5f);
    D3DPrimitive_VertexNormal(1, 2, 3, 4, 5, 6);
    D3DPrimitive_VertexNormalColour(1, 2, 3, 4, 5, 6, 0x030200, 0.5f);
    D3DPrimitive_VertexNormalTexture(1, 2, 3, 4, 5, 6, 0.25f, 0.75f);
    D3DPrimitive_VertexNormalTextureColour(1, 2, 3, 4, 5, 6, 0.25f, 0.75f, 0x030200, 0.5f);
    D3DPrimitive_End();
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].a, static_cast<uint32_t>(PrimitiveKind::PointList));
    EXPECT_EQ(draws[0].b, kVertexFormatNormalColourTexture);
    const auto v = Vertices36Of(draws[0].bytes);
    ASSERT_EQ(v.size(), 8u);
    // The field n is the expected nx. The expected nz follows from it: 0 where n is 0, otherwise
    // 6, because the normal forms all pass 4, 5, 6.
    struct Expected {
        float n, uv0, uv1;
        uint32_t colour;
    };
    const Expected expected[8] = {{0, 0, 0, kDefault},     {0, 0, 0, kExplicit},        {0, 0.25f, 0.75f, kDefault},
                                  {0, 0.25f, 0.75f, kExplicit}, {4, 0, 0, kDefault},   {4, 0, 0, kExplicit},
                                  {4, 0.25f, 0.75f, kDefault},  {4, 0.25f, 0.75f, kExplicit}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(v[i].x, 1.0f);
        EXPECT_EQ(v[i].z, 3.0f);
        EXPECT_EQ(v[i].nx, expected[i].n) << i;
        EXPECT_EQ(v[i].nz, expected[i].n == 0 ? 0.0f : 6.0f) << i;
        EXPECT_EQ(v[i].u, expected[i].uv0) << i;
        EXPECT_EQ(v[i].v, expected[i].uv1) << i;
        EXPECT_EQ(v[i].colour, expected[i].colour) << i;
    }
}

TEST_F(Primitives3DTest, LongPrimitivesAreDrawnInPartsThatContinueTheShape) {
    struct Case {
        int32_t kind;
        int32_t vertices;
        // Vertex counts per draw, repeated vertices included, so they can add up to more than were
        // given: 1000 + 3 for a strip of 1001.
        std::vector<int32_t> parts;
        // The first vertex index (of those given) of the second part's start.
        std::vector<int32_t> secondStarts;
    };
    // A list is cut at 999, the last multiple of 3 within 1000, and repeats nothing. A strip
    // repeats its last two vertices, a fan its centre 0 and its last vertex, and a line strip its
    // last vertex; the new vertex 1000 follows.
    const Case cases[] = {
        {kTriangleList, 1500, {999, 501}, {999}},
        {kTriangleStrip, 1001, {1000, 3}, {998, 999, 1000}},
        {kTriangleFan, 1001, {1000, 3}, {0, 999, 1000}},
        {kLineStrip, 1001, {1000, 2}, {999, 1000}},
    };
    for (const Case& c : cases) {
        captured.clear();
        Capture();
        D3DPrimitive_Begin(c.kind, -1);
        // The x coordinate carries the vertex's index, which is how the second part shows which
        // vertices it starts with.
        for (int32_t i = 0; i < c.vertices; ++i) D3DPrimitive_Vertex(static_cast<float>(i), 0, 0);
        D3DPrimitive_End();
        ASSERT_EQ(captured.size(), c.parts.size()) << c.kind;
        for (size_t p = 0; p < c.parts.size(); ++p) {
            EXPECT_EQ(captured[p].vertices.size(), static_cast<size_t>(c.parts[p])) << c.kind;
            EXPECT_EQ(static_cast<int32_t>(captured[p].kind), c.kind);
        }
        for (size_t k = 0; k < c.secondStarts.size(); ++k) {
            EXPECT_EQ(captured[1].vertices[k].x, static_cast<float>(c.secondStarts[k])) << c.kind << " at " << k;
        }
    }
}

// Two vertices are one short of a triangle. Kind 7 gets three, so a lack of vertices can't be why
// it draws nothing.
TEST_F(Primitives3DTest, TooFewVerticesForOnePrimitiveDrawNothingAndOtherKindsAreIgnored) {
    D3DPrimitive_Begin(kTriangleList, -1);
    D3DPrimitive_Vertex(0, 0, 0);
    D3DPrimitive_Vertex(1, 0, 0);
    D3DPrimitive_End();
    D3DPrimitive_Begin(7, -1);
    for (int i = 0; i < 3; ++i) D3DPrimitive_Vertex(0, 0, 0);
    D3DPrimitive_End();
    EXPECT_TRUE(Draws().empty());
}

// A coordinate is scaled by the entry's target size, moved by its source corner and divided by the
// page size: u = 1 gives (16 + 1 * 32) / 64 = 48 / 64, and v = 1 gives (8 + 16) / 32.
TEST_F(Primitives3DTest, ATexturePageEntryMapsTheCoordinatesOntoItsImageAndBindsItsPage) {
    const int32_t page = MakePage(64, 32);
    CTextureRegion entry{};
    entry.sourceX = 16;
    entry.sourceY = 8;
    entry.targetWidth = 32;
    entry.targetHeight = 16;
    entry.page = static_cast<int16_t>(page);
    // The handle is made from the address of a local, so entry has to outlive the drawing below.
    const auto handle = static_cast<int64_t>(TextureHandle_OfEntry(&entry));
    D3DPrimitive_Begin(kTriangleList, handle);
    D3DPrimitive_VertexTexture(0, 0, 0, 0, 0);
    D3DPrimitive_VertexTexture(1, 0, 0, 1, 1);
    D3DPrimitive_VertexTexture(0, 1, 0, 0.5f, 0.5f);
    D3DPrimitive_End();
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    const auto v = Vertices36Of(draws[0].bytes);
    EXPECT_FLOAT_EQ(v[0].u, 16.0f / 64);
    EXPECT_FLOAT_EQ(v[0].v, 8.0f / 32);
    EXPECT_FLOAT_EQ(v[1].u, 48.0f / 64);
    EXPECT_FLOAT_EQ(v[1].v, 24.0f / 32);
    EXPECT_FLOAT_EQ(v[2].u, 32.0f / 64);
    const auto bound = device.CallsOf(DeviceCallKind::SetTexture);
    ASSERT_FALSE(bound.empty());
    EXPECT_EQ(bound.back().b, Texture_GetHandle(page)->handle);
    TextureHandles_Reset();
}

// The v of 2.0 lies outside 0 to 1, so clamping or mapping onto an image would show.
TEST_F(Primitives3DTest, ATextureOfTheTableKeepsTheCoordinatesAndAnUnknownHandleDrawsUntextured) {
    const int32_t page = MakePage(64, 32);
    for (const double handle : {Texture_ToHandle(page), 123456789.0}) {
        // The log is emptied for each handle; otherwise the second pass would find two draws.
        device.ClearCalls();
        D3DPrimitive_Begin(kTriangleList, static_cast<int64_t>(handle));
        for (int i = 0; i < 3; ++i) D3DPrimitive_VertexTexture(0, 0, 0, 0.5f, 2.0f);
        D3DPrimitive_End();
        const auto draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        const auto v = Vertices36Of(draws[0].bytes);
        EXPECT_EQ(v[0].u, 0.5f);
        EXPECT_EQ(v[0].v, 2.0f);
        const auto bound = device.CallsOf(DeviceCallKind::SetTexture);
        const uint32_t expected = handle == 123456789.0 ? kNoDeviceTexture : Texture_GetHandle(page)->handle;
        ASSERT_FALSE(bound.empty());
        EXPECT_EQ(bound.back().b, expected);
    }
}

}  // namespace
