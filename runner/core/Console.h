// Consoles: every log line of the runner goes through one of two process-wide
// consoles with a printf-style output operation; an error-stream console gathers
// the text of an error report in memory.
#pragma once

#include <cstddef>
#include <cstdint>

struct tagIConsole {
    virtual ~tagIConsole() = default;
    // A two-argument query kept for the console interface; every console answers true.
    virtual bool Query(int32_t, int32_t) { return true; }
    virtual void Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

// The normal console (progress and diagnostics) and the error console (run-time
// error reports). Both exist from program start.
extern tagIConsole* g_NormalConsole;
extern tagIConsole* g_ErrorConsole;

// Lines are cut to this buffer (terminating NUL included) before they go to a
// log file or to the debugger; standard output always receives the whole line.
inline constexpr size_t kConsoleLineBufferSize = 4096;

// A process-wide console: prints on standard output, mirrors to the debugger
// while its link is active and appends to its log file when that file is on.
class TConsole : public tagIConsole {
public:
    enum class LogFile : uint8_t { Output, DebugOutput };

    constexpr explicit TConsole(LogFile logFile) : m_logFile(logFile) {}

    __attribute__((format(printf, 2, 3))) void Output(const char* format, ...) override;

private:
    LogFile m_logFile;
};

// Log-file settings taken from the command line ("-output" / "-debugoutput").
// The name is copied; null turns the file off. Both are off by default.
void Console_SetOutputFile(const char* name);
void Console_SetDebugOutputFile(const char* name);
