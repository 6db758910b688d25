// The room's picture on llvmpipe: where a view with its own surface draws, the
// order of instances, particle systems and tiles at one depth, and the frame a
// plain instance shows, each read back from the pixels.
#include "SdlTestSupport.h"

#include <memory>
#include <string>
#include <vector>

#include "code/Code.h"
#include "code/CompiledGame.h"
#include "code/CompiledGameBinding.h"
#include "core/MemoryManager.h"
#include "graphics/DrawState.h"
#include "graphics/ParticleSystems.h"
#include "graphics/PixelReadback.h"
#include "graphics/Primitives.h"
#include "platform/PlatformWindow.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Surfaces.h"
#include "graphics/TextureRegionDraw.h"
#include "graphics/Textures.h"
#include "graphics/Transforms.h"
#include "resources/Background.h"
#include "resources/Sprite.h"
#include "world/EventCode.h"
#include "world/LiveInstance.h"
#include "world/ObjectType.h"
#include "world/Room.h"
#include "world/RoomDraw.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;  // 0xAARRGGBB
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;

// Game colours hold red in the low byte.
constexpr uint32_t kGameRed = 0x0000FF;
constexpr uint32_t kGameGreen = 0x00FF00;

// A Pre-Draw handler: a green band over the window's top four rows.
void UnitGreenTopRows(CLiveInstance*, CLiveInstance*) {
    Draw_RectangleColour(0, 0, 108, 4, kGameGreen, kGameGreen, kGameGreen, kGameGreen, false);
}

const ScriptTableEntry kPreDrawUnits[] = {{"fwl_Object_test_GreenTopRows", {.event = &UnitGreenTopRows}}};

void FillPreDrawGame(CompiledGameInfo* out) {
    out->unitCount = 1;
    out->unitTable = kPreDrawUnits;
}

class RoomDrawGoldenImageTest : public SdlWindowTest {
protected:
    void TearDown() override {
        for (auto& instance : owned) {
            room.active.Remove(instance.get());
            InstanceMap_Delete(instance->id, ContainerDisposal::Keep);
        }
        Run_Room = nullptr;
        Sprite_FreeAll();
        Background_ResetList();
        if (particles) ParticleModule_Shutdown();
        AppSurface_Reset();
        Surface_FreeAll();
        Texture_FreeAll();
        Surfaces_Reset();
        SdlWindowTest::TearDown();
    }

    // A window of the given size inside its frame, the room as large, drawn
    // straight into the window unless a test enables the application surface.
    void Begin(int32_t width, int32_t height, uint32_t deviceFlags = 0) {
        Open(width, height, deviceFlags);
        ASSERT_TRUE(Start_Frame());
        Draw_Init();
        DrawState_Reset();
        AppSurface_Reset();
        AppSurface_SetEnabled(false);
        Graphics_SetInterpolation(false);
        side = {width, height};
        room.width = width;
        room.height = height;
        room.colour = 0;
        Run_Room = &room;
        FillWindow(kBlack);
    }

    void FillWindow(uint32_t colour) {
        Graphics_SetViewport(0, 0, side.width, side.height);
        ClearScreen(colour, 1.0f, 0, kClearTarget | kClearDepth | kClearStencil);
    }

    // A page entry covering a width x height texture of one colour (B, G, R, A texels).
    CTextureRegion* SolidEntry(int32_t width, int32_t height, uint32_t colour) {
        std::vector<uint32_t> texels(static_cast<size_t>(width) * height, colour);
        const int32_t page = Texture_CreateFromPixels(width, height, reinterpret_cast<const uint8_t*>(texels.data()));
        entries.push_back(std::make_unique<CTextureRegion>(CTextureRegion{
            0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height), 0, 0, static_cast<int16_t>(width),
            static_cast<int16_t>(height), static_cast<int16_t>(width), static_cast<int16_t>(height),
            static_cast<int16_t>(page)}));
        return entries.back().get();
    }

    // Sprite 0: one frame of each colour, width x height, origin at the top-left corner.
    void AddSprite(int32_t width, int32_t height, const std::vector<uint32_t>& frames) {
        auto* sprite = new CSprite();
        sprite->frameCount = static_cast<int32_t>(frames.size());
        sprite->width = width;
        sprite->height = height;
        for (uint32_t colour : frames) sprite->pageEntries.push_back(SolidEntry(width, height, colour));
        sprite->ComputeBoundsRadius();
        Sprite_SetSlot(0, sprite, "spr_block");
    }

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

    // A tile of a one-colour background.
    void AddTile(float x, float y, int32_t width, int32_t height, float depth, uint32_t colour) {
        const int32_t background = Background_CreateEmpty();
        Background_Get(background)->pageEntry = SolidEntry(width, height, colour);
        Background_Get(background)->width = width;
        Background_Get(background)->height = height;
        CRoomTile tile;
        tile.x = x;
        tile.y = y;
        tile.background = background;
        tile.width = width;
        tile.height = height;
        tile.depth = depth;
        ASSERT_GE(room.AddTile(tile), 0);
    }

    // An automatically drawn system at `depth`; a 16 x 16 square particle of
    // the colour centred at (x, y) when a colour is given.
    void AddParticleSystem(float depth, float x = 0, float y = 0, uint32_t gameColour = 0, bool particle = false) {
        if (!particles) {
            ParticleModule_Init();
            Particle_CreateShapeTextures();
            particles = true;
        }
        const int32_t system = ParticleSystem_Create();
        ParticleSystem_SetDepth(system, depth);
        if (!particle) return;
        const int32_t type = ParticleType_Create();
        ParticleType_SetShape(type, 2);
        ParticleType_SetSize(type, 0.25f, 0.25f, 0, 0);
        ParticleType_SetColour1(type, gameColour);
        ParticleSystem_CreateParticles(system, x, y, type, 1);
    }

    // The back buffer's pixel (x, y) as 0xAARRGGBB, alpha forced opaque.
    uint32_t WindowPixel(int32_t x, int32_t y) {
        GraphicsFlush();
        int32_t width = side.width, height = side.height;
        uint8_t* block = Screen_ReadPixels(side.width, side.height, 0, 0, &width, &height);
        if (block == nullptr) {
            ADD_FAILURE() << "the window was not read back";
            return 0;
        }
        const uint8_t* p = block + (static_cast<size_t>(y) * width + x) * 4;
        const uint32_t word = p[0] | (p[1] << 8) | (p[2] << 16) | 0xFF000000u;
        MemoryManager_FreeBlock(block);
        return word;
    }

    uint32_t SurfacePixel(int32_t surface, int32_t x, int32_t y) {
        GraphicsFlush();
        const int32_t width = x + 1, height = y + 1;
        uint8_t* block = SurfaceMap_ReadPixels(surface, width, height);
        if (block == nullptr) {
            ADD_FAILURE() << "surface " << surface << " was not read back";
            return 0;
        }
        const uint8_t* p = block + (static_cast<size_t>(y) * width + x) * 4;
        const uint32_t word = p[0] | (p[1] << 8) | (p[2] << 16) | 0xFF000000u;
        MemoryManager_FreeBlock(block);
        return word;
    }

    struct Size {
        int32_t width = 0, height = 0;
    } side;
    CRoomData room;
    std::vector<std::unique_ptr<CTextureRegion>> entries;
    std::vector<std::unique_ptr<CLiveInstance>> owned;
    bool particles = false;
};

// The room is red; view 0 names a 64 x 64 surface cleared blue. The room goes
// into the surface, whatever the view's port, and the window keeps its black.
TEST_F(RoomDrawGoldenImageTest, AViewWithASurfaceDrawsIntoThatSurfaceOnly) {
    Begin(64, 64);
    room.colour = kGameRed;
    const int32_t surface = Surface_Create(64, 64, -1);
    ASSERT_GE(surface, 0);
    ASSERT_TRUE(Surface_SetTarget(0, surface));
    ClearScreen(kBlue, 1.0f, 0, kClearTarget);
    ASSERT_TRUE(Surface_ResetTarget());
    room.viewsEnabled = 1;
    room.views[0] = CRoomView{};
    room.views[0].visible = 1;
    room.views[0].wview = room.views[0].hview = 64;
    room.views[0].xport = 8;
    room.views[0].wport = room.views[0].hport = 32;
    room.views[0].surface_id = surface;
    DrawRoom();
    for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {63, 63}, {10, 10}}) {
        EXPECT_EQ(SurfacePixel(surface, x, y), kRed) << "surface pixel " << x << "," << y;
    }
    EXPECT_EQ(WindowPixel(10, 10), kBlack) << "the port is not drawn into";
    EXPECT_EQ(WindowPixel(40, 40), kBlack);
    EXPECT_EQ(Surface_StackDepth(), 0) << "the view's target is reset";
}

// At depth 0: a red instance across the row, a green particle over its middle
// and a blue tile inside the particle. Drawn instance, systems, tile, each
// shows where the later ones do not cover it.
TEST_F(RoomDrawGoldenImageTest, AtEqualDepthsTheInstanceComesFirstThenParticleSystemsThenTheTile) {
    Begin(64, 64);
    AddSprite(64, 16, {0xFFFF0000u});
    AddInstance(0, 24, 0);
    AddParticleSystem(0, 40, 32, kGameGreen, true);  // x 32 to 47, y 24 to 39
    AddTile(40, 28, 8, 8, 0, 0xFF0000FFu);          // x 40 to 47, y 28 to 35
    DrawRoom();
    EXPECT_EQ(WindowPixel(10, 32), kRed) << "the instance alone";
    EXPECT_EQ(WindowPixel(35, 32), kGreen) << "the particle over the instance";
    EXPECT_EQ(WindowPixel(44, 32), kBlue) << "the tile over the particle";
    EXPECT_EQ(WindowPixel(56, 32), kRed);
}

// Image index -0.5 of a red, green sprite: frame floor(-0.5) = -1, the last
// (green), where tiles or particle systems are merged in; frame 0 (red),
// truncated, where instances are drawn alone.
TEST_F(RoomDrawGoldenImageTest, APlainInstanceShowsItsImageIndexRoundedDownWhereTilesOrSystemsAreMerged) {
    enum class Beside { Nothing, Tile, System };
    const struct {
        Beside beside;
        uint32_t shown;
    } rows[] = {{Beside::Nothing, kRed}, {Beside::Tile, kGreen}, {Beside::System, kGreen}};
    Begin(32, 32);
    AddSprite(16, 16, {0xFFFF0000u, 0xFF00FF00u});
    AddInstance(0, 0, 0)->image_index = -0.5f;
    for (const auto& row : rows) {
        if (row.beside == Beside::Tile) AddTile(24, 24, 4, 4, 10, 0xFF0000FFu);
        if (row.beside == Beside::System) AddParticleSystem(10);
        DrawRoom();
        EXPECT_EQ(WindowPixel(8, 8), row.shown) << "beside " << static_cast<int>(row.beside);
        while (room.tileCount > 0) room.DeleteTileAt(0);
        if (particles) ParticleSystem_DestroyAll();
    }
}

// A 96 x 54 application surface in a 108 x 72 window, one view, the room a
// new colour each frame: after each frame's room the application surface
// reads back that frame's colour, not one of an earlier frame.
TEST_F(RoomDrawGoldenImageTest, TheApplicationSurfaceReadsBackEachFramesRoom) {
    Begin(108, 72, kDisplayFlagKeepAspect);
    AppSurface_SetEnabled(true);
    AppSurface_SetSize(96, 54);
    room.width = 96;
    room.height = 54;
    room.viewsEnabled = 1;
    room.views[0] = CRoomView{};
    room.views[0].visible = 1;
    room.views[0].wview = 96;
    room.views[0].hview = 54;
    room.views[0].wport = 96;
    room.views[0].hport = 54;
    room.showColour = 1;
    const struct {
        uint32_t game, shown;
    } frames[] = {{kGameRed, kRed}, {kGameGreen, kGreen}, {0xFF0000, kBlue}, {kGameRed, kRed}, {kGameGreen, kGreen}};
    int32_t frame = 0;
    for (const auto& row : frames) {
        if (frame > 0) { ASSERT_TRUE(Start_Frame()); }
        room.colour = row.game;
        DrawRoom();
        const int32_t surface = Surface_ApplicationSurface();
        ASSERT_TRUE(Surface_Exists(surface));
        EXPECT_EQ(SurfacePixel(surface, 48, 27), row.shown) << "frame " << frame;
        ASSERT_TRUE(End_Frame(true));
        ++frame;
    }
}

// A red 96 x 54 application surface kept in shape in a 108 x 72 window that
// held magenta: it fills the middle, 60.75 rows high; the bars above and below
// it show the window colour (blue) where the room asks for the display to be
// cleared, and keep what the window held where it does not.
TEST_F(RoomDrawGoldenImageTest, TheBarsBesideAnApplicationSurfaceKeptInShapeShowTheWindowColour) {
    constexpr uint32_t kMagenta = 0xFFFF00FFu;
    const struct {
        uint8_t clearDisplay;
        uint32_t bars;
    } rows[] = {{1, kBlue}, {0, kMagenta}};
    Begin(108, 72, kDisplayFlagKeepAspect);
    AppSurface_SetEnabled(true);
    AppSurface_SetSize(96, 54);
    struct WindowColourKept {
        uint32_t before = Window_GetColour();
        ~WindowColourKept() { Window_SetColour(before); }
    } kept;
    Window_SetColour(0xFF0000);  // blue, red in the low byte
    room.width = 96;
    room.height = 54;
    room.colour = kGameRed;
    for (const auto& row : rows) {
        FillWindow(kMagenta);
        room.clearDisplay = row.clearDisplay;
        DrawRoom();
        EXPECT_EQ(WindowPixel(54, 36), kRed) << "clear display " << int{row.clearDisplay};
        for (const int32_t y : {0, 4, 67, 71}) {
            EXPECT_EQ(WindowPixel(54, y), row.bars) << "clear display " << int{row.clearDisplay} << ", row " << y;
        }
        ASSERT_TRUE(End_Frame(true));
        ASSERT_TRUE(Start_Frame());
    }
}

// As above with the room clearing the display, and an instance whose Pre-Draw
// handler paints the window's top rows green: the clear comes just before
// that handler, so the bottom bar shows the window colour and the top one the
// handler's green (no second clear before Post-Draw wipes it).
TEST_F(RoomDrawGoldenImageTest, APreDrawHandlerDrawsOverTheWindowColourClearedJustBeforeIt) {
    constexpr uint32_t kMagenta = 0xFFFF00FFu;
    Begin(108, 72, kDisplayFlagKeepAspect);
    AppSurface_SetEnabled(true);
    AppSurface_SetSize(96, 54);
    struct GameKept {
        uint32_t colour = Window_GetColour();
        ~GameKept() {
            Window_SetColour(colour);
            Object_FreeAll();
            CompiledGame_Free();
        }
    } kept;
    Window_SetColour(0xFF0000);
    Object_InitMap();
    ASSERT_TRUE(CompiledGame_Load(&FillPreDrawGame));
    auto* object = new CObjectType(0);
    ASSERT_TRUE(Object_Insert(object));
    auto* event = new CEvent();
    event->code = new CCode(0, 0);
    ASSERT_TRUE(event->code->HasCompiledFunction());
    object->SetEvent(ev_draw, kDrawPre, event);
    owned.push_back(std::make_unique<CLiveInstance>(0.0f, 0.0f, 100000, 0, false));
    CLiveInstance* painter = owned.back().get();
    painter->visible = 1;
    room.active.Insert(painter);
    InstanceMap_Insert(painter->id, painter);
    room.width = 96;
    room.height = 54;
    room.colour = kGameRed;
    room.clearDisplay = 1;
    FillWindow(kMagenta);
    DrawRoom();
    EXPECT_EQ(WindowPixel(54, 1), kGreen) << "what Pre-Draw drew stays";
    EXPECT_EQ(WindowPixel(54, 70), kBlue) << "cleared before Pre-Draw";
    EXPECT_EQ(WindowPixel(54, 36), kRed);
}

}  // namespace
