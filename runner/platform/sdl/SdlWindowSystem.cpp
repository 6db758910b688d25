// The window system over SDL2: one OpenGL window (never high-DPI, so client
// size is pixel size), its events fed to the window procedure, system cursors,
// the clipboard, display modes and message boxes. With SDL's offscreen or
// dummy video driver the display size is the headless setting and messages
// go to the error console.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/Console.h"
#include "platform/DialogPanel.h"
#include "platform/HeadlessDisplay.h"
#include "platform/sdl/SdlWindowSystem.h"
#include "platform/sdl/GLRenderDevice.h"
#include "platform/sdl/SdlEvents.h"
#include "platform/sdl/SdlWindowIcon.h"
#include "platform/sdl/SdlWindowSize.h"

namespace {

// Slots run from 0 to 14. The count sizes both the shape table and the array of created cursors,
// so one index serves both; an entry left out of the table would become value 0, the arrow.
constexpr int32_t kCursorSlots = 15;

// The system cursor of each slot; up arrow and help have none of their own.
constexpr SDL_SystemCursor kSlotCursors[kCursorSlots] = {
    SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_IBEAM,
    SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZENS,   SDL_SYSTEM_CURSOR_SIZENWSE,  SDL_SYSTEM_CURSOR_SIZEWE,
    SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_WAIT,     SDL_SYSTEM_CURSOR_HAND,      SDL_SYSTEM_CURSOR_NO,
    SDL_SYSTEM_CURSOR_WAITARROW, SDL_SYSTEM_CURSOR_ARROW,   SDL_SYSTEM_CURSOR_SIZEALL,
};
// Slot 1 hides the pointer: SetCursorSlot turns the cursor off before it looks at the table, so
// the arrow listed there is never shown.
constexpr int32_t kNoCursorSlot = 1;

// SDL names no driver until video has started, so this is also true before StartVideo. Methods
// that need the real display call StartVideo first; the clipboard ones do not, and use the private
// text until then.
bool Headless() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

// SDL leaves unused bits out of its count, so an XRGB8888 desktop gives 24 and becomes 32 here,
// while RGB565 stays 16. ChangeMode compares against this result: a request for 32 bits matches
// such a mode, one for 24 matches none.
int32_t DesktopBits(uint32_t format) {
    const int32_t bits = SDL_BITSPERPIXEL(format);
    // A 24-bit desktop holds 32-bit pixels.
    return bits == 24 ? 32 : bits;
}

constexpr int32_t kUnlimitedWindowSide = 16384;

DeviceDisplayMode ModeOf(const SDL_DisplayMode& mode) {
    return DeviceDisplayMode{mode.w, mode.h, mode.refresh_rate, DesktopBits(mode.format)};
}

// The offscreen driver's one display has the size of the headless setting.
SystemDisplay OffscreenDisplay(const char* driver) {
    SystemDisplay display;
    display.driver = driver != nullptr ? driver : "";
    display.name = "headless";
    HeadlessDisplay_Size(&display.current.width, &display.current.height);
    display.current.refreshRate = 60;
    display.current.bitsPerPixel = 32;
    display.modeRead = true;
    display.bounds = ScreenRect{0, 0, display.current.width, display.current.height};
    // Added last, once size, rate and depth are set, because the list takes a copy.
    display.modes.push_back(display.current);
    return display;
}

// Each query can fail alone: its fields then keep their defaults and the others are still filled,
// so a display is listed even when little is known of it.
SystemDisplay ListDisplay(const char* driver, int index) {
    SystemDisplay display;
    display.driver = driver != nullptr ? driver : "";
    const char* name = SDL_GetDisplayName(index);
    display.name = name != nullptr ? name : "";
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(index, &bounds) == 0) {
        // SDL gives a corner and a size, the rectangle holds edges: a 1920 by 1080 monitor to the
        // right of an equal one becomes 1920, 0, 3840, 1080.
        display.bounds = ScreenRect{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    }
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(index, &desktop) == 0) {
        display.current = ModeOf(desktop);
        display.modeRead = true;
    }
    // A failed call gives a negative count, which leaves the mode list empty.
    const int modes = SDL_GetNumDisplayModes(index);
    for (int mode = 0; mode < modes; ++mode) {
        SDL_DisplayMode listed;
        if (SDL_GetDisplayMode(index, mode, &listed) == 0) display.modes.push_back(ModeOf(listed));
    }
    return display;
}

class SdlWindowSystem final : public IWindowSystem {
public:
    ~SdlWindowSystem() override { ShutDownVideo(); }

    bool CreateMainWindow(const WindowCreateInfo& info) override {
        if (!StartVideo()) return false;
        // SDL reads these attributes when it makes the window and its context, so they must be set
        // after video starts and before SDL_CreateWindow.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // The device draws into a back buffer of its own and copies its colour
        // into the window: the window's planes would be made and filled for nothing.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        // The window starts hidden and appears only with ShowMainWindow, so it can be placed and
        // sized first.
        uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
        if (info.borderless) flags |= SDL_WINDOW_BORDERLESS;
        if (info.resizable) flags |= SDL_WINDOW_RESIZABLE;
        // On failure video stays started, and a later attempt goes straight on to the window.
        m_window = SDL_CreateWindow("", info.x, info.y, info.width, info.height, flags);
        if (m_window == nullptr) {
            g_ErrorConsole->Output("SDL window: %s\n", SDL_GetError());
            return false;
        }
        SdlWindowIcon_Set(m_window);
        // A shape the system cannot supply stays null; SetCursorSlot then keeps the shape shown
        // before.
        for (int32_t slot = 0; slot < kCursorSlots; ++slot) m_cursors[slot] = SDL_CreateSystemCursor(kSlotCursors[slot]);
        SdlEvents_Reset();
        // SDL sends typed characters as text events only while text input is on; DestroyMainWindow
        // ends it.
        SDL_StartTextInput();
        return true;
    }

    // Cursors and window belong to the video subsystem, so they go before it is shut down. The
    // cleared pointer makes a second call return at once, and turns the methods that check it into
    // no-ops until a new window is made.
    void DestroyMainWindow() override {
        if (m_window == nullptr) return;
        SDL_StopTextInput();
        // Taken by reference so that clearing it reaches the array and no freed cursor stays
        // behind.
        for (SDL_Cursor*& cursor : m_cursors) {
            if (cursor != nullptr) SDL_FreeCursor(cursor);
            cursor = nullptr;
        }
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
        ShutDownVideo();
    }

    bool HasWindow() const override { return m_window != nullptr; }
    // This is the SDL_Window pointer itself, not the operating system's own handle; null without a
    // window.
    void* NativeHandle() const override { return m_window; }

    void ShowMainWindow() override {
        if (m_window != nullptr) SDL_ShowWindow(m_window);
    }

    void RaiseMainWindow() override {
        if (m_window != nullptr) SDL_RaiseWindow(m_window);
    }

    void ScreenSize(int32_t* width, int32_t* height) override {
        DeviceDisplayMode mode;
        // The result needs no check: DesktopMode falls back to the headless size and always fills
        // the mode.
        DesktopMode(&mode);
        *width = mode.width;
        *height = mode.height;
    }

    // SDL counts the title bar in the top border, so the caption is the top less the side border:
    // top 30 and left 4 give border 4 and caption 26.
    void FrameMetrics(int32_t* border, int32_t* caption) override {
        int top = 0, left = 0, bottom = 0, right = 0;
        if (m_window == nullptr || SDL_GetWindowBordersSize(m_window, &top, &left, &bottom, &right) != 0) {
            // Without a window or an answer from SDL both results are 0, as for a frameless
            // window.
            top = left = 0;
        }
        *border = left;
        *caption = top > left ? top - left : 0;
    }

    // The size the window really has, not the one last asked of it.
    bool ClientSize(int32_t* width, int32_t* height) override { return SdlWindow_RealSize(m_window, width, height); }

    // Without a window the outputs are left untouched, so callers must check the result.
    bool ClientPosition(int32_t* x, int32_t* y) override {
        if (m_window == nullptr) return false;
        SDL_GetWindowPosition(m_window, x, y);
        return true;
    }

    void SetClientPosition(int32_t x, int32_t y) override {
        if (m_window != nullptr) SDL_SetWindowPosition(m_window, x, y);
    }

    void SetClientSize(int32_t width, int32_t height) override {
        if (m_window != nullptr && width > 0 && height > 0) SDL_SetWindowSize(m_window, width, height);
    }

    void SetFullscreen(bool on) override {
        // SDL_WINDOW_FULLSCREEN takes the display mode stored on the window, which is what
        // ChangeMode sets; 0 returns to a normal window.
        if (m_window != nullptr) SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN : 0);
    }

    void SetCaption(const char* utf8) override {
        if (m_window != nullptr) SDL_SetWindowTitle(m_window, utf8);
    }

    // Zero or less means no limit on that side: 0, 0, 1920, 0 gives a minimum of 1 by 1 and a
    // maximum of 1920 by 16384.
    void SetSizeLimits(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight) override {
        if (m_window == nullptr) return;
        // SDL refuses limits below 1 (and then keeps the old ones): a side without a
        // minimum gets 1, one without a maximum the largest window size it allows.
        SDL_SetWindowMinimumSize(m_window, std::max(minWidth, 1), std::max(minHeight, 1));
        SDL_SetWindowMaximumSize(m_window, maxWidth > 0 ? maxWidth : kUnlimitedWindowSide,
                                 maxHeight > 0 ? maxHeight : kUnlimitedWindowSide);
    }

    std::vector<SystemDisplay> Displays() override {
        std::vector<SystemDisplay> displays;
        // Displays can be listed before there is a window, so video is started here if need be,
        // and stays on. If it cannot start, the list is empty.
        if (!StartVideo()) return displays;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (Headless()) {
            displays.push_back(OffscreenDisplay(driver));
            return displays;
        }
        const int count = SDL_GetNumVideoDisplays();
        for (int index = 0; index < count; ++index) displays.push_back(ListDisplay(driver, index));
        return displays;
    }

    void SetCursorSlot(int32_t slot) override {
        if (m_window == nullptr) return;
        // The range is checked before the slot indexes the array; slots such as -1 or 15 hide the
        // pointer just as slot 1 does.
        if (slot < 0 || slot >= kCursorSlots || slot == kNoCursorSlot) {
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        if (m_cursors[slot] != nullptr) SDL_SetCursor(m_cursors[slot]);
        // Shown even when the slot has no cursor, since an earlier slot may have hidden the
        // pointer.
        SDL_ShowCursor(SDL_ENABLE);
    }

    bool GlobalMouse(int32_t* x, int32_t* y) override {
        SDL_GetGlobalMouseState(x, y);
        return true;
    }

    void WarpMouseGlobal(int32_t x, int32_t y) override { SDL_WarpMouseGlobal(x, y); }

    bool KeyHeld(int32_t virtualKey) override { return SdlEvents_KeyHeld(virtualKey); }

    // With a headless driver the clipboard is the private text, which only this program can fill.
    bool ClipboardHasText() override {
        if (Headless()) return !m_clipboard.empty();
        return SDL_HasClipboardText() == SDL_TRUE;
    }

    std::string ClipboardText() override {
        if (Headless()) return m_clipboard;
        char* text = SDL_GetClipboardText();
        // SDL hands over a string the caller must free, so it is copied before SDL_free; a null
        // answer becomes empty text.
        std::string copy = text != nullptr ? text : "";
        SDL_free(text);
        return copy;
    }

    void SetClipboardText(const char* utf8) override {
        // The private copy is kept with every driver and null counts as empty text; the system
        // clipboard is written only with a real one.
        m_clipboard = utf8 != nullptr ? utf8 : "";
        if (!Headless()) SDL_SetClipboardText(m_clipboard.c_str());
    }

    // Unlike Displays this does not start video: before that, or when headless, the answer is one
    // area of the headless size.
    std::vector<ScreenRect> MonitorWorkAreas() override {
        std::vector<ScreenRect> areas;
        if (m_videoStarted && !Headless()) {
            const int count = SDL_GetNumVideoDisplays();
            for (int i = 0; i < count; ++i) {
                SDL_Rect bounds;
                if (SDL_GetDisplayUsableBounds(i, &bounds) != 0) {
                    // A display that gives no answer still gets an entry, so that position i in
                    // the list remains SDL's display i.
                    areas.push_back(ScreenRect{});
                    continue;
                }
                areas.push_back(ScreenRect{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h});
            }
            return areas;
        }
        int32_t width = 0;
        int32_t height = 0;
        HeadlessDisplay_Size(&width, &height);
        areas.push_back(ScreenRect{0, 0, width, height});
        return areas;
    }

    bool PumpMessages() override {
        if (!m_videoStarted) return false;
        SDL_Event event;
        while (SDL_PollEvent(&event) == 1) {
            // A true answer from the dispatcher ends the pump at once; the events behind it wait
            // in SDL's queue for the next call.
            if (SdlEvents_Dispatch(event)) return true;
        }
        return false;
    }

    // The quit event joins the back of the queue, so events already waiting are dispatched before
    // it.
    void PostQuit() override {
        if (!m_videoStarted) return;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }

    bool DesktopMode(DeviceDisplayMode* mode) override {
        SDL_DisplayMode desktop;
        // The order matters: StartVideo has to run before Headless can name a driver. Each failure
        // ends in the headless size at 60 Hz and 32 bits, so the result is always true.
        if (!StartVideo() || Headless() || SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
            HeadlessDisplay_Size(&mode->width, &mode->height);
            mode->refreshRate = 60;
            mode->bitsPerPixel = 32;
            return true;
        }
        mode->width = desktop.w;
        mode->height = desktop.h;
        mode->refreshRate = desktop.refresh_rate;
        mode->bitsPerPixel = DesktopBits(desktop.format);
        return true;
    }

    // Looks for a listed mode of the first display that fits. A width or height of 0 or less means
    // the desktop's, a frequency or depth of 0 or less means any: on a 1920 by 1080 desktop, 1280,
    // 720, 0, 0 takes the first 1280 by 720 mode, whatever its rate.
    bool ChangeMode(int32_t width, int32_t height, int32_t frequency, int32_t bits, bool testOnly) override {
        // The desktop keeps its mode: a changed mode applies to the window's full screen.
        if (!StartVideo() || Headless()) return false;
        SDL_DisplayMode current;
        if (SDL_GetDesktopDisplayMode(0, &current) != 0) return false;
        SDL_DisplayMode wanted = current;
        if (width > 0) wanted.w = width;
        if (height > 0) wanted.h = height;
        if (frequency > 0) wanted.refresh_rate = frequency;
        const int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
            if (mode.w != wanted.w || mode.h != wanted.h) continue;
            if (frequency > 0 && mode.refresh_rate != frequency) continue;
            if (bits > 0 && DesktopBits(mode.format) != bits) continue;
            // A test, or a call without a window, only reports that the mode exists and stores
            // nothing.
            if (!testOnly && m_window != nullptr) return SDL_SetWindowDisplayMode(m_window, &mode) == 0;
            return true;
        }
        return false;
    }

    void MessageBox(const char* caption, const char* text) override {
        const std::string shown = DialogText_WithLineFeeds(text);
        // The tests run left to right, so SDL is asked for a box only when video runs on a real
        // driver; if it cannot show one, the text goes to the console as it came.
        if (!m_videoStarted || Headless() ||
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, shown.c_str(), m_window) != 0) {
            g_ErrorConsole->Output("%s\n", text);
        }
    }

    // Only looks at the present state, and needs a window; ShowsWindows below may start video to
    // find its answer.
    bool ShowsDialogs() const override { return m_videoStarted && m_window != nullptr && !Headless(); }
    bool ShowsWindows() override { return StartVideo() && !Headless(); }

    // Gives the position of the pressed button in `buttons`, or -1 when no box could be shown or
    // it was closed without a choice.
    int32_t ButtonBox(const char* caption, const char* text, const char* const* buttons, int32_t count,
                      bool error) override {
        if (!m_videoStarted || Headless() || count <= 0) return -1;
        constexpr int32_t kMostButtons = 8;
        SDL_MessageBoxButtonData data[kMostButtons] = {};
        // At most eight buttons fit: of ten, the last two are left out.
        const int32_t shown = count < kMostButtons ? count : kMostButtons;
        for (int32_t at = 0; at < shown; ++at) {
            data[at].buttonid = at;
            data[at].text = buttons[at];
        }
        // Return presses the first button; the check for a count above 0 makes sure there is one.
        data[0].flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        SDL_MessageBoxData box{};
        box.flags = error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
        box.window = m_window;
        box.title = caption;
        // The box only points at this text, so the string must live until SDL_ShowMessageBox
        // returns.
        const std::string message = DialogText_WithLineFeeds(text);
        box.message = message.c_str();
        box.numbuttons = shown;
        box.buttons = data;
        int32_t chosen = -1;
        if (SDL_ShowMessageBox(&box, &chosen) != 0) return -1;
        return chosen;
    }

    IRenderDevice* CreateRenderDevice(const DevicePresentParams& params) override {
        if (m_window == nullptr) return nullptr;
        return GLRenderDevice_Create(m_window, params);
    }

private:
    // Starts video on first need and returns at once afterwards, so any method may call it.
    bool StartVideo() {
        if (m_videoStarted) return true;
        // Must come before the init, which would otherwise catch SIGINT and SIGTERM and turn them
        // into quit events.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            g_NormalConsole->Output("No display (%s): running headless\n", SDL_GetError());
            // Without a display the game still runs, on the offscreen driver.
            if (SDL_getenv("SDL_VIDEODRIVER") != nullptr) return false;
            // A driver named in the environment outranks a normal hint, so the second try is made
            // only when none is named.
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
                g_ErrorConsole->Output("SDL video: %s\n", SDL_GetError());
                return false;
            }
        }
        m_videoStarted = true;
        return true;
    }

    // SDL counts starts of a subsystem; the flag keeps one quit to one start and lets StartVideo
    // begin again later.
    void ShutDownVideo() {
        if (!m_videoStarted) return;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m_videoStarted = false;
    }

    SDL_Window* m_window = nullptr;
    SDL_Cursor* m_cursors[kCursorSlots] = {};
    bool m_videoStarted = false;
    std::string m_clipboard;
};

}  // namespace

// Built on the first call, so code that runs during static initialisation, as the backend's wiring
// does, already gets a complete object.
IWindowSystem& SdlWindowSystem_Instance() {
    static SdlWindowSystem system;
    return system;
}
