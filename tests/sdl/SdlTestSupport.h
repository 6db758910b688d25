// A real SDL window and OpenGL device on the offscreen video driver.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "graphics/Display.h"
#include "graphics/GraphicsDevice.h"
#include "platform/PlatformWindow.h"
#include "platform/WindowState.h"

class SdlWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 1); }

    void SetUp() override {
        WindowDisplayState_Reset();
        wiredBridges = g_WindowBridges;
        g_WindowBridges = WindowBridges{};
    }
    void TearDown() override {
        Graphics_Shutdown();
        Window_Destroy();
        g_WindowBridges = wiredBridges;
        WindowDisplayState_Reset();
        Window_SetOptions(WindowOptions{});
    }

    // A borderless window with a device of the same size (flags: the header's).
    void Open(int32_t width, int32_t height, uint32_t deviceFlags = 0) {
        WindowOptions options;
        options.headerFlags = kWindowStyleBorderless;
        options.baseWidth = width;
        options.baseHeight = height;
        options.caption = "sdl test";
        Window_SetOptions(options);
        ASSERT_TRUE(Window_Create(width, height));
        ASSERT_TRUE(GR_D3D_Init(width, height, deviceFlags));
        ASSERT_NE(Graphics_Device(), nullptr);
    }

    WindowBridges wiredBridges;
};

