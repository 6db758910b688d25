#include "input/InputLifecycle.h"

#include <string>

#include "core/HookCensus.h"
#include "input/InputState.h"
#include "input/Joysticks.h"
#include "platform/PlatformInput.h"

InputDevices g_InputGamepads;
InputDevices g_InputVirtualKeys;
HOOK_CENSUS_TABLE(g_InputGamepads, "input.Gamepads", start, stop);
HOOK_CENSUS_TABLE(g_InputVirtualKeys, "input.VirtualKeys", start, stop);

namespace {

InputRecordingMode g_RequestedMode = InputRecordingMode::None;
std::string g_RequestedName;

void Run(void (*step)()) {
    if (step != nullptr) step();
}

}  // namespace

void Input_SetRecordingRequest(InputRecordingMode mode, const char* name) {
    g_RequestedMode = mode;
    g_RequestedName = name != nullptr ? name : "";
}

void Input_Init() {
    Input_ResetState();
    Input_ClearAll();
    if (g_RequestedMode != InputRecordingMode::None && !g_RequestedName.empty()) {
        InputRecording_Open(g_RequestedMode, g_RequestedName.c_str());
    }
    Run(g_InputVirtualKeys.start);
    Run(g_InputGamepads.start);
}

void Input_Quit() {
    Run(g_InputGamepads.stop);
    InputRecording_Close();
    Run(g_InputVirtualKeys.stop);
    if (Joysticks_Source() != nullptr) Joysticks_Source()->Close();
}
