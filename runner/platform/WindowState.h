// The state the window layer and the display layer share: sizes the window
// asks for and the device follows, the full-screen request, the resize
// countdown the frame loop runs, and the flags other running copies of the
// program would see (kept in this process only).
#pragma once

#include <cstdint>

struct WindowDisplayState {
    // Client size wanted by Window_SetSize or by the user's sizing; -1: none.
    int32_t wantedWidth = -1;
    int32_t wantedHeight = -1;
    // The back-buffer size remembered when going full screen; -1: none.
    int32_t restoreWidth = -1;
    int32_t restoreHeight = -1;
    // The windowed client size (the game header's window size at start).
    int32_t baseWidth = 0;
    int32_t baseHeight = 0;
    // The client size measured at every frame begin and set by resets.
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    // The size of the picture the client area shows, scaled to fit it, when
    // that is not the client's own size (a full-screen game in a window);
    // 0: the client's size. Mouse positions are given in its pixels.
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
    bool fullscreen = false;
    // The user has sized the window: the next reset leaves it where it is.
    bool userSized = false;
    bool sizeChanged = false;
};

// The shared section: full screen, focus, and a word cleared when the window goes.
struct SharedWindowSection {
    uint8_t fullscreen = 0;
    uint8_t focus = 1;
    uint8_t unused[2] = {0, 0};
    uint32_t word = 0;
};

extern WindowDisplayState g_WindowDisplay;
extern SharedWindowSection g_SharedSection;
// 0 idle; 1: the device is reset at the next frame begin; 2..10: frames to wait
// while the window takes its wanted size.
extern int32_t g_ResizeCountdown;

// Back to the start values (start of a pass, tests).
void WindowDisplayState_Reset();
