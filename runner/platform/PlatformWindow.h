// The game window and the dialogs of the runner: created once the game's window
// size is known, pumped between frames, destroyed at shutdown. The operating
// system side is the backend of platform/WindowSystem.h; everything here is
// the runner's own window logic, so tests drive it with messages.
#pragma once

#include <cstdint>

#include "platform/WindowMessages.h"

// What the game's header and options say about the window.
struct WindowOptions {
    uint32_t headerFlags = 0;  // 0x1 full screen, 0x20 cursor shown, 0x40 resizable, 0x4000 borderless
    bool showCursor = true;
    bool altEnterSwitch = true;
    int32_t baseWidth = 0;
    int32_t baseHeight = 0;
    const char* caption = "";
    // Alt+F4 ends the game (a game started by another game).
    bool altF4EndsGame = false;
};
inline constexpr uint32_t kWindowStyleFullscreen = 0x1;
inline constexpr uint32_t kWindowStyleCursorShown = 0x20;
inline constexpr uint32_t kWindowStyleResizable = 0x40;
inline constexpr uint32_t kWindowStyleBorderless = 0x4000;

// Where the window procedure hands input and events on; a null entry drops them.
struct WindowBridges {
    void (*keyDown)(int32_t key, bool repeat) = nullptr;
    void (*keyUp)(int32_t key) = nullptr;
    void (*character)(uint16_t unit) = nullptr;
    void (*mouseDown)(int32_t button) = nullptr;
    void (*mouseUp)(int32_t button) = nullptr;
    void (*mouseWheel)(int32_t delta) = nullptr;
    void (*devicesChanged)() = nullptr;
    void (*systemPause)() = nullptr;
    void (*endGame)() = nullptr;
};
extern WindowBridges g_WindowBridges;

// Takes the options Window_Create uses (start-up, before the window exists).
void Window_SetOptions(const WindowOptions& options);
const WindowOptions& Window_Options();
// The game's own cursor and Alt+Enter settings, known only once its options
// are read (after the window is made): the messages from then on follow them,
// and the cursor shown is brought in line at once.
void Window_SetGameOptions(bool showCursor, bool altEnterSwitch);

// Creates the game window with the header's size. False when no window can be made.
bool Window_Create(int32_t width, int32_t height);
// Destroys the window when there is one.
void Window_Destroy();
bool Window_Exists();
// The window procedure: handles one message; answers its result.
int64_t Window_Proc(const WindowMessage& message, MinMaxInfo* minMax = nullptr);
// Forgets what the procedure remembers between messages (window creation).
void WindowProc_Reset();
// Fills the tracking limits of the minimum/maximum size message.
void Window_FillMinMaxInfo(MinMaxInfo* info);
// Shows the current cursor again (the set-cursor message).
void Window_RefreshCursor();
// Handles every waiting window message. True when a quit message came: the
// messages after it stay queued and the main loop is to end.
bool Window_PumpMessages();
// Queues a quit message for the window.
void Window_PostQuit();
// Gives the window the keyboard focus.
void Window_Focus();
// False while another program's window is in front of the game window (the
// focus the window messages last reported).
bool Window_IsActive();
void Window_BringToFront();

// The window's size as created (after clamping) and its outer size.
int32_t Window_CreationWidth();
int32_t Window_CreationHeight();

void Window_SetFullscreen(bool on);
bool Window_GetFullscreen();
void Window_Center();
void Window_SetPosition(int32_t x, int32_t y);
int32_t Window_GetX();
int32_t Window_GetY();
int32_t Window_GetWidth();
int32_t Window_GetHeight();
void Window_SetSize(int32_t width, int32_t height);
void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
int32_t Window_GetBaseWidth();
int32_t Window_GetBaseHeight();
void Window_SetMinWidth(int32_t width);
void Window_SetMaxWidth(int32_t width);
void Window_SetMinHeight(int32_t height);
void Window_SetMaxHeight(int32_t height);
// For each monitor 8 reals: the rectangle's intersection with its work area,
// then the work area. A managed block the caller frees (null for no monitor).
int32_t Window_GetVisibleRects(double x1, double y1, double x2, double y2, double** records);
void Window_SetMousePos(int32_t x, int32_t y);
// The mouse position in the client area, as the last mouse message gave it;
// kept in the pixels of the picture the client shows.
void Window_SetPendingMouse(int32_t x, int32_t y);
int32_t Window_MouseX();
int32_t Window_MouseY();
void Window_SetCursor(int32_t constant);
int32_t Window_GetCursor();
// The system cursor slot (0..14) shown now, -1 for none.
int32_t Window_CursorSlot();
// The colour the window shows behind the game (the options' window colour).
void Window_SetColour(uint32_t colour);
uint32_t Window_GetColour();
void Window_SetCaption(const char* text);
const char* Window_GetCaption();
// Where the application surface shows inside the client area.
struct AppSurfaceLayout {
    bool surfaceEnabled = false;
    bool keepAspect = false;
    int32_t surfaceWidth = 0;
    int32_t surfaceHeight = 0;
};
void Window_GetAppSurfaceRect(const AppSurfaceLayout& layout, int32_t* x, int32_t* y, int32_t* right, int32_t* bottom);

// Lets the person playing choose a game file (the file chooser over the window,
// else the dialog script): a managed copy of its full path, or null when none
// was chosen.
char* Window_ChooseGameFile();
// Shows a message and waits until it is dismissed; the display first leaves
// exclusive full screen through the preparation the graphics side installs.
void ShowMessageBox(const char* text);
void Window_SetDialogPreparation(void (*prepare)());
// Leaves exclusive full screen before a dialog (the installed preparation).
void Window_PrepareForDialog();
