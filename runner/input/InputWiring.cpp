// The input wiring: the window procedure hands keys and mouse buttons to the
// input state. Built into every program that links the runner (not archived).
#include "input/WindowInput.h"
#include "platform/PlatformWindow.h"

namespace {

const bool g_wired = [] {
    g_WindowBridges.keyDown = &WindowInput_OnKeyDown;
    g_WindowBridges.keyUp = &WindowInput_OnKeyUp;
    g_WindowBridges.mouseDown = &WindowInput_OnMouseDown;
    g_WindowBridges.mouseUp = &WindowInput_OnMouseUp;
    g_WindowBridges.mouseWheel = &WindowInput_OnMouseWheel;
    return true;
}();

}  // namespace
