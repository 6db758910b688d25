// The code area's wiring: the routines it installs into the foundation. Built
// into every program that links the runner (not archived), so the hooks are in
// place before main runs.
#include "code/RuntimeError.h"
#include "core/CoreHooks.h"

namespace {

void RaiseCodeError(const char* message) { VM_Error("%s", message != nullptr ? message : ""); }

const bool g_wired = [] {
    Core_InstallHooks(CoreHooks{.raiseError = &RaiseCodeError});
    return true;
}();

}  // namespace
