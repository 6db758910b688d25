// What the window and display layers need of the operating system: one main
// window, its messages, cursors, clipboard, display modes, message boxes and
// the render device made for the window. The backend is chosen at build time:
// platform/sdl (SDL2 and OpenGL) or platform/null (headless, no device output).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/RenderDevice.h"

struct WindowCreateInfo {
    int32_t x = 0;  // client area position on the screen
    int32_t y = 0;
    int32_t width = 0;  // client size
    int32_t height = 0;
    bool borderless = false;
    bool resizable = false;
    bool fullscreen = false;
};

struct ScreenRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// One display monitor as the system lists it, with the modes it offers.
struct SystemDisplay {
    std::string driver;  // the video driver serving it
    std::string name;
    ScreenRect bounds;
    bool modeRead = false;  // false when the current mode could not be read
    DeviceDisplayMode current;
    std::vector<DeviceDisplayMode> modes;  // in the system's order
};

class IWindowSystem {
public:
    virtual ~IWindowSystem() = default;

    virtual bool CreateMainWindow(const WindowCreateInfo& info) = 0;
    virtual void DestroyMainWindow() = 0;
    virtual bool HasWindow() const = 0;
    // The system's own handle of the main window (null without one).
    virtual void* NativeHandle() const = 0;
    virtual void ShowMainWindow() = 0;
    virtual void RaiseMainWindow() = 0;

    // The primary display's size in pixels (never 0).
    virtual void ScreenSize(int32_t* width, int32_t* height) = 0;
    // Frame thickness on each side and caption height of a bordered window.
    virtual void FrameMetrics(int32_t* border, int32_t* caption) = 0;
    virtual bool ClientSize(int32_t* width, int32_t* height) = 0;
    // Screen position of the client area's top-left corner.
    virtual bool ClientPosition(int32_t* x, int32_t* y) = 0;
    virtual void SetClientPosition(int32_t x, int32_t y) = 0;
    virtual void SetClientSize(int32_t width, int32_t height) = 0;
    virtual void SetFullscreen(bool on) = 0;
    virtual void SetCaption(const char* utf8) = 0;
    // Client-size limits for the user's sizing of the window; 0 or less is no limit.
    virtual void SetSizeLimits(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight) = 0;
    // Shows the system cursor of a slot (0..14 as the window layer numbers
    // them); -1 hides the cursor.
    virtual void SetCursorSlot(int32_t slot) = 0;
    virtual bool GlobalMouse(int32_t* x, int32_t* y) = 0;
    // Whether the key of a virtual-key code is held now (the side-specific codes).
    virtual bool KeyHeld(int32_t virtualKey) = 0;
    virtual void WarpMouseGlobal(int32_t x, int32_t y) = 0;
    virtual bool ClipboardHasText() = 0;
    virtual std::string ClipboardText() = 0;
    virtual void SetClipboardText(const char* utf8) = 0;
    // The work areas of the display monitors.
    virtual std::vector<ScreenRect> MonitorWorkAreas() = 0;

    // Feeds every waiting event to the window procedure; true when a quit came.
    virtual bool PumpMessages() = 0;
    virtual void PostQuit() = 0;

    // The display monitors in the system's order; empty without a display.
    virtual std::vector<SystemDisplay> Displays() = 0;
    // The desktop display mode; false when it cannot be read.
    virtual bool DesktopMode(DeviceDisplayMode* mode) = 0;
    // Tests or makes a change of the desktop mode; a value of 0 or less keeps
    // that part as it is.
    virtual bool ChangeMode(int32_t width, int32_t height, int32_t frequency, int32_t bits, bool testOnly) = 0;

    virtual void MessageBox(const char* caption, const char* text) = 0;
    // A message box with buttons (the first is the default); answers the index
    // of the chosen button, or -1 when no box can be shown (no real display).
    virtual int32_t ButtonBox(const char* caption, const char* text, const char* const* buttons, int32_t count,
                              bool error) {
        (void)caption, (void)text, (void)buttons, (void)count, (void)error;
        return -1;
    }

    // Whether dialogs can be shown to a person: a window on a real display
    // (not the offscreen or dummy video driver).
    virtual bool ShowsDialogs() const { return false; }
    // Whether a window opened now would be shown to a person on a real display
    // (before any window exists: the game-file chooser at start opens its own).
    virtual bool ShowsWindows() { return false; }

    // A render device drawing into the main window at the back-buffer size.
    // Null when none can be made. The caller owns it.
    virtual IRenderDevice* CreateRenderDevice(const DevicePresentParams& params) = 0;
};

// The backend's wiring installs its window system before main runs.
void Platform_InstallWindowSystem(IWindowSystem* system);
// The window system in use.
IWindowSystem& Platform_WindowSystem();
// Replaces the installed one (tests feed a scripted one); null restores it.
void Platform_SetWindowSystem(IWindowSystem* system);
