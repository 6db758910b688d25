// The adapter table built from the window system's displays, the full-screen
// size it gives, and the frame-rate statistics printed at shutdown.
#include "DisplayTestSupport.h"

#include <string>

#include "graphics/internal/DisplayAdapters.h"
#include "support/CapturingConsole.h"

namespace {

// Builds a display whose mode counts as read. The driver text is fixed at "x11", so a test can
// tell the system's driver string from one the device supplies later.
SystemDisplay Monitor(const char* name, ScreenRect bounds, DeviceDisplayMode current,
                      std::vector<DeviceDisplayMode> modes) {
    SystemDisplay display;
    display.driver = "x11";
    display.name = name;
    display.bounds = bounds;
    display.modeRead = true;
    display.current = current;
    display.modes = std::move(modes);
    return display;
}

// Three displays cover three cases: a full mode list with entries to filter, a display with no
// mode list, and one whose current mode was not read. The adapters keep the order of the displays,
// so ordinals and indices agree.
TEST_F(DisplayTest, AdaptersListEachDisplayWithItsSixteenAndThirtyTwoBitModes) {
    system.displays.push_back(Monitor("Left", ScreenRect{0, 0, 1920, 1080}, DeviceDisplayMode{1920, 1080, 60, 32},
                                      {{1920, 1080, 60, 32}, {1024, 768, 75, 8}, {800, 600, 300, 16}}));
    // The bounds are absolute edges, not sizes: 1920 to 2688 is 768 across and 0 to 1024 is the
    // height, so this display is taller than wide and gets the portrait flag.
    system.displays.push_back(
        Monitor("Right", ScreenRect{1920, 0, 2688, 1024}, DeviceDisplayMode{768, 1024, 50, 32}, {}));
    // modeRead is not set here, unlike in Monitor. The 3000x2000 mode is filled in so that it
    // would show up below if the table used it all the same.
    SystemDisplay unread;
    unread.name = "Unread";
    unread.current = DeviceDisplayMode{3000, 2000, 144, 32};
    system.displays.push_back(unread);
    ASSERT_TRUE(Open(640, 480));

    const std::vector<DisplayAdapter>& adapters = Display_Adapters();
    ASSERT_EQ(adapters.size(), 3u);
    const DisplayAdapter& left = adapters[0];
    EXPECT_EQ(left.ordinal, 0u);
    EXPECT_EQ(left.deviceName, "Left");
    EXPECT_EQ(left.flags, 0u);
    EXPECT_EQ(left.desktopWidth, 1920);
    EXPECT_EQ(left.desktopBits, 32);
    ASSERT_EQ(left.modes.size(), 2u) << "the 8-bit mode is left out";
    EXPECT_EQ(left.modes[0].width, 1920);
    EXPECT_EQ(left.modes[0].modeNumber, 0);
    // The 8-bit mode had index 1 and is dropped, yet the 16-bit mode keeps number 2. A mode's
    // position in the vector is therefore not its mode number.
    EXPECT_EQ(left.modes[1].modeNumber, 2) << "mode numbers are the system's indices";
    EXPECT_EQ(left.modes[1].bitsPerPixel, 16);
    // 300 is clamped to 255; keeping just the low byte would give 44.
    EXPECT_EQ(left.modes[1].refreshRate, 255) << "the rate is cut to a byte";

    const DisplayAdapter& right = adapters[1];
    EXPECT_EQ(right.ordinal, 1u);
    EXPECT_EQ(right.flags, kAdapterFlagPortrait);
    EXPECT_EQ(right.desktopX, 1920);
    EXPECT_EQ(right.desktopRefreshRate, 50);
    EXPECT_EQ(right.driver, "x11");

    const DisplayAdapter& fallback = adapters[2];
    EXPECT_EQ(fallback.desktopX, 0);
    EXPECT_EQ(fallback.desktopWidth, 640) << "an unreadable mode gives the defaults";
    EXPECT_EQ(fallback.desktopHeight, 480);
    EXPECT_EQ(fallback.desktopBits, 8);
    EXPECT_EQ(fallback.desktopRefreshRate, 60);

    // Shutdown empties the table, so the references left, right and fallback must not be read
    // after this call.
    Graphics_Shutdown();
    EXPECT_TRUE(Display_Adapters().empty());
}

TEST_F(DisplayTest, TheFirstAdapterTakesTheDeviceDriverStringsCutToTheirLimit) {
    system.displays.push_back(Monitor("Only", ScreenRect{0, 0, 1280, 1024}, DeviceDisplayMode{1280, 1024, 60, 32}, {}));
    ASSERT_TRUE(Open(640, 480));
    ASSERT_EQ(Display_Adapters().size(), 1u);
    EXPECT_EQ(Display_Adapters()[0].driver, "x11") << "a device without strings keeps the system's";
    DeviceCaps caps;
    caps.maxSimultaneousTargets = 3;
    caps.vendor = "Maker";
    caps.renderer = std::string(600, 'r');
    // Called after start-up, this overwrites the text the adapter took from the system: a
    // non-empty vendor replaces "x11", and the 600-character renderer becomes a description cut to
    // the limit.
    Display_SetAdapterDevice(caps);
    const DisplayAdapter& adapter = Display_Adapters()[0];
    EXPECT_EQ(adapter.driver, "Maker");
    EXPECT_EQ(adapter.description.size(), kAdapterTextLimit);
    EXPECT_EQ(adapter.caps.maxSimultaneousTargets, 3);
}

TEST_F(DisplayTest, FullScreenTakesTheFirstAdapterDesktopAndWithoutAdaptersThePrimaryDisplay) {
    system.displays.push_back(Monitor("Small", ScreenRect{0, 0, 1280, 1024}, DeviceDisplayMode{1280, 1024, 60, 32}, {}));
    ASSERT_TRUE(Open(320, 200, kDisplayFlagFullscreen));
    EXPECT_EQ(Display_State().backBufferWidth, 1280);
    EXPECT_EQ(Display_State().backBufferHeight, 1024);
    Graphics_Shutdown();
    Window_Destroy();

    // The second start runs with no displays, so there is no adapter to ask. The size then comes
    // from the primary display, 1920x1080, and not from the requested 320x200 or the earlier
    // 1280x1024.
    system.displays.clear();
    ASSERT_TRUE(Open(320, 200, kDisplayFlagFullscreen));
    EXPECT_TRUE(Display_Adapters().empty());
    EXPECT_EQ(Display_State().backBufferWidth, 1920);
    EXPECT_EQ(Display_State().backBufferHeight, 1080);
}

}  // namespace
