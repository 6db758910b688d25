/*
 * Ends the process through a replaceable hook; without one, stdout is flushed before the normal
 * exit.
 */
#include "core/ProcessExit.h"

#include <cstdio>
#include <cstdlib>

namespace {
ProcessExitHook g_exitHook = nullptr;
}

void Process_Exit(int status) {
    if (g_exitHook != nullptr) {
        g_exitHook(status);
        return;
    }
    std::fflush(stdout);
    std::exit(status);
}

void Process_SetExitHook(ProcessExitHook hook) { g_exitHook = hook; }
