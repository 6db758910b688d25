// Shapes and free primitives on the recording device: vertices, kinds and counts.
#include "graphics/DrawingTestSupport.h"

namespace {

using PrimitivesTest = DrawingTest;

// Two floats without padding, so that eight bytes can be copied straight from the start of a
// vertex.
struct Xy {
    float x, y;
};

// Reads x and y from the start of each logged vertex. The draw's b field holds the vertex format,
// which decides the step: 16 bytes for the colour format, 24 for others. The loop condition leaves
// out a last vertex that isn't complete.
std::vector<Xy> Positions(const DeviceCall& draw) {
    const uint32_t stride = draw.b == kVertexFormatColour ? 16 : 24;
    std::vector<Xy> out;
    for (size_t at = 0; at + stride <= draw.bytes.size(); at += stride) {
        Xy p;
        std::memcpy(&p, draw.bytes.data() + at, sizeof p);
        out.push_back(p);
    }
    return out;
}

// Both calls end up in one draw of 12 vertices, two triangles per rectangle. The swapped corners
// must give the same six positions, and the far edge 20 becomes 21 so that the last row and column
// are filled.
TEST_F(PrimitivesTest, AFilledRectangleCoversItsLastRowAndColumnWhicheverCornerComesFirst) {
    Draw_Rectangle(10, 10, 20, 20, false);
    Draw_Rectangle(20, 20, 10, 10, false);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    const auto p = Positions(draws[0]);
    ASSERT_EQ(p.size(), 12u);
    const Xy expected[6] = {{10, 10}, {21, 10}, {21, 21}, {21, 21}, {10, 21}, {10, 10}};
    for (int i = 0; i < 12; ++i) {
        EXPECT_FLOAT_EQ(p[i].x, expected[i % 6].x) << i;
        EXPECT_FLOAT_EQ(p[i].y, expected[i % 6].y) << i;
    }
}

// Five strip vertices make the four edges, and the point list adds one point per corner.
TEST_F(PrimitivesTest, OutlinesAreAStripAndTheirCornerPoints) {
    Draw_Rectangle(0, 0, 5, 5, true);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].a, static_cast<uint32_t>(PrimitiveKind::LineStrip));
    EXPECT_EQ(draws[0].c, 5u);
    EXPECT_EQ(draws[1].a, static_cast<uint32_t>(PrimitiveKind::PointList));
    EXPECT_EQ(draws[1].c, 4u);
}

// The far edge 20 becomes 20 + 1.01 = 21.01, unlike the plain rectangle's 21. Red and blue change
// places on the way to the device: 0xFF becomes 0xFFFF0000, while the green 0xFF00 keeps its
// position.
TEST_F(PrimitivesTest, ACornerColouredRectangleWithAWholeFarEdgeEndsJustPastIt) {
    Draw_RectangleColour(10, 10, 20, 20, 0xFF, 0xFF00, 0xFF0000, 0, false);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].a, static_cast<uint32_t>(PrimitiveKind::TriangleFan));
    const auto p = Positions(draws[0]);
    EXPECT_FLOAT_EQ(p[2].x, 21.01f);
    EXPECT_FLOAT_EQ(p[2].y, 21.01f);
    const auto v = VerticesOf(draws[0]);
    EXPECT_EQ(v[0].colour, 0xFFFF0000u);
    EXPECT_EQ(v[1].colour, 0xFF00FF00u);
}

// Requests are held within 4 to 64 and then rounded down to a multiple of four, so 30 gives 28.
// The filled circle then has 3 * 28 = 84 vertices, and the outline 28 + 1 = 29, one more to close
// it.
TEST_F(PrimitivesTest, CirclePrecisionIsBoundedAndAMultipleOfFour) {
    const int32_t cases[][2] = {{3, 4}, {65, 64}, {30, 28}, {63, 60}, {24, 24}};
    for (const auto& c : cases) {
        Draw_SetCirclePrecision(c[0]);
        EXPECT_EQ(Draw_GetCirclePrecision(), c[1]) << c[0];
        device.ClearCalls();
        Draw_Circle(50, 50, 10, false);
        Draw_Circle(50, 50, 10, true);
        const auto draws = Draws();
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[0].c, static_cast<uint32_t>(3 * c[1])) << "filled: n triangles";
        EXPECT_EQ(draws[1].c, static_cast<uint32_t>(c[1] + 1)) << "outline: n segments";
    }
}

// The 30 vertices are a precision of 24 plus 6. Corner sizes of 100 are far larger than the 20 by
// 10 box, so the x bounds fail if they aren't cut down to it.
TEST_F(PrimitivesTest, ARoundRectangleHasPrecisionPlusSixVerticesAndAtMostTheBoxAsCorner) {
    Draw_RoundRect(0, 0, 20, 10, 100, 100, false);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].c, 30u);
    const auto p = Positions(draws[0]);
    for (const Xy& q : p) {
        EXPECT_GE(q.x, 0.99f);
        EXPECT_LE(q.x, 21.02f);
    }
    EXPECT_FLOAT_EQ(p[29].x, p[1].x);
}

// Alpha 0.5 gives 127.5, cut to 127. The same byte must also appear on top of the stored colour,
// and Draw_GetColour swaps red and blue back into the game's order.
TEST_F(PrimitivesTest, AlphaIsClampedAndTruncatedAndFollowedByTheColour) {
    const float cases[][2] = {{0.5f, 127}, {1.5f, 255}, {-1, 0}};
    for (const auto& c : cases) {
        Draw_SetAlpha(c[0]);
        EXPECT_EQ(Draw_State().alphaByte, static_cast<uint32_t>(c[1]));
        EXPECT_EQ(Draw_State().colour >> 24, static_cast<uint32_t>(c[1]));
    }
    Draw_SetAlpha(1);
    Draw_SetColour(0x0000FF);
    EXPECT_EQ(Draw_State().colour, 0xFFFF0000u);
    EXPECT_EQ(Draw_GetColour(), 0xFF0000FFu);
}

TEST_F(PrimitivesTest, HealthBarsDrawBackBorderAndBarByAmountAndDirection) {
    Draw_Healthbar(0, 0, 100, 10, 0, 0x111111, 0xFF, 0xFF00, 0xFF0000, 0, true, true);
    EXPECT_EQ(Draws().size(), 2u) << "amount 0: back and border only";
    device.ClearCalls();
    // With the back and border flags off, the bar is the one draw left. Half of the width 100 is
    // 50, and the far edge adds 1.01, giving 51.01.
    Draw_Healthbar(0, 0, 100, 10, 50, 0, 0xFF, 0xFF00, 0xFF0000, 7, false, false);
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    auto p = Positions(draws[0]);
    EXPECT_FLOAT_EQ(p[0].x, 0);
    EXPECT_FLOAT_EQ(p[1].x, 51.01f) << "direction 7 fills from the left";
    EXPECT_EQ(VerticesOf(draws[0])[0].colour, 0xFF00FF00u) << "50 is the mid colour";
    device.ClearCalls();
    Draw_Healthbar(0, 0, 100, 10, 100, 0, 0xFF, 0xFF00, 0xFF0000, 1, false, false);
    EXPECT_EQ(VerticesOf(Draws().at(0))[0].colour, 0xFF0000FFu) << "100 is the max colour (blue)";
}

// Two vertices don't make a triangle, so nothing is drawn. Of 1005 vertices the last four are
// dropped; unlike the 3D primitives, this one isn't continued in a second draw.
TEST_F(PrimitivesTest, FreePrimitivesDrawWholePrimitivesOnlyAndKeepAtMost1001Vertices) {
    ASSERT_TRUE(Draw_PrimitiveBegin(4, -1));
    Draw_Vertex(0, 0);
    Draw_Vertex(1, 0);
    Draw_PrimitiveEnd();
    EXPECT_TRUE(Draws().empty());
    ASSERT_TRUE(Draw_PrimitiveBegin(4, -1));
    for (int i = 0; i < 1005; ++i) Draw_Vertex(static_cast<float>(i), 0);
    Draw_PrimitiveEnd();
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].c, 1001u);
    EXPECT_FALSE(Draw_PrimitiveBegin(4, 5)) << "no texture 5";
}

TEST_F(PrimitivesTest, ArrowsAndWideLinesOfZeroLengthDrawNothing) {
    Draw_Arrow(5, 5, 5, 5, 10);
    Draw_LineWidth(5, 5, 5, 5, 3);
    EXPECT_TRUE(Draws().empty());
    // The head size 10 is cut to the line's length 4, which puts the first head vertex at 4 - 4 =
    // 0; uncut it would lie at -6. Draw 0 is the line and draw 1 the head.
    Draw_Arrow(0, 0, 4, 0, 10);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    const auto head = Positions(draws[1]);
    EXPECT_FLOAT_EQ(head[0].x, 0) << "the head is as long as the line";
}

}  // namespace
