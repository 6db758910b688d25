#include "core/Console.h"

#include "core/DebugOutput.h"
#include "core/FormattedText.h"
#include "core/MemoryManager.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Holds an object that is constant-initialised and never destroyed, so the
// consoles work during other files' static initialisation and at exit.
template <class T>
union Immortal {
    template <class... Args>
    constexpr explicit Immortal(Args... args) : value(args...) {}
    ~Immortal() {}
    T value;
};

constinit Immortal<TConsole> g_normalConsoleObject{TConsole::LogFile::DebugOutput};
constinit Immortal<TConsole> g_errorConsoleObject{TConsole::LogFile::Output};

constinit char* g_outputFileName = nullptr;
constinit char* g_debugOutputFileName = nullptr;

void ReplaceFileName(char*& slot, const char* name) {
    char* copy = nullptr;
    if (name != nullptr) {
        const size_t size = std::strlen(name) + 1;
        copy = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(size), false));
        std::memcpy(copy, name, size);
    }
    char* old = slot;
    slot = copy;
    if (old != nullptr) MemoryManager_FreeBlock(old);
}

// Opened and closed per line so the log survives a crash; a file that cannot be
// opened is skipped for that line.
void AppendToLogFile(const char* fileName, const char* text) {
    if (fileName == nullptr) return;
    std::FILE* file = std::fopen(fileName, "a+");
    if (file == nullptr) return;
    std::fputs(text, file);
    std::fclose(file);
}

}  // namespace

tagIConsole* g_NormalConsole = &g_normalConsoleObject.value;
tagIConsole* g_ErrorConsole = &g_errorConsoleObject.value;

void Console_SetOutputFile(const char* name) { ReplaceFileName(g_outputFileName, name); }

void Console_SetDebugOutputFile(const char* name) { ReplaceFileName(g_debugOutputFileName, name); }

void TConsole::Output(const char* format, ...) {
    if (format == nullptr) return;

    char scratch[kConsoleLineBufferSize];
    va_list args;
    va_start(args, format);
    FormattedText text(scratch, format, args);
    va_end(args);

    std::fwrite(text.Text(), 1, text.Length(), stdout);
    char* line = text.Text();
    if (text.Length() >= kConsoleLineBufferSize) line[kConsoleLineBufferSize - 1] = '\0';
    if (Debug_IsLinkActive()) Debug_AppendOutput(line);
    AppendToLogFile(m_logFile == LogFile::DebugOutput ? g_debugOutputFileName : g_outputFileName, line);
    std::fflush(stdout);
}
