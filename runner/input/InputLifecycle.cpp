/*
 * Starts and stops the input subsystem; a recording request must be stored before Input_Init,
 * which resets the state and then opens the file.
 */
#include "input/InputLifecycle.h"

#include <string>

#include "input/Gamepads.h"
#include "input/InputState.h"
#include "input/Joysticks.h"
#include "input/VirtualKeyTable.h"
#include "platform/PlatformInput.h"

namespace {

InputRecordingMode g_RequestedMode = InputRecordingMode::None;
std::string g_RequestedName;

}  // namespace

void Input_SetRecordingRequest(InputRecordingMode mode, const char* name) {
    g_RequestedMode = mode;
    // A null name becomes empty, which Input_Init treats as no request.
    g_RequestedName = name != nullptr ? name : "";
}

void Input_Init() {
    Input_ResetState();
    Input_ClearAll();
    if (g_RequestedMode != InputRecordingMode::None && !g_RequestedName.empty()) {
        InputRecording_Open(g_RequestedMode, g_RequestedName.c_str());
    }
    // The virtual keys need no start: the game's own calls fill their table.
    Gamepad_Init();
}

void Input_Quit() {
    Gamepad_Quit();
    InputRecording_Close();
    VirtualKey_Free();
    // With no joystick source there is nothing to close.
    if (Joysticks_Source() != nullptr) Joysticks_Source()->Close();
}
