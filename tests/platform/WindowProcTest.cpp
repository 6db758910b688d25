// The window procedure and the window operations, fed with messages over a
// scripted window system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MemoryManager.h"
#include "platform/HeadlessDisplay.h"
#include "platform/PlatformWindow.h"
#include "platform/VirtualKeys.h"
#include "platform/WindowState.h"
#include "support/ScriptedWindowSystem.h"
#include "world/Room.h"

namespace {

// Drives Window_Proc and the Window_ functions over a ScriptedWindowSystem and checks what comes
// out. Results show up in three places: lines the bridge recorders push into this vector, shared
// globals such as g_WindowDisplay, g_ResizeCountdown and g_SharedSection, and the fields of the
// scripted system. SetUp installs the recorders and default options; a test then scripts the
// screen or changes options before Create, and sends messages after it. The countdown globals are
// often set by hand between messages, so that a restart and no change can be told apart. The last
// test parses a size string and needs no window.
std::vector<std::string> g_Reported;

class WindowProcTest : public ::testing::Test {
protected:
    // The wired bridges are copied before the global is blanked. With the two lines swapped, the
    // copy would be empty, TearDown would leave later tests without bridges, and the test of the
    // shipped wiring would have nothing to take.
    void SetUp() override {
        g_Reported.clear();
        WindowDisplayState_Reset();
        wiredBridges = g_WindowBridges;
        g_WindowBridges = WindowBridges{};
        // The recorders capture nothing and write to the file-level vector, so none of them refers
        // to the fixture object. The text is the contract with the expected lists below: a word,
        // the number, and " repeat" for a key that was already down.
        g_WindowBridges.keyDown = [](int32_t key, bool repeat) {
            g_Reported.push_back("down " + std::to_string(key) + (repeat ? " repeat" : ""));
        };
        g_WindowBridges.keyUp = [](int32_t key) { g_Reported.push_back("up " + std::to_string(key)); };
        g_WindowBridges.character = [](uint16_t unit) { g_Reported.push_back("char " + std::to_string(unit)); };
        g_WindowBridges.mouseWheel = [](int32_t delta) { g_Reported.push_back("wheel " + std::to_string(delta)); };
        g_WindowBridges.systemPause = [] { g_Reported.push_back("pause"); };
        g_WindowBridges.endGame = [] { g_Reported.push_back("end game"); };
        // Set before a window exists, since tests create theirs later. Tests that need other
        // options copy Window_Options(), change a field and set the whole struct again.
        WindowOptions options;
        options.headerFlags = kWindowStyleCursorShown;
        options.baseWidth = 640;
        options.baseHeight = 480;
        options.caption = "Probe";
        Window_SetOptions(options);
    }
    // The window goes first, while the recorders are still installed, so a report made during its
    // destruction lands in g_Reported and not in the shipped wiring. Display state and options are
    // globals too and go back to their defaults for the next test.
    void TearDown() override {
        Window_Destroy();
        g_WindowBridges = wiredBridges;
        WindowDisplayState_Reset();
        Window_SetOptions(WindowOptions{});
    }

    // ASSERT_TRUE needs a function returning void, which is why this is a helper without a result.
    // A failure returns from here, not from the calling test.
    void Create(int32_t width = 640, int32_t height = 480) { ASSERT_TRUE(Window_Create(width, height)); }

    // The meaning of a and b depends on the kind: key code and key data for keys, command and
    // character for SysCommand, x and y for MouseMove. GetMinMaxInfo needs a further argument, so
    // its tests call Window_Proc directly.
    static int64_t Send(WindowMessageKind kind, int32_t a = 0, int32_t b = 0) {
        return Window_Proc(WindowMessage{kind, a, b});
    }

    ScriptedWindowSystem system;
    // Holds the real wiring for the length of a test; one test borrows its endGame from here.
    WindowBridges wiredBridges;
};

TEST_F(WindowProcTest, ALargeWindowIsClampedToTheScreenLessTheFrame) {
    system.screenWidth = 800;
    system.screenHeight = 600;
    Create(1024, 768);
    EXPECT_EQ(Window_CreationWidth(), 800);
    // The frame takes 4 on two sides and the caption 20, so the height is 600 - 28 = 572. The
    // width is held to the full 800 with nothing taken off.
    EXPECT_EQ(Window_CreationHeight(), 600 - (2 * 4 + 20));
    EXPECT_EQ(system.title, "Probe");
    EXPECT_EQ(system.cursorSlot, 0) << "the header shows the cursor and the option allows it";
    EXPECT_EQ(Window_GetCursor(), 0);
}

TEST_F(WindowProcTest, ABorderlessWindowReservesNoFrame) {
    WindowOptions options = Window_Options();
    // This assignment replaces the flags and does not add to them, so the cursor flag from SetUp
    // is gone as well; that is why the cursor reads -1 at the end.
    options.headerFlags = kWindowStyleBorderless;
    Window_SetOptions(options);
    system.screenWidth = 800;
    system.screenHeight = 600;
    // 590 fits the screen's 600 but would exceed the 572 left beside a frame and caption, so an
    // unchanged height proves that none is reserved. The width is still cut from 1000 to 800.
    Create(1000, 590);
    EXPECT_EQ(Window_CreationWidth(), 800);
    EXPECT_EQ(Window_CreationHeight(), 590) << "no frame or caption to make room for";
    EXPECT_TRUE(system.created.borderless);
    EXPECT_EQ(Window_GetCursor(), -1) << "no cursor flag: no cursor";
}

TEST_F(WindowProcTest, TheFirstSizeMessageIsIgnoredAndLaterOnesStartTheCountdown) {
    Create();
    // The first size message after creation is swallowed. A test that wants a size message to
    // count has to send this one first.
    Send(WindowMessageKind::Size, kSizeRestored);
    EXPECT_EQ(g_ResizeCountdown, 0);
    EXPECT_FALSE(g_WindowDisplay.sizeChanged);
    // The message carries just the kind of sizing; the new size is read from the window system, so
    // it must be scripted before the message is sent.
    system.width = 700;
    system.height = 500;
    Send(WindowMessageKind::Size, kSizeMaximized);
    EXPECT_EQ(g_ResizeCountdown, 10);
    EXPECT_EQ(g_WindowDisplay.wantedWidth, 700);
    EXPECT_TRUE(g_WindowDisplay.userSized);
    // 4 is neither 0 nor 10, so both a restart and a reset by the minimise message would show.
    g_ResizeCountdown = 4;
    Send(WindowMessageKind::Size, kSizeMinimized);
    EXPECT_EQ(g_ResizeCountdown, 4) << "minimising starts nothing";
    // The height is still 500 here, yet the wanted height becomes -1 too: one zero dimension drops
    // the whole request.
    system.width = 0;
    Send(WindowMessageKind::Size, kSizeRestored);
    EXPECT_EQ(g_ResizeCountdown, 10) << "each size message restarts the countdown";
    EXPECT_EQ(g_WindowDisplay.wantedWidth, -1) << "a zero width asks for no size";
    EXPECT_EQ(g_WindowDisplay.wantedHeight, -1);
}

TEST_F(WindowProcTest, SizeMessagesWhileSizingOrInFullScreenStartNothing) {
    Create();
    Send(WindowMessageKind::Size, kSizeRestored);
    // From here until ExitSizeMove, size messages are held back. The ignored first message was
    // already spent above, so the countdown staying 0 is due to the sizing alone.
    Send(WindowMessageKind::Sizing);
    Send(WindowMessageKind::Size, kSizeRestored);
    EXPECT_EQ(g_ResizeCountdown, 0);
    // A zero size is treated differently on this path: a Size message turns it into -1, the end of
    // sizing raises it to 1.
    system.width = 0;
    system.height = 0;
    Send(WindowMessageKind::ExitSizeMove);
    EXPECT_EQ(g_ResizeCountdown, 10);
    EXPECT_EQ(g_WindowDisplay.wantedWidth, 1) << "the end of sizing asks for at least 1 x 1";
    EXPECT_EQ(g_WindowDisplay.wantedHeight, 1);
    // Cleared so that a restart would show. The second ExitSizeMove does nothing because the first
    // one ended the sizing state.
    g_ResizeCountdown = 0;
    Send(WindowMessageKind::ExitSizeMove);
    EXPECT_EQ(g_ResizeCountdown, 0) << "no sizing under way";
    // Set directly, without a switch, to isolate the full-screen check from the countdown that a
    // switch starts.
    g_WindowDisplay.fullscreen = true;
    Send(WindowMessageKind::Size, kSizeRestored);
    EXPECT_EQ(g_ResizeCountdown, 0);
}

TEST_F(WindowProcTest, AltEnterTogglesFullScreenForTheNextFrameOnlyWhileTheOptionAllows) {
    Create();
    // The switch saves the client size as the size to restore, so it needs known values here.
    g_WindowDisplay.clientWidth = 640;
    g_WindowDisplay.clientHeight = 480;
    // The second parameter is the character that came with the menu command; 13 is Enter. The same
    // message toggles, so sending it again leaves full screen.
    Send(WindowMessageKind::SysCommand, kSysCommandKeyMenu, 13);
    EXPECT_TRUE(Window_GetFullscreen());
    // A resize waits 10, a switch just 1. Window_SetSize respects that 1 as a pending switch, as a
    // later test checks.
    EXPECT_EQ(g_ResizeCountdown, 1);
    EXPECT_EQ(g_WindowDisplay.restoreWidth, 640);
    Send(WindowMessageKind::SysCommand, kSysCommandKeyMenu, 13);
    EXPECT_FALSE(Window_GetFullscreen());
    Send(WindowMessageKind::SysCommand, kSysCommandKeyMenu, 'x');
    EXPECT_FALSE(Window_GetFullscreen());
    WindowOptions options = Window_Options();
    // Full screen is off at this point, so a toggle that ignored the option would turn it on and
    // fail the last check.
    options.altEnterSwitch = false;
    Window_SetOptions(options);
    Send(WindowMessageKind::SysCommand, kSysCommandKeyMenu, 13);
    EXPECT_FALSE(Window_GetFullscreen());
}

// The Enter of Alt+Enter switches full screen and is no key press for the
// game (a menu would take it as its Enter); without the switch it is one.
TEST_F(WindowProcTest, TheEnterOfAltEnterReachesTheGameOnlyWithoutTheSwitch) {
    Create();
    // Alt+Enter arrives as two messages, the key press and then the menu command. The first must
    // be held back from the game while the second does the switching.
    Send(WindowMessageKind::SysKeyDown, VirtualKey::kReturn, 0);
    Send(WindowMessageKind::SysCommand, kSysCommandKeyMenu, 13);
    EXPECT_TRUE(Window_GetFullscreen());
    // The streamed front() is evaluated only when the expectation fails, which means the vector
    // holds an entry, so it is not reached on an empty one.
    EXPECT_TRUE(g_Reported.empty()) << g_Reported.front();
    WindowOptions options = Window_Options();
    options.altEnterSwitch = false;
    Window_SetOptions(options);
    Send(WindowMessageKind::SysKeyDown, VirtualKey::kReturn, 0);
    const std::vector<std::string> expected = {"down 13"};
    EXPECT_EQ(g_Reported, expected);
    Send(WindowMessageKind::KeyDown, VirtualKey::kReturn, 0);
    EXPECT_EQ(g_Reported.size(), 2u) << "a plain Enter is always a key press";
}

TEST_F(WindowProcTest, SetSizeIgnoresNonPositiveAndCurrentSizes) {
    Create();
    // One bad dimension rejects the whole call: the valid 640 in the second call is not stored
    // either, and the wanted width stays -1.
    Window_SetSize(0, 480);
    Window_SetSize(640, -1);
    EXPECT_EQ(g_WindowDisplay.wantedWidth, -1);
    // Asking for the present size still records it as wanted, but starts no countdown.
    Window_SetSize(640, 480);
    EXPECT_EQ(g_ResizeCountdown, 0) << "the current client size";
    EXPECT_EQ(g_WindowDisplay.wantedWidth, 640);
    Window_SetSize(800, 600);
    EXPECT_EQ(g_ResizeCountdown, 10);
    // 1 is the value a full-screen switch leaves. A new size must not push it back to 10, or the
    // switch would come late.
    g_ResizeCountdown = 1;
    Window_SetSize(900, 600);
    EXPECT_EQ(g_ResizeCountdown, 1) << "a pending full-screen switch wins";
    g_ResizeCountdown = 0;
    // In full screen the wanted size is kept while no countdown starts.
    g_WindowDisplay.fullscreen = true;
    Window_SetSize(900, 700);
    EXPECT_EQ(g_ResizeCountdown, 0);
    EXPECT_EQ(g_WindowDisplay.wantedWidth, 900);
}

TEST_F(WindowProcTest, SetRectangleMovesSizesAndMarksTheChange) {
    Create();
    // No size message is sent in this test, so the change mark comes from the call itself and does
    // not depend on the swallowed first message.
    Window_SetRectangle(10, 20, 300, 200);
    EXPECT_EQ(Window_GetX(), 10);
    EXPECT_EQ(Window_GetY(), 20);
    EXPECT_EQ(g_WindowDisplay.wantedWidth, 300);
    EXPECT_TRUE(g_WindowDisplay.sizeChanged);
}

TEST_F(WindowProcTest, CursorConstantsChooseTheirSlots) {
    Create();
    // Several constants share a slot: -2 with 0, -5 with -1, -21 with -12 and -18 with -13. The
    // mapping is therefore not a plain negation, and Window_GetCursor must return the constant
    // that was set, not one worked back from the slot.
    const struct {
        int32_t constant;
        int32_t slot;
    } cases[] = {{0, 0},    {-2, 0},   {-1, 1},   {-5, 1},   {-3, 2},   {-4, 3},   {-6, 4},   {-7, 5},
                 {-8, 6},   {-9, 7},   {-10, 8},  {-11, 9},  {-12, 10}, {-21, 10}, {-13, 11}, {-18, 11},
                 {-19, 12}, {-20, 13}, {-22, 14}};
    for (const auto& c : cases) {
        Window_SetCursor(c.constant);
        EXPECT_EQ(Window_CursorSlot(), c.slot) << c.constant;
        EXPECT_EQ(system.cursorSlot, c.slot) << c.constant;
        EXPECT_EQ(Window_GetCursor(), c.constant);
    }
    // The slot stays at 14, left there by -22, the last entry of the table.
    Window_SetCursor(5);
    EXPECT_EQ(Window_GetCursor(), 5);
    EXPECT_EQ(Window_CursorSlot(), 14) << "out of range: only the stored value changes";
    WindowOptions options = Window_Options();
    options.showCursor = false;
    Window_SetOptions(options);
    // With the option off the chosen slot becomes -1 at once, but the window system keeps showing
    // 14 until a SetCursor message for the client area applies it. That message returns 1.
    Window_SetCursor(-3);
    EXPECT_EQ(Window_CursorSlot(), -1);
    EXPECT_EQ(system.cursorSlot, 14);
    EXPECT_EQ(Send(WindowMessageKind::SetCursor, kHitClient), 1);
    EXPECT_EQ(system.cursorSlot, -1) << "the option hides the cursor in the client area";
}

TEST_F(WindowProcTest, ShiftControlAndAltReportTheirSides) {
    Create();
    // The right Shift is held for the key press and released before the key-up message, so the
    // key-up must find its side without the held state; both messages carry 0x36 from bit 16 up.
    system.heldKeys = {VirtualKey::kRightShift};
    Send(WindowMessageKind::KeyDown, VirtualKey::kShift, 0x36 << 16);
    system.heldKeys.clear();
    Send(WindowMessageKind::KeyUp, VirtualKey::kShift, 0x36 << 16);
    Send(WindowMessageKind::KeyDown, VirtualKey::kShift, 0x2A << 16);
    Send(WindowMessageKind::KeyUp, VirtualKey::kShift, 0x2A << 16);
    // For Alt and Control the extended flag picks the side: 165 and 163 with it, 162 for Control
    // without it.
    Send(WindowMessageKind::SysKeyDown, VirtualKey::kAlt, static_cast<int32_t>(kKeyDataExtended));
    Send(WindowMessageKind::SysKeyUp, VirtualKey::kAlt, static_cast<int32_t>(kKeyDataExtended));
    Send(WindowMessageKind::KeyDown, VirtualKey::kControl, 0);
    Send(WindowMessageKind::KeyDown, VirtualKey::kControl, static_cast<int32_t>(kKeyDataWasDown));
    Send(WindowMessageKind::KeyUp, VirtualKey::kControl, static_cast<int32_t>(kKeyDataExtended));
    Send(WindowMessageKind::KeyDown, 'A', static_cast<int32_t>(kKeyDataWasDown));
    // The general code comes first, then the sided one, and a repeat marks both. Nine messages for
    // Shift, Alt and Control give 18 entries, and the plain 'A' adds a single one, 19 in total.
    const std::vector<std::string> expected = {
        "down 16", "down 161", "up 16", "up 161", "down 16", "down 160", "up 16", "up 160",
        "down 18", "down 165", "up 18", "up 165", "down 17", "down 162", "down 17 repeat", "down 162 repeat",
        "up 17",   "up 163",   "down 65 repeat"};
    EXPECT_EQ(g_Reported, expected);
}

TEST_F(WindowProcTest, AltF4EndsTheGameOnlyWhenAGameWaitsToReturnTo) {
    Create();
    Send(WindowMessageKind::SysKeyDown, VirtualKey::kF4, 0);
    WindowOptions options = Window_Options();
    options.altF4EndsGame = true;
    Window_SetOptions(options);
    Send(WindowMessageKind::SysKeyDown, VirtualKey::kF4, 0);
    // 115 is F4. The first press, with the option off, reports just the key; the second ends the
    // game first and still reports the key afterwards.
    const std::vector<std::string> expected = {"down 115", "end game", "down 115"};
    EXPECT_EQ(g_Reported, expected);
}

TEST_F(WindowProcTest, TheShippedWiringEndsTheGameAtTheFrameEndOnAltF4) {
    Create();
    // Puts the shipped function back in place of the recorder, so the effect is read from New_Room
    // and not from g_Reported.
    g_WindowBridges.endGame = wiredBridges.endGame;
    ASSERT_NE(g_WindowBridges.endGame, nullptr) << "the wiring installs it";
    WindowOptions options = Window_Options();
    options.altF4EndsGame = true;
    Window_SetOptions(options);
    // New_Room is a global outside the fixture's care, so the test clears it before the press and
    // again at the end; otherwise the end-game request would leak into later tests.
    New_Room = kNewRoomNone;
    Send(WindowMessageKind::SysKeyDown, VirtualKey::kF4, 0);
    EXPECT_EQ(New_Room, kNewRoomEndGame);
    New_Room = kNewRoomNone;
}

TEST_F(WindowProcTest, FocusActivationCharactersWheelAndClose) {
    Create();
    // The four focus messages alternate between off and on, so each check fails if its message
    // leaves the value alone.
    Send(WindowMessageKind::KillFocus);
    EXPECT_EQ(g_SharedSection.focus, 0);
    Send(WindowMessageKind::NcActivate, 1);
    EXPECT_EQ(g_SharedSection.focus, 1);
    Send(WindowMessageKind::ActivateApp, 0);
    EXPECT_EQ(g_SharedSection.focus, 0);
    Send(WindowMessageKind::SetFocus);
    EXPECT_EQ(g_SharedSection.focus, 1);
    // The two Activate messages differ in their second parameter, and just one "pause" appears in
    // the expected list.
    Send(WindowMessageKind::Activate, 0, 1);
    Send(WindowMessageKind::Activate, 0, 0);
    Send(WindowMessageKind::Char, 0xE9);
    // The result depends on the delta, 0 for a real turn and 1 for none, but both are reported.
    EXPECT_EQ(Send(WindowMessageKind::MouseWheel, -120), 0);
    EXPECT_EQ(Send(WindowMessageKind::MouseWheel, 0), 1);
    Send(WindowMessageKind::MouseMove, 0xFFFF, 12);
    EXPECT_EQ(Window_MouseX(), -1) << "signed 16-bit coordinates";
    EXPECT_EQ(Window_MouseY(), 12);
    // Closing posts a quit to the window system and adds no entry to the report; the game is not
    // ended through the bridge.
    Send(WindowMessageKind::Close);
    EXPECT_EQ(system.quitsPosted, 1);
    const std::vector<std::string> expected = {"pause", "char 233", "wheel -120", "wheel 0"};
    EXPECT_EQ(g_Reported, expected);
}

TEST_F(WindowProcTest, MinMaxLimitsAddTheFrame) {
    Create();
    Window_SetMinWidth(200);
    Window_SetMaxHeight(700);
    MinMaxInfo info;
    // The limits are client sizes and the answer is for the outer window: 200 + 2 * 4 = 208 wide,
    // 700 + 2 * 4 + 20 = 728 high. Limits that were not set leave their flags false.
    Window_Proc(WindowMessage{WindowMessageKind::GetMinMaxInfo}, &info);
    EXPECT_TRUE(info.minWidthSet);
    EXPECT_EQ(info.minTrackWidth, 208);
    EXPECT_TRUE(info.maxHeightSet);
    EXPECT_EQ(info.maxTrackHeight, 728);
    EXPECT_FALSE(info.minHeightSet);
    EXPECT_FALSE(info.maxWidthSet);
}

TEST_F(WindowProcTest, SizeLimitsReachTheWindowSystemAsClientSizes) {
    // A limit set without a window is kept and handed over by Create, which makes the first call.
    Window_SetMinWidth(320);
    EXPECT_EQ(system.limitCalls, 0) << "no window to limit yet";
    Create();
    EXPECT_EQ(system.limitCalls, 1) << "a new window gets the limits kept before it";
    // The order is minimum width, minimum height, maximum width, maximum height, and zero or less
    // means no limit. The value is the plain 320, without the frame that GetMinMaxInfo adds.
    EXPECT_EQ(system.limits[0], 320);
    EXPECT_LE(system.limits[1], 0);
    EXPECT_LE(system.limits[2], 0);
    EXPECT_LE(system.limits[3], 0);
    Window_SetMinHeight(240);
    Window_SetMaxWidth(1024);
    Window_SetMaxHeight(768);
    EXPECT_EQ(system.limitCalls, 4);
    const int32_t expected[4] = {320, 240, 1024, 768};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(system.limits[i], expected[i]) << i;
    // Lifting one limit leaves its neighbours as they were; the maximum height is still 768.
    Window_SetMaxWidth(-1);
    EXPECT_LE(system.limits[2], 0) << "a limit is lifted again";
    EXPECT_EQ(system.limits[3], 768);
}

TEST_F(WindowProcTest, NewOptionsLiftTheSizeLimits) {
    Window_SetMinWidth(500);
    Window_SetMaxHeight(600);
    const WindowOptions options = Window_Options();
    // The options are set back unchanged, and the limits are dropped all the same. Code that wants
    // both must set the options first and the limits after them.
    Window_SetOptions(options);
    Create();
    for (int32_t limit : system.limits) EXPECT_LE(limit, 0);
    MinMaxInfo info;
    Window_Proc(WindowMessage{WindowMessageKind::GetMinMaxInfo}, &info);
    EXPECT_FALSE(info.minWidthSet);
    EXPECT_FALSE(info.maxHeightSet);
}

TEST_F(WindowProcTest, TheApplicationSurfaceKeepsItsAspectInsideTheClientArea) {
    Create(800, 600);
    // Starting from -1 shows that a 0 in the result was written. The last two are edges, not a
    // width and height.
    int32_t x = -1, y = -1, right = -1, bottom = -1;
    // 400 x 200 grows by 2 to 800 x 400, leaving (600 - 400) / 2 = 100 above, so the bottom edge
    // is 500. The next layout, 300 x 600, already fills the height and leaves (800 - 300) / 2 =
    // 250 at the left.
    AppSurfaceLayout layout{true, true, 400, 200};
    Window_GetAppSurfaceRect(layout, &x, &y, &right, &bottom);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 100) << "fills the width, bars above and below";
    EXPECT_EQ(right, 800);
    EXPECT_EQ(bottom, 500);
    layout = AppSurfaceLayout{true, true, 300, 600};
    Window_GetAppSurfaceRect(layout, &x, &y, &right, &bottom);
    EXPECT_EQ(x, 250) << "fills the height, bars left and right";
    EXPECT_EQ(y, 0);
    EXPECT_EQ(right, 550);
    EXPECT_EQ(bottom, 600);
    layout.keepAspect = false;
    Window_GetAppSurfaceRect(layout, &x, &y, &right, &bottom);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(right, 800);
    EXPECT_EQ(bottom, 600);
}

TEST_F(WindowProcTest, VisibleRectsAndMouseWarpFollowTheFocus) {
    Create();
    system.x = 100;
    system.y = 50;
    // The position is relative to the client area: 100 + 5 and 50 + 6 on the screen.
    Window_SetMousePos(5, 6);
    EXPECT_EQ(system.mouseX, 105);
    EXPECT_EQ(system.mouseY, 56);
    g_SharedSection.focus = 0;
    // Without the focus the pointer must stay; a move would have given 100 and 50.
    Window_SetMousePos(0, 0);
    EXPECT_EQ(system.mouseX, 105);
    double* records = nullptr;
    system.monitors = {ScreenRect{0, 0, 100, 100}};
    // The result counts monitors, not overlaps: the rectangle starts at 200, beyond the monitor's
    // edge at 100, and a record is still written. The block belongs to the caller, who frees it
    // through the memory manager.
    EXPECT_EQ(Window_GetVisibleRects(200, 200, 300, 300, &records), 1);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records[0], 0.0) << "no overlap";
    EXPECT_EQ(records[6], 100.0);
    MemoryManager_FreeBlock(records);
    system.monitors.clear();
    // With no monitor the pointer must be overwritten with null, since it still holds the address
    // of the block just freed.
    EXPECT_EQ(Window_GetVisibleRects(0, 0, 1, 1, &records), 0);
    EXPECT_EQ(records, nullptr);
}

TEST(HeadlessDisplay, SizeSettingParsesOrFallsBack) {
    // The whole text must be a positive width, x or X, and a positive height; a trailing space
    // already fails. One bad half drops both, so "800x" gives 1920 x 1080 and not 800 x 1080.
    const struct {
        const char* text;
        int32_t width;
        int32_t height;
    } cases[] = {{nullptr, 1920, 1080}, {"1280x720", 1280, 720}, {"800X600", 800, 600}, {"0x600", 1920, 1080},
                 {"800x", 1920, 1080},  {"x600", 1920, 1080},     {"-5x5", 1920, 1080},  {"99999x5", 1920, 1080},
                 {"640x480 ", 1920, 1080}};
    for (const auto& c : cases) {
        int32_t width = 0;
        int32_t height = 0;
        HeadlessDisplay_ParseSize(c.text, &width, &height);
        EXPECT_EQ(width, c.width) << (c.text != nullptr ? c.text : "(null)");
        EXPECT_EQ(height, c.height) << (c.text != nullptr ? c.text : "(null)");
    }
}

}  // namespace
