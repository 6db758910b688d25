// The display layer on the recording device: start-up, frame brackets,
// resets for window sizes and full screen, and the screen size rules.
#include "DisplayTestSupport.h"

#include <cstring>

#include "graphics/Transforms.h"
#include "support/CapturingConsole.h"

namespace {

// Reads one float out of a recorded call's bytes. The index counts floats, so 12 starts at byte
// 48. Copying the bytes avoids reading them through a float pointer, which alignment and aliasing
// rules would not allow in general. There is no bounds check: the call must carry at least index +
// 1 floats.
float FloatAt(const DeviceCall& call, int index) {
    float value = 0.0f;
    std::memcpy(&value, call.bytes.data() + index * sizeof(float), sizeof value);
    return value;
}

TEST_F(DisplayTest, StartUpCutsTheScreenToTheClientAreaAndSetsTheDeviceUp) {
    // The window is 800x600 and the wanted screen 1024x768. The smaller client area wins for the
    // screen size, the back buffer and the last viewport alike.
    ASSERT_TRUE(Open(800, 600, 0, 1024, 768));
    int32_t width = 0;
    int32_t height = 0;
    Display_GetScreenSize(&width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(Display_State().backBufferWidth, 800);
    EXPECT_TRUE(Device().CallsOf(DeviceCallKind::Clear).empty()) << "no scene is open yet, so the clear does nothing";
    const std::vector<DeviceCall> viewports = Device().CallsOf(DeviceCallKind::Viewport);
    ASSERT_FALSE(viewports.empty());
    EXPECT_EQ(viewports.back().c, 800u);
    EXPECT_EQ(viewports.back().d, 600u);
    EXPECT_NE(Display_State().whiteTexture, kNoDeviceTexture);
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    EXPECT_TRUE(Device().TextureSize(Display_State().whiteTexture, &textureWidth, &textureHeight));
    EXPECT_EQ(textureWidth, 1);
}

// Two projections exist side by side. The device receives one without an offset, while
// Graphics_GetMatrix returns one moved by half a pixel, so code that reads the matrix back must
// not expect the values the device got.
TEST_F(DisplayTest, TheDeviceGetsTheUnshiftedProjectionAndTheStoredOneIsShiftedHalfAPixel) {
    ASSERT_TRUE(Open(640, 480));
    std::vector<DeviceCall> projections;
    for (const DeviceCall& call : Device().CallsOf(DeviceCallKind::Transform)) {
        if (call.a == static_cast<uint32_t>(TransformSlot::Projection)) projections.push_back(call);
    }
    ASSERT_FALSE(projections.empty());
    // Start-up may send more than one projection, so the last one counts, as it is the one left in
    // force.
    const DeviceCall& sent = projections.back();
    EXPECT_FLOAT_EQ(FloatAt(sent, 0), 2.0f / 640.0f);
    // The vertical scale is negative because y grows downwards on the screen and upwards in clip
    // space.
    EXPECT_FLOAT_EQ(FloatAt(sent, 5), -2.0f / 480.0f);
    EXPECT_FLOAT_EQ(FloatAt(sent, 12), 0.0f);
    float stored[16];
    Graphics_GetMatrix(kMatrixProjection, stored);
    // Clip space is 2 units wide, so a pixel is 2/640 and half a pixel 1/640. Elements 12 and 13
    // hold the translation, and y has the opposite sign because that axis is flipped.
    EXPECT_FLOAT_EQ(stored[12], static_cast<float>(-1.0 / 640.0));
    EXPECT_FLOAT_EQ(stored[13], static_cast<float>(1.0 / 480.0));
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    View_GetBounds(&left, &top, &right, &bottom);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(right, 640);
    EXPECT_EQ(bottom, 480);
}

TEST_F(DisplayTest, ADesktopOfNeitherSixteenNorThirtyTwoBitsRefusesToStart) {
    // The desktop depth is set before Open, since start-up is what checks it. A refusal shows one
    // message box and leaves no device behind.
    system.desktop.bitsPerPixel = 8;
    EXPECT_FALSE(Open(320, 200));
    ASSERT_EQ(system.messageBoxes.size(), 1u);
    EXPECT_NE(system.messageBoxes[0].find("16-bit (High Color) or 32-bit"), std::string::npos);
    EXPECT_EQ(Display_State().device, nullptr);
}

TEST_F(DisplayTest, FramesBracketTheSceneAndPresentShowsTheWindowOnce) {
    ASSERT_TRUE(Open(320, 200));
    // Drops the calls recorded during start-up, so the counts at the end belong to the frames
    // below alone.
    Device().ClearCalls();
    EXPECT_FALSE(system.shown);
    EXPECT_TRUE(Start_Frame());
    EXPECT_TRUE(Start_Frame()) << "a second begin opens no second scene";
    // One End_Frame closes the scene although Start_Frame ran twice, because the second begin
    // answered true without opening another.
    EXPECT_TRUE(End_Frame(true));
    EXPECT_TRUE(system.shown);
    EXPECT_TRUE(Start_Frame());
    EXPECT_TRUE(End_Frame(false));
    // Two frames give two begins and two ends, but one presentation, since the second frame ended
    // with false. The window was shown by the first, which is why the last call has nothing left
    // to do.
    EXPECT_EQ(Device().CallsOf(DeviceCallKind::BeginScene).size(), 2u);
    EXPECT_EQ(Device().CallsOf(DeviceCallKind::EndScene).size(), 2u);
    EXPECT_EQ(Device().CallsOf(DeviceCallKind::Present).size(), 1u);
    EXPECT_FALSE(Display_ShowWindowOnce());
}

// The real frame rate adds the last frame's presentation to a frame's own
// work: a frame that presents nothing leaves none behind, so one slow
// presentation is counted once, not until the next frame that is shown.
TEST_F(DisplayTest, AFrameNotPresentedLeavesNoPresentationTimeBehind) {
    ASSERT_TRUE(Open(320, 200));
    // 30000 microseconds is 30 ms, long enough to stand out from an ordinary presentation on the
    // recording device. The checks compare against this bound because the exact time varies.
    constexpr int64_t kHeld = 30000;
    Start_Frame();
    Display_HoldNextPresent(kHeld);
    End_Frame(true);
    EXPECT_GE(Display_State().lastPresentMicroseconds, kHeld) << "the held presentation is measured";
    Start_Frame();
    End_Frame(true);
    EXPECT_LT(Display_State().lastPresentMicroseconds, kHeld) << "the hold is for one presentation";
    Start_Frame();
    // The hold is repeated so that a large time is stored just before the unpresented frame.
    // Without it, the 0 expected below could hardly be told from a quick presentation.
    Display_HoldNextPresent(kHeld);
    End_Frame(true);
    Start_Frame();
    End_Frame(false);
    EXPECT_EQ(Display_State().lastPresentMicroseconds, 0) << "nothing presented, nothing to add";
    EXPECT_EQ(Device().CallsOf(DeviceCallKind::Present).size(), 3u);
}

// Open is never called here, so each call meets a null device and must answer false, or 0 for a
// pixel, instead of using it.
TEST_F(DisplayTest, WithoutADeviceTheFrameCallsAnswerFalse) {
    EXPECT_FALSE(Start_Frame());
    EXPECT_FALSE(End_Frame(true));
    EXPECT_FALSE(ResetDisplayDevice());
    EXPECT_EQ(Screen_GetPixel(0, 0), 0u);
}

TEST_F(DisplayTest, ClearingTouchesTheViewportOnly) {
    ASSERT_TRUE(Open(64, 64));
    ASSERT_TRUE(Start_Frame());
    // The viewport starts at 10, 20 and is 5 by 6, so it covers columns 10 to 14 and rows 20 to
    // 25. The pixels checked are its two opposite corners and neighbours just past the left, right
    // and bottom edges.
    Graphics_SetViewport(10, 20, 5, 6);
    ClearScreen(0xFF112233u, 1.0f, 0, kClearTarget);
    EXPECT_EQ(Device().BackBufferPixel(10, 20), 0xFF112233u);
    EXPECT_EQ(Device().BackBufferPixel(14, 25), 0xFF112233u);
    EXPECT_EQ(Device().BackBufferPixel(9, 20), 0u);
    EXPECT_EQ(Device().BackBufferPixel(15, 25), 0u);
    EXPECT_EQ(Device().BackBufferPixel(10, 26), 0u);
    // The device holds 0xFF112233 with red, 0x11, above blue, 0x33. Screen_GetPixel swaps those
    // two and leaves green and alpha in place.
    EXPECT_EQ(Screen_GetPixel(10, 20), 0xFF332211u) << "red in the low byte, alpha kept on top";
}

// A clear reaches the device only inside the frame's scene and with a plane
// to clear; the depth buffer always clears to 1 and the stencil to 0.
TEST_F(DisplayTest, AClearNeedsAnOpenSceneAndFlagsAndForcesDepthOneAndStencilZero) {
    ASSERT_TRUE(Open(64, 64));
    Device().ClearCalls();
    // Depth 0.25 and stencil 7 are passed throughout because they differ from the forced 1 and 0,
    // so a value handed on unchanged would be noticed.
    ClearScreen(0xFF112233u, 0.25f, 7, kClearTarget | kClearDepth | kClearStencil);
    EXPECT_TRUE(Device().CallsOf(DeviceCallKind::Clear).empty()) << "no scene open";
    EXPECT_EQ(Device().BackBufferPixel(0, 0), 0u);
    ASSERT_TRUE(Start_Frame());
    ClearScreen(0xFF112233u, 0.25f, 7, 0);
    EXPECT_TRUE(Device().CallsOf(DeviceCallKind::Clear).empty()) << "flags 0";
    ClearScreen(0xFF112233u, 0.25f, 7, kClearTarget | kClearDepth | kClearStencil);
    const std::vector<DeviceCall> clears = Device().CallsOf(DeviceCallKind::Clear);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].a, kClearTarget | kClearDepth | kClearStencil);
    EXPECT_EQ(clears[0].b, 0xFF112233u);
    float depth = 0.0f;
    // The recorded call keeps the depth as the raw bits of a float in an integer field, so the
    // bits are copied back; a numeric conversion would give a meaningless value.
    std::memcpy(&depth, &clears[0].c, sizeof depth);
    EXPECT_EQ(depth, 1.0f);
    EXPECT_EQ(clears[0].d, 0u);
    ASSERT_TRUE(End_Frame(false));
    ClearScreen(0xFF445566u, 1.0f, 0, kClearTarget);
    EXPECT_EQ(Device().CallsOf(DeviceCallKind::Clear).size(), 1u) << "the scene is closed again";
}

TEST_F(DisplayTest, ASizeSetByTheGameIsCentredAtTheReset) {
    ASSERT_TRUE(Open(320, 200));
    Window_SetSize(640, 480);
    EXPECT_EQ(g_ResizeCountdown, 10);
    // Nine calls, one fewer than the countdown of 10, are enough to give the window its wanted
    // size. The back buffer follows in the reset, which the test then calls directly.
    for (int frame = 0; frame < 9; ++frame) Display_RestoreWindowSize();
    EXPECT_EQ(system.width, 640) << "the window takes the wanted size during the countdown";
    ASSERT_TRUE(Graphics_RestoreDevice());
    EXPECT_EQ(Display_State().backBufferWidth, 640);
    EXPECT_EQ(Display_State().backBufferHeight, 480);
    EXPECT_EQ(Window_GetBaseWidth(), 640);
    // Centring on the 1920x1080 display puts the window at 640, 300.
    EXPECT_EQ(system.x, (1920 - 640) / 2);
    EXPECT_EQ(system.y, (1080 - 480) / 2);
    // -1 marks that no size is waiting. The reset has to clear it, or a later reset would take the
    // old request for a new one.
    EXPECT_EQ(g_WindowDisplay.wantedWidth, -1);
    EXPECT_EQ(Device().BackBufferWidth(), 640);
}

TEST_F(DisplayTest, AWindowSizedByTheUserIsNotMovedByTheReset) {
    ASSERT_TRUE(Open(320, 200));
    // The first size message after creation does not count as the user's doing, so it is used up
    // here; the next one is what sets userSized.
    Window_Proc(WindowMessage{WindowMessageKind::Size, kSizeRestored});  // the first one after creation
    system.x = 77;
    system.y = 55;
    system.width = 500;
    // The window's new place and size are set before the message, which carries no size itself.
    // The reset then takes 500 from the window and leaves 77, 55 alone instead of centring.
    system.height = 300;
    Window_Proc(WindowMessage{WindowMessageKind::Size, kSizeRestored});
    EXPECT_TRUE(g_WindowDisplay.userSized);
    ASSERT_TRUE(Graphics_RestoreDevice());
    EXPECT_EQ(system.x, 77);
    EXPECT_EQ(system.y, 55);
    EXPECT_EQ(Display_State().backBufferWidth, 500);
    EXPECT_FALSE(g_WindowDisplay.userSized) << "every reset clears it";
}

TEST_F(DisplayTest, FullScreenTakesTheDisplaySizeAndWindowedRestoresTheOldSize) {
    ASSERT_TRUE(Open(320, 200));
    Window_SetFullscreen(true);
    EXPECT_EQ(g_ResizeCountdown, 1);
    // Window_SetFullscreen records the wish and starts a countdown of 1. The window, the shared
    // flag and the back buffer are checked after the reset that carries it out.
    ASSERT_TRUE(Graphics_RestoreDevice());
    EXPECT_TRUE(system.fullscreen);
    EXPECT_EQ(g_SharedSection.fullscreen, 1);
    EXPECT_EQ(Display_State().backBufferWidth, 1920);
    EXPECT_EQ(Display_State().backBufferHeight, 1080);
    Window_SetFullscreen(false);
    ASSERT_TRUE(Graphics_RestoreDevice());
    EXPECT_FALSE(system.fullscreen);
    EXPECT_EQ(g_SharedSection.fullscreen, 0);
    // The 320x200 from before full screen must be remembered across the switch, as neither call
    // passes a size.
    EXPECT_EQ(Display_State().backBufferWidth, 320);
    EXPECT_EQ(Display_State().backBufferHeight, 200);
}

// Where full screen is not granted (no window manager), the window keeps its
// size: the picture is made for that window, the game's full-screen picture
// shown scaled in it with the mouse mapped through it, as in a window.
TEST_F(DisplayTest, WhereFullScreenIsNotGrantedThePictureFollowsTheWindowItKept) {
    // The request is now refused by the window system, so the wanted state and the real window
    // differ: Window_GetFullscreen answers true while the window is still 320 wide.
    system.grantsFullscreen = false;
    ASSERT_TRUE(Open(320, 200));
    Window_SetFullscreen(true);
    ASSERT_TRUE(Graphics_RestoreDevice());
    EXPECT_TRUE(Window_GetFullscreen()) << "the game asked for it";
    EXPECT_EQ(system.width, 320) << "the window kept its size";
    EXPECT_EQ(Display_State().backBufferWidth, 320) << "a picture for the window, not the screen";
    EXPECT_EQ(Display_State().backBufferHeight, 200);
    int32_t width = 0, height = 0;
    Display_GetScreenSize(&width, &height);
    EXPECT_EQ(width, 320);
    Window_SetFullscreen(false);
    ASSERT_TRUE(Graphics_RestoreDevice());
    EXPECT_EQ(Display_State().backBufferWidth, 320);

    Display_SetKeepsFullScreenPicture(true);
    ASSERT_TRUE(Graphics_RestoreDevice());
    Window_SetFullscreen(true);
    ASSERT_TRUE(Graphics_RestoreDevice());
    EXPECT_EQ(Display_State().backBufferWidth, 1920) << "the kept picture, shown scaled in the window";
    // The mouse is scaled by picture over window: 160 * 1920 / 320 is 960 and 100 * 1080 / 200 is
    // 540. The scaling holds although the game believes it is in full screen.
    Window_SetPendingMouse(160, 100);
    EXPECT_EQ(Window_MouseX(), 960) << "the window's middle is the picture's";
    EXPECT_EQ(Window_MouseY(), 540);
}

// A game made for the full screen keeps its full-screen picture in a window:
// the back buffer has the display's size whatever the client's, and mouse
// positions come in the picture's pixels.
TEST_F(DisplayTest, AKeptFullScreenPictureHasTheDisplaysSizeInAWindowOfAnySize) {
    ASSERT_TRUE(Open(1080, 720));
    EXPECT_EQ(Display_State().backBufferWidth, 1080) << "before the options say so, the window's size";
    Display_SetKeepsFullScreenPicture(true);
    EXPECT_EQ(g_ResizeCountdown, 1) << "the device made before is reset at the next frame";
    ASSERT_TRUE(Graphics_RestoreDevice());
    // The test ran the reset itself, so the countdown is put back to 0 by hand.
    g_ResizeCountdown = 0;
    EXPECT_EQ(Display_State().backBufferWidth, 1920);
    EXPECT_EQ(Display_State().backBufferHeight, 1080);
    EXPECT_EQ(Device().BackBufferWidth(), 1920);
    EXPECT_EQ(system.width, 1080) << "the window keeps its size";
    EXPECT_EQ(system.height, 720);
    EXPECT_EQ(Window_GetBaseWidth(), 1080);
    int32_t width = 0, height = 0;
    Display_GetScreenSize(&width, &height);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
    // Each axis has its own factor: 540 * 1920 / 1080 is 960 and 360 * 1080 / 720 is 540. The
    // picture's shape need not match the window's.
    Window_SetPendingMouse(540, 360);
    EXPECT_EQ(Window_MouseX(), 960) << "the client's middle is the picture's";
    EXPECT_EQ(Window_MouseY(), 540);
    Window_SetSize(800, 600);
    for (int frame = 0; frame < 9; ++frame) Display_RestoreWindowSize();
    ASSERT_TRUE(Graphics_RestoreDevice());
    EXPECT_EQ(system.width, 800);
    EXPECT_EQ(Display_State().backBufferWidth, 1920) << "a sized window shows the same picture";
    Display_GetScreenSize(&width, &height);
    EXPECT_EQ(width, 1920);
    // After the resize the factors must come from the new client size. Its far corner, 800, 600,
    // maps to 1920, 1080, the full extent of the picture.
    Window_SetPendingMouse(800, 600);
    EXPECT_EQ(Window_MouseX(), 1920);
    EXPECT_EQ(Window_MouseY(), 1080);
    Window_SetFullscreen(true);
    ASSERT_TRUE(Graphics_RestoreDevice());
    EXPECT_EQ(Display_State().backBufferWidth, 1920);
    // In granted full screen the client and the picture have the same size, so the factor is 1 and
    // 100 stays 100.
    Window_SetPendingMouse(100, 50);
    EXPECT_EQ(Window_MouseX(), 100) << "full screen shows the picture pixel for pixel";
    Window_SetFullscreen(false);
    ASSERT_TRUE(Graphics_RestoreDevice());
    EXPECT_EQ(system.width, 800) << "back to the window's size";
    EXPECT_EQ(Display_State().backBufferWidth, 1920);
}

TEST_F(DisplayTest, AFailedResetIsRetriedOnceThenReported) {
    ASSERT_TRUE(Open(320, 200));
    // The capture starts after Open, so start-up output is not mixed into the text searched below.
    CapturingConsole normal(g_NormalConsole);
    Display_SetMultisample(4);
    // One failure is used up by the first attempt and the retry succeeds, so the call still
    // answers true. Callers can therefore find multisampling switched off after a successful
    // reset.
    Device().SetFailResets(1);
    EXPECT_TRUE(ResetDisplayDevice());
    EXPECT_NE(normal.text.find("try Reset() again"), std::string::npos);
    EXPECT_EQ(Display_State().multisample, 0u) << "the retry drops multisampling";
    // Two failures use up both attempts. There is no third, and the caller gets false.
    Device().SetFailResets(2);
    EXPECT_FALSE(ResetDisplayDevice());
}

TEST_F(DisplayTest, TheScreenSizeIsCutToTheDisplay) {
    ASSERT_TRUE(Open(320, 200));
    // Each axis is limited to the 1920x1080 display. The 320x200 client area does not limit a size
    // set this way, unlike the one given at start-up.
    Display_SetScreenSize(4000, 3000);
    int32_t width = 0;
    int32_t height = 0;
    Display_GetScreenSize(&width, &height);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
}

TEST_F(DisplayTest, MultisampleLevelsOtherThanPowersOfTwoMeanNone) {
    // No device is open here: the level is stored in the display state and checked on the way in.
    for (int32_t level : {2, 4, 8, 16}) {
        Display_SetMultisample(level);
        EXPECT_EQ(Display_State().multisample, static_cast<uint32_t>(level));
    }
    // 1 and 32 are powers of two as well, but 1 counts as no multisampling and 32 is above the
    // highest accepted level, so both give 0.
    for (int32_t level : {0, 1, 3, 32}) {
        Display_SetMultisample(level);
        EXPECT_EQ(Display_State().multisample, 0u);
    }
}

TEST_F(DisplayTest, ShutdownReleasesTheDeviceAndHidesTheWindowAgain) {
    ASSERT_TRUE(Open(320, 200));
    // A frame is presented first so that the window has been shown. Without it, windowNotShown
    // would not have changed and the last check would prove nothing.
    Start_Frame();
    End_Frame(true);
    Graphics_Shutdown();
    EXPECT_EQ(Graphics_Device(), nullptr);
    EXPECT_TRUE(Display_State().windowNotShown);
}

}  // namespace

namespace {

TEST_F(DisplayTest, AMessageBoxLeavesFullScreenFirst) {
    ASSERT_TRUE(Open(320, 200));
    Window_SetFullscreen(true);
    ASSERT_TRUE(Graphics_RestoreDevice());
    // The box is opened in the middle of a frame, with a scene open on a full-screen device.
    // ShowMessageBox has to do the device reset itself, as the test calls none afterwards: the
    // back buffer is already 320 wide when it returns. One scene is open again, so the caller can
    // go on drawing and still end its frame.
    Start_Frame();
    ShowMessageBox("Failed to compile the scripts.");
    EXPECT_FALSE(Window_GetFullscreen());
    EXPECT_FALSE(system.fullscreen);
    EXPECT_EQ(Display_State().backBufferWidth, 320);
    EXPECT_EQ(Display_State().openScenes, 1) << "the frame is begun again";
    ASSERT_EQ(system.messageBoxes.size(), 1u);
    EXPECT_EQ(system.messageBoxes[0], "Failed to compile the scripts.");
}

TEST_F(DisplayTest, AMessageBoxIsTitledWithTheWindowCaption) {
    ASSERT_TRUE(Open(320, 200));
    Window_SetCaption("Sky Raid");
    ShowMessageBox("Failed to compile the scripts.");
    ASSERT_EQ(system.messageBoxTitles.size(), 1u);
    EXPECT_EQ(system.messageBoxTitles[0], "Sky Raid");
    Window_SetCaption("");
}

}  // namespace
