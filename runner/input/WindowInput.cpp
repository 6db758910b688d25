/*
 * Turns window messages into held states and one-step press and release flags. The message
 * handlers write only to g_Pending, and WindowInput_Update publishes it as g_Current, the copy
 * that WindowInput_Current returns. A key that goes down and up between two updates shows up as
 * pressed and released in the same step, with held false.
 */
#include "input/WindowInput.h"

namespace {

WindowInputState g_Pending{};
WindowInputState g_Current{};

bool ValidKey(int32_t key) { return key >= 0 && key < kWindowInputKeys; }

bool ValidButton(int32_t button) { return button >= 1 && button <= kWindowInputButtons; }

}  // namespace

void WindowInput_OnKeyDown(int32_t key, bool repeat) {
    if (!ValidKey(key)) return;
    // A second down without an up adds no new press, and a repeat only keeps the key held.
    if (!repeat && !g_Pending.keyHeld[key]) g_Pending.keyPressed[key] = true;
    g_Pending.keyHeld[key] = true;
}

void WindowInput_OnKeyUp(int32_t key) {
    if (!ValidKey(key)) return;
    if (g_Pending.keyHeld[key]) g_Pending.keyReleased[key] = true;
    g_Pending.keyHeld[key] = false;
}

void WindowInput_OnMouseDown(int32_t button) {
    if (!ValidButton(button)) return;
    // Buttons count from 1 and the arrays from 0, so button 3 uses slot 2.
    if (!g_Pending.buttonHeld[button - 1]) g_Pending.buttonPressed[button - 1] = true;
    g_Pending.buttonHeld[button - 1] = true;
}

void WindowInput_OnMouseUp(int32_t button) {
    if (!ValidButton(button)) return;
    if (g_Pending.buttonHeld[button - 1]) g_Pending.buttonReleased[button - 1] = true;
    g_Pending.buttonHeld[button - 1] = false;
}

void WindowInput_OnMouseWheel(int32_t delta) {
    if (delta > 0) g_Pending.wheelUp = true;
    if (delta < 0) g_Pending.wheelDown = true;
}

void WindowInput_Update() {
    // The copy must come before the clearing, or the step would never see a press.
    g_Current = g_Pending;
    for (int32_t key = 0; key < kWindowInputKeys; ++key) g_Pending.keyPressed[key] = g_Pending.keyReleased[key] = false;
    for (int32_t button = 0; button < kWindowInputButtons; ++button) {
        g_Pending.buttonPressed[button] = g_Pending.buttonReleased[button] = false;
    }
    g_Pending.wheelUp = g_Pending.wheelDown = false;
}

const WindowInputState& WindowInput_Current() { return g_Current; }

void WindowInput_Clear() {
    g_Pending = WindowInputState{};
    g_Current = WindowInputState{};
}
