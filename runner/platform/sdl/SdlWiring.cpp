// The SDL backend's wiring: the SDL window system serves the window and
// display layers. Built into every program linking this backend (not archived).
#include "platform/sdl/SdlWindowSystem.h"

namespace {

const bool g_wired = [] {
    Platform_InstallWindowSystem(&SdlWindowSystem_Instance());
    return true;
}();

}  // namespace
