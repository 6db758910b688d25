// A window system for tests: a window as plain state on a display of a chosen
// size, with every request it gets recorded. Installed for the life of the
// object in place of the linked backend.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "graphics/RecordingDevice.h"
#include "platform/WindowSystem.h"

class ScriptedWindowSystem final : public IWindowSystem {
public:
    ScriptedWindowSystem() { Platform_SetWindowSystem(this); }
    ~ScriptedWindowSystem() override { Platform_SetWindowSystem(nullptr); }
    ScriptedWindowSystem(const ScriptedWindowSystem&) = delete;
    ScriptedWindowSystem& operator=(const ScriptedWindowSystem&) = delete;

    // The display and frame.
    int32_t screenWidth = 1920;
    int32_t screenHeight = 1080;
    int32_t border = 4;
    int32_t caption = 20;
    DeviceDisplayMode desktop{1920, 1080, 60, 32};
    // The window.
    bool exists = false;
    WindowCreateInfo created;
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool shown = false;
    bool fullscreen = false;
    // Whether full screen is granted, as a window manager grants it: the
    // window takes the screen's size, and its own again when it goes back.
    // Without one the window keeps its size.
    bool grantsFullscreen = true;
    int32_t windowedWidth = 0, windowedHeight = 0;
    std::string title;
    int32_t cursorSlot = -2;
    std::set<int32_t> heldKeys;
    int32_t quitsPosted = 0;
    // Times the message queue was emptied; a quit message waits in it when set.
    int32_t pumps = 0;
    bool quitWaiting = false;
    int32_t raises = 0;
    std::vector<std::string> messageBoxes;
    std::vector<std::string> messageBoxTitles;
    std::vector<ScreenRect> monitors{ScreenRect{0, 0, 1920, 1040}};
    int32_t mouseX = 0, mouseY = 0;
    std::string clipboard;
    // The last size limits set (min width, min height, max width, max height) and how often.
    int32_t limits[4] = {0, 0, 0, 0};
    int32_t limitCalls = 0;
    std::vector<SystemDisplay> displays;

    bool CreateMainWindow(const WindowCreateInfo& info) override {
        exists = true;
        created = info;
        x = info.x;
        y = info.y;
        width = info.width;
        height = info.height;
        return true;
    }
    void DestroyMainWindow() override { exists = false; }
    bool HasWindow() const override { return exists; }
    void* NativeHandle() const override { return exists ? const_cast<ScriptedWindowSystem*>(this) : nullptr; }
    void ShowMainWindow() override { shown = true; }
    void RaiseMainWindow() override { ++raises; }
    void ScreenSize(int32_t* w, int32_t* h) override {
        *w = screenWidth;
        *h = screenHeight;
    }
    void FrameMetrics(int32_t* b, int32_t* c) override {
        *b = border;
        *c = caption;
    }
    bool ClientSize(int32_t* w, int32_t* h) override {
        *w = width;
        *h = height;
        return exists;
    }
    bool ClientPosition(int32_t* px, int32_t* py) override {
        *px = x;
        *py = y;
        return exists;
    }
    void SetClientPosition(int32_t px, int32_t py) override {
        x = px;
        y = py;
    }
    void SetClientSize(int32_t w, int32_t h) override {
        width = w;
        height = h;
    }
    void SetFullscreen(bool on) override {
        if (grantsFullscreen && on && !fullscreen) {
            windowedWidth = width;
            windowedHeight = height;
            width = screenWidth;
            height = screenHeight;
        } else if (grantsFullscreen && !on && fullscreen) {
            width = windowedWidth;
            height = windowedHeight;
        }
        fullscreen = on;
    }
    void SetCaption(const char* utf8) override { title = utf8; }
    void SetSizeLimits(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight) override {
        limits[0] = minWidth;
        limits[1] = minHeight;
        limits[2] = maxWidth;
        limits[3] = maxHeight;
        ++limitCalls;
    }
    std::vector<SystemDisplay> Displays() override { return displays; }
    void SetCursorSlot(int32_t slot) override { cursorSlot = slot; }
    bool GlobalMouse(int32_t* px, int32_t* py) override {
        *px = mouseX;
        *py = mouseY;
        return true;
    }
    void WarpMouseGlobal(int32_t px, int32_t py) override {
        mouseX = px;
        mouseY = py;
    }
    bool KeyHeld(int32_t key) override { return heldKeys.count(key) != 0; }
    bool ClipboardHasText() override { return !clipboard.empty(); }
    std::string ClipboardText() override { return clipboard; }
    void SetClipboardText(const char* utf8) override { clipboard = utf8; }
    std::vector<ScreenRect> MonitorWorkAreas() override { return monitors; }
    bool PumpMessages() override {
        ++pumps;
        return quitWaiting;
    }
    void PostQuit() override { ++quitsPosted; }
    bool DesktopMode(DeviceDisplayMode* mode) override {
        *mode = desktop;
        return true;
    }
    bool ChangeMode(int32_t, int32_t, int32_t, int32_t, bool) override { return false; }
    void MessageBox(const char* title, const char* text) override {
        messageBoxes.emplace_back(text);
        messageBoxTitles.emplace_back(title);
    }
    // Answers the button boxes when set (a test's stand-in for a person at a
    // modal box); otherwise no box can be shown.
    std::function<int32_t(const char* text)> buttonBox;
    int32_t ButtonBox(const char*, const char* text, const char* const*, int32_t, bool) override {
        return buttonBox ? buttonBox(text) : -1;
    }
    IRenderDevice* CreateRenderDevice(const DevicePresentParams& params) override {
        return new RecordingDevice(params.backBufferWidth, params.backBufferHeight);
    }
};
