// The developer overlay drawn over the game at the end of every frame: the
// timing bars and frame-rate line, the information panel with its menu (opened
// by click gestures), and the audio views. It also measures the frame rate
// behind `fps_real` every frame. What it needs of input, the room and audio it
// gets through the host that the world installs.
#pragma once

#include <cstddef>
#include <cstdint>

struct DebugOverlayHost {
    // Device 0's mouse in window client pixels; true when its left button was
    // released in this frame.
    bool (*leftReleased)(int32_t* windowX, int32_t* windowY) = nullptr;
    // The current room's size, or the first view's port size when views are on
    // and the first view is visible.
    void (*gameSize)(int32_t* width, int32_t* height) = nullptr;
    // The panel's game line; false when the game has no header.
    bool (*gameLine)(char* out, size_t capacity) = nullptr;
    void (*drawAudioVoices)() = nullptr;
    void (*drawAudioSync)() = nullptr;
    // True while the remote debugger holds the game paused.
    bool (*debuggerPaused)() = nullptr;
};

void DebugOverlay_SetHost(const DebugOverlayHost& host);
const DebugOverlayHost& DebugOverlay_Host();

// One step of a click gesture: a cell of a 10 x 10 grid over the application
// surface, and how many cells off a click may land.
struct GestureStep {
    int32_t column, row, tolerance;
};
inline constexpr int32_t kOpeningGestureLength = 7;
inline constexpr int32_t kMenuGestureLength = 8;
extern const GestureStep kOpeningGesture[kOpeningGestureLength];
extern const GestureStep kMenuGesture[kMenuGestureLength];

// The overlay's panel line that names the runner.
inline constexpr char kOverlayRunnerLine[] = "trv2 runner - Linux x86-64";

void DebugOverlay_Init();
// Forgets the font texture (its texture list was emptied) and the gesture progress.
void DebugOverlay_Reset();
// From the end of the frame's scene, after its drawing is flushed.
void DebugOverlay_EndFrame();
void DebugOverlay_HandleInput();
// Feeds one release at game position (x, y) to a gesture; true when it completed.
bool DebugOverlay_MatchGesture(int32_t* progress, const GestureStep* steps, int32_t length, int32_t x, int32_t y);
bool DebugOverlay_PointInRect(int32_t x, int32_t y, int32_t w, int32_t h);
int32_t DebugOverlay_GestureProgress();
void DebugOverlay_BeginDraw();
void DebugOverlay_EndDraw();
void DebugOverlay_DrawPanel();
// A filled rectangle; the colour is passed on as it is.
void DebugOverlay_DrawRect(float x, float y, float w, float h, uint32_t colour);

// Helpers of the overlay's drawers.
// 0xAABBGGRR as game code gives it into the device's 0xAARRGGBB.
constexpr uint32_t DebugOverlay_DeviceColour(uint32_t colour) {
    return (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
}
void DebugOverlay_FillQuad(float left, float top, float right, float bottom, float depth, uint32_t deviceColour);
// The application surface's size (the back buffer's without one).
void DebugOverlay_SurfaceSize(int32_t* width, int32_t* height);
bool DebugOverlay_DebuggerHoldsGame();
// The debug font's texture id, made when missing; -1 without a device.
int32_t DebugFont_TextureId();
