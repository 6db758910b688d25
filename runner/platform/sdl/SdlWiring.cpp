// The SDL backend's wiring: the SDL window system serves the window and
// display layers; SDL game controllers and joysticks serve the pads. Built
// into every program linking this backend (not archived). The display tells
// the service built-ins its DPI and adapter.
#include "files/ServiceState.h"
#include "platform/sdl/SdlDisplayInfo.h"
#include "platform/sdl/SdlKeyInjection.h"
#include "platform/sdl/SdlPads.h"
#include "platform/sdl/SdlWindowSystem.h"

namespace {

const bool g_wired = [] {
    Platform_InstallWindowSystem(&SdlWindowSystem_Instance());
    Gamepad_SetBackend(&SdlGamepads_Instance());
    Joysticks_SetSource(&SdlJoysticks_Instance());
    SdlKeyInjection_Install();
    Service_SetDisplayInfoSource(DisplayInfoSource{.dpi = &SdlDisplay_Dpi, .adapter = &SdlDisplay_Adapter});
    return true;
}();

}  // namespace
