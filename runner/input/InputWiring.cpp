// The input wiring: the window procedure hands keys, characters and mouse
// buttons to the input state; the gamepads start, stop and poll with it. Built into every program that links the runner
// (not archived).
#include "input/Gamepads.h"
#include "input/InputLifecycle.h"
#include "input/InputState.h"
#include "input/VirtualKeyTable.h"
#include "platform/PlatformWindow.h"

namespace {

const bool g_wired = [] {
    g_WindowBridges.keyDown = &Input_OnKeyDown;
    g_WindowBridges.keyUp = &Input_OnKeyUp;
    g_WindowBridges.character = &Input_OnChar;
    g_WindowBridges.mouseDown = &Input_OnMouseDown;
    g_WindowBridges.mouseUp = &Input_OnMouseUp;
    g_WindowBridges.mouseWheel = &Input_OnMouseWheel;
    g_WindowBridges.devicesChanged = &Gamepad_Scan;
    g_InputGamepads = InputDevices{&Gamepad_Init, &Gamepad_Quit};
    g_InputPollers.gamepads = &Gamepad_Poll;
    // The table is filled while the game loads, before input starts.
    g_InputVirtualKeys = InputDevices{nullptr, &VirtualKey_Free};
    g_InputPollers.virtualKeys = &VirtualKey_Update;
    return true;
}();

}  // namespace
