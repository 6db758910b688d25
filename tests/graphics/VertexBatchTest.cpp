// The vertex batch on the recording device: which runs become one draw.
#include "graphics/DrawingTestSupport.h"

#include <cstring>
#include <string>

namespace {

using VertexBatchTest = DrawingTest;

// The page id is narrowed to int16_t, so it has to fit in 16 bits. The initialiser is positional,
// so it depends on the order in which CTextureRegion declares its fields.
CTextureRegion Region(int32_t page, int16_t width, int16_t height) {
    return CTextureRegion{0, 0, width, height, 0, 0, width, height, width, height, static_cast<int16_t>(page)};
}

// Each sprite reaches the device as a quad of two triangles, six vertices, so two sprites on one
// page give 2 * 6 = 12 in one draw. Field a of a recorded draw is the primitive kind, b the vertex
// format and c the vertex count; the other tests read them the same way.
TEST_F(VertexBatchTest, TwoSpritesOfOnePageMakeOneDrawOfTwelveVertices) {
    CTextureRegion region = Region(MakePage(64, 64), 16, 16);
    ASSERT_TRUE(TextureRegion_Draw(&region, 0, 0));
    ASSERT_TRUE(TextureRegion_Draw(&region, 20, 0));
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].a, static_cast<uint32_t>(PrimitiveKind::TriangleList));
    EXPECT_EQ(draws[0].b, kVertexFormatColourTexture);
    EXPECT_EQ(draws[0].c, 12u);
    EXPECT_EQ(DrawCallCount(), 1u);
}

TEST_F(VertexBatchTest, ARenderStateChangeBetweenQuadsSplitsThemAndIsSentBetween) {
    CTextureRegion region = Region(MakePage(64, 64), 16, 16);
    TextureRegion_Draw(&region, 0, 0);
    Graphics_SetAlphaTestEnable(true);
    TextureRegion_Draw(&region, 20, 0);
    // The calls are read straight from the device below, so the last quad has to be flushed first
    // or its draw would be absent from the list.
    GraphicsFlush();
    std::vector<DeviceCallKind> order;
    // Only draws and the alpha test state are kept, because other states may be sent too and would
    // disturb the comparison. The expected list also rules out an alpha test call ahead of the
    // first draw.
    for (const DeviceCall& call : device.Calls()) {
        if (call.kind == DeviceCallKind::Draw ||
            (call.kind == DeviceCallKind::RenderState &&
             call.a == static_cast<uint32_t>(DeviceRenderState::AlphaTestEnable))) {
            order.push_back(call.kind);
        }
    }
    EXPECT_EQ(order, (std::vector<DeviceCallKind>{DeviceCallKind::Draw, DeviceCallKind::RenderState,
                                                  DeviceCallKind::Draw}));
}

// The new addressing is derived from the current one: a value of 0 asks for no repeat, and a value
// other than 0 asks for repeat. The call is therefore a real change whatever the fixture starts
// with; setting the same value again would give no reason to split.
TEST_F(VertexBatchTest, ASamplerChangeBetweenQuadsSplitsThemAndIsSentBetween) {
    CTextureRegion region = Region(MakePage(64, 64), 16, 16);
    TextureRegion_Draw(&region, 0, 0);
    TextureRegion_Draw(&region, 20, 0);
    // The other addressing than the one the sampler has (0: repeat).
    Graphics_SetTextureRepeat(RenderStateCache_GetSamplerState(0, kSamplerAddressU) != 0);
    TextureRegion_Draw(&region, 40, 0);
    GraphicsFlush();
    std::vector<DeviceCallKind> order;
    std::vector<uint32_t> vertices;
    for (const DeviceCall& call : device.Calls()) {
        if (call.kind == DeviceCallKind::Draw) vertices.push_back(call.c);
        // Only the U addressing of sampler 0 is matched, the same entry the cache was asked for
        // above, so calls for other sampler states do not enter the order.
        const bool addressU = call.kind == DeviceCallKind::SamplerState && call.a == 0 &&
                              call.b == static_cast<uint32_t>(DeviceSamplerState::AddressU);
        if (call.kind == DeviceCallKind::Draw || addressU) order.push_back(call.kind);
    }
    EXPECT_EQ(order, (std::vector<DeviceCallKind>{DeviceCallKind::Draw, DeviceCallKind::SamplerState,
                                                  DeviceCallKind::Draw}));
    // The two quads before the change still share a draw (2 * 6 = 12), and the one after it stands
    // alone with 6.
    EXPECT_EQ(vertices, (std::vector<uint32_t>{12u, 6u}));
}

TEST_F(VertexBatchTest, DifferentPagesKindsAndFansSplitBatches) {
    CTextureRegion first = Region(MakePage(32, 32), 8, 8);
    CTextureRegion second = Region(MakePage(32, 32), 8, 8);
    TextureRegion_Draw(&first, 0, 0);
    TextureRegion_Draw(&second, 0, 0);
    // Returning to the first page makes a third draw: quads are not reordered to join an earlier
    // batch of the same page, which would change what covers what.
    TextureRegion_Draw(&first, 0, 0);
    EXPECT_EQ(Draws().size(), 3u);
    // Drops the three sprite draws, so the count below is that of the fans alone.
    device.ClearCalls();
    const DeviceTexture* texture = Texture_GetHandle(first.page);
    // Both fans use the same texture, format and kind, so nothing but the fan kind itself can
    // split them. Each has 4 vertices of 24 bytes, hence the 96 bytes cleared.
    for (int i = 0; i < 2; ++i) std::memset(ReserveVertices(PrimitiveKind::TriangleFan, texture, 24, 4), 0, 96);
    EXPECT_EQ(Draws().size(), 2u) << "fans are never extended";
}

// Quads are written as four corners; whatever joins them (more quads, other
// triangles of the same page, quads after such triangles) is drawn as one
// triangle list whose every quad is corners 0 1 2 2 3 0, in the order written.
struct MixedRun {
    // Becomes the suffix of the test's name, so it has to be unique in the suite and made of
    // letters, digits or underscores.
    const char* name;
    const char* steps;  // q: one quad, t: one triangle of three vertices
};

class QuadRunTest : public DrawingTest, public ::testing::WithParamInterface<MixedRun> {};

// Gives each written vertex its own number in x and builds the expected list beside it. Comparing
// x values after the draw then shows a lost, repeated or misplaced vertex, which a mere count
// would not.
TEST_P(QuadRunTest, AllOfItIsOneDrawOfTheVerticesInTheirOrder) {
    const int32_t page = MakePage(32, 32);
    const DeviceTexture* texture = Texture_GetHandle(page);
    std::vector<float> expected;
    float next = 1;
    for (const char* step = GetParam().steps; *step != '\0'; ++step) {
        if (*step == 'q') {
            auto* v = static_cast<Vertex24*>(ReserveQuads(texture, 24, 1));
            ASSERT_NE(v, nullptr);
            const float corner[4] = {next, next + 1, next + 2, next + 3};
            for (int i = 0; i < 4; ++i) v[i] = Vertex24{corner[i], 0, 0, 0xFFFFFFFF, 0, 0};
            // A quad is written as 4 corners but expected as 6 vertices: the first quad of a run,
            // with x values 1 2 3 4, must come out as 1 2 3 3 4 1.
            for (int i : {0, 1, 2, 2, 3, 0}) expected.push_back(corner[i]);
            next += 4;
        } else {
            auto* v = static_cast<Vertex24*>(ReserveVertices(PrimitiveKind::TriangleList, texture, 24, 3));
            ASSERT_NE(v, nullptr);
            for (int i = 0; i < 3; ++i) {
                v[i] = Vertex24{next, 0, 0, 0xFFFFFFFF, 0, 0};
                expected.push_back(next++);
            }
        }
    }
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].a, static_cast<uint32_t>(PrimitiveKind::TriangleList));
    std::vector<float> drawn;
    for (const Vertex24& vertex : VerticesOf(draws[0])) drawn.push_back(vertex.x);
    EXPECT_EQ(drawn, expected);
    // The quad flag in d must be set for "qqq" and clear as soon as one t occurs, even where most
    // of the run is quads.
    const bool allQuads = std::string(GetParam().steps).find('t') == std::string::npos;
    EXPECT_EQ((draws[0].d & kDrawFactQuads) != 0, allQuads) << "only a run of quads alone is drawn as quads";
}

// The runs cover both directions of change: a batch begun with quads that then takes triangles,
// and one begun with triangles that then takes quads, also several times over. "tqqtq", for
// example, has to give 3 + 6 + 6 + 3 + 6 = 24 vertices.
INSTANTIATE_TEST_SUITE_P(Runs, QuadRunTest,
                         ::testing::Values(MixedRun{"Quads", "qqq"}, MixedRun{"QuadsThenTriangles", "qqtt"},
                                           MixedRun{"TrianglesThenQuads", "ttqq"},
                                           MixedRun{"QuadsBetweenTriangles", "tqqtq"},
                                           MixedRun{"TrianglesBetweenQuads", "qtqtq"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VertexBatchTest, ABatchOfQuadsSplitsWhereOneOfSixVerticesAQuadWould) {
    const int32_t page = MakePage(32, 32);
    const DeviceTexture* texture = Texture_GetHandle(page);
    // Far more than one batch holds (65,536 vertices to start with).
    constexpr int32_t kQuads = 40000;
    // Clears the recorded calls after counting, so that the second round does not include the
    // draws of the first.
    auto drawnCounts = [this]() {
        std::vector<uint32_t> counts;
        for (const DeviceCall& draw : Draws()) counts.push_back(draw.c);
        device.ClearCalls();
        return counts;
    };
    // The same quads are reserved twice, first as 4 corners (4 * 24 = 96 bytes) and then as 6 list
    // vertices (6 * 24 = 144 bytes). As lists they come to 240,000 vertices, so both rounds must
    // split.
    for (int32_t i = 0; i < kQuads; ++i) std::memset(ReserveQuads(texture, 24, 1), 0, 96);
    const std::vector<uint32_t> asCorners = drawnCounts();
    for (int32_t i = 0; i < kQuads; ++i) {
        std::memset(ReserveVertices(PrimitiveKind::TriangleList, texture, 24, 6, kDrawFactQuads), 0, 144);
    }
    const std::vector<uint32_t> asSixVertices = drawnCounts();
    EXPECT_GT(asCorners.size(), 1u);
    // The sizes are compared with each other and not with fixed numbers. If room were counted by
    // the 4 corners written instead of the 6 vertices drawn, the corner batches would hold more
    // quads and the lists would differ.
    EXPECT_EQ(asCorners, asSixVertices);
}

TEST_F(VertexBatchTest, LayoutsMapToTheirFormatsAndSizes) {
    EXPECT_EQ(VertexFormat_ByteSize(0x42), 16u);
    EXPECT_EQ(VertexFormat_ByteSize(0x142), 24u);
    EXPECT_EQ(VertexFormat_ByteSize(0x152), 36u);
    EXPECT_EQ(VertexFormat_ByteSize(0x44), 20u);
    // The format argument may be a size in bytes or a layout code. Both calls reserve 2 vertices
    // of 16 bytes, and they can only join into one draw of 4 if both arguments resolve to the same
    // format.
    std::memset(ReserveVertices(PrimitiveKind::LineList, nullptr, 16, 2), 0, 32);
    std::memset(ReserveVertices(PrimitiveKind::LineList, nullptr, 0x42, 2), 0, 32);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u) << "size 16 and code 0x42 are one layout";
    EXPECT_EQ(draws[0].c, 4u);
}

TEST_F(VertexBatchTest, ALargeReservationAndReturnedVerticesAreDrawnExactly) {
    // More than the 65,536 vertices a batch starts with, so the single reservation needs more
    // room. The number is 3 * 23,333 + 1: giving one vertex back leaves 69,999, exactly whole
    // triangles, so the expected count does not depend on how a remainder is treated.
    const int32_t big = 70000;
    auto* v = static_cast<uint8_t*>(ReserveVertices(PrimitiveKind::TriangleList, nullptr, 16, big));
    ASSERT_NE(v, nullptr);
    std::memset(v, 0, static_cast<size_t>(big) * 16);
    ReturnVertices(1);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].c, static_cast<uint32_t>(big - 1));
}

// Two vertices cannot form a triangle, so the batch is dropped without a draw. A reservation of
// zero vertices returns null, so callers must not write through it.
TEST_F(VertexBatchTest, FewerVerticesThanOnePrimitiveDrawNothing) {
    std::memset(ReserveVertices(PrimitiveKind::TriangleList, nullptr, 16, 2), 0, 32);
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(ReserveVertices(PrimitiveKind::TriangleList, nullptr, 16, 0), nullptr);
}

// States wait for the next batch or flush. A flush has to send them even when there is no batch to
// draw, or the device would keep the old value.
TEST_F(VertexBatchTest, FlushWithNothingOpenStillSendsWaitingStates) {
    Graphics_SetAlphaTestEnable(true);
    GraphicsFlush();
    EXPECT_EQ(device.StateValue(DeviceRenderState::AlphaTestEnable), 1u);
    EXPECT_TRUE(device.CallsOf(DeviceCallKind::Draw).empty());
}

TEST_F(VertexBatchTest, BindingTheSameTextureAgainCountsOneSwap) {
    CTextureRegion region = Region(MakePage(32, 32), 8, 8);
    TextureRegion_Draw(&region, 0, 0);
    // The flush forces two separate draws, so the single swap counted below comes from skipping a
    // repeated bind and not from the two sprites sharing a batch.
    GraphicsFlush();
    TextureRegion_Draw(&region, 0, 0);
    GraphicsFlush();
    EXPECT_EQ(Texture_SwapCount(), 1u);
    EXPECT_EQ(DrawCallCount(), 2u);
}

// The page is freed while its quad is still waiting. The quad must still be drawn, but the last
// texture bind has to be "no texture", since the open batch may not go on using a freed handle.
TEST_F(VertexBatchTest, FreeingTheOpenBatchsTextureDrawsItUntextured) {
    CTextureRegion region = Region(MakePage(32, 32), 8, 8);
    TextureRegion_Draw(&region, 0, 0);
    Texture_Free(region.page);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    const auto binds = device.CallsOf(DeviceCallKind::SetTexture);
    ASSERT_FALSE(binds.empty());
    EXPECT_EQ(binds.back().b, kNoDeviceTexture);
}

}  // namespace
