// Key events the game sends to the system (keyboard_key_press and friends):
// they come back as key messages through the backend's own pump. A backend
// that can inject installs `send`; without one the message goes straight to
// the window procedure.
#pragma once

#include <cstdint>

struct KeyInjection {
    void (*send)(int32_t virtualKey, bool down) = nullptr;
    // Whether Num Lock is toggled on now.
    bool (*numLockOn)() = nullptr;
};
extern KeyInjection g_KeyInjection;

void KeyInjection_Send(int32_t virtualKey, bool down);
bool KeyInjection_NumLockOn();
