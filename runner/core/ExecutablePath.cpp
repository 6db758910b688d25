/*
 * Reads the process's own path on first request and caches it; an empty string is a cached
 * failure, no value means unread. Freeing or substituting the path invalidates pointers returned
 * earlier.
 */
#include "core/ExecutablePath.h"

#include <optional>
#include <string>
#include <unistd.h>

namespace {

std::optional<std::string> g_ExecutablePath;

std::string ReadExecutableLink() {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) return std::string();
        // readlink cuts silently, so a result filling all 256 bytes is retried with 512.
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

const char* GetExecutablePath() {
    if (!g_ExecutablePath) g_ExecutablePath = ReadExecutableLink();
    return g_ExecutablePath->c_str();
}

void ExecutablePath_Free() { g_ExecutablePath.reset(); }

void ExecutablePath_Use(const char* path) { g_ExecutablePath = path != nullptr ? path : ""; }
