/*
 * Makes sure a file's folder exists: the path is cut at its last separator, then recursion creates
 * the missing parents outermost first, with stat deciding what already counts as a folder.
 */
#include "core/Folders.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// The last separator: '\' first, '/' only when the name has no '\'.
const char* LastSeparator(const char* path) {
    const char* separator = std::strrchr(path, '\\');
    return separator != nullptr ? separator : std::strrchr(path, '/');
}

}  // namespace

bool DirectoryExistsUTF8(const char* path) {
    struct stat info;
    return path != nullptr && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool CreateDirectoryChain(const char* path) {
    if (path == nullptr || path[0] == '\0') return false;
    std::string folder(path);
    for (char& c : folder) {
        if (c == '\\') c = '/';
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (DirectoryExistsUTF8(folder.c_str())) return true;
    const size_t parent = folder.rfind('/');
    // For "/a/b" this recurses into "/a", whose only slash is at 0, so the recursion stops there
    // and mkdir makes "/a" before "/a/b".
    if (parent != std::string::npos && parent > 0 && !CreateDirectoryChain(folder.substr(0, parent).c_str())) {
        return false;
    }
    // EEXIST counts as success only if a folder is there, as when another process made it after
    // the check above.
    return mkdir(folder.c_str(), 0777) == 0 || (errno == EEXIST && DirectoryExistsUTF8(folder.c_str()));
}

void CreateDirectoryForFile(const char* path) {
    if (path == nullptr) return;
    const char* separator = LastSeparator(path);
    if (separator == nullptr || separator == path) return;
    CreateDirectoryChain(std::string(path, static_cast<size_t>(separator - path)).c_str());
}
