// Sprite drawing on the recording device: frame choice, culling and stretching.
#include <cmath>

#include "graphics/DrawingTestSupport.h"
#include "graphics/internal/TransformStack.h"
#include "resources/Sprite.h"
#include "resources/SpriteDraw.h"

namespace {

// Draws a four-frame sprite and reads the recorded draw calls and their vertices back to check
// which frame was chosen, what was culled and where the corners landed. Each test starts with a
// 640 by 480 view and a fresh recording, since setup clears the calls last. The frames lie side by
// side on one texture page, so a texture coordinate is enough to tell them apart. The last two
// tests leave the sprite aside and check the transform stack, the projection matrix and matrix
// inversion.
class SpriteDrawTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        Graphics_SetViewport(0, 0, 640, 480);
        View_SetProjection(0, 0, 640, 480, 0);
        page = MakePage(256, 64);
        for (int16_t f = 0; f < 4; ++f) {
            entries[f] = CTextureRegion{static_cast<int16_t>(f * 32), 0, 32, 16, 0, 0, 32, 16, 32, 16,
                                        static_cast<int16_t>(page)};
            // The sprite keeps raw pointers into this fixture's own array, so teardown empties the
            // list rather than deleting what it points to.
            sprite.pageEntries.push_back(&entries[f]);
        }
        sprite.frameCount = 4;
        sprite.width = 32;
        sprite.height = 16;
        sprite.xorigin = 16;
        sprite.yorigin = 8;
        sprite.boundsRadius = 20;
        device.ClearCalls();
    }
    void TearDown() override {
        Graphics_SetCustomProjection(false);
        sprite.pageEntries.clear();
        DrawingTest::TearDown();
    }

    // The frame drawn last, told by its left texture coordinate.
    int32_t FrameDrawn() {
        const auto draws = Draws();
        if (draws.empty()) return -1;
        const auto v = VerticesOf(draws.back());
        // The last six vertices form the quad drawn last. Frame 3 starts at pixel 96 of 256, so u
        // is 0.375 and 0.375 * 256 / 32 gives 3; rounding absorbs float error.
        return static_cast<int32_t>(std::lround(v[v.size() - 6].u * 256 / 32));
    }

    int32_t page = -1;
    CTextureRegion entries[4];
    CSprite sprite;
};

TEST_F(SpriteDrawTest, FramesWrapIntoTheFrameCount) {
    // Negative indices count back from the end: -5 leaves remainder -1 in C++, and adding 4 gives
    // frame 3.
    const int32_t cases[][2] = {{-1, 3}, {9, 1}, {0, 0}, {-5, 3}};
    for (const auto& c : cases) {
        device.ClearCalls();
        SpriteDraw(&sprite, c[0], 100, 100, 1, 1, 0, 0xFFFFFF, 1);
        EXPECT_EQ(FrameDrawn(), c[1]) << c[0];
        device.ClearCalls();
        Sprite_DrawStretched(&sprite, c[0], 100, 100, 64, 64, 0xFFFFFF, 1);
        EXPECT_EQ(FrameDrawn(), c[1]) << c[0];
    }
}

TEST_F(SpriteDrawTest, TheBoundsRadiusCullsAgainstTheView) {
    SpriteDraw(&sprite, 0, -21, 100, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_TRUE(Draws().empty()) << "radius 20 at x -21 lies left of the view";
    SpriteDraw(&sprite, 0, -21, 100, 1.1f, 1, 0, 0xFFFFFF, 1);
    EXPECT_EQ(Draws().size(), 1u) << "e = 22 reaches the view";
    device.ClearCalls();
    SpriteDraw(&sprite, 0, -20, 100, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_EQ(Draws().size(), 1u) << "exactly on the limit is drawn";
    device.ClearCalls();
    // The top edge, 501 - 20 = 481, lies just below the view's bottom at 480.
    SpriteDrawSimple(&sprite, 0, 100, 481 + 20);
    EXPECT_TRUE(Draws().empty());
    Graphics_SetCustomProjection(true);
    SpriteDrawSimple(&sprite, 0, 100, 481 + 20);
    EXPECT_EQ(Draws().size(), 1u) << "a custom projection turns culling off";
}

TEST_F(SpriteDrawTest, CullBoundsFollowTheWorldMatrix) {
    Matrix4 world = Matrix_Identity();
    world.m[12] = 100;  // drawn 100 pixels to the right
    Graphics_SetMatrix(kMatrixWorld, world.m);
    // Without the matrix the right edge would be -50 + 20 = -30 and the sprite would be culled;
    // moved by 100 it is in view.
    SpriteDraw(&sprite, 0, -50, 100, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_EQ(Draws().size(), 1u);
    int32_t left, top, right, bottom;
    View_GetCullBounds(&left, &top, &right, &bottom);
    // The bounds are in coordinates before the world matrix: 0 - 100 and 640 - 100.
    EXPECT_EQ(left, -100);
    EXPECT_EQ(right, 540);
}

TEST_F(SpriteDrawTest, StretchingScalesFromTheTopLeftCorner) {
    Sprite_DrawStretched(&sprite, 0, 10, 20, 0, 64, 0xFFFFFF, 1);
    EXPECT_TRUE(Draws().empty());
    Sprite_DrawStretched(&sprite, 0, 10, 20, 64, 64, 0xFFFFFF, 1);
    // The zero-width call recorded nothing, so draw 0 is the second call.
    const auto v = VerticesOf(Draws().at(0));
    // The sprite's origin (16, 8) is ignored here; honouring it at scales 2 and 4 would put this
    // corner at (-22, -12).
    EXPECT_FLOAT_EQ(v[0].x, 10);
    EXPECT_FLOAT_EQ(v[0].y, 20);
    EXPECT_FLOAT_EQ(v[2].x, 10 + 32 * 2);
    EXPECT_FLOAT_EQ(v[2].y, 20 + 16 * 4);
}

TEST_F(SpriteDrawTest, SpritesWithoutFramesOrOfOtherKindsDrawNothing) {
    CSprite empty;
    SpriteDraw(&empty, 0, 100, 100, 1, 1, 0, 0xFFFFFF, 1);
    SpriteDraw(nullptr, 0, 100, 100, 1, 1, 0, 0xFFFFFF, 1);
    sprite.kind = kSpriteKindVector;
    const float xs[4] = {0, 1, 1, 0}, ys[4] = {0, 0, 1, 1};
    Sprite_DrawPos(&sprite, 0, xs, ys, 0xFFFFFF, 1);
    sprite.kind = kSpriteKindBitmap;
    EXPECT_TRUE(Draws().empty());
}

TEST_F(SpriteDrawTest, TheTransformStackHoldsFiftyOneMatrices) {
    TransformStack_Clear();
    for (int i = 0; i < 51; ++i) ASSERT_TRUE(TransformStack_Push()) << i;
    EXPECT_FALSE(TransformStack_Push()) << "the 52nd push";
    Matrix4 moved = Matrix_Identity();
    moved.m[12] = 5;
    Graphics_SetMatrix(kMatrixWorld, moved.m);
    // The pop brings back the matrix saved by the last successful push, replacing the shift of 5.
    EXPECT_TRUE(TransformStack_Pop());
    float world[16];
    Graphics_GetMatrix(kMatrixWorld, world);
    EXPECT_FLOAT_EQ(world[12], 0);
    TransformStack_Clear();
    EXPECT_FALSE(TransformStack_Pop());
    EXPECT_FALSE(TransformStack_Top());
    EXPECT_TRUE(TransformStack_IsEmpty());
}

TEST_F(SpriteDrawTest, ProjectionBoundsAndHalfPixelShift) {
    int32_t left, top, right, bottom;
    View_GetBounds(&left, &top, &right, &bottom);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(right, 640);
    EXPECT_EQ(bottom, 480);
    float projection[16];
    Graphics_GetMatrix(kMatrixProjection, projection);
    EXPECT_FLOAT_EQ(projection[0], 2.0f / 640);
    EXPECT_FLOAT_EQ(projection[5], -2.0f / 480);
    // One pixel spans 2 / 640 in clip space, so this moves the picture half a pixel left; the next
    // line moves it half a pixel up, as y is flipped.
    EXPECT_FLOAT_EQ(projection[12], static_cast<float>(-1.0 / 640));
    EXPECT_FLOAT_EQ(projection[13], static_cast<float>(1.0 / 480));
    Matrix4 singular = Matrix_Identity();
    singular.m[0] = 0;
    Matrix4 copy = singular;
    EXPECT_FALSE(Matrix_Inverse(&copy));
    // A failed inversion must leave its argument untouched, byte for byte.
    EXPECT_EQ(std::memcmp(copy.m, singular.m, sizeof copy.m), 0);
}

}  // namespace
