// Key events the game sends to the system (keyboard_key_press and friends)
// and the keyboard state it asks for (keyboard_check_direct):
// they come back as key messages through the backend's own pump. A backend
// that can inject installs `send`; without one the message goes straight to
// the window procedure.
#pragma once

#include <cstdint>

struct KeyInjection {
    void (*send)(int32_t virtualKey, bool down) = nullptr;
    // Whether Num Lock is toggled on now.
    bool (*numLockOn)() = nullptr;
    // Whether the key is held at this moment (the system's keyboard state).
    bool (*heldNow)(int32_t virtualKey) = nullptr;
};
extern KeyInjection g_KeyInjection;

void KeyInjection_Send(int32_t virtualKey, bool down);
bool KeyInjection_NumLockOn();
// The backend's keyboard state, else the window system's side-key record.
bool KeyInjection_HeldNow(int32_t virtualKey);
