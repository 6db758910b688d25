// The 3D shapes on the recording device: exact vertices of blocks, walls and
// floors, the vertex layout of cylinders, cones and ellipsoids, step clamping,
// and the texture-repeat setting around every shape.
#include "Draw3DTestSupport.h"

#include <cmath>

#include "graphics/internal/Shapes3D.h"

namespace {

using Shapes3DTest = Draw3DTest;

// One expected vertex as position, normal and texture coordinates. The tables below fill it by
// position, so reordering the fields would silently change every expected row.
struct V {
    float x, y, z, nx, ny, nz, u, v;
};

// Uses EXPECT rather than ASSERT, so one bad vertex reports each wrong component and the caller's
// loop goes on. Positions and normals have an absolute tolerance, while u and v must agree to
// within a few float steps, which around 0 means practically exactly. The name and index only
// label the message.
void ExpectVertex(const Vertex36& got, const V& want, const char* what, size_t i) {
    EXPECT_NEAR(got.x, want.x, 1e-5) << what << " vertex " << i;
    EXPECT_NEAR(got.y, want.y, 1e-5) << what << " vertex " << i;
    EXPECT_NEAR(got.z, want.z, 1e-5) << what << " vertex " << i;
    EXPECT_NEAR(got.nx, want.nx, 1e-6) << what << " vertex " << i;
    EXPECT_NEAR(got.ny, want.ny, 1e-6) << what << " vertex " << i;
    EXPECT_NEAR(got.nz, want.nz, 1e-6) << what << " vertex " << i;
    EXPECT_FLOAT_EQ(got.u, want.u) << what << " vertex " << i;
    EXPECT_FLOAT_EQ(got.v, want.v) << what << " vertex " << i;
}

TEST_F(Shapes3DTest, ABlockIsSixFacesOfTwoTrianglesWithTheirNormalsAndRepeats) {
    Capture();
    // Six different coordinates make a swapped axis or corner show up as a wrong vertex, and the
    // unequal repeats 2 and 3 do the same for u and v.
    Shape_DrawBlock({1, 2, 3, 4, 5, 6}, -1, 2, 3);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].kind, PrimitiveKind::TriangleList);
    const auto& got = captured[0].vertices;
    // Must stop the test on failure, because the loop below indexes up to vertex 35.
    ASSERT_EQ(got.size(), 36u);
    // Corners P1..P4 of each face; the top face (z2) runs the other way round.
    struct Face {
        float n[3];
        float p[4][3];
    };
    const Face faces[6] = {
        {{0, 0, -1}, {{1, 2, 3}, {1, 5, 3}, {4, 5, 3}, {4, 2, 3}}},
        {{0, 0, 1}, {{1, 2, 6}, {4, 2, 6}, {4, 5, 6}, {1, 5, 6}}},
        {{0, 1, 0}, {{1, 5, 3}, {1, 5, 6}, {4, 5, 6}, {4, 5, 3}}},
        {{1, 0, 0}, {{4, 5, 3}, {4, 5, 6}, {4, 2, 6}, {4, 2, 3}}},
        {{0, -1, 0}, {{4, 2, 3}, {4, 2, 6}, {1, 2, 6}, {1, 2, 3}}},
        {{-1, 0, 0}, {{1, 2, 3}, {1, 2, 6}, {1, 5, 6}, {1, 5, 3}}},
    };
    const float uv[4][2] = {{0, 0}, {0, 3}, {2, 3}, {2, 0}};
    // The top face's second corner lies along x instead of y, so it needs its own table to keep u
    // with x and v with y: corner (4, 2) gets (2, 0) here, where the other table would say (0, 3).
    const float topUv[4][2] = {{0, 0}, {2, 0}, {2, 3}, {0, 3}};
    // Two triangles share the diagonal from P1 to P3. For f = 1 and k = 4 the vertex is number 10
    // and the corner is index 3, so (1, 5, 6) with u 0 and v 3 is expected.
    const int order[6] = {0, 1, 2, 2, 3, 0};
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 6; ++k) {
            const int c = order[k];
            const auto& t = f == 1 ? topUv[c] : uv[c];
            const Face& face = faces[f];
            ExpectVertex(got[static_cast<size_t>(f * 6 + k)],
                         {face.p[c][0], face.p[c][1], face.p[c][2], face.n[0], face.n[1], face.n[2], t[0], t[1]},
                         "block", static_cast<size_t>(f * 6 + k));
        }
    }
}

TEST_F(Shapes3DTest, WallsAndFloorsAreFansWithTheNormalOfTheirDirection) {
    struct Case {
        bool wall;
        ShapeBox box;
        V corners[4];
    };
    // Both boxes span 3 by 4 in the plane that gives the direction, so the length is 5 and the
    // normals come out even. The wall runs (3, 4) in x and y, giving (4/5, -3/5, 0); the floor
    // runs 3 in x and climbs 4 in z, giving (-4/5, 0, 3/5).
    const Case cases[] = {
        {true,
         {0, 0, 1, 3, 4, 9},
         {{0, 0, 1, 0.8f, -0.6f, 0, 0, 0},
          {3, 4, 1, 0.8f, -0.6f, 0, 2, 0},
          {3, 4, 9, 0.8f, -0.6f, 0, 2, 5},
          {0, 0, 9, 0.8f, -0.6f, 0, 0, 5}}},
        {false,
         {0, 1, 0, 3, 7, 4},
         {{0, 1, 0, -0.8f, 0, 0.6f, 0, 0},
          {0, 7, 0, -0.8f, 0, 0.6f, 0, 5},
          {3, 7, 4, -0.8f, 0, 0.6f, 2, 5},
          {3, 1, 4, -0.8f, 0, 0.6f, 2, 0}}},
    };
    for (const Case& c : cases) {
        captured.clear();
        Capture();
        if (c.wall)
            Shape_DrawWall(c.box, -1, 2, 5);
        else
            Shape_DrawFloor(c.box, -1, 2, 5);
        ASSERT_EQ(captured.size(), 1u);
        EXPECT_EQ(captured[0].kind, PrimitiveKind::TriangleFan);
        ASSERT_EQ(captured[0].vertices.size(), 4u);
        for (size_t i = 0; i < 4; ++i) ExpectVertex(captured[0].vertices[i], c.corners[i], c.wall ? "wall" : "floor", i);
    }
}

// A direction of length zero has no normal to compute. The wall still has a height of 10 and the
// floor a depth of 10 in y, so it is the length that decides, not an empty box.
TEST_F(Shapes3DTest, AZeroLengthWallOrFloorDrawsNothingAndLeavesRepeatAsItWas) {
    Graphics_SetTextureRepeat(false);
    Capture();
    Shape_DrawWall({5, 5, 0, 5, 5, 10}, -1, 1, 1);
    Shape_DrawFloor({5, 0, 5, 5, 10, 5}, -1, 1, 1);
    EXPECT_TRUE(captured.empty());
    EXPECT_FALSE(Graphics_GetTextureRepeat());
}

TEST_F(Shapes3DTest, RepeatIsOnWhileAShapeDrawsAndPutBackAfterwards) {
    Graphics_SetTextureRepeat(false);
    GraphicsFlush();
    // Repeat is switched off and flushed before the list is cleared, so the calls examined below
    // start with the shape's own.
    device.ClearCalls();
    Shape_DrawBlock({0, 0, 0, 1, 1, 1}, -1, 1, 1);
    EXPECT_FALSE(Graphics_GetTextureRepeat());
    GraphicsFlush();
    const auto calls = device.Calls();
    // The size of the list stands for "not found". The strict comparisons at the end then also
    // fail if the wrap, the draw or the clamp is missing, without separate checks.
    size_t wrapAt = calls.size(), drawAt = calls.size(), clampAt = calls.size();
    for (size_t i = 0; i < calls.size(); ++i) {
        const DeviceCall& call = calls[i];
        const bool addressU = call.kind == DeviceCallKind::SamplerState && call.a == 0 &&
                              call.b == static_cast<uint32_t>(DeviceSamplerState::AddressU);
        if (addressU && call.c == DeviceValue::kAddressWrap && wrapAt == calls.size()) wrapAt = i;
        if (call.kind == DeviceCallKind::Draw && drawAt == calls.size()) drawAt = i;
        // Keeps the last clamp, unlike the first wrap and first draw above, so a clamp set before
        // the shape cannot hide the one that follows it.
        if (addressU && call.c == DeviceValue::kAddressClamp) clampAt = i;
    }
    EXPECT_LT(wrapAt, drawAt);
    EXPECT_LT(drawAt, clampAt);
    EXPECT_LT(clampAt, calls.size());
}

TEST_F(Shapes3DTest, CylindersAreCapsAroundAStripAndStepsAreClamped) {
    struct Case {
        int32_t steps, used;
    };
    // The case with four steps has to stay last: the vertex checks after the loop read what its
    // final pass left in the capture.
    for (const Case c : {Case{2, 3}, Case{500, 128}, Case{4, 4}}) {
        captured.clear();
        Capture();
        Shape_DrawCylinder({0, 0, 0, 2, 4, 6}, -1, 3, 2, true, c.steps);
        ASSERT_EQ(captured.size(), 3u) << c.steps;
        // The rim's first point is repeated to close the circle, so 4 steps give 5 rim points, 6
        // vertices for a cap with its centre, and 10 for the strip.
        const size_t rim = static_cast<size_t>(c.used) + 1;
        EXPECT_EQ(captured[0].kind, PrimitiveKind::TriangleFan);
        EXPECT_EQ(captured[0].vertices.size(), rim + 1);
        EXPECT_EQ(captured[1].kind, PrimitiveKind::TriangleStrip);
        EXPECT_EQ(captured[1].vertices.size(), 2 * rim);
        EXPECT_EQ(captured[2].vertices.size(), rim + 1);
    }
    // Four steps: the rim points lie on the ellipse of radii 1 and 2 about (1, 2).
    const auto& top = captured[0].vertices;
    ExpectVertex(top[0], {1, 2, 6, 0, 0, 1, 0, 2}, "top centre", 0);
    ExpectVertex(top[1], {2, 2, 6, 0, 0, 1, 0, 2}, "top rim", 1);
    ExpectVertex(top[2], {1, 4, 6, 0, 0, 1, 0, 2}, "top rim", 2);
    const auto& side = captured[1].vertices;
    ExpectVertex(side[0], {2, 2, 6, 1, 0, 0, 0, 2}, "side", 0);
    ExpectVertex(side[1], {2, 2, 0, 1, 0, 0, 0, 0}, "side", 1);
    // The strip alternates top and bottom, and u grows by the horizontal repeat over the steps: 3
    // / 4 = 0.75 after one step.
    ExpectVertex(side[2], {1, 4, 6, 0, 1, 0, 0.75f, 2}, "side", 2);
    // The closing pair sits where the strip began, but with u = 3 instead of 0, so the texture
    // runs on across the seam.
    ExpectVertex(side[9], {2, 2, 0, 1, 0, 0, 3, 0}, "side", 9);
    const auto& bottom = captured[2].vertices;
    ExpectVertex(bottom[0], {1, 2, 0, 0, 0, -1, 0, 0}, "bottom centre", 0);
    // After the centre and the point at angle 0, this cap goes to three quarters of a turn, (1,
    // 0), where the top cap goes to one quarter, (1, 4).
    ExpectVertex(bottom[2], {1, 0, 0, 0, 0, -1, 0, 0}, "bottom rim runs backwards", 2);
}

// The apex is repeated for each step because every copy carries its own u: with a horizontal
// repeat of 4 over 4 steps, the second copy has u = 1. Its normal points straight up while those
// of the base lie flat.
TEST_F(Shapes3DTest, AConeJoinsTheApexToTheBaseAndAnOpenOneHasNoBottom) {
    Capture();
    Shape_DrawCone({0, 0, 0, 2, 4, 6}, -1, 4, 1, false, 4);
    ASSERT_EQ(captured.size(), 1u);
    const auto& strip = captured[0].vertices;
    ASSERT_EQ(strip.size(), 10u);
    ExpectVertex(strip[0], {1, 2, 6, 0, 0, 1, 0, 1}, "apex", 0);
    ExpectVertex(strip[1], {2, 2, 0, 1, 0, 0, 0, 0}, "base", 1);
    ExpectVertex(strip[2], {1, 2, 6, 0, 0, 1, 1, 1}, "apex", 2);
    ExpectVertex(strip[3], {1, 4, 0, 0, 1, 0, 1, 0}, "base", 3);
    // Emptying the list is enough here; the recording started above goes on, and the closed cone
    // adds one primitive for its base.
    captured.clear();
    Shape_DrawCone({0, 0, 0, 2, 4, 6}, -1, 4, 1, true, 4);
    EXPECT_EQ(captured.size(), 2u);
}

TEST_F(Shapes3DTest, AnEllipsoidIsBandsFromTheTopDown) {
    Capture();
    Shape_DrawEllipsoid({0, 0, 0, 2, 4, 6}, -1, 1, 1, 24);
    // The bands number half the steps, 24 / 2 = 12, and each holds a pair of vertices for 25
    // points around, the first one repeated: 50.
    ASSERT_EQ(captured.size(), 12u);
    for (const auto& band : captured) {
        EXPECT_EQ(band.kind, PrimitiveKind::TriangleStrip);
        EXPECT_EQ(band.vertices.size(), 50u);
    }
    ExpectVertex(captured[0].vertices[0], {1, 2, 6, 0, 0, 1, 0, 0}, "north pole", 0);
    // The last band ends at the south pole, with v = vr.
    const Vertex36& south = captured[11].vertices[1];
    EXPECT_NEAR(south.z, 0.0f, 1e-5);
    EXPECT_NEAR(south.nz, -1.0f, 1e-6);
    EXPECT_FLOAT_EQ(south.v, 1.0f);
    // Half way down, at angle 0: the point (x2, cy, cz).
    ExpectVertex(captured[5].vertices[1], {2, 2, 3, 1, 0, 0, 0, 0.5f}, "equator", 1);
}

TEST_F(Shapes3DTest, AShapeAbandonsAPrimitiveGameCodeHadBegun) {
    Capture();
    D3DPrimitive_Begin(4, -1);
    // The block's coordinates are only 0 and 1, so an x of 100 in the capture could come only from
    // this unfinished primitive.
    for (int i = 0; i < 3; ++i) D3DPrimitive_Vertex(100, 100, 100);
    Shape_DrawBlock({0, 0, 0, 1, 1, 1}, -1, 1, 1);
    // Ending after the shape checks that no leftover vertices are sent at this point either.
    D3DPrimitive_End();
    ASSERT_FALSE(captured.empty());
    for (const auto& primitive : captured) {
        for (const Vertex36& v : primitive.vertices) EXPECT_NE(v.x, 100.0f);
    }
}

}  // namespace
