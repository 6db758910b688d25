/*
 * Routes error messages to one installed callback, or to the error console while none is
 * installed.
 */
#include "core/CoreHooks.h"

#include "core/Console.h"
#include "core/HookCensus.h"

namespace {

constinit CoreHooks g_hooks{};
HOOK_CENSUS_TABLE(g_hooks, "core.CoreHooks", raiseError);

}  // namespace

void Core_InstallHooks(const CoreHooks& hooks) {
    if (hooks.raiseError != nullptr) g_hooks.raiseError = hooks.raiseError;
}

void Core_RaiseError(const char* message) {
    if (g_hooks.raiseError != nullptr) {
        g_hooks.raiseError(message);
        return;
    }
    // A null message prints as empty text, since %s needs a valid string.
    g_ErrorConsole->Output("ERROR!!! :: %s\n", message != nullptr ? message : "");
}
