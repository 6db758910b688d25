#include "app/ProcessPaths.h"

#include "world/CommandLine.h"

#include <optional>
#include <unistd.h>

namespace {

std::optional<std::string> g_ExecutablePath;
std::optional<std::string> g_ExecutableDirectory;
std::optional<std::string> g_GameDirectory;

std::string ReadExecutableLink() {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) return std::string();
        if (static_cast<size_t>(length) < path.size()) {
            path.resize(static_cast<size_t>(length));
            path.shrink_to_fit();
            return path;
        }
        // The link may have been cut: read again with more room.
        path.resize(path.size() * 2);
    }
}

}  // namespace

std::string ProcessPaths_FolderOf(std::string_view path) {
    size_t separator = path.rfind('/');
    if (separator == std::string_view::npos) separator = path.rfind('\\');
    if (separator == std::string_view::npos) return std::string();
    std::string folder(path.substr(0, separator));
    folder.push_back('/');
    return folder;
}

const char* GetExecutablePath() {
    if (!g_ExecutablePath) g_ExecutablePath = ReadExecutableLink();
    return g_ExecutablePath->c_str();
}

const char* GetExecutableDirectory() {
    if (!g_ExecutableDirectory) g_ExecutableDirectory = ProcessPaths_FolderOf(GetExecutablePath());
    return g_ExecutableDirectory->c_str();
}

const char* GetGameDirectory() {
    if (!g_GameDirectory) g_GameDirectory = ProcessPaths_FolderOf(g_CommandLine.gameFilePath);
    return g_GameDirectory->c_str();
}

void ProcessPaths_ResetGameDirectory() { g_GameDirectory.reset(); }

void ProcessPaths_Free() {
    g_ExecutablePath.reset();
    g_ExecutableDirectory.reset();
    g_GameDirectory.reset();
}
