// Start-up and shutdown of the input subsystem (Input_Init and Input_Quit of
// platform/PlatformInput.h).
#pragma once

#include "input/InputRecording.h"

// What "-record" or "-playback" asked for; Input_Init opens it.
void Input_SetRecordingRequest(InputRecordingMode mode, const char* name);

// The devices the input subsystem starts and stops beside its state (gamepads,
// virtual keys); installed by their wiring.
struct InputDevices {
    void (*start)() = nullptr;
    void (*stop)() = nullptr;
};
extern InputDevices g_InputGamepads;
extern InputDevices g_InputVirtualKeys;
