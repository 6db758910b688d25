// The game window: its state, creation, and the operations the window
// built-ins, the display layer and start-up call.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "platform/DialogHost.h"
#include "platform/PlatformWindow.h"
#include "platform/WindowState.h"
#include "platform/WindowSystem.h"
#include "core/HookCensus.h"

WindowBridges g_WindowBridges;
HOOK_CENSUS_TABLE(g_WindowBridges, "platform.WindowBridges", keyDown, keyUp, character, mouseDown, mouseUp, mouseWheel,
                  devicesChanged, systemPause, endGame);

namespace {

// Window state kept between calls, so options, limits and caption can be set before a window
// exists. Size limits start at -1, and only values above zero count as limits in
// Window_FillMinMaxInfo.
struct WindowLayerState {
    WindowOptions options;
    std::string caption;
    // The client size as clamped by Window_Create; later resizes do not change it.
    int32_t creationWidth = 0;
    int32_t creationHeight = 0;
    int32_t outerWidth = 0;
    int32_t outerHeight = 0;
    uint32_t colour = 0xFF000000u;
    // The constant is what was last asked for, and the slot is what is shown, with -1 for no
    // cursor.
    int32_t cursorConstant = -1;
    int32_t cursorSlot = -1;
    int32_t mouseX = 0;
    int32_t mouseY = 0;
    int32_t minWidth = -1, maxWidth = -1, minHeight = -1, maxHeight = -1;
};

WindowLayerState g_Window;
void (*g_PrepareForDialog)() = nullptr;
HOOK_CENSUS_TABLE(g_PrepareForDialog, "platform.DialogPreparation", prepare);
std::string g_OptionCaption;

// The cursor slot of each constant from 0 down to -22.
constexpr int8_t kCursorSlotOfConstant[23] = {0, 1, 0, 2, 3, 1, 4, 5, 6, 7, 8, 9, 10, 11, 11, 11, 11, 11, 11, 12, 13, 10, 14};

IWindowSystem& System() { return Platform_WindowSystem(); }

// The window system sizes by the client area, as the limits are kept; it
// holds them from the window's creation on.
void ApplySizeLimits() {
    // Without a window the limits just stay in g_Window; Window_Create calls this again once the
    // window is there.
    if (!System().HasWindow()) return;
    System().SetSizeLimits(g_Window.minWidth, g_Window.minHeight, g_Window.maxWidth, g_Window.maxHeight);
}

bool Borderless() { return (g_Window.options.headerFlags & kWindowStyleBorderless) != 0; }

// Hiding passes -1 but leaves the stored slot alone, so turning showCursor back on brings the same
// cursor back.
void ShowCurrentCursor() { System().SetCursorSlot(g_Window.options.showCursor ? g_Window.cursorSlot : -1); }

}  // namespace

void Window_SetOptions(const WindowOptions& options) {
    // A game's options start it without size limits of an earlier one.
    g_Window.minWidth = g_Window.maxWidth = g_Window.minHeight = g_Window.maxHeight = -1;
    g_Window.options = options;
    // The text is copied and the stored options point at the copy, so the caller's buffer may go
    // away. That pointer holds until the next Window_SetOptions.
    g_OptionCaption = options.caption != nullptr ? options.caption : "";
    g_Window.options.caption = g_OptionCaption.c_str();
}

const WindowOptions& Window_Options() { return g_Window.options; }

void Window_SetGameOptions(bool showCursor, bool altEnterSwitch) {
    g_Window.options.showCursor = showCursor;
    g_Window.options.altEnterSwitch = altEnterSwitch;
    // Before creation the flags are only stored, and Window_Create reads showCursor itself when it
    // picks the first cursor.
    if (System().HasWindow()) ShowCurrentCursor();
}

// Clamps the requested client size to the screen, records it, resets the shared window state, then
// creates the window centred. Caption, size limits and cursor follow, because they need the
// window. On failure it returns false with the recorded sizes already replaced.
bool Window_Create(int32_t width, int32_t height) {
    IWindowSystem& system = System();
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    system.ScreenSize(&screenWidth, &screenHeight);
    width = std::min(screenWidth, width);
    int32_t border = 0;
    int32_t caption = 0;
    if (!Borderless()) {
        system.FrameMetrics(&border, &caption);
        // The height leaves room for the frame. With a 1080 pixel screen, a border of 8 and a
        // caption of 30, a request for 1080 becomes 1034, and the outer height is again 1080.
        height = std::min(height, screenHeight - (2 * border + caption));
    }
    g_Window.creationWidth = width;
    g_Window.creationHeight = height;
    g_Window.outerWidth = width + 2 * border;
    g_Window.outerHeight = height + 2 * border + caption;
    g_WindowDisplay.baseWidth = g_Window.options.baseWidth;
    g_WindowDisplay.baseHeight = g_Window.options.baseHeight;
    g_WindowDisplay.clientWidth = width;
    g_WindowDisplay.clientHeight = height;
    // This reset comes before the window is made; done afterwards, it would wipe any state set by
    // messages during creation.
    g_SharedSection = SharedWindowSection{};
    WindowProc_Reset();

    WindowCreateInfo info;
    info.width = width;
    info.height = height;
    info.borderless = Borderless();
    info.resizable = (g_Window.options.headerFlags & kWindowStyleResizable) != 0;
    info.fullscreen = (g_Window.options.headerFlags & kWindowStyleFullscreen) != 0;
    // The outer frame is centred, then the border and caption are added because the position names
    // the client corner. An 800 wide client with a border of 8 on a 1920 wide screen has an outer
    // width of 816 and lands at x = 560.
    info.x = (screenWidth - g_Window.outerWidth) / 2 + border;
    info.y = (screenHeight - g_Window.outerHeight) / 2 + border + caption;
    if (!system.CreateMainWindow(info)) {
        g_ErrorConsole->Output("Failed to create mainwindow\n");
        return false;
    }
    Window_SetCaption(g_Window.options.caption);
    ApplySizeLimits();
    // Both the header flag and the showCursor option must be on for the window to start with a
    // cursor.
    const bool cursorShown = (g_Window.options.headerFlags & kWindowStyleCursorShown) != 0 && g_Window.options.showCursor;
    g_Window.cursorConstant = cursorShown ? 0 : -1;
    g_Window.cursorSlot = cursorShown ? 0 : -1;
    system.SetCursorSlot(g_Window.cursorSlot);
    return true;
}

void Window_Destroy() {
    if (!System().HasWindow()) return;
    System().DestroyMainWindow();
    g_SharedSection.word = 0;
}

bool Window_Exists() { return System().HasWindow(); }

bool Window_PumpMessages() { return System().PumpMessages(); }

void Window_PostQuit() {
    if (System().HasWindow()) System().PostQuit();
}

void Window_Focus() {
    if (System().HasWindow()) System().RaiseMainWindow();
}

bool Window_IsActive() { return g_SharedSection.focus != 0; }

void Window_BringToFront() {
    if (!System().HasWindow()) return;
    System().ShowMainWindow();
    System().RaiseMainWindow();
}

int32_t Window_CreationWidth() { return g_Window.creationWidth; }

int32_t Window_CreationHeight() { return g_Window.creationHeight; }

// Only records the wanted mode and sets the resize countdown to 1; the window itself is not
// touched here.
void Window_SetFullscreen(bool on) {
    // Repeating the current mode must do nothing, or a second switch to fullscreen would overwrite
    // the restore size with the fullscreen one.
    if (on == g_WindowDisplay.fullscreen) return;
    if (on) {
        g_WindowDisplay.restoreWidth = g_WindowDisplay.clientWidth;
        g_WindowDisplay.restoreHeight = g_WindowDisplay.clientHeight;
    }
    g_WindowDisplay.fullscreen = on;
    g_ResizeCountdown = 1;
}

bool Window_GetFullscreen() { return g_WindowDisplay.fullscreen; }

// Repeats the centring of Window_Create, but with the client size the window has now.
void Window_Center() {
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    System().ScreenSize(&screenWidth, &screenHeight);
    int32_t border = 0;
    int32_t caption = 0;
    if (!Borderless()) System().FrameMetrics(&border, &caption);
    const int32_t outerWidth = Window_GetWidth() + 2 * border;
    const int32_t outerHeight = Window_GetHeight() + 2 * border + caption;
    System().SetClientPosition((screenWidth - outerWidth) / 2 + border, (screenHeight - outerHeight) / 2 + border + caption);
}

void Window_SetPosition(int32_t x, int32_t y) {
    // The position names the client area's corner, as the built-in does.
    System().SetClientPosition(x, y);
}

int32_t Window_GetX() {
    int32_t x = 0;
    int32_t y = 0;
    // A failed query gives 0, which callers cannot tell from a window really at 0.
    return System().ClientPosition(&x, &y) ? x : 0;
}

int32_t Window_GetY() {
    int32_t x = 0;
    int32_t y = 0;
    return System().ClientPosition(&x, &y) ? y : 0;
}

// Returns 0 when the size cannot be read. Only the width query logs the failure; Window_GetHeight
// returns 0 silently.
int32_t Window_GetWidth() {
    int32_t width = 0;
    int32_t height = 0;
    if (!System().ClientSize(&width, &height)) {
        g_NormalConsole->Output("GetClientRect failed\n");
        return 0;
    }
    return width;
}

int32_t Window_GetHeight() {
    int32_t width = 0;
    int32_t height = 0;
    return System().ClientSize(&width, &height) ? height : 0;
}

// Requests a client size without applying it: the wanted size is stored and the resize countdown
// started. A size with a side of zero or less is ignored entirely.
void Window_SetSize(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    g_WindowDisplay.wantedWidth = width;
    g_WindowDisplay.wantedHeight = height;
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    // The wanted size is stored even when the client already matches. If the client size cannot be
    // read, the request goes ahead.
    if (System().ClientSize(&clientWidth, &clientHeight) && clientWidth == width && clientHeight == height) return;
    // A countdown of 0 or 5 becomes 10, so repeated requests start the wait over. A value of 1, as
    // Window_SetFullscreen sets it, is left alone so that the pending switch is not put off, and
    // so are values of 11 and up.
    if (!g_WindowDisplay.fullscreen && g_ResizeCountdown < 11 && g_ResizeCountdown != 1) g_ResizeCountdown = 10;
}

// The position is applied at once while the size waits for the countdown. sizeChanged is set even
// if Window_SetSize ignored the size.
void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height) {
    Window_SetPosition(x, y);
    Window_SetSize(width, height);
    g_WindowDisplay.sizeChanged = true;
}

int32_t Window_GetBaseWidth() { return g_WindowDisplay.baseWidth; }

int32_t Window_GetBaseHeight() { return g_WindowDisplay.baseHeight; }

void Window_SetMinWidth(int32_t width) {
    g_Window.minWidth = width;
    ApplySizeLimits();
}

void Window_SetMaxWidth(int32_t width) {
    g_Window.maxWidth = width;
    ApplySizeLimits();
}

void Window_SetMinHeight(int32_t height) {
    g_Window.minHeight = height;
    ApplySizeLimits();
}

void Window_SetMaxHeight(int32_t height) {
    g_Window.maxHeight = height;
    ApplySizeLimits();
}

void Window_FillMinMaxInfo(MinMaxInfo* info) {
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    System().ClientSize(&clientWidth, &clientHeight);
    const int32_t borderWidth = g_Window.outerWidth - clientWidth;
    const int32_t borderHeight = g_Window.outerHeight - clientHeight;
    // A limit of zero or less leaves both the field and its Set flag as the caller passed them.
    if (g_Window.minWidth > 0) {
        info->minTrackWidth = g_Window.minWidth + borderWidth;
        info->minWidthSet = true;
    }
    if (g_Window.minHeight > 0) {
        info->minTrackHeight = g_Window.minHeight + borderHeight;
        info->minHeightSet = true;
    }
    if (g_Window.maxWidth > 0) {
        info->maxTrackWidth = g_Window.maxWidth + borderWidth;
        info->maxWidthSet = true;
    }
    if (g_Window.maxHeight > 0) {
        info->maxTrackHeight = g_Window.maxHeight + borderHeight;
        info->maxHeightSet = true;
    }
}

// Writes one record of eight doubles per monitor: the part of the given rectangle on that
// monitor's work area, then the work area itself. Returns the record count; the block comes from
// MemoryManager and passes to the caller. With no monitors the result is 0 and a null pointer.
int32_t Window_GetVisibleRects(double x1, double y1, double x2, double y2, double** records) {
    *records = nullptr;
    const std::vector<ScreenRect> areas = System().MonitorWorkAreas();
    if (areas.empty()) return 0;
    auto* out = static_cast<double*>(
        MemoryManager_Allocate(static_cast<uint32_t>(areas.size() * 8 * sizeof(double)), __FILE__, __LINE__, true));
    for (size_t i = 0; i < areas.size(); ++i) {
        const ScreenRect& area = areas[i];
        double* record = out + i * 8;
        // The comparisons are strict, so rectangles that only share an edge do not overlap. A span
        // from 1800 to 2000 across monitors meeting at 1920 is split into 1800 to 1920 and 1920 to
        // 2000.
        const bool overlap = x2 > area.left && area.right > x1 && y2 > area.top && area.bottom > y1;
        if (overlap) {
            record[0] = std::max(x1, static_cast<double>(area.left));
            record[1] = std::max(y1, static_cast<double>(area.top));
            record[2] = std::min(x2, static_cast<double>(area.right));
            record[3] = std::min(y2, static_cast<double>(area.bottom));
        }
        record[4] = area.left;
        record[5] = area.top;
        record[6] = area.right;
        record[7] = area.bottom;
    }
    *records = out;
    return static_cast<int32_t>(areas.size());
}

namespace {

// One axis from the client's pixels to the shown picture's (or back): the
// picture fills the client whatever their sizes.
int32_t Rescaled(int32_t value, int32_t from, int32_t to) {
    // A size of zero or less on either side would make the ratio meaningless, so the value passes
    // through unchanged.
    if (from <= 0 || to <= 0 || from == to) return value;
    // The product is taken in double, so it cannot overflow an int32_t. Floor keeps positions left
    // of or above the client negative: -1 scaled from 1920 to 960 stays -1, where truncation would
    // give 0.
    return static_cast<int32_t>(std::floor(static_cast<double>(value) * to / from));
}

bool ShowsScaledPicture() { return g_WindowDisplay.pictureWidth > 0 && g_WindowDisplay.pictureHeight > 0; }

}  // namespace

// Takes picture coordinates, scales them to client pixels and adds the client corner to get a
// screen position. Without focus it does nothing, so the pointer is not pulled away from another
// window.
void Window_SetMousePos(int32_t x, int32_t y) {
    if (g_SharedSection.focus == 0) return;
    if (ShowsScaledPicture()) {
        x = Rescaled(x, g_WindowDisplay.pictureWidth, g_WindowDisplay.clientWidth);
        y = Rescaled(y, g_WindowDisplay.pictureHeight, g_WindowDisplay.clientHeight);
    }
    int32_t left = 0;
    int32_t top = 0;
    System().ClientPosition(&left, &top);
    System().WarpMouseGlobal(left + x, top + y);
}

// The reverse of the scaling in Window_SetMousePos: client pixels become picture pixels before
// they are stored. With a 1920 wide client and a 960 wide picture, x = 101 is stored as 50.
void Window_SetPendingMouse(int32_t x, int32_t y) {
    if (ShowsScaledPicture()) {
        x = Rescaled(x, g_WindowDisplay.clientWidth, g_WindowDisplay.pictureWidth);
        y = Rescaled(y, g_WindowDisplay.clientHeight, g_WindowDisplay.pictureHeight);
    }
    g_Window.mouseX = x;
    g_Window.mouseY = y;
}

int32_t Window_MouseX() { return g_Window.mouseX; }

int32_t Window_MouseY() { return g_Window.mouseY; }

void Window_SetCursor(int32_t constant) {
    // Stored before the range check, so Window_GetCursor reports even a constant that changes no
    // cursor.
    g_Window.cursorConstant = constant;
    if (constant < -22 || constant > 0) return;
    // Constants run downward from 0, so the negated constant is the table index: -4 reads entry 4,
    // which is slot 3.
    const int32_t slot = kCursorSlotOfConstant[-constant];
    if (!g_Window.options.showCursor) return;
    g_Window.cursorSlot = slot;
    ShowCurrentCursor();
}

int32_t Window_GetCursor() { return g_Window.cursorConstant; }

int32_t Window_CursorSlot() { return g_Window.options.showCursor ? g_Window.cursorSlot : -1; }

void Window_RefreshCursor() { ShowCurrentCursor(); }

// The alpha byte is forced to opaque here and stripped again by Window_GetColour, so 0x123456 is
// kept as 0xFF123456 and read back as 0x123456.
void Window_SetColour(uint32_t colour) { g_Window.colour = colour | 0xFF000000u; }

uint32_t Window_GetColour() { return g_Window.colour & 0xFFFFFFu; }

void Window_SetCaption(const char* text) {
    g_Window.caption = text != nullptr ? text : "";
    System().SetCaption(g_Window.caption.c_str());
}

// The pointer is into the stored caption and holds only until the next Window_SetCaption.
const char* Window_GetCaption() { return g_Window.caption.c_str(); }

// Finds where the application surface is shown in the client area, giving left, top, right and
// bottom edges rather than a width and height.
void Window_GetAppSurfaceRect(const AppSurfaceLayout& layout, int32_t* x, int32_t* y, int32_t* right, int32_t* bottom) {
    const int32_t clientWidth = Window_GetWidth();
    const int32_t clientHeight = Window_GetHeight();
    *x = 0;
    *y = 0;
    // Without a surface, without aspect keeping, or with an empty surface size, the whole client
    // area is used; this also keeps the divisions below away from zero.
    if (!layout.surfaceEnabled || !layout.keepAspect || layout.surfaceWidth <= 0 || layout.surfaceHeight <= 0) {
        *right = clientWidth;
        *bottom = clientHeight;
        return;
    }
    const float W = static_cast<float>(clientWidth);
    const float H = static_cast<float>(clientHeight);
    const float w = static_cast<float>(layout.surfaceWidth);
    const float h = static_cast<float>(layout.surfaceHeight);
    const float r = w / h;
    // The client is at least as wide in proportion as the surface, so height decides and the bars
    // go left and right. A 640x480 surface in a 1920x1080 client is shown 1440 wide, from x = 240
    // to 1680.
    if (H <= W / r) {
        const float shownWidth = H * r;
        *x = static_cast<int32_t>((W - shownWidth) * 0.5f);
        *right = static_cast<int32_t>(static_cast<float>(*x) + shownWidth);
        *bottom = clientHeight;
    } else {
        // Here width decides and the bars go above and below: the same surface in an 800x1000
        // client is shown 600 high, from y = 200 to 800.
        const float shownHeight = (h / w) * W;
        *y = static_cast<int32_t>((H - shownHeight) * 0.5f);
        *right = clientWidth;
        *bottom = static_cast<int32_t>(static_cast<float>(*y) + shownHeight);
    }
}

// Returns null when nothing was chosen, else a MemoryManager copy of the path that the caller must
// free.
char* Window_ChooseGameFile() {
    const std::string chosen =
        ChooseFileToOpen("Game files (*.win)|*.win|All Files (*.*)|*.*", "", nullptr, "Choose a game file");
    if (chosen.empty()) return nullptr;
    auto* copy = static_cast<char*>(
        MemoryManager_Allocate(static_cast<uint32_t>(chosen.size() + 1), __FILE__, __LINE__, false));
    std::memcpy(copy, chosen.c_str(), chosen.size() + 1);
    return copy;
}

void ShowMessageBox(const char* text) {
    // The preparation hook has to run before the box appears, since the box is opened right after
    // it.
    if (g_PrepareForDialog != nullptr) g_PrepareForDialog();
    // The window's caption is the box's title.
    System().MessageBox(g_Window.caption.c_str(), text != nullptr ? text : "");
}

// Passing null removes the hook, and dialogs then open without preparation.
void Window_SetDialogPreparation(void (*prepare)()) { g_PrepareForDialog = prepare; }

void Window_PrepareForDialog() {
    if (g_PrepareForDialog != nullptr) g_PrepareForDialog();
}
