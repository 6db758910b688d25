// Room drawing of a synthetic room on the recording device: views and their
// ports, the room's clear, instances drawn deepest first by the default draw,
// and views following an instance.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/DisplayTestSupport.h"
#include "graphics/TextureRegionDraw.h"
#include "graphics/Surfaces.h"
#include "graphics/Textures.h"
#include "input/ViewTransform.h"
#include "resources/Background.h"
#include "support/CapturingConsole.h"
#include "resources/Sprite.h"
#include "graphics/ParticleSystems.h"
#include "graphics/RenderStateCache.h"
#include "world/LiveInstance.h"
#include "world/Room.h"
#include "world/RoomDraw.h"
#include "world/GuiLayer.h"
#include "files/ServiceState.h"
#include "graphics/Display.h"

namespace {

// Draws a synthetic 1000 x 800 room on a recording device and checks what reaches it: viewports,
// clears, draw batches and the final copy to the window. Tests fill in views, instances, tiles or
// particles, empty the recording, call DrawRoom and compare vertex positions, which reveal the
// drawing order. The room and the instance map hold raw pointers to instances owned by the
// fixture, so these are unregistered before they are destroyed. A derived fixture opens a wider
// window with a kept aspect, and further tests check the GUI area and the scrolling of views
// without looking at draws.
class RoomDrawTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        AppSurface_Reset();
        AppSurface_SetEnabled(false);  // drawn straight into the window unless a test says otherwise
        ASSERT_TRUE(Open(640, 480));
        ASSERT_TRUE(Start_Frame());  // the room is drawn inside the frame's scene
        room.width = 1000;
        room.height = 800;
        room.colour = 0x0000FF;
        Run_Room = &room;
    }
    // Instances leave the room and the id map first, with Keep, because `owned` still has to
    // destroy them; a map that disposed of them would free them twice. Run_Room is cleared since
    // it points into this fixture.
    void TearDown() override {
        for (auto& instance : owned) {
            room.active.Remove(instance.get());
            InstanceMap_Delete(instance->id, ContainerDisposal::Keep);
        }
        Run_Room = nullptr;
        Sprite_FreeAll();
        AppSurface_Reset();
        DisplayTest::TearDown();
        Surfaces_Reset();
    }

    // Puts one 32 x 32 frame in slot 0, the index AddInstance gives its instances. The frame
    // covers its whole page, and the sprite keeps a pointer to the member `entry`, so a test can
    // lend the same page to a background.
    void AddSprite() {
        std::vector<uint8_t> pixels(32 * 32 * 4, 0xFF);
        entry = CTextureRegion{0, 0, 32, 32, 0, 0, 32, 32, 32, 32,
                               static_cast<int16_t>(Texture_CreateFromPixels(32, 32, pixels.data()))};
        auto* sprite = new CSprite();
        sprite->frameCount = 1;
        sprite->width = sprite->height = 32;
        sprite->pageEntries.push_back(&entry);
        sprite->ComputeBoundsRadius();
        Sprite_SetSlot(0, sprite, "spr_bunny");
    }

    // Registers the instance twice: in the room's active list for drawing, and in the id map so
    // that a view can find it by id. Ids count up from 100000 and stay unique because `owned` only
    // grows during a test. Both depth fields get the same value.
    CLiveInstance* AddInstance(float x, float y, float depth) {
        owned.push_back(std::make_unique<CLiveInstance>(x, y, 100000 + static_cast<int32_t>(owned.size()), -1, false));
        CLiveInstance* instance = owned.back().get();
        instance->visible = 1;
        instance->sprite_index = 0;
        instance->depth = instance->sort_depth = depth;
        room.active.Insert(instance);
        InstanceMap_Insert(instance->id, instance);  // the test keeps ownership
        return instance;
    }

    std::vector<DeviceCall> Of(DeviceCallKind kind) { return Device().CallsOf(kind); }

    CRoomData room;
    CTextureRegion entry{};
    // Held by pointer so that an instance keeps its address when the vector grows; the room and
    // the id map refer to it by that address.
    std::vector<std::unique_ptr<CLiveInstance>> owned;
};

TEST_F(RoomDrawTest, WithoutViewsTheRoomFillsTheWindowAndIsClearedWithItsColour) {
    Device().ClearCalls();
    DrawRoom();
    const auto clears = Of(DeviceCallKind::Clear);
    ASSERT_FALSE(clears.empty());
    // The room keeps red in its lowest byte, while the device colour has alpha on top and then
    // red, so 0x0000FF becomes 0xFFFF0000.
    EXPECT_EQ(clears[0].b, 0xFFFF0000u) << "the room's red, opaque";
    bool roomProjection = false;
    for (const DeviceCall& call : Of(DeviceCallKind::Transform)) {
        float m[16];
        if (call.a != static_cast<uint32_t>(TransformSlot::Projection) || call.bytes.size() != sizeof m) continue;
        std::memcpy(m, call.bytes.data(), sizeof m);
        // A frame sets several projections, so one match is enough. The negative height term makes
        // room y run downwards.
        roomProjection = roomProjection || (m[0] == 2.0f / 1000 && m[5] == -2.0f / 800);
    }
    EXPECT_TRUE(roomProjection) << "the whole 1000 x 800 room is projected onto the window";
}

TEST_F(RoomDrawTest, EachVisibleViewIsDrawnIntoItsPort) {
    room.viewsEnabled = 1;
    room.views[0] = CRoomView{};
    room.views[0].visible = 1;
    room.views[0].wport = 320;
    room.views[0].hport = 480;
    // View 1 is left hidden between the two, so the test also shows that a gap in the view list is
    // passed over.
    room.views[2] = room.views[0];
    room.views[2].xport = 320;
    room.views[2].xview = 100;
    Device().ClearCalls();
    DrawRoom();
    std::vector<std::vector<uint32_t>> ports;
    for (const DeviceCall& call : Of(DeviceCallKind::Viewport)) ports.push_back({call.a, call.b, call.c, call.d});
    const std::vector<uint32_t> first = {0, 0, 320, 480}, second = {320, 0, 320, 480};
    const auto at = std::find(ports.begin(), ports.end(), first);
    ASSERT_NE(at, ports.end());
    ASSERT_NE(at + 1, ports.end());
    // The second port must directly follow the first, so nothing else may set a viewport between
    // the two views.
    EXPECT_EQ(*(at + 1), second);
    EXPECT_EQ(Of(DeviceCallKind::Clear).size(), 2u) << "one clear per view";
}

TEST_F(RoomDrawTest, EveryFrameRecordsTheVisibleViewsForTheMouseMapping) {
    // The records are global and could still hold views from an earlier test.
    ViewTransform_ClearAll();
    room.viewsEnabled = 1;
    room.views[2] = CRoomView{};
    room.views[2].visible = 1;
    room.views[2].xport = 320;
    room.views[2].wport = 320;
    room.views[2].xview = 100;
    room.views[2].yview = 40;
    room.views[2].angle = 90;
    room.views[2].surface_id = -1;
    DrawRoom();
    ASSERT_EQ(ViewTransform_Count(), 1);
    const ViewTransformRecord* recorded = ViewTransform_Get(2);
    ASSERT_NE(recorded, nullptr);
    EXPECT_TRUE(recorded->inUse);
    EXPECT_EQ(recorded->portX, 320.0f);
    EXPECT_EQ(recorded->portW, 320.0f);
    EXPECT_EQ(recorded->viewX, 100.0f);
    EXPECT_EQ(recorded->viewY, 40.0f);
    EXPECT_EQ(ViewTransform_Get(0), nullptr) << "a view not drawn is not mapped";

    room.views[2].visible = 0;
    // View 2 is hidden before it is copied, so the copy starts hidden as well and only view 5 is
    // switched on. The next frame then has to drop one record and add another.
    room.views[5] = room.views[2];
    room.views[5].visible = 1;
    DrawRoom();
    EXPECT_EQ(ViewTransform_Get(2), nullptr) << "a view hidden since the last frame is cleared";
    ASSERT_NE(ViewTransform_Get(5), nullptr);
    EXPECT_EQ(ViewTransform_Count(), 1);

    room.viewsEnabled = 0;
    DrawRoom();
    EXPECT_EQ(ViewTransform_Count(), 0) << "a room without views clears them all";
}

// The shallower instance is added first, so insertion order alone would give the wrong result.
// Both share one page and therefore one batch: two quads of 6 vertices make 12, and the second
// quad starts at vertex 6.
TEST_F(RoomDrawTest, InstancesOfOneSpriteAreDrawnDeepestFirstInOneDraw) {
    AddSprite();
    AddInstance(200, 100, 5);
    AddInstance(50, 100, 10);
    Device().ClearCalls();
    DrawRoom();
    const auto draws = Of(DeviceCallKind::Draw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].c, 12u);
    std::vector<Vertex24> v(12);
    std::memcpy(v.data(), draws[0].bytes.data(), sizeof(Vertex24) * 12);
    EXPECT_FLOAT_EQ(v[0].x, 50);
    EXPECT_FLOAT_EQ(v[6].x, 200);
}

TEST_F(RoomDrawTest, ParticleSystemsAreDrawnAtTheirDepthAmongInstances) {
    AddSprite();
    AddInstance(200, 100, 5);
    AddInstance(50, 100, 10);
    ParticleModule_Init();
    Particle_CreateShapeTextures();
    const int32_t type = ParticleType_Create();
    const int32_t between = ParticleSystem_Create();
    const int32_t last = ParticleSystem_Create();
    const int32_t hidden = ParticleSystem_Create();
    // Depth 7 falls between the instances at 10 and 5, and -50 comes after both, so the expected
    // order is instance, particle, instance, particle. The sprite and the particles use different
    // textures, which splits the frame into four draws.
    ParticleSystem_SetDepth(between, 7);
    ParticleSystem_SetDepth(last, -50);
    ParticleSystem_SetAutoDraw(hidden, false);
    ParticleSystem_CreateParticles(between, 400, 100, type, 1);
    ParticleSystem_CreateParticles(last, 600, 100, type, 1);
    ParticleSystem_CreateParticles(hidden, 300, 100, type, 1);
    Device().ClearCalls();
    DrawRoom();
    const auto draws = Of(DeviceCallKind::Draw);
    // Shut down before the assertions, since a failed ASSERT leaves the test at once. The draws
    // were copied beforehand and remain readable.
    ParticleModule_Shutdown();
    ASSERT_EQ(draws.size(), 4u);
    // An instance's quad starts at its x, but a particle's starts 32 pixels left of its position:
    // 400 - 32 = 368 and 600 - 32 = 568. The hidden system would have shown up at 268.
    const float firstX[4] = {50, 400 - 32, 200, 600 - 32};
    for (size_t i = 0; i < 4; ++i) {
        Vertex24 v{};
        std::memcpy(&v, draws[i].bytes.data(), sizeof(Vertex24));
        EXPECT_FLOAT_EQ(v.x, firstX[i]) << "draw " << i;
    }
}

TEST_F(RoomDrawTest, InstancesOutsideTheViewAreCulled) {
    AddSprite();
    // The 32-pixel sprite ends at 932, 732 and so lies wholly inside the 1000 x 800 room; it is
    // the view that leaves it out.
    AddInstance(900, 700, 0);
    Device().ClearCalls();
    room.viewsEnabled = 1;
    room.views[0] = CRoomView{};
    room.views[0].visible = 1;
    DrawRoom();
    EXPECT_TRUE(Of(DeviceCallKind::Draw).empty());
}

TEST_F(RoomDrawTest, AtEqualDepthTheInstanceComesBeforeTheTileAndBackgroundsComeFirst) {
    AddSprite();
    AddInstance(50, 60, 7);
    const int32_t background = Background_CreateEmpty();
    // The background borrows the sprite's page. With background, instance and tile on one page
    // they form a single batch, and the order of its three quads is the drawing order.
    Background_Get(background)->pageEntry = &entry;
    Background_Get(background)->width = Background_Get(background)->height = 32;
    room.backgrounds[0].visible = 1;
    room.backgrounds[0].index = background;
    room.backgrounds[0].htiled = room.backgrounds[0].vtiled = 0;
    room.backgrounds[0].x = 300;
    CRoomTile tile;
    tile.x = 100;
    tile.y = 60;
    tile.background = background;
    tile.width = tile.height = 16;
    // The same depth as the instance, so only the rule for ties decides which of them comes first.
    tile.depth = 7;
    ASSERT_GE(room.AddTile(tile), 0);
    Device().ClearCalls();
    DrawRoom();
    const auto draws = Of(DeviceCallKind::Draw);
    ASSERT_EQ(draws.size(), 1u) << "one page, one batch";
    ASSERT_EQ(draws[0].c, 18u);
    std::vector<Vertex24> v(18);
    std::memcpy(v.data(), draws[0].bytes.data(), sizeof(Vertex24) * 18);
    EXPECT_FLOAT_EQ(v[0].x, 300) << "the background";
    EXPECT_FLOAT_EQ(v[6].x, 50) << "then the instance";
    EXPECT_FLOAT_EQ(v[12].x, 100) << "then the tile";
    // The background points at this fixture's `entry`, so it must not stay in the global list
    // after the test.
    Background_ResetList();
}

TEST_F(RoomDrawTest, TwoViewsOnAHalfSizeApplicationSurfaceAreDrawnAtHalfSize) {
    AppSurface_SetEnabled(true);
    // The two ports together span 640 x 240, so a 320 x 120 surface halves both axes: a port of
    // 320 x 240 becomes 160 x 120, and the second one's x of 320 becomes 160.
    AppSurface_SetSize(320, 120);
    room.viewsEnabled = 1;
    room.views[0] = CRoomView{};
    room.views[0].visible = 1;
    room.views[0].wport = 320;
    room.views[0].hport = 240;
    room.views[1] = room.views[0];
    room.views[1].xport = 320;
    Device().ClearCalls();
    DrawRoom();
    std::vector<std::vector<uint32_t>> ports;
    for (const DeviceCall& call : Of(DeviceCallKind::Viewport)) ports.push_back({call.a, call.b, call.c, call.d});
    const std::vector<uint32_t> first = {0, 0, 160, 120}, second = {160, 0, 160, 120};
    const auto at = std::find(ports.begin(), ports.end(), first);
    ASSERT_NE(at, ports.end());
    ASSERT_NE(at + 1, ports.end());
    EXPECT_EQ(*(at + 1), second);
    const int32_t surface = Surface_ApplicationSurface();
    ASSERT_TRUE(Surface_Exists(surface));
    EXPECT_EQ(Surface_GetWidth(surface), 320);
    // The application surface was the target during the frame; an empty stack shows that it was
    // taken off again.
    EXPECT_EQ(Surface_StackDepth(), 0);
    EXPECT_EQ(Device().RenderTarget(), kNoDeviceTexture) << "the window is the target again";
}

// The application surface reaches the window as a block copy when it lands
// pixel for pixel, and as a stretched draw otherwise (or when a channel is masked).
TEST_F(RoomDrawTest, TheApplicationSurfaceIsBlockCopiedOnlyWhenItLandsPixelForPixel) {
    struct Row {
        int32_t width, height;
        bool allChannels;
        bool blockCopy;
    };
    // The first row matches the 640 x 480 window exactly. The second needs scaling, and the third
    // has the right size but alpha writing off; either alone rules out the block copy.
    const Row rows[] = {{640, 480, true, true}, {320, 240, true, false}, {640, 480, false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << " x " << row.height << (row.allChannels ? "" : " masked"));
        AppSurface_SetEnabled(true);
        AppSurface_SetSize(row.width, row.height);
        Graphics_SetColourWriteEnable(true, true, true, row.allChannels);
        Device().ClearCalls();
        DrawRoom();
        const int32_t surface = Surface_ApplicationSurface();
        const DeviceTexture* texture = Texture_GetHandle(Surface_GetTexture(surface));
        ASSERT_NE(texture, nullptr);
        const std::vector<DeviceCall> copies = Of(DeviceCallKind::StretchRect);
        const std::vector<DeviceCall> calls = Device().Calls();
        // Searches backwards for the last switch to the window, so the reverse range up to it
        // holds just the calls made after that switch. Earlier draws into the surface are thereby
        // not mistaken for the surface being drawn to the window.
        const auto back = std::find_if(calls.rbegin(), calls.rend(), [](const DeviceCall& call) {
            return call.kind == DeviceCallKind::SetRenderTarget && call.a == kNoDeviceTexture;
        });
        ASSERT_NE(back, calls.rend()) << "the window is made the target again";
        const bool drawnAfter = std::any_of(calls.rbegin(), back, [](const DeviceCall& call) {
            return call.kind == DeviceCallKind::Draw;
        });
        if (row.blockCopy) {
            ASSERT_EQ(copies.size(), 1u);
            EXPECT_EQ(copies[0].a, texture->handle);
            EXPECT_EQ(copies[0].b, kNoDeviceTexture);
            EXPECT_EQ(copies[0].c, 640u);
            EXPECT_EQ(copies[0].d, 480u);
            EXPECT_FALSE(drawnAfter);
        } else {
            EXPECT_TRUE(copies.empty());
            EXPECT_TRUE(drawnAfter) << "the surface is drawn into the window";
        }
        // The mask is global state; it is opened again so that the masked row does not affect
        // later tests.
        Graphics_SetColourWriteEnable(true, true, true, true);
    }
}

TEST_F(RoomDrawTest, ASurfaceLeftSetIsReportedAndTheFrameEndsThere) {
    CapturingConsole errors(g_ErrorConsole);
    const int32_t left = Surface_Create(16, 16, -1);
    // The set is deliberately left without its reset while the frame is drawn, which is what
    // provokes the message.
    ASSERT_TRUE(Surface_SetTarget(0, left));
    DrawRoom();
    EXPECT_NE(errors.text.find("Unbalanced surface stack. You MUST use surface_reset_target() for each set."),
              std::string::npos)
        << errors.text;
    Surface_ResetTarget();
}

class LetterboxTest : public RoomDrawTest {
protected:
    // Calls DisplayTest::SetUp directly, past RoomDrawTest, which would open a 640 x 480 window
    // and turn the application surface off. TearDown is still the one inherited from RoomDrawTest.
    void SetUp() override {
        DisplayTest::SetUp();
        AppSurface_Reset();
        ASSERT_TRUE(Open(1280, 720, kDisplayFlagKeepAspect));
        Run_Room = &room;
    }
};

TEST_F(LetterboxTest, AKeptAspectDrawsTheSurfaceCentredInTheWindow) {
    AppSurface_SetSize(640, 480);
    Device().ClearCalls();
    DrawRoom();
    const auto draws = Of(DeviceCallKind::Draw);
    ASSERT_FALSE(draws.empty());
    std::vector<Vertex24> v(6);
    ASSERT_GE(draws.back().bytes.size(), sizeof(Vertex24) * 6);
    std::memcpy(v.data(), draws.back().bytes.data(), sizeof(Vertex24) * 6);
    // The window allows a scale of 2 across but only 720 / 480 = 1.5 down, and the smaller one
    // wins. The surface becomes 960 x 720, leaving (1280 - 960) / 2 = 160 pixels on each side.
    // Vertex 0 is the top left corner and vertex 2 the opposite one.
    EXPECT_FLOAT_EQ(v[0].x, 160);
    EXPECT_FLOAT_EQ(v[0].y, 0);
    EXPECT_FLOAT_EQ(v[2].x, 160 + 960);
    EXPECT_FLOAT_EQ(v[2].y, 720);
}

// The GUI layer covers the application surface's place: GUI drawing and the
// GUI positions of the mouse agree with where the room shows.
TEST_F(LetterboxTest, TheGuiLayerCoversTheSurfacesPlaceInTheWindow) {
    AppSurface_SetSize(640, 480);
    DrawRoom();
    ServiceState_Reset();
    GuiLayerArea area = GuiLayer_Area(1280, 720);
    EXPECT_FLOAT_EQ(area.x, -160) << "no GUI size: window pixels from the surface's corner";
    EXPECT_FLOAT_EQ(area.y, 0);
    EXPECT_FLOAT_EQ(area.width, 1280);
    EXPECT_FLOAT_EQ(area.height, 720);
    Service_State().gui.width = 640;
    Service_State().gui.height = 480;
    area = GuiLayer_Area(1280, 720);
    // A 640 x 480 GUI over the 960 x 720 surface makes one GUI pixel 1.5 window pixels. The area
    // still covers the whole window, bars included, so it begins 160 / 1.5 GUI pixels left of GUI
    // 0.
    EXPECT_FLOAT_EQ(area.x, -160 / 1.5f);
    EXPECT_FLOAT_EQ(area.y, 0);
    EXPECT_FLOAT_EQ(area.width, 1280 / 1.5f);
    EXPECT_FLOAT_EQ(area.height, 720 / 1.5f);
    int32_t gx = -1, gy = -1;
    GuiLayer_WindowToGui(160, 0, &gx, &gy);
    EXPECT_EQ(gx, 0) << "GUI 0, 0 lies at window x 160";
    EXPECT_EQ(gy, 0);
    // The right edge of the surface: (1120 - 160) / 1.5 = 640. Down, 719 / 1.5 is about 479.3 and
    // comes out as 479.
    GuiLayer_WindowToGui(1120, 719, &gx, &gy);
    EXPECT_EQ(gx, 640);
    EXPECT_EQ(gy, 479);
    ServiceState_Reset();
}

// The counterpart of the letterbox case: with no bars there is no offset, and the area is exactly
// the GUI size, here half the window on each axis. The GUI size lives in global service state,
// hence the reset at both ends.
TEST_F(RoomDrawTest, AGuiSizeInAWindowOfTheSurfacesSizeStretchesFromTheCorner) {
    ServiceState_Reset();
    Service_State().gui.width = 320;
    Service_State().gui.height = 240;
    int32_t width = 0, height = 0;
    Display_GetScreenSize(&width, &height);
    const GuiLayerArea area = GuiLayer_Area(width, height);
    EXPECT_FLOAT_EQ(area.x, 0);
    EXPECT_FLOAT_EQ(area.y, 0);
    EXPECT_FLOAT_EQ(area.width, 320);
    EXPECT_FLOAT_EQ(area.height, 240);
    ServiceState_Reset();
}

// No frame is being drawn here, so there is no GUI pass to restore and the caller is told so by
// false.
TEST_F(RoomDrawTest, OutsideTheGuiPassASurfaceResetKeepsItsSavedSetup) {
    EXPECT_FALSE(RoomDraw_RestoreGuiPass());
}

// One horizontal scrolling step: where the view starts, where its instance stands, the limits, and
// the expected view x. A speed of -1 sets no limit, as the first case shows by moving 212 pixels
// at once.
struct FollowCase {
    float start, instanceX;
    int32_t border, speed, roomWidth;
    float wview, expected;
};

TEST_F(RoomDrawTest, ViewsFollowTheirInstanceWithinBorderSpeedAndRoom) {
    // The instance is kept `border` pixels inside the view, then the room limits the result. At x
    // 990 the border asks for 990 + 32 - 320 = 702, but the room allows 680. A border of 200
    // exceeds half of 320, so the view centres at 100 - 160 = -60 and is held at 0. In the
    // 200-wide room the right edge has the last word, giving 200 - 320 = -120 despite the limit at
    // 0.
    const FollowCase cases[] = {
        {0, 500, 32, -1, 1000, 320, 500 + 32 - 320},  // right border
        {300, 310, 32, -1, 1000, 320, 310 - 32},      // left border
        {0, 500, 32, 0, 1000, 320, 0},                // speed 0 never scrolls
        {0, 500, 32, 10, 1000, 320, 10},              // at most 10 pixels a frame
        {0, 990, 32, -1, 1000, 320, 1000 - 320},      // bounded by the room
        {0, 100, 200, -1, 1000, 320, 0},              // border over half: centred, then clamped at 0
        {0, 50, 32, -1, 200, 320, 200 - 320},         // wider than the room: negative
    };
    CLiveInstance* instance = AddInstance(0, 100, 0);
    room.viewsEnabled = 1;
    for (const FollowCase& c : cases) {
        room.width = c.roomWidth;
        // A fresh view for each case, so no scroll position or limit carries over from the one
        // before.
        room.views[0] = CRoomView{};
        room.views[0].visible = 1;
        // The view names its target by instance id, which works because AddInstance also entered
        // it in the id map.
        room.views[0].object = instance->id;
        room.views[0].xview = c.start;
        room.views[0].wview = c.wview;
        room.views[0].hborder = c.border;
        room.views[0].hspeed = c.speed;
        instance->x = c.instanceX;
        Views_Prepare(&room);
        EXPECT_FLOAT_EQ(room.views[0].xview, c.expected) << c.instanceX << " border " << c.border;
    }
}

}  // namespace
