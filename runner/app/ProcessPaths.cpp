/*
 * Cuts the folder out of a file path, and keeps the executable's and the game's folders, each
 * worked out on first request and held until reset.
 */
#include "app/internal/ProcessPaths.h"

#include "world/CommandLine.h"

#include <optional>

namespace {

std::optional<std::string> g_ExecutableDirectory;
std::optional<std::string> g_GameDirectory;

}  // namespace

std::string ProcessPaths_FolderOf(std::string_view path) {
    // A backslash counts only in a path without '/', and the folder ends in '/' either way:
    // "games\a.win" gives "games/", "a.win" an empty string.
    size_t separator = path.rfind('/');
    if (separator == std::string_view::npos) separator = path.rfind('\\');
    if (separator == std::string_view::npos) return std::string();
    std::string folder(path.substr(0, separator));
    folder.push_back('/');
    return folder;
}

const char* GetExecutableDirectory() {
    if (!g_ExecutableDirectory) g_ExecutableDirectory = ProcessPaths_FolderOf(GetExecutablePath());
    return g_ExecutableDirectory->c_str();
}

const char* GetGameDirectory() {
    // Later changes to gameFilePath go unseen until a reset, which also invalidates the pointer
    // returned here.
    if (!g_GameDirectory) g_GameDirectory = ProcessPaths_FolderOf(g_CommandLine.gameFilePath);
    return g_GameDirectory->c_str();
}

void ProcessPaths_ResetGameDirectory() { g_GameDirectory.reset(); }

void ProcessPaths_Free() {
    ExecutablePath_Free();
    g_ExecutableDirectory.reset();
    g_GameDirectory.reset();
}
