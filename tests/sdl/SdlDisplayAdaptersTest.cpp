// The SDL backend's size limits on a real window and its adapter listing on
// the offscreen driver.
#include "SdlTestSupport.h"

#include <SDL.h>

#include "graphics/internal/DisplayAdapters.h"
#include "platform/HeadlessDisplay.h"
#include "platform/WindowSystem.h"

namespace {

using SdlDisplayAdaptersTest = SdlWindowTest;

// Sets limits through the Window_ functions and asks SDL itself what the window ended up with,
// then compares the adapter list with the headless display's size and the device's renderer
// string. Each test calls Open first, since the native handle and the device are taken from the
// opened window.
SDL_Window* MainWindow() { return static_cast<SDL_Window*>(Platform_WindowSystem().NativeHandle()); }

TEST_F(SdlDisplayAdaptersTest, SizeLimitsReachTheSdlWindow) {
    Open(160, 120);
    ASSERT_NE(MainWindow(), nullptr);
    Window_SetMinWidth(100);
    int width = 0, height = 0;
    SDL_GetWindowMinimumSize(MainWindow(), &width, &height);
    EXPECT_EQ(width, 100) << "one limit alone is applied";
    Window_SetMinHeight(80);
    Window_SetMaxWidth(640);
    Window_SetMaxHeight(480);
    SDL_GetWindowMinimumSize(MainWindow(), &width, &height);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 80);
    SDL_GetWindowMaximumSize(MainWindow(), &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    // Lifting one limit must leave its partner alone: the maximum height stays 480 and the minimum
    // width 100.
    Window_SetMaxWidth(-1);
    Window_SetMinHeight(-1);
    SDL_GetWindowMaximumSize(MainWindow(), &width, &height);
    EXPECT_GT(width, 640) << "a lifted maximum no longer holds the window";
    EXPECT_EQ(height, 480);
    SDL_GetWindowMinimumSize(MainWindow(), &width, &height);
    EXPECT_EQ(width, 100);
    // SDL takes the two minimums as a pair and refuses values below 1, so a lifted height reads
    // back as 1 beside a width that still holds.
    EXPECT_EQ(height, 1) << "no minimum left";
}

TEST_F(SdlDisplayAdaptersTest, TheOffscreenDisplayIsOneAdapterOfTheHeadlessSizeWithTheDeviceStrings) {
    Open(160, 120);
    int32_t width = 0, height = 0;
    HeadlessDisplay_Size(&width, &height);
    const std::vector<DisplayAdapter>& adapters = Display_Adapters();
    // Stops the test on a different count, as the lines below index the first entry.
    ASSERT_EQ(adapters.size(), 1u);
    const DisplayAdapter& adapter = adapters[0];
    EXPECT_EQ(adapter.desktopWidth, width);
    EXPECT_EQ(adapter.desktopHeight, height);
    EXPECT_EQ(adapter.desktopBits, 32);
    ASSERT_EQ(adapter.modes.size(), 1u);
    EXPECT_EQ(adapter.modes[0].width, width);
    EXPECT_FALSE(adapter.driver.empty()) << "the OpenGL vendor";
    EXPECT_FALSE(adapter.description.empty()) << "the OpenGL renderer";
    EXPECT_EQ(adapter.description, Graphics_Device()->Caps().renderer);
}

}  // namespace
