// Vector sprites drawn on the recording device: exact vertices and colours of
// placed shapes, anti-aliasing fringes, gradient and bitmap fills, clip layers
// through the stencil states, tiling, the sprite draw dispatch, bitmap items
// decoded from their blocks, and vector sprite files added at run time.
#include "resources/VectorSpriteDraw.h"

#include "graphics/DrawSwitches.h"
#include "graphics/VertexFormats.h"
#include "resources/Sprite.h"
#include "resources/VectorSprite.h"
#include "support/ImageWriters.h"
#include "support/ResourceBuiltinTest.h"
#include "support/VectorSpriteRecords.h"
#include "resources/SpriteCreate.h"
#include "resources/SpriteDraw.h"

#include <zlib.h>

#include <cmath>
#include <map>

namespace {

// The layout has to match the recorded bytes of an untextured vertex, 16 bytes each, because the
// draw's bytes are copied straight over it. Textured draws are read through VerticesOf instead.
struct Vertex16 {
    float x, y, z;
    uint32_t colour;
};

// The count comes from the byte count, so 96 bytes give 6 vertices and a partial vertex at the end
// is dropped. Copying avoids reading floats through a byte pointer that may not be aligned for
// them. The draw's format is not checked here, so the caller has to know that it is untextured.
std::vector<Vertex16> Vertices16(const DeviceCall& draw) {
    std::vector<Vertex16> out(draw.bytes.size() / sizeof(Vertex16));
    std::memcpy(out.data(), draw.bytes.data(), out.size() * sizeof(Vertex16));
    return out;
}

// The projection covers the same 640 x 480 as the viewport, so the tests can state vertex
// positions in pixels. The anti-aliasing switches are globals, which is why they are reset both
// before and after a test.
class VectorSpriteDrawTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        Graphics_SetViewport(0, 0, 640, 480);
        View_SetProjection(0, 0, 640, 480, 0);
        g_VectorAntiAliasing = false;
        g_VectorAntiAliasingLevel = 0;
        device.ClearCalls();
    }
    void TearDown() override {
        // The sprite goes before the base fixture is torn down, since its fills can hold textures,
        // as the gradient test shows.
        sprite.Clear();
        g_VectorAntiAliasing = false;
        g_VectorAntiAliasingLevel = 0;
        DrawingTest::TearDown();
    }

    // Encodes the record and loads the sprite from the resulting stream, so a later change to the
    // record has no effect until Use is called again. The ASSERT leaves this helper alone: after a
    // failed load the calling test still runs on. Calls are cleared last so that loading adds
    // nothing to what a test counts.
    void Use(const packer::VectorSpriteRecord& record) {
        sprite.Clear();
        std::string problem;
        ASSERT_TRUE(sprite.LoadVector(packer::Packer_VectorStream(record), 0, 0, &problem)) << problem;
        sprite.kind = kSpriteKindVector;
        device.ClearCalls();
    }

    CSprite sprite;
};

TEST_F(VectorSpriteDrawTest, PlacedShapesBecomeExactTriangles) {
    struct Case {
        const char* name;
        // Terms 0 and 2 scale and shift x, terms 4 and 5 scale and shift y. Shifts are in
        // twentieths of a pixel like the shape's own points: the square's right edge at 20, under
        // scale 2 and shift 40, lands at (20 * 2 + 40) / 20 = 4.
        std::array<float, 6> transform;
        std::array<int32_t, 4> multiply, add;  // R, G, B, A
        uint32_t fill;                          // 0xAARRGGBB
        float originX, originY, x, y, xscale, yscale;
        uint32_t colour;  // game colour, red in the low byte
        float alpha;
        float xs[4], ys[4];  // the square's corners on screen
        uint32_t word;
    };
    // The last case's word works out per channel. Red: 0x80 * 128 / 256 + 10 = 74, then 74 * 255 /
    // 256 gives 73, or 0x49. Green is multiplied by the draw colour's 0, and blue, at 128 - 300,
    // is held at 0. Alpha 0.5 becomes 127, and 255 * 127 / 256 gives 126, or 0x7E. The same
    // rounding down turns plain white into 0xFE.
    const Case cases[] = {
        {"plain", {1, 0, 0, 0, 1, 0}, {256, 256, 256, 256}, {0, 0, 0, 0}, 0xFFFFFFFFu, 0, 0, 100, 50, 1, 1,
         0xFFFFFF, 1, {100, 101, 101, 100}, {50, 50, 51, 51}, 0xFEFEFEFEu},
        {"placement transform in twentieths", {2, 0, 40, 0, 1, -20}, {256, 256, 256, 256}, {0, 0, 0, 0},
         0xFFFFFFFFu, 0, 0, 0, 0, 1, 1, 0xFFFFFF, 1, {2, 4, 4, 2}, {-1, -1, 0, 0}, 0xFEFEFEFEu},
        {"origin and scales", {1, 0, 0, 0, 1, 0}, {256, 256, 256, 256}, {0, 0, 0, 0}, 0xFFFFFFFFu, 1, 1, 10, 10,
         2, 3, 0xFFFFFF, 1, {8, 10, 10, 8}, {7, 7, 10, 10}, 0xFEFEFEFEu},
        {"colour terms", {1, 0, 0, 0, 1, 0}, {128, 256, 256, 256}, {10, 0, -300, 0}, 0xFF808080u, 0, 0, 0, 0, 1,
         1, 0x0000FF, 0.5f, {0, 1, 1, 0}, {0, 0, 1, 1}, 0x7E490000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        packer::VectorSpriteRecord record = OneSquareSprite();
        record.items[0].styles[0].fills[0] = SolidFill(c.fill);
        record.frames[0].placements[0].transform = c.transform;
        record.frames[0].placements[0].multiply = c.multiply;
        record.frames[0].placements[0].add = c.add;
        Use(record);
        Sprite_DrawVector(sprite, 0, c.originX, c.originY, c.x, c.y, c.xscale, c.yscale, 0, c.colour, c.alpha);
        const auto draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].a, static_cast<uint32_t>(PrimitiveKind::TriangleList));
        const std::vector<Vertex16> v = Vertices16(draws[0]);
        ASSERT_EQ(v.size(), 6u);
        // The square is split along the diagonal from corner 0 to corner 2, so vertices 3 and 4
        // repeat corners 0 and 2 and the last vertex is corner 3.
        const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < 6; ++i) {
            EXPECT_FLOAT_EQ(v[i].x, c.xs[order[i]]) << i;
            EXPECT_FLOAT_EQ(v[i].y, c.ys[order[i]]) << i;
            EXPECT_EQ(v[i].colour, c.word) << std::hex << v[i].colour;
        }
    }
}

TEST_F(VectorSpriteDrawTest, AnglesTurnCounterClockwiseOnScreen) {
    Use(OneSquareSprite());
    Sprite_DrawVector(sprite, 0, 0, 0, 100, 100, 1, 1, 90, 0xFFFFFF, 1);
    const std::vector<Vertex16> v = Vertices16(Draws().at(0));
    // Corner (1, 0) of the square goes up to (0, -1).
    EXPECT_NEAR(v[1].x, 100, 1e-4);
    // Screen y grows downwards, so up is 100 - 1 = 99. The comparison has a tolerance because the
    // cosine of 90 degrees does not come out as exactly 0 in floating point.
    EXPECT_NEAR(v[1].y, 99, 1e-4);
}

TEST_F(VectorSpriteDrawTest, AntiAliasingAddsAFringeThatFadesOut) {
    Use(OneSquareSprite());
    g_VectorAntiAliasing = true;
    g_VectorAntiAliasingLevel = 1;
    // At scale 20 a twentieth is one port pixel: the fringe offsets are scaled by 1 / 0.5.
    Sprite_DrawVector(sprite, 0, 0, 0, 100, 50, 20, 20, 0, 0xFFFFFF, 1);
    const std::vector<Vertex16> v = Vertices16(Draws().at(0));
    // Each of the square's 4 edges adds a quad of 6 vertices, and the fill adds 6 more, 30 in all.
    // The fill therefore starts at index 24.
    ASSERT_EQ(v.size(), 4u * 6u + 6u);
    // Both colours share their red, green and blue and differ in alpha alone, so interpolating
    // across the quad fades the edge without tinting it. The outer points lie 1 / 0.5 = 2 pixels
    // out on both axes: corner (100, 50) gives (98, 48).
    const uint32_t inner = 0xFEFEFEFEu, fringe = 0x00FEFEFEu;
    // Edge (0, 1): inner 0, inner 1, fringe 0, then fringe 0, inner 1, fringe 1.
    const Vertex16 expected[6] = {{100, 50, 0, inner}, {120, 50, 0, inner}, {98, 48, 0, fringe},
                                  {98, 48, 0, fringe}, {120, 50, 0, inner}, {122, 48, 0, fringe}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i].y) << i;
        EXPECT_EQ(v[i].colour, expected[i].colour) << i;
    }
    EXPECT_FLOAT_EQ(v[24].x, 100) << "the fill triangles follow the fringe";
    EXPECT_EQ(v[24].colour, inner);

    // The switches stay on for this second draw, so the missing fringe can be put down to the
    // older stream and not to the settings.
    packer::VectorSpriteRecord old = OneSquareSprite();
    old.version = std::nullopt;
    Use(old);
    Sprite_DrawVector(sprite, 0, 0, 0, 100, 50, 20, 20, 0, 0xFFFFFF, 1);
    EXPECT_EQ(Vertices16(Draws().at(0)).size(), 6u) << "a version 4 stream has no fringe to draw";
}

TEST_F(VectorSpriteDrawTest, LinesDrawAfterTheFillInTheirColour) {
    packer::VectorSpriteRecord record = OneSquareSprite();
    record.items[0] = ShapeItem(7, SolidFill(0xFFFFFFFFu), 1);  // line colour 0xFF0000FF
    Use(record);
    Sprite_DrawVector(sprite, 0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    // Fill and line share one draw: 6 fill vertices come first, then the line's single triangle at
    // 6 to 8. Line points use the same twentieths, so 40 becomes 2 pixels.
    const std::vector<Vertex16> v = Vertices16(Draws().at(0));
    ASSERT_EQ(v.size(), 9u);
    EXPECT_EQ(v[6].colour, 0xFE0000FEu);
    EXPECT_FLOAT_EQ(v[7].x, 2) << "line vertex (40, 0)";
    EXPECT_FLOAT_EQ(v[8].y, 2);
}

TEST_F(VectorSpriteDrawTest, GradientFillsMapShapeSpaceOntoTheirTexture) {
    packer::VectorSpriteRecord record = OneSquareSprite();
    record.items[0].styles[0].fills[0] = GradientFill(0, {{0, 0xFFFF0000u}, {255, 0xFF0000FFu}});
    // The first term scales x by 1024 / 32768 and the zero y terms leave v at its 0.5 offset. At x
    // = 20, u is 0.625 + 0.5 = 1.125, past the texture's edge, where wrapping would bring back the
    // first colour.
    record.items[0].styles[0].fills[0].matrix = {1024, 0, 0, 0, 1, 0, 0, 0, 1};
    record.frames[0].placements[0].add = {0, 0, 0, -55};
    Use(record);
    // Starts from wrapping, so that both the change to clamping and the return to the earlier
    // value can be told apart from a state that was simply left alone.
    RenderStateCache_SetSamplerState(0, kSamplerAddressU, DeviceValue::kAddressWrap);
    GraphicsFlush();
    Sprite_DrawVector(sprite, 0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].b, kVertexFormatColourTexture);
    const std::vector<Vertex24> v = VerticesOf(draws[0]);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[1].u, 20.0f * 1024 / 32768 + 0.5f) << "vertex (20, 0) through the fill matrix";
    EXPECT_FLOAT_EQ(v[1].v, 0.5f);
    // The alpha is 255 - 55 = 200, or 0xC8. White stays 0xFF here, whereas solid fills round it
    // down to 0xFE.
    EXPECT_EQ(v[1].colour, 0xC8FFFFFFu) << "textured fills take the frame colour and the terms";
    EXPECT_EQ(RenderStateCache_GetSamplerState(0, kSamplerAddressU), DeviceValue::kAddressWrap)
        << "the addressing is put back after the frame";
    const int32_t texture = sprite.vector->items[0].shape.styles[0].fills[0].texture;
    ASSERT_TRUE(Texture_Exists(texture));
    // The clamp has to be looked for among the recorded calls, because by now the cached state is
    // back at wrapping.
    bool clamped = false;
    for (const DeviceCall& call : device.CallsOf(DeviceCallKind::SamplerState)) {
        clamped = clamped || (call.b == static_cast<uint32_t>(DeviceSamplerState::AddressU) &&
                              call.c == DeviceValue::kAddressClamp);
    }
    EXPECT_TRUE(clamped) << "gradients clamp";
}

TEST_F(VectorSpriteDrawTest, BitmapFillsNeedTheirBitmapItem) {
    packer::VectorSpriteRecord record = OneSquareSprite();
    packer::VectorItemRecord bitmap;
    bitmap.type = 2;
    bitmap.id = 3;
    bitmap.format = 6;
    bitmap.width = 4;
    bitmap.height = 2;
    // Four bytes for each of the 4 x 2 texels, 32 in all.
    bitmap.blocks[0] = std::vector<uint8_t>(4 * 2 * 4, 0xFF);
    packer::VectorFillRecord fill;
    fill.kind = 3;
    fill.bitmapId = 3;
    record.items = {bitmap, ShapeItem(7, fill)};
    // A placement names its item by position in the list, here the shape after the bitmap, while a
    // fill names its bitmap by id. Reordering the items means changing this index but not
    // bitmapId.
    record.frames[0].placements[0].item = 1;
    Use(record);
    Sprite_DrawVector(sprite, 0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    const std::vector<Vertex24> v = VerticesOf(draws[0]);
    // Vertex 2 is corner (20, 20) in shape units. One unit covers one texel, so the 4 x 2 texture
    // repeats 5 times across and 10 times down.
    EXPECT_FLOAT_EQ(v[2].u, 20.0f / 4) << "texels of a 4 x 2 texture";
    EXPECT_FLOAT_EQ(v[2].v, 20.0f / 2);

    // The stream still loads, since Use asserts that. The unknown id shows up when drawing, where
    // the fill is left out.
    record.items[1].styles[0].fills[0].bitmapId = 4;  // no item has it
    Use(record);
    Sprite_DrawVector(sprite, 0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_TRUE(Draws().empty());
}

// The stencil states in force at each draw of a frame.
struct StencilAtDraw {
    uint32_t enable, func, pass, ref, colourWrite;
};

// StencilAtEachDraw reads these same five states. One added there has to be added here too, or it
// would read as 0 until a recorded call sets it.
constexpr DeviceRenderState kTrackedStates[] = {DeviceRenderState::StencilEnable, DeviceRenderState::StencilFunc,
                                                DeviceRenderState::StencilPass, DeviceRenderState::StencilRef,
                                                DeviceRenderState::ColourWriteEnable};

// The device's values of the tracked states now (before the calls walked).
std::map<uint32_t, uint32_t> TrackedStates(const RecordingDevice& device) {
    std::map<uint32_t, uint32_t> state;
    for (DeviceRenderState s : kTrackedStates) state[static_cast<uint32_t>(s)] = device.StateValue(s);
    return state;
}

// Replays the recorded calls in order: a state change updates the map, and a draw takes a snapshot
// of it. The starting map supplies states that were set before the recording and have no call in
// it. It is taken by value, so the caller's copy stays as it was.
std::vector<StencilAtDraw> StencilAtEachDraw(const RecordingDevice& device, std::map<uint32_t, uint32_t> state) {
    std::vector<StencilAtDraw> out;
    for (const DeviceCall& call : device.Calls()) {
        if (call.kind == DeviceCallKind::RenderState) state[call.a] = call.b;
        if (call.kind != DeviceCallKind::Draw) continue;
        auto at = [&](DeviceRenderState s) { return state[static_cast<uint32_t>(s)]; };
        out.push_back({at(DeviceRenderState::StencilEnable), at(DeviceRenderState::StencilFunc),
                       at(DeviceRenderState::StencilPass), at(DeviceRenderState::StencilRef),
                       at(DeviceRenderState::ColourWriteEnable)});
    }
    return out;
}

TEST_F(VectorSpriteDrawTest, ClipLayersMaskTheDepthsUpToTheirClipDepth) {
    packer::VectorSpriteRecord record = OneSquareSprite();
    // The arguments are item, depth and, for a mask, clip depth. The mask at 2 covers depths up to
    // 5, so 3 is clipped and 6 is not. That makes four draws: mask in, depth 3, mask out, depth 6.
    record.frames[0].placements = {Placement(0, 2, 5), Placement(0, 3), Placement(0, 6)};
    Use(record);
    // Flushed before the snapshot so that pending work does not get mixed into the frame under
    // test.
    GraphicsFlush();
    const auto before = TrackedStates(device);
    const uint32_t colourWrites = RenderStateCache_GetState(kStateColourWriteEnable);
    const uint32_t func = RenderStateCache_GetState(kStateStencilFunc);
    const uint32_t ref = RenderStateCache_GetState(kStateStencilRef);
    const uint32_t enable = RenderStateCache_GetState(kStateStencilEnable);
    Sprite_DrawVector(sprite, 0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    // The last batch has to reach the device before the calls are walked, or its draw would be
    // missing from the count.
    GraphicsFlush();
    const std::vector<StencilAtDraw> at = StencilAtEachDraw(device, before);
    ASSERT_EQ(at.size(), 4u);
    using namespace DeviceValue;
    // The mask counts itself in with colour writes off.
    EXPECT_EQ(at[0].enable, 1u);
    EXPECT_EQ(at[0].func, kCmpAlways);
    EXPECT_EQ(at[0].pass, kStencilIncr);
    EXPECT_EQ(at[0].colourWrite, 0u);
    // Depth 3 draws only where the one mask covers.
    EXPECT_EQ(at[1].enable, 1u);
    EXPECT_EQ(at[1].func, kCmpEqual);
    EXPECT_EQ(at[1].pass, kStencilKeep);
    EXPECT_EQ(at[1].ref, 1u);
    EXPECT_EQ(at[1].colourWrite, colourWrites);
    // Depth 6 retires the mask first, then draws without the stencil.
    EXPECT_EQ(at[2].func, kCmpAlways);
    EXPECT_EQ(at[2].pass, kStencilDecr);
    EXPECT_EQ(at[2].colourWrite, 0u);
    EXPECT_EQ(at[3].enable, 0u);
    EXPECT_EQ(at[3].colourWrite, colourWrites);
    EXPECT_EQ(RenderStateCache_GetState(kStateStencilFunc), func) << "every remembered state is put back";
    EXPECT_EQ(RenderStateCache_GetState(kStateStencilRef), ref);
    EXPECT_EQ(RenderStateCache_GetState(kStateStencilEnable), enable);
    EXPECT_EQ(RenderStateCache_GetState(kStateColourWriteEnable), colourWrites);
}

TEST_F(VectorSpriteDrawTest, MasksStillActiveAtTheEndAreCountedOut) {
    packer::VectorSpriteRecord record = OneSquareSprite();
    // Both masks reach depth 9 and nothing is placed beyond it, so no later placement retires them
    // and the end of the frame has to.
    record.frames[0].placements = {Placement(0, 1, 9), Placement(0, 2, 9), Placement(0, 3)};
    Use(record);
    GraphicsFlush();
    const auto before = TrackedStates(device);
    Sprite_DrawVector(sprite, 0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    GraphicsFlush();
    const std::vector<StencilAtDraw> at = StencilAtEachDraw(device, before);
    ASSERT_EQ(at.size(), 4u);
    EXPECT_EQ(at[1].pass, DeviceValue::kStencilIncr) << "the second mask";
    EXPECT_EQ(at[2].ref, 2u) << "under both masks";
    EXPECT_EQ(at[3].pass, DeviceValue::kStencilDecr);
    // Two squares of 6 vertices make 12. The stencil was raised once for each mask, so it has to
    // be lowered once for each as well, which one draw holding both shapes does.
    EXPECT_EQ(device.CallsOf(DeviceCallKind::Draw).back().c, 12u) << "both masks counted out in one batch";
}

TEST(VectorTiling, WrapToPeriodKeepsValuesInOnePeriod) {
    // Each row is value, period and result. Results lie from 0 up to but not including the period:
    // -1 in 3 gives 2, and the exact multiples 6 and -7.5 give 0. A zero or negative period hands
    // the value back unchanged.
    const float cases[][3] = {{5, 3, 2}, {-1, 3, 2}, {6, 3, 0}, {7, 0, 7}, {7, -2, 7}, {-7.5f, 2.5f, 0}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(WrapToPeriod(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST_F(VectorSpriteDrawTest, TilingCoversTheRegionWithWholeColumnsAndRows) {
    Use(OneSquareSprite());  // 32 x 16 pixels
    // The tile size is the sprite's 32 x 16, not the one-pixel square drawn inside it.
    Sprite_DrawVectorTiled(sprite, 0, 10, 0, 1, 1, 0, 0, 100, 16, 0xFFFFFF, 1);
    const std::vector<Vertex16> v = Vertices16(Draws().at(0));
    ASSERT_EQ(v.size(), 5u * 2u * 6u) << "ceil(100 / 32) + 1 = 5 columns, ceil(16 / 16) + 1 = 2 rows";
    // The offset 10 is inside a period, so the first column starts one tile earlier, at 10 - 32 =
    // -22, to cover the left edge. The y offset 0 already lies on a tile boundary, so the rows
    // start at 0 and 16. Tiles come row by row with 6 vertices each.
    const float columns[5] = {-22, 10, 42, 74, 106};
    for (int tile = 0; tile < 10; ++tile) {
        EXPECT_FLOAT_EQ(v[static_cast<size_t>(tile) * 6].x, columns[tile % 5]) << tile;
        EXPECT_FLOAT_EQ(v[static_cast<size_t>(tile) * 6].y, tile < 5 ? 0.0f : 16.0f) << tile;
    }
    device.ClearCalls();
    Sprite_DrawVectorTiled(sprite, 0, 10, 0, 0, 1, 0, 0, 100, 16, 0xFFFFFF, 1);
    EXPECT_TRUE(Draws().empty()) << "a zero scale draws nothing";
}

TEST_F(VectorSpriteDrawTest, TiledSpriteDrawsCoverTheAreaTheyAreGiven) {
    Use(OneSquareSprite());  // 32 x 16 pixels
    Sprite_DrawTiled(&sprite, 0, 10, 0, 1, 1, true, true, 0xFFFFFF, 1, 100, 16);
    EXPECT_EQ(Vertices16(Draws().at(0)).size(), 5u * 2u * 6u) << "5 columns, 2 rows over 100 x 16";
    device.ClearCalls();
    // The area is an exact multiple of the tile and still gets the extra column and row: 64 / 32 +
    // 1 = 3 and 32 / 16 + 1 = 3. Tiling the whole 640-pixel view would take 21 columns instead.
    Sprite_DrawTiled(&sprite, 0, 10, 0, 1, 1, true, true, 0xFFFFFF, 1, 64, 32);
    EXPECT_EQ(Vertices16(Draws().at(0)).size(), 3u * 3u * 6u) << "3 columns, 3 rows over 64 x 32";
}

TEST_F(VectorSpriteDrawTest, SpriteDrawsSendVectorSpritesToTheVectorRenderer) {
    Use(OneSquareSprite());
    sprite.xorigin = 1;
    // Slightly more than the 35.8-pixel diagonal of 32 x 16. At x = -40 below, the circle ends at
    // -40 + 36 = -4, just left of the view.
    sprite.boundsRadius = 36;
    SpriteDraw(&sprite, 0, 100, 100, 1, 1, 0, 0xFFFFFF, 1);
    std::vector<Vertex16> v = Vertices16(Draws().at(0));
    EXPECT_FLOAT_EQ(v[0].x, 99) << "drawn about the sprite's origin";
    device.ClearCalls();
    SpriteDraw(&sprite, 0, -40, 100, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_TRUE(Draws().empty()) << "culled by its bounds radius";
    // No clearing is needed first, since the culled draw recorded nothing. The origin of 1 does
    // not shift a stretched sprite: corner 1 lands at 10 + 1 * 2 = 12, with the sprite's left edge
    // at 10.
    Sprite_DrawStretched(&sprite, -1, 10, 10, 64, 64, 0xFFFFFF, 1);
    v = Vertices16(Draws().at(0));
    EXPECT_FLOAT_EQ(v[1].x, 12) << "xscale 64 / 32";
    EXPECT_FLOAT_EQ(v[2].y, 14) << "yscale 64 / 16";
    device.ClearCalls();
    const float xs[4] = {0, 1, 1, 0}, ys[4] = {0, 0, 1, 1};
    Sprite_DrawPos(&sprite, 0, xs, ys, 0xFFFFFF, 1);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(VectorSpriteDrawTest, JpegItemsTakeTheirAlphaFromADeflatedBlock) {
    const std::vector<uint8_t> grey(2 * 2, 128);
    const std::vector<uint8_t> jpeg = image_writers::WriteJpeg(grey, 2, 2, 1);
    const uint8_t alpha[4] = {0, 10, 20, 30};
    // Starts as the worst-case size for 4 bytes; compress then overwrites it with the real length,
    // and the buffer is cut to that so the block ends where its stream does.
    uLongf packedSize = compressBound(4);
    std::vector<uint8_t> packed(packedSize);
    ASSERT_EQ(compress(packed.data(), &packedSize, alpha, 4), Z_OK);
    packed.resize(packedSize);
    // The blocks are views into jpeg and packed, so both vectors have to outlive them.
    VectorBitmapBlocks blocks;
    blocks.format = 2;
    blocks.block1 = jpeg;
    blocks.block2 = packed;
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> texels = VectorBitmap_Texels(blocks, &width, &height);
    ASSERT_EQ(texels.size(), 4u);
    EXPECT_EQ(width, 2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(texels[static_cast<size_t>(i)] >> 24, alpha[i]) << i;
    // JPEG is lossy, hence the tolerance. This texel has alpha 30, so a value near 128 also shows
    // that the colour is not multiplied by the alpha.
    EXPECT_NEAR(static_cast<int>(texels[3] & 0xFF), 128, 3) << "the JPEG's colour stays";

    blocks.format = 0;
    // The marker is the first two bytes of a JPEG, so neither part can be decoded alone and the
    // blob has to go in front of block 1.
    blocks.blob = std::span<const uint8_t>(jpeg).first(2);  // tables part: the start-of-image marker
    blocks.block1 = std::span<const uint8_t>(jpeg).subspan(2);
    EXPECT_EQ(VectorBitmap_Texels(blocks, &width, &height).size(), 4u) << "the blob and block 1 are one JPEG";
    blocks.blob = {};
    EXPECT_TRUE(VectorBitmap_Texels(blocks, &width, &height).empty()) << "block 1 alone is no JPEG";
}

class VectorSpriteFileTest : public ResourceBuiltinTest {
protected:
    VectorSpriteFileTest() : ResourceBuiltinTest("vector-sprites") {}
    void SetUp() override {
        ResourceBuiltinTest::SetUp();
        // Emptied so that the first sprite added in a test gets index 0.
        Sprite_FreeAll();
    }
    void TearDown() override {
        Sprite_FreeAll();
        ResourceBuiltinTest::TearDown();
    }
};

TEST_F(VectorSpriteFileTest, VectorSpriteFilesAreAddedByTheirExtension) {
    const std::vector<uint8_t> stream = packer::Packer_VectorStream(OneSquareSprite());
    m_saves.Write("ship.QLS", stream);
    // The same bytes under another extension: the name decides how a file is read, not its
    // content. The capitals in the other name show that case is ignored.
    m_saves.Write("ship.png", stream);
    std::vector<uint8_t> cut = stream;
    // Dropping the last 8 bytes leaves a valid start with a truncated end, which has to be refused
    // as a whole.
    cut.resize(cut.size() - 8);
    m_saves.Write("cut.qls", cut);
    const double index = Real("sprite_add", {"ship.QLS", 1, 0, 0, 3, 4});
    ASSERT_EQ(index, 0);
    const CSprite* added = Sprite_Get(0);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->kind, kSpriteKindVector);
    EXPECT_FALSE(added->vectorFromContainer);
    EXPECT_EQ(added->xorigin, 3);
    EXPECT_EQ(added->yorigin, 4);
    EXPECT_EQ(Real("sprite_get_width", {0}), 32);
    EXPECT_EQ(Real("sprite_get_number", {0}), 1);
    EXPECT_EQ(Real("sprite_add", {"ship.png", 1, 0, 0, 0, 0}), -1) << "another extension is an image";
    EXPECT_EQ(Real("sprite_add", {"cut.qls", 1, 0, 0, 0, 0}), -1);
    EXPECT_NE(m_console->text.find("Vector sprite data refused: "), std::string::npos) << m_console->text;
    // The two failed adds leave no empty sprite behind.
    EXPECT_EQ(Sprite_Count(), 1);
}

}  // namespace
