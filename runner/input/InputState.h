// The input state game code reads. The window procedure writes the pending
// copy as messages arrive (device 0 only); once per frame, first thing in the
// step, Input_Update turns it into the current copy, which every keyboard and
// mouse built-in and the event stages read during that frame. Gamepads and
// virtual keys add to the current copy; a playback file replaces it.
#pragma once

#include <cstdint>

inline constexpr int32_t kInputKeys = 256;
inline constexpr int32_t kInputDevices = 10;
inline constexpr int32_t kInputButtons = 3;
inline constexpr int32_t kInputMouseEntries = kInputDevices * kInputButtons;
// UTF-16 units of keyboard_string, the terminating NUL included.
inline constexpr int32_t kKeyboardStringUnits = 1025;
// Typing the unit that would make the string this long restarts it.
inline constexpr int32_t kKeyboardStringRestart = 1023;

// The current copy. Everything but the per-device positions is one recorded frame.
struct InputFrame {
    uint16_t lastChar;
    uint16_t keyboardString[kKeyboardStringUnits];
    int32_t lastKey;
    int32_t currentKey;
    uint8_t keyDown[kInputKeys];
    uint8_t keyReleased[kInputKeys];
    uint8_t keyPressed[kInputKeys];
    int32_t mouseLastButton[kInputDevices];
    int32_t mouseButton[kInputDevices];
    // Entry device x 3 + button - 1.
    uint8_t mouseDown[kInputMouseEntries];
    uint8_t mouseReleased[kInputMouseEntries];
    uint8_t mousePressed[kInputMouseEntries];
    uint8_t wheelUp[kInputDevices];
    uint8_t wheelDown[kInputDevices];
    int32_t cursorX, cursorY;  // the system cursor on the screen
    int32_t recordedMouseX, recordedMouseY;
};

struct InputCurrent : InputFrame {
    int32_t stringLength;
    int32_t mouseX[kInputDevices];  // client coordinates
    int32_t mouseY[kInputDevices];
};

// Touch point 0 (the left mouse button), which virtual keys are hit by.
struct InputTouchPoint {
    uint32_t state;  // bit 31: touching
    int32_t x, y;
    int32_t last;
};
inline constexpr uint32_t kTouchDown = 0x80000003u;

// Bridges of the window procedure.
void Input_OnKeyDown(int32_t key, bool repeat);
void Input_OnKeyUp(int32_t key);
void Input_OnChar(uint16_t unit);
void Input_OnMouseDown(int32_t button);
void Input_OnMouseUp(int32_t button);
void Input_OnMouseWheel(int32_t delta);

// The step's first stage.
void Input_Update();
// Empties keys, strings and device 0's buttons in both copies (io_clear, dialogs).
void Input_ClearAll();
// Both copies, the keyboard map, the touch point and the first-update flag as at
// start-up (Input_Init, tests).
void Input_ResetState();
// Pending becomes current (the live part of Input_Update).
void Input_CopyPendingToCurrent();

const InputCurrent& Input_Current();
// The current copy for those who add to it (gamepads, virtual keys, playback).
InputCurrent& Input_CurrentForUpdate();
InputTouchPoint& Input_TouchPoint();

uint16_t Input_GetLastChar();
void Input_SetLastChar(uint16_t unit);
// The current string as UTF-8, in one buffer reused by the next call.
const char* Input_GetKeyboardString();
void Input_SetKeyboardString(const char* utf8);
int32_t Input_GetLastKey();
void Input_SetLastKey(int32_t key);
int32_t Input_GetCurrentKey();
void Input_SetCurrentKey(int32_t key);
bool Input_KeyDown(int32_t key);
bool Input_KeyPressed(int32_t key);
bool Input_KeyReleased(int32_t key);
void Input_ClearKey(int32_t key);
void Input_ClearKeys();
int32_t Input_GetMouseLastButton(int32_t device);
int32_t Input_GetMouseButton(int32_t device);
void Input_SetMouseLastButton(int32_t button, int32_t device);
void Input_SetMouseButton(int32_t button, int32_t device);
bool Input_MouseDown(int32_t button, int32_t device);
bool Input_MousePressed(int32_t button, int32_t device);
bool Input_MouseReleased(int32_t button, int32_t device);
bool Input_WheelUp(int32_t device);
bool Input_WheelDown(int32_t device);
void Input_ClearMouseButton(int32_t button, int32_t device);
// The device's client position; 0 outside devices 0-9.
int32_t Input_MouseClientX(int32_t device);
int32_t Input_MouseClientY(int32_t device);
int32_t Input_MapKey(int32_t key);
void Input_SetKeyMap(int32_t key, int32_t value);
void Input_ResetKeyMap();

// Device 0's last button := 0 in both copies (mouse_wait).
void Input_ForgetLastButton();
// What the window procedure recorded last (keyboard_wait, mouse_wait).
int32_t Input_PendingLastKey();
int32_t Input_PendingLastButton();
