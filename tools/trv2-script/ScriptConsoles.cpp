/*
 * Formats printf-style messages, handing the variable arguments on to vprintf for standard output
 * or vfprintf for standard error.
 */
#include "ScriptConsoles.h"

#include <cstdarg>
#include <cstdio>

namespace script_command {

void StdoutConsole::Output(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

void StderrConsole::Output(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

}  // namespace script_command
