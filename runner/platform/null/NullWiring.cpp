// The null backend's wiring: its headless window system serves the window and
// display layers. Built into every program linking this backend (not archived).
#include "platform/null/NullWindowSystem.h"

namespace {

const bool g_wired = [] {
    Platform_InstallWindowSystem(&NullWindowSystem_Instance());
    return true;
}();

}  // namespace
