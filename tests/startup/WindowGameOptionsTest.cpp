// The game's cursor and Alt+Enter options reach its window. They are read with
// the other chunks, after the window is made: the window starts with the
// options' defaults and follows the game's own from then on, in every pass.
#include "RunnerRunSupport.h"
#include "core/ContainerFormat.h"
#include "platform/PlatformWindow.h"
#include "platform/WindowMessages.h"
#include "platform/WindowState.h"

#include <string>
#include <vector>

namespace {

// The fixture game with these option flags.
std::vector<uint8_t> PackWithOptionFlags(uint32_t flags) {
    packer::Manifest manifest;
    std::string error;
    EXPECT_TRUE(packer::Manifest_Load(std::string(TRV2_FIXTURE_GAME_DIR) + "/manifest.json", "", &manifest, &error))
        << error;
    EXPECT_TRUE(manifest.game.options.has_value());
    if (manifest.game.options) manifest.game.options->flags = flags;
    std::vector<uint8_t> container;
    EXPECT_TRUE(packer::Packer_Build(manifest.game, &container, &error)) << error;
    return container;
}

// What the window did in the game's first frame.
struct WindowSeen {
    bool showCursor = false;
    bool altEnterSwitch = false;
    int32_t cursorConstant = 99;
    int32_t cursorSlot = 99;
    bool fullscreenAfterAltEnter = false;
};
WindowSeen g_Seen;

// Takes what the window holds, then presses Alt+Enter and ends the run.
int32_t LookAtTheWindow() {
    g_Seen.showCursor = Window_Options().showCursor;
    g_Seen.altEnterSwitch = Window_Options().altEnterSwitch;
    g_Seen.cursorConstant = Window_GetCursor();
    g_Seen.cursorSlot = Window_CursorSlot();
    const int32_t countdown = g_ResizeCountdown;
    Window_Proc(WindowMessage{WindowMessageKind::SysCommand, kSysCommandKeyMenu, 13});
    g_Seen.fullscreenAfterAltEnter = Window_GetFullscreen();
    // The switch is never made: the run ends before the next frame would.
    Window_SetFullscreen(false);
    g_ResizeCountdown = countdown;
    Run_SetRunning(false);
    return 60;
}

class WindowGameOptionsTest : public RunnerRunTest {
protected:
    void SetUp() override {
        RunnerRunTest::SetUp();
        g_Seen = {};
        Runner_SetFrameRoutine(&LookAtTheWindow);
    }
};

TEST_F(WindowGameOptionsTest, TheWindowFollowsTheGamesCursorAndAltEnterOptions) {
    const uint32_t defaults = kOptionDefaultFlags;
    const uint32_t without = kOptionDefaultFlags & ~(kOptionShowCursor | kOptionAltEnterFullScreen);
    struct Case {
        const char* name;
        uint32_t flags;
        bool shown;
    };
    // Each game runs after the other, in one process, so neither takes what
    // the one before it had.
    for (const Case& c : {Case{"hidden", without, false}, Case{"shown", defaults, true}, Case{"hidden", without, false}}) {
        SCOPED_TRACE(c.name);
        const std::string game = games.Write(std::string(c.name) + ".win", PackWithOptionFlags(c.flags));
        g_Seen = {};
        ASSERT_EQ(Run({"-game", game}, &FixtureGame_FillCompiledGameInfo), 0);
        EXPECT_EQ(g_Seen.showCursor, c.shown);
        EXPECT_EQ(g_Seen.altEnterSwitch, c.shown);
        // The game starts with the arrow, or with no cursor at all.
        EXPECT_EQ(g_Seen.cursorConstant, c.shown ? 0 : -1);
        EXPECT_EQ(g_Seen.cursorSlot, c.shown ? 0 : -1);
        EXPECT_EQ(g_Seen.fullscreenAfterAltEnter, c.shown);
    }
}

}  // namespace
