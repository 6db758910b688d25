// A minimal input state written by the window's messages: keys (virtual-key
// codes 0..255), the three mouse buttons and the wheel. The window procedure
// writes the pending copy between frames; each step takes it as the current
// copy, which the event stages read, and starts a new pending copy with the
// held keys and buttons kept. The input subsystem replaces it with the full
// state of recorded and played-back input.
#pragma once

#include <cstdint>

inline constexpr int32_t kWindowInputKeys = 256;
inline constexpr int32_t kWindowInputButtons = 3;

struct WindowInputState {
    bool keyHeld[kWindowInputKeys];
    bool keyPressed[kWindowInputKeys];
    bool keyReleased[kWindowInputKeys];
    bool buttonHeld[kWindowInputButtons];
    bool buttonPressed[kWindowInputButtons];
    bool buttonReleased[kWindowInputButtons];
    bool wheelUp;
    bool wheelDown;
};

void WindowInput_OnKeyDown(int32_t key, bool repeat);
void WindowInput_OnKeyUp(int32_t key);
void WindowInput_OnMouseDown(int32_t button);
void WindowInput_OnMouseUp(int32_t button);
void WindowInput_OnMouseWheel(int32_t delta);
// The step's input update: pending becomes current.
void WindowInput_Update();
const WindowInputState& WindowInput_Current();
// Both copies empty (start of a pass, tests).
void WindowInput_Clear();
