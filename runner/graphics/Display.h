// The display layer: the runner's one render device for the main window, the
// frame brackets and present, device resets for window sizes and full screen,
// the desktop display mode, and the sizes the view and surface code read.
#pragma once

#include <cstdint>

#include "platform/RenderDevice.h"

struct DisplayState {
    IRenderDevice* device = nullptr;
    bool ownsDevice = false;
    uint32_t flags = 0;
    bool vsync = false;
    uint32_t multisample = 0;
    uint32_t multisampleMask = 0;
    int32_t maxTargets = 1;
    int32_t backBufferWidth = 0;
    int32_t backBufferHeight = 0;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    int32_t openScenes = 0;
    bool windowNotShown = true;
    // Full screen was asked for, but the window kept its size (no window
    // manager granted it): the picture is drawn as for a window of that size.
    bool fullscreenRefused = false;
    bool manualClears = false;
    bool manualClearsBatching = false;
    DeviceTextureHandle whiteTexture = kNoDeviceTexture;
    // What the last frame's presentation took; 0 when the last frame was not
    // presented, so that a frame that draws nothing measures its own work only.
    int64_t lastPresentMicroseconds = 0;
};

inline constexpr uint32_t kDisplayFlagFullscreen = 0x1;
inline constexpr uint32_t kDisplayFlagVSync = 0x2;
inline constexpr uint32_t kDisplayFlagSoftware = 0x4;
inline constexpr uint32_t kDisplayFlagInterpolate = 0x8;
inline constexpr uint32_t kDisplayFlagKeepAspect = 0x10;
inline constexpr uint32_t kDisplayFlagBorderless = 0x4000;

const DisplayState& Display_State();

// The command-line switches the display reads: "-intel" asks for drawn clears.
void Display_SetCommandLineSwitches(bool intel, bool software, bool vanilla);
// A game made for the full screen (the game options' full-screen flag) keeps
// its full-screen picture in a window: the back buffer has the display's size
// and the window shows it scaled to its client area. Set when the options are
// read (a window's device made before is reset at the next frame begin);
// shutdown clears it.
void Display_SetKeepsFullScreenPicture(bool keep);

// Creates the device for the main window and sets it up. False on failure.
bool GR_D3D_Init(int32_t width, int32_t height, uint32_t flags);
// Uses `device` instead of one from the window system (tests); the display
// does not own it.
bool GR_D3D_InitWithDevice(IRenderDevice* device, int32_t width, int32_t height, uint32_t flags);
bool Start_Frame();
bool End_Frame(bool present);
// The next presentation takes `microseconds` longer, as a slow one would (a
// test control's slow frame).
void Display_HoldNextPresent(int64_t microseconds);
bool Display_Present();
bool Display_ShowWindowOnce();
bool ResetDisplayDevice();
bool Graphics_RestoreDevice();
void Display_ApplyWantedWindowSize();
void Display_RestoreWindowSize();
void Display_PrepareForDialog();
void Display_SetScreenSize(int32_t width, int32_t height);
void Display_GetScreenSize(int32_t* width, int32_t* height);
void Display_SetMultisample(int32_t level);
void Display_SetVSync(bool on);
bool Graphics_SupportsShaderModel2();
// Clears the current viewport (flags: 1 target, 2 depth, 4 stencil) inside
// the frame's open scene, nothing otherwise; depth clears to 1 and stencil to 0.
void ClearScreen(uint32_t colour, float depth, uint32_t stencil, uint32_t flags);

int32_t Display_GetWidth();
int32_t Display_GetHeight();
int32_t Display_GetFrequency();
int32_t Display_GetColourDepth();
bool Display_TestMode(int32_t width, int32_t height, int32_t frequency, int32_t bits);
bool Display_ChangeMode(int32_t width, int32_t height, int32_t frequency, int32_t bits);
bool Display_ChangeSize(int32_t width, int32_t height);
bool Display_ChangeFrequency(int32_t frequency);
bool Display_ChangeColourDepth(int32_t bits);
int32_t Display_GetMouseX();
int32_t Display_GetMouseY();
void Display_SetMouse(int32_t x, int32_t y);
void Display_MessageBox(const char* text);
// The pixel at (x, y) of what has been drawn, red in the low byte, alpha on
// top; 0 when nothing can be read.
uint32_t Screen_GetPixel(int32_t x, int32_t y);
void Graphics_Shutdown();
void Graphics_InitHook();
