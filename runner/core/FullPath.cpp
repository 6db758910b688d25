/*
 * Treats names as text: FullPath_Of splits a name into components and rebuilds it, and
 * FullPath_RemainderOffset compares names by prefix. Only FullPath_CurrentFolder asks the system.
 * The comparison resolves no "..", so it expects names that are already full.
 */
#include "core/FullPath.h"

#include <cerrno>
#include <unistd.h>
#include <vector>

std::string FullPath_Of(std::string_view name, std::string_view currentFolder) {
    std::string joined;
    const bool absolute = !name.empty() && (name[0] == '/' || name[0] == '\\');
    if (!absolute) {
        joined.assign(currentFolder);
        joined.push_back('/');
    }
    joined.append(name);
    // These views point into `joined`, which must stay unchanged until `full` is built. In
    // "/home/a", the name "../b\c" drops "a" and gives "/home/b/c".
    std::vector<std::string_view> parts;
    std::string_view rest(joined);
    while (!rest.empty()) {
        size_t end = rest.find_first_of("/\\");
        const std::string_view part = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string full;
    for (const std::string_view part : parts) {
        full.push_back('/');
        full.append(part);
    }
    return full.empty() ? std::string("/") : full;
}

std::string FullPath_CurrentFolder() {
    std::string folder(256, '\0');
    for (;;) {
        if (getcwd(folder.data(), folder.size()) != nullptr) {
            folder.resize(folder.find('\0'));
            return folder;
        }
        // ERANGE means the buffer was too small, so it doubles; other errors, or a size already
        // past 1 MiB, give up.
        if (errno != ERANGE || folder.size() > (1u << 20)) return std::string();
        folder.resize(folder.size() * 2);
    }
}

std::string FullPath_AsFolder(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder != "/") folder.push_back('/');
    return folder;
}

size_t FullPath_RemainderOffset(std::string_view path, std::string_view folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    if (folder.empty() || path.substr(0, folder.size()) != folder) return std::string_view::npos;
    // For "/home/a//b" in "/home/a/" this starts at 7 and ends at 9, the offset of "b".
    size_t rest = folder.size();
    // "/home/ab" does not lie inside "/home/a".
    if (folder != "/" && rest < path.size() && path[rest] != '/') return std::string_view::npos;
    while (rest < path.size() && path[rest] == '/') ++rest;
    return rest;
}
