// Start-up and shutdown of the input subsystem (Input_Init and Input_Quit of
// platform/PlatformInput.h).
#pragma once

#include "input/InputRecording.h"

// What "-record" or "-playback" asked for; Input_Init opens it.
void Input_SetRecordingRequest(InputRecordingMode mode, const char* name);
