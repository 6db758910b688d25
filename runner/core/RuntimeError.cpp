/*
 * Sends run-time errors to the error console and ends the process for fatal ones. An installed
 * exit hook may return, and then both functions return to their caller.
 */
#include "core/RuntimeError.h"

#include "core/Console.h"
#include "core/ProcessExit.h"

#include <cstdarg>
#include <cstdio>

namespace {
constexpr int kFatalExitStatus = 1;
}

void Code_Error_Report(const char* message, bool fatal) {
    g_ErrorConsole->Output("%s\n", message != nullptr ? message : "");
    if (fatal) Process_Exit(kFatalExitStatus);
}

void VM_Error(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Code_Error_Report(text, true);
}
