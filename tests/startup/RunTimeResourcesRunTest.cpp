// What a game does with the shipped runner's wiring in its first frame: a
// background made at run time takes tiles and reports its size to the room's
// background variables, and a virtual key is hit at its place in the GUI layer
// when the GUI size differs from the window's.
#include "RunnerRunSupport.h"
#include "app/FrameLoop.h"
#include "code/BuiltinVariableTable.h"
#include "graphics/Display.h"
#include "input/InputState.h"
#include "input/VirtualKeyTable.h"
#include "platform/PlatformWindow.h"
#include "platform/WindowMessages.h"
#include "support/BuiltinCallByName.h"
#include "world/BuiltinVariableServices.h"
#include "world/Room.h"
#include "world/VariableAccess.h"

#include <optional>

namespace {

double CallReal(const char* name, std::initializer_list<CallArg> arguments) {
    CTaggedValue result = TaggedValue_Real(-1.0);
    CallBuiltinByName(name, arguments, result);
    const double value = result.Kind() == KIND_REAL ? result.real : -1000.0;
    TaggedValue_Release(&result);
    return value;
}

// A room variable's value at a slot, as game code reads it.
double RoomVariable(const char* name, int32_t slot) {
    CTaggedValue out = TaggedValue_Real(-1.0);
    const int32_t id = Variable_BuiltInFind(name);
    EXPECT_GE(id, 0) << name;
    EXPECT_TRUE(Variable_GetOnInstance(nullptr, id, slot, &out)) << name;
    const double value = out.Kind() == KIND_REAL ? out.real : -1000.0;
    TaggedValue_Release(&out);
    return value;
}

struct TileRun {
    double background = -1;
    double tile = -1;
    double tileBackground = -1;
    double width = -1;
    double height = -1;
    int32_t tilesInRoom = -1;
};
std::optional<TileRun> g_Tiles;

int32_t AddTileFromRunTimeBackground() {
    TileRun run;
    run.background = CallReal("background_create_colour", {48, 24, 0x00FF00});
    run.tile = CallReal("tile_add", {run.background, 0, 0, 16, 8, 100, 50, 10});
    run.tileBackground = CallReal("tile_get_background", {run.tile});
    Room_Current().backgrounds[0].index = static_cast<int32_t>(run.background);
    run.width = RoomVariable("background_width", 0);
    run.height = RoomVariable("background_height", 0);
    run.tilesInRoom = Run_Room != nullptr ? Run_Room->tileCount : -1;
    g_Tiles = run;
    Run_SetRunning(false);
    return 60;
}

// The window is 640 x 480 and the GUI layer 320 x 240: the key at GUI
// (100, 100) .. (120, 120) lies at window (200, 200) .. (240, 240). Each call
// sets up what the next real frame sees, then runs that frame; what the frame
// made of the touch is read at the next call.
std::optional<bool> g_HitAtGuiPlace;
std::optional<bool> g_HitAtWindowPlace;
int32_t g_KeyFrames = 0;

bool KeyDown() { return Input_KeyDown('K') || Input_KeyPressed('K'); }

void TouchAt(int32_t x, int32_t y) {
    Window_SetPendingMouse(x, y);
    Window_Proc(WindowMessage{WindowMessageKind::ButtonDown, 1, 0});
}

int32_t TouchTheVirtualKey() {
    switch (g_KeyFrames++) {
        case 0:
            Display_SetScreenSize(640, 480);
            CallReal("display_set_gui_size", {320, 240});
            CallReal("virtual_key_add", {100, 100, 20, 20, 'K'});
            // The key's GUI place read as window pixels: GUI (55, 55), outside it.
            TouchAt(110, 110);
            break;
        case 1:
            g_HitAtWindowPlace = KeyDown();
            Window_Proc(WindowMessage{WindowMessageKind::ButtonUp, 1, 0});
            break;
        case 2: TouchAt(210, 230); break;  // GUI (105, 115), inside the key
        default:
            g_HitAtGuiPlace = KeyDown();
            Window_Proc(WindowMessage{WindowMessageKind::ButtonUp, 1, 0});
            Run_SetRunning(false);
            return 60;
    }
    return RunFrame();
}

class RunTimeResourcesRunTest : public RunnerRunTest {
protected:
    void SetUp() override {
        RunnerRunTest::SetUp();
        g_Tiles.reset();
        g_HitAtGuiPlace.reset();
        g_HitAtWindowPlace.reset();
        g_KeyFrames = 0;
    }
    void TearDown() override {
        Runner_SetFrameRoutine(nullptr);
        RunnerRunTest::TearDown();
    }
};

TEST_F(RunTimeResourcesRunTest, ATileIsAddedFromABackgroundMadeAtRunTimeAndItsSizeIsReported) {
    const std::string game = games.Write("data.win", PackFixtureGame());
    Runner_SetFrameRoutine(&AddTileFromRunTimeBackground);
    ASSERT_EQ(Run({"-game", game}, &FixtureGame_FillCompiledGameInfo), 0);
    ASSERT_TRUE(g_Tiles.has_value());
    EXPECT_GE(g_Tiles->background, 0);
    EXPECT_GT(g_Tiles->tile, 0) << "tile_add refused the background";
    EXPECT_EQ(g_Tiles->tileBackground, g_Tiles->background);
    EXPECT_EQ(g_Tiles->width, 48);
    EXPECT_EQ(g_Tiles->height, 24);
    EXPECT_GE(g_Tiles->tilesInRoom, 1);
    EXPECT_FALSE(Says("Background does not exist."));
    ExpectMemoryBackToStart();
}

TEST_F(RunTimeResourcesRunTest, AVirtualKeyIsHitAtItsGuiPlaceInAWindowOfAnotherSize) {
    const std::string game = games.Write("data.win", PackFixtureGame());
    Runner_SetFrameRoutine(&TouchTheVirtualKey);
    ASSERT_EQ(Run({"-game", game}, &FixtureGame_FillCompiledGameInfo), 0);
    ASSERT_TRUE(g_HitAtWindowPlace.has_value());
    ASSERT_TRUE(g_HitAtGuiPlace.has_value());
    EXPECT_FALSE(*g_HitAtWindowPlace) << "window (110, 110) is GUI (55, 55), outside the key";
    EXPECT_TRUE(*g_HitAtGuiPlace) << "window (210, 230) is GUI (105, 115), inside the key";
    ExpectMemoryBackToStart();
}

}  // namespace
