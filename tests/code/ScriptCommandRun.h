// Runs the built trv2-script on a file with either interpreter: its exit
// status and what it wrote to standard output (error reports, which name the
// interpreter's own messages, are left out).
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

enum class ScriptMode { kBytecode, kTree };

inline const char* ScriptModeName(ScriptMode mode) { return mode == ScriptMode::kBytecode ? "bytecode" : "tree"; }

struct ScriptCommandResult {
    int status = -1;
    std::string output;
};

// A shell command line's exit status and standard output.
inline ScriptCommandResult RunShellCommand(const std::string& command) {
    ScriptCommandResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline ScriptCommandResult RunScriptCommand(ScriptMode mode, const std::string& path, const std::string& arguments = "") {
    return RunShellCommand(std::string(TRV2_SCRIPT_PATH) + (mode == ScriptMode::kTree ? " --tree " : " ") + "'" + path +
                           "' " + arguments + " 2>/dev/null");
}
