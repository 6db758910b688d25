// The keyboard, mouse and joystick built-ins (the input share of the
// interaction family) and the device_mouse_* built-ins of the service family.
#pragma once

#include <cstdint>

void RegisterInputInteractionFunctions();
// The service family registers the Quilo_ names and the device_ names apart,
// each group at its place.
void RegisterQuiloMouseFunctions();
void RegisterDeviceMouseFunctions();

// How the built-ins empty the message queue (the world installs its pump,
// which also ends the game on a quit message). True when the game is to end.
struct InputPumpServices {
    bool (*pump)() = nullptr;
};
extern InputPumpServices g_InputPumpServices;
