// A display made on the recording device over a scripted window system: a
// window of the given client size exists before the device, as at start-up.
#pragma once

#include <gtest/gtest.h>

#include "graphics/Display.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/RecordingDevice.h"
#include "platform/PlatformWindow.h"
#include "platform/WindowState.h"
#include "support/ScriptedWindowSystem.h"

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowDisplayState_Reset();
        Window_SetOptions(WindowOptions{});
    }
    void TearDown() override {
        Graphics_Shutdown();
        Window_Destroy();
        WindowDisplayState_Reset();
        Window_SetOptions(WindowOptions{});
    }

    // Creates the window (client width x height) and the device.
    bool Open(int32_t width, int32_t height, uint32_t flags = 0, int32_t deviceWidth = -1, int32_t deviceHeight = -1) {
        WindowOptions options;
        options.baseWidth = width;
        options.baseHeight = height;
        options.headerFlags = kWindowStyleBorderless;
        Window_SetOptions(options);
        if (!Window_Create(width, height)) return false;
        return GR_D3D_Init(deviceWidth > 0 ? deviceWidth : width, deviceHeight > 0 ? deviceHeight : height, flags);
    }

    RecordingDevice& Device() { return *static_cast<RecordingDevice*>(Display_State().device); }

    ScriptedWindowSystem system;
};
