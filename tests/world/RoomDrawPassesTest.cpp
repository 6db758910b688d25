// The passes of a frame around the room in 3D mode (the room in perspective,
// Post-Draw, the window copy and the GUI flat, the mode given back) and the
// cursor sprite drawn last at the mouse in window pixels.
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/DisplayTestSupport.h"
#include "graphics/DrawState.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Surfaces.h"
#include "graphics/TextureRegionDraw.h"
#include "graphics/Textures.h"
#include "graphics/Transforms.h"
#include "resources/Sprite.h"
#include "world/GameGlobals.h"
#include "world/LiveInstance.h"
#include "world/Room.h"
#include "world/RoomDraw.h"
#include "world/Step.h"

namespace {

// Runs whole frames through DrawRoom against a device that records its calls, then checks the
// order and content of the passes from that recording. A test sets the mode, the cursor and the
// mouse first, empties the recording, draws, and reads back clears, matrices and vertices. Pass
// order is judged by position: the first projection belongs to Pre-Draw, the second to the room,
// the later ones to the flat passes. The room pointer, cursor index, step counter and 3D mode are
// global, so the fixture puts them back after each test.
struct Matrix {
    float m[16];
};

class RoomDrawPassesTest : public DisplayTest {
protected:
    // The application surface is turned off before the window opens, so the passes go straight to
    // the window. The room's own colour is off, so a clear seen in a test comes from something
    // else, such as 3D mode. A failed ASSERT here makes the test framework skip the test body but
    // still run TearDown.
    void SetUp() override {
        DisplayTest::SetUp();
        AppSurface_Reset();
        AppSurface_SetEnabled(false);
        ASSERT_TRUE(Open(640, 480));
        ASSERT_TRUE(Start_Frame());  // the room is drawn inside the frame's scene
        room.width = 1000;
        room.height = 800;
        room.showColour = 0;
        Run_Room = &room;
    }
    // Run_Room points at a member of this fixture and must not outlive it. The sprites are freed
    // here too, while the `entries` they point into still exist.
    void TearDown() override {
        Run_Room = nullptr;
        g_CursorSprite = -1;
        Step_SetCounter(0);
        Window_SetPendingMouse(0, 0);
        Graphics_Set3DMode(false);
        Graphics_SetCustomProjection(false);
        Sprite_FreeAll();
        AppSurface_Reset();
        DisplayTest::TearDown();
        Surfaces_Reset();
    }

    // A sprite of `frames` 16 x 16 frames side by side on one 64 x 16 page,
    // origin (4, 6).
    void AddCursorSprite(int32_t frames) {
        std::vector<uint8_t> pixels(64 * 16 * 4, 0xFF);
        const auto page = static_cast<int16_t>(Texture_CreateFromPixels(64, 16, pixels.data()));
        auto* sprite = new CSprite();
        sprite->frameCount = frames;
        sprite->width = sprite->height = 16;
        sprite->xorigin = 4;
        sprite->yorigin = 6;
        // Sized once, before any address is taken: the sprite keeps raw pointers into this vector,
        // and growing it later could move the entries and leave those pointers dangling. The page
        // is 64 wide, so at most four frames fit.
        entries.resize(static_cast<size_t>(frames));
        for (int32_t f = 0; f < frames; ++f) {
            entries[f] = CTextureRegion{static_cast<int16_t>(f * 16), 0, 16, 16, 0, 0, 16, 16, 16, 16, page};
            sprite->pageEntries.push_back(&entries[f]);
        }
        sprite->ComputeBoundsRadius();
        // Slot 3 is the index the cursor tests use; slot 7 stays empty for the test of a missing
        // sprite.
        Sprite_SetSlot(3, sprite, "spr_cursor");
    }

    // Gives the matrices set for one slot in the order the device received them, so an index
    // stands for a pass. Calls with a payload of another size are skipped, which keeps the copy
    // within the recorded bytes.
    std::vector<Matrix> Transforms(TransformSlot slot) {
        std::vector<Matrix> out;
        for (const DeviceCall& call : Device().CallsOf(DeviceCallKind::Transform)) {
            Matrix matrix{};
            if (call.a != static_cast<uint32_t>(slot) || call.bytes.size() != sizeof matrix.m) continue;
            std::memcpy(matrix.m, call.bytes.data(), sizeof matrix.m);
            out.push_back(matrix);
        }
        return out;
    }

    // The division rounds down, so a trailing part of a vertex is dropped and the copy never reads
    // past the recorded bytes.
    static std::vector<Vertex24> VerticesOf(const DeviceCall& draw) {
        std::vector<Vertex24> vertices(draw.bytes.size() / sizeof(Vertex24));
        std::memcpy(vertices.data(), draw.bytes.data(), vertices.size() * sizeof(Vertex24));
        return vertices;
    }

    CRoomData room;
    std::vector<CTextureRegion> entries;
};

TEST_F(RoomDrawPassesTest, In3DModeTheRoomIsClearedOfDepthAndStencilEvenWithoutItsColour) {
    Graphics_Set3DMode(true);
    // Emptied after the mode switch, so that only calls made by the frame itself are counted.
    Device().ClearCalls();
    DrawRoom();
    const auto clears = Device().CallsOf(DeviceCallKind::Clear);
    ASSERT_FALSE(clears.empty());
    EXPECT_EQ(clears[0].a, static_cast<uint32_t>(kClearDepth | kClearStencil)) << "no colour: the room does not clear";
    EXPECT_EQ(clears[0].b, 0u);
}

TEST_F(RoomDrawPassesTest, In2DModeARoomWithoutItsColourIsNotCleared) {
    Device().ClearCalls();
    DrawRoom();
    EXPECT_TRUE(Device().CallsOf(DeviceCallKind::Clear).empty());
}

TEST_F(RoomDrawPassesTest, In3DModeTheRoomIsInPerspectiveAndEverythingAfterItFlat) {
    Graphics_Set3DMode(true);
    // A depth other than 0 is set beforehand; without it the check for depth 0 at the end would
    // prove nothing.
    Graphics_SetDepth(500);
    Device().ClearCalls();
    DrawRoom();
    const std::vector<Matrix> projections = Transforms(TransformSlot::Projection);
    ASSERT_GE(projections.size(), 3u);
    // Set first for the Pre-Draw event (the window), then the room's view.
    const Matrix& roomProjection = projections[1];
    EXPECT_EQ(roomProjection.m[11], 1.0f) << "a perspective projection";
    // The room is 1000 x 800 and has no views, so this is 2 * 1000 / 800 = 2.5.
    EXPECT_FLOAT_EQ(roomProjection.m[5], 2.5f) << "twice the width over the height";
    const std::vector<Matrix> views = Transforms(TransformSlot::View);
    ASSERT_GE(views.size(), 2u);
    EXPECT_FLOAT_EQ(views[1].m[14], 1000.0f) << "the eye stands back by the view's width";
    // Starts after the room's projection. The ASSERT for three projections above guarantees at
    // least one flat pass to look at.
    for (size_t i = 2; i < projections.size(); ++i) {
        EXPECT_EQ(projections[i].m[11], 0.0f) << "projection " << i;
        EXPECT_LT(projections[i].m[5], 0.0f) << "projection " << i << ": room y downwards";
    }
    EXPECT_TRUE(Graphics_Is3DMode());
    EXPECT_TRUE(Graphics_DrawingFlags().perspective);
    EXPECT_TRUE(Graphics_DrawingFlags().hidden);
    EXPECT_EQ(Draw_State().depth, 0.0f) << "the GUI pass starts at depth 0";
}

TEST_F(RoomDrawPassesTest, In3DModeWithoutPerspectiveTheRoomStaysOrthographicUpwards) {
    Graphics_Set3DMode(true);
    // Has to follow Graphics_Set3DMode, because switching to 3D turns the perspective flag on.
    Graphics_SetPerspectiveFlag(false);
    Device().ClearCalls();
    DrawRoom();
    const std::vector<Matrix> projections = Transforms(TransformSlot::Projection);
    ASSERT_GE(projections.size(), 2u);
    EXPECT_EQ(projections[1].m[11], 0.0f);
    EXPECT_FLOAT_EQ(projections[1].m[5], 2.0f / 800.0f) << "positive height";
    EXPECT_TRUE(Graphics_Is3DMode());
    EXPECT_FALSE(Graphics_DrawingFlags().perspective) << "the flag as it was before the frame";
}

TEST_F(RoomDrawPassesTest, SwitchingTo3DModeDrawsThePendingBatchOnceAndSetsTheFlags) {
    Graphics_Set3DMode(false);
    ASSERT_FALSE(Graphics_Is3DMode());
    Graphics_SetPerspectiveFlag(false);
    EXPECT_TRUE(Graphics_Set3DMode(true));
    EXPECT_TRUE(Graphics_DrawingFlags().perspective);
    EXPECT_TRUE(Graphics_DrawingFlags().hidden);
    EXPECT_EQ(RenderStateCache_GetState(kStateZEnable), 1u) << "depth testing with hidden-surface removal";
    // The flag is put off by hand so that a repeated switch to 3D would show if it set the flags
    // again.
    Graphics_SetPerspectiveFlag(false);
    EXPECT_TRUE(Graphics_Set3DMode(true));
    EXPECT_FALSE(Graphics_DrawingFlags().perspective) << "the same mode again changes nothing";
    EXPECT_TRUE(Graphics_Set3DMode(false));
    EXPECT_EQ(RenderStateCache_GetState(kStateZEnable), 0u);
    Graphics_SetDepth(20000);
    EXPECT_EQ(Draw_State().depth, 0.0f);
}

TEST_F(RoomDrawPassesTest, WithoutACursorSpriteNothingIsDrawnAfterTheGui) {
    AddCursorSprite(1);
    g_CursorSprite = -1;
    Device().ClearCalls();
    DrawRoom();
    EXPECT_TRUE(Device().CallsOf(DeviceCallKind::Draw).empty());
    // The recording is not emptied between the two frames, so the last check covers both.
    g_CursorSprite = 7;  // no such sprite
    DrawRoom();
    EXPECT_TRUE(Device().CallsOf(DeviceCallKind::Draw).empty());
}

TEST_F(RoomDrawPassesTest, TheCursorSpriteIsDrawnAtTheMouseWithTheFrameOfTheStep) {
    AddCursorSprite(3);
    g_CursorSprite = 3;
    Step_SetCounter(7);  // frame 7 mod 3 = 1
    Window_SetPendingMouse(100, 50);
    Device().ClearCalls();
    DrawRoom();
    const auto draws = Device().CallsOf(DeviceCallKind::Draw);
    ASSERT_EQ(draws.size(), 1u);
    const std::vector<Vertex24> v = VerticesOf(draws[0]);
    ASSERT_EQ(v.size(), 6u);
    // The sprite's origin is (4, 6), so the mouse at (100, 50) puts the top left corner at 96, 44.
    // Frame 1 starts at pixel 16 of the 64-pixel page, which gives u = 0.25.
    EXPECT_FLOAT_EQ(v[0].x, 96.0f) << "mouse x less the origin";
    EXPECT_FLOAT_EQ(v[0].y, 44.0f);
    EXPECT_FLOAT_EQ(v[0].u, 16.0f / 64.0f) << "the second frame";
    const std::vector<Matrix> views = Transforms(TransformSlot::View);
    ASSERT_FALSE(views.empty());
    const Matrix& last = views.back();
    // Half of the 640 x 480 window, negated: the last view is centred on the window, not on the
    // room.
    EXPECT_EQ(last.m[12], -320.0f);
    EXPECT_EQ(last.m[13], -240.0f);
    EXPECT_EQ(last.m[14], 16000.0f);
    EXPECT_EQ(last.m[0], 1.0f);
    EXPECT_FALSE(Graphics_IsCustomProjection()) << "restored after the cursor";
}

TEST_F(RoomDrawPassesTest, TheCursorIsNotCulledAndIsDrawnFlatIn3DMode) {
    AddCursorSprite(1);
    g_CursorSprite = 3;
    Window_SetPendingMouse(700, 470);  // right of the window: outside every view
    Graphics_Set3DMode(true);
    Device().ClearCalls();
    DrawRoom();
    const auto draws = Device().CallsOf(DeviceCallKind::Draw);
    ASSERT_EQ(draws.size(), 1u) << "the cursor is never culled";
    for (const Vertex24& vertex : VerticesOf(draws[0])) EXPECT_EQ(vertex.z, 0.0f);
    // The depth test the device had when the cursor was drawn.
    int32_t zEnable = -1;
    bool depthTestedBefore = false;
    for (const DeviceCall& call : Device().Calls()) {
        if (call.kind == DeviceCallKind::Draw) break;
        if (call.kind != DeviceCallKind::RenderState || call.a != static_cast<uint32_t>(DeviceRenderState::ZEnable)) {
            continue;
        }
        depthTestedBefore = depthTestedBefore || call.b != 0;
        zEnable = static_cast<int32_t>(call.b);
    }
    EXPECT_TRUE(depthTestedBefore) << "the room was drawn with the depth test";
    EXPECT_EQ(zEnable, 0) << "no depth test in the flat passes";
    EXPECT_FALSE(Graphics_IsCustomProjection());
    EXPECT_TRUE(Graphics_Is3DMode());
}

TEST_F(RoomDrawPassesTest, AGamesCustomProjectionFlagOutlastsTheCursor) {
    AddCursorSprite(1);
    g_CursorSprite = 3;
    // The cursor pass must give back the value it found. Setting the flag to false afterwards
    // would satisfy the other cursor tests but fail here.
    Graphics_SetCustomProjection(true);
    DrawRoom();
    EXPECT_TRUE(Graphics_IsCustomProjection());
}

}  // namespace
