// The input wiring: the window procedure hands keys, characters and mouse
// buttons to the input state, and a change of devices rescans the gamepads.
// Built into every program that links the runner (not archived).
#include "input/Gamepads.h"
#include "input/InputState.h"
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
    return true;
}();

}  // namespace
