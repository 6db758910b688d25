// The headless window system: the window exists as a state with a client
// rectangle on a display of the headless size; nothing is shown, no event
// arrives, and messages for the person playing go to the error console. The
// render device keeps its pixels in memory and draws nothing.
#include <string>

#include "core/Console.h"
#include "graphics/RecordingDevice.h"
#include "platform/HeadlessDisplay.h"
#include "platform/null/NullWindowSystem.h"
#include "platform/null/NullLayerNotice.h"

namespace {

NullLayerNotice g_Notice("Null window layer: no window is shown (headless)\n");

class NullWindowSystem final : public IWindowSystem {
public:
    // Takes over position and size only; the borderless, resizable and fullscreen wishes have no
    // effect here. A quit still queued is dropped, so it cannot end the new window's run. The
    // mouse position and clipboard outlive the window.
    bool CreateMainWindow(const WindowCreateInfo& info) override {
        g_Notice.Announce();
        m_exists = true;
        m_quitQueued = false;
        m_x = info.x;
        m_y = info.y;
        m_width = info.width;
        m_height = info.height;
        return true;
    }
    // The client rectangle is kept, so ClientSize and ClientPosition still write the old values
    // afterwards but answer false.
    void DestroyMainWindow() override {
        m_exists = false;
        m_quitQueued = false;
    }
    bool HasWindow() const override { return m_exists; }
    // Null even while the window exists, so HasWindow is the way to ask for it, not this handle.
    void* NativeHandle() const override { return nullptr; }
    void ShowMainWindow() override {}
    void RaiseMainWindow() override {}
    void ScreenSize(int32_t* width, int32_t* height) override { HeadlessDisplay_Size(width, height); }
    void FrameMetrics(int32_t* border, int32_t* caption) override {
        *border = 0;
        *caption = 0;
    }
    bool ClientSize(int32_t* width, int32_t* height) override {
        *width = m_width;
        *height = m_height;
        return m_exists;
    }
    bool ClientPosition(int32_t* x, int32_t* y) override {
        *x = m_x;
        *y = m_y;
        return m_exists;
    }
    // Works without a window too, but CreateMainWindow then overwrites the values.
    void SetClientPosition(int32_t x, int32_t y) override {
        m_x = x;
        m_y = y;
    }
    void SetClientSize(int32_t width, int32_t height) override {
        m_width = width;
        m_height = height;
    }
    // The client rectangle stays as it was; going full screen does not enlarge it to the headless
    // display.
    void SetFullscreen(bool) override {}
    void SetCaption(const char*) override {}
    // There is no window to size.
    void SetSizeLimits(int32_t, int32_t, int32_t, int32_t) override {}
    // No display monitor is attached.
    std::vector<SystemDisplay> Displays() override { return {}; }
    void SetCursorSlot(int32_t) override {}
    // Gives back the last warped position, or 0, 0 before any warp. Nothing else moves this mouse.
    bool GlobalMouse(int32_t* x, int32_t* y) override {
        *x = m_mouseX;
        *y = m_mouseY;
        return true;
    }
    void WarpMouseGlobal(int32_t x, int32_t y) override {
        m_mouseX = x;
        m_mouseY = y;
    }
    bool KeyHeld(int32_t) override { return false; }
    bool ClipboardHasText() override { return !m_clipboard.empty(); }
    std::string ClipboardText() override { return m_clipboard; }
    // A null text empties the clipboard, after which ClipboardHasText answers false. Assigning
    // null directly to a std::string would be undefined.
    void SetClipboardText(const char* utf8) override { m_clipboard = utf8 != nullptr ? utf8 : ""; }
    // One work area covering the whole headless display, so window placement has a rectangle to
    // work with although Displays lists no monitor.
    std::vector<ScreenRect> MonitorWorkAreas() override {
        int32_t width = 0;
        int32_t height = 0;
        HeadlessDisplay_Size(&width, &height);
        return {ScreenRect{0, 0, width, height}};
    }
    bool PumpMessages() override {
        // Reading the flag also clears it: a queued quit is reported by one pump only, and several
        // posted before that pump count as one.
        const bool quit = m_quitQueued;
        m_quitQueued = false;
        return quit;
    }
    void PostQuit() override {
        // Without a window the request is dropped rather than kept for a later one.
        if (m_exists) m_quitQueued = true;
    }
    bool DesktopMode(DeviceDisplayMode* mode) override {
        HeadlessDisplay_Size(&mode->width, &mode->height);
        // The rate and depth are fixed and match the mode that CreateRenderDevice gives its
        // device; change both places together.
        mode->refreshRate = 60;
        mode->bitsPerPixel = 32;
        return true;
    }
    // Refuses tests as well as real changes, so the mode from DesktopMode stays true.
    bool ChangeMode(int32_t, int32_t, int32_t, int32_t, bool) override { return false; }
    void MessageBox(const char*, const char* text) override { g_ErrorConsole->Output("%s\n", text); }
    IRenderDevice* CreateRenderDevice(const DevicePresentParams& params) override {
        // The back buffer has the size asked for, while the display mode set below has the
        // headless display's size. The two may differ.
        auto* device = new RecordingDevice(params.backBufferWidth, params.backBufferHeight);
        device->SetLogging(false);
        int32_t width = 0;
        int32_t height = 0;
        HeadlessDisplay_Size(&width, &height);
        device->SetDisplayMode(DeviceDisplayMode{width, height, 60, 32}, true);
        return device;
    }

private:
    bool m_exists = false;
    bool m_quitQueued = false;
    int32_t m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    int32_t m_mouseX = 0, m_mouseY = 0;
    std::string m_clipboard;
};

}  // namespace

IWindowSystem& NullWindowSystem_Instance() {
    // Built at the first call, so the wiring can take its address during static initialisation,
    // whatever the order of the source files.
    static NullWindowSystem system;
    return system;
}
