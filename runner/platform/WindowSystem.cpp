/*
 * Keeps two pointers and hands out the window system in use: a replacement wins over the installed
 * backend, and one must be set before the first request, or the program stops.
 */
#include "platform/WindowSystem.h"

#include <cstdlib>

#include "core/Console.h"

namespace {

// Null is a constant initialiser, so it is in place before wiring in other source files runs and
// cannot overwrite what that installs.
IWindowSystem* g_Installed = nullptr;
IWindowSystem* g_Replacement = nullptr;

}  // namespace

void Platform_InstallWindowSystem(IWindowSystem* system) { g_Installed = system; }

IWindowSystem& Platform_WindowSystem() {
    if (g_Replacement != nullptr) return *g_Replacement;
    if (g_Installed == nullptr) {
        // A program linked without a platform backend's wiring cannot show anything.
        g_ErrorConsole->Output("No platform backend is linked into this program\n");
        std::abort();
    }
    return *g_Installed;
}

void Platform_SetWindowSystem(IWindowSystem* system) { g_Replacement = system; }
