/*
 * Starts child processes, either a named program or the desktop opener, and collects them when
 * they end. Both launchers check the target, look the program up and then go through Spawn. A
 * child that is not waited for is kept in a shared list, which Launch_ReapChildren empties of
 * finished entries before the next launch. No lock guards that list or the message pump pointer.
 */
#include "files/ProgramLaunch.h"

#include "core/Console.h"
#include "core/Timer.h"
#include "core/HookCensus.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr uint32_t kWaitPollMilliseconds = 50;

void (*g_MessagePump)() = nullptr;
HOOK_CENSUS_TABLE(g_MessagePump, "files.LaunchMessagePump", pump);
// Also holds programs ExecuteProcess started without waiting. A finished child stays a zombie
// until waitpid collects it, so its id must be kept.
std::vector<pid_t> g_OpenerChildren;

bool LogsInsteadOfOpening() {
    const char* value = std::getenv("TRV2_LOG_SHELL_OPEN");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

// Starts argv[0] from PATH; the child's id, or -1.
pid_t Spawn(const std::vector<std::string>& arguments, const char* folder) {
    // These pointers borrow the strings in `arguments`, which must stay unchanged until the spawn
    // call returns; the null added last ends the vector.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The folder change happens in the child only; the runner's own current folder stays as it
    // was.
    if (folder != nullptr && folder[0] != '\0') posix_spawn_file_actions_addchdir_np(&actions, folder);
    pid_t child = -1;
    const int status = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return status == 0 ? child : -1;
}

// posix_spawnp reports a missing program only through the child's exit code
// 127 on some systems; the program is looked up first so that a missing one
// fails at once.
bool ProgramFound(const std::string& program) {
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The test admits start == size so that an empty last entry is still tried: "/bin:" looks in
    // "/bin" and then in ".".
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        if (access((folder + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

bool SafeTarget(const char* target) { return target != nullptr && target[0] != '\0' && target[0] != '-'; }

}  // namespace

std::vector<std::string> Launch_SplitArguments(const char* text) {
    std::vector<std::string> arguments;
    if (text == nullptr) return arguments;
    const char* p = text;
    while (*p != '\0') {
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == '\0') break;
        std::string argument;
        bool quoted = false;
        // Blanks end an argument only outside quotes, and an unclosed group runs to the end of the
        // text. A bare "" still yields an argument, an empty one.
        while (*p != '\0' && (quoted || (*p != ' ' && *p != '\t'))) {
            if (*p == '\\') {
                size_t slashes = 0;
                while (*p == '\\') ++slashes, ++p;
                if (*p == '"') {
                    argument.append(slashes / 2, '\\');
                    // Three backslashes and a quote give one backslash and a literal quote. After
                    // an even number the quote is left unread, and the next pass opens or closes
                    // the group with it.
                    if (slashes % 2 == 1) {
                        argument.push_back('"');
                        ++p;
                    }
                } else {
                    argument.append(slashes, '\\');
                }
            } else if (*p == '"') {
                // The group stays open after a doubled quote, so "a""b" becomes a"b as one
                // argument.
                if (quoted && p[1] == '"') {
                    argument.push_back('"');
                    p += 2;
                } else {
                    quoted = !quoted;
                    ++p;
                }
            } else {
                argument.push_back(*p++);
            }
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

void Launch_SetMessagePump(void (*pump)()) { g_MessagePump = pump; }

void Launch_ReapChildren() {
    // With WNOHANG, 0 means still running and keeps the entry. A finished child's id and an error
    // both drop it, so an id that can no longer be waited for does not linger.
    std::erase_if(g_OpenerChildren, [](pid_t child) { return waitpid(child, nullptr, WNOHANG) != 0; });
}

bool ShellOpen(const char* file, const char* parameters, const char* folder) {
    if (!SafeTarget(file)) return false;
    // Tested before the lookup, so logging works where xdg-open is not installed.
    if (LogsInsteadOfOpening()) {
        g_NormalConsole->Output("ShellOpen: %s\n", file);
        return true;
    }
    Launch_ReapChildren();
    if (!ProgramFound("xdg-open")) return false;
    const pid_t child = Spawn({"xdg-open", file}, folder);
    if (child < 0) return false;
    g_OpenerChildren.push_back(child);
    return true;
}

bool ExecuteProcess(const char* program, const char* arguments, const char* folder, bool wait) {
    if (!SafeTarget(program) || !ProgramFound(program)) return false;
    std::vector<std::string> argv{program};
    for (std::string& argument : Launch_SplitArguments(arguments)) argv.push_back(std::move(argument));
    Launch_ReapChildren();
    const pid_t child = Spawn(argv, folder);
    if (child < 0) return false;
    if (!wait) {
        g_OpenerChildren.push_back(child);
        return true;
    }
    for (;;) {
        // Polling instead of blocking lets the pump run between checks. This child is not in
        // g_OpenerChildren, so a reap during the pump cannot collect it first.
        const pid_t done = waitpid(child, nullptr, WNOHANG);
        // An interrupted call is tried again after the next sleep; another error ends the wait,
        // and the result is still true because the program did start.
        if (done == child || (done < 0 && errno != EINTR)) break;
        if (g_MessagePump != nullptr) g_MessagePump();
        Thread_Sleep(kWaitPollMilliseconds);
    }
    return true;
}
