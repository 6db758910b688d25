// Files whose names use '@' as a folder separator (as some archives deliver
// them) are moved into real folders before the first pass.
#include "world/RunState.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kAtSeparator = '@';

// Only the owner's plain, visible, writable files are moved.
bool IsMovableFile(const std::string& path, std::string_view name) {
    if (name.empty() || name.front() == '.') return false;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return (info.st_mode & S_IWUSR) != 0;
}

// The parts between the '@'s; empty when any part is empty, "." or "..", which
// would name the folder itself, its parent, or the root.
std::vector<std::string_view> SafeParts(std::string_view name) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = name.find(kAtSeparator, start);
        const std::string_view part = name.substr(start, at == std::string_view::npos ? std::string_view::npos
                                                                                       : at - start);
        if (part.empty() || part == "." || part == "..") return {};
        parts.push_back(part);
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

// Renames without replacing an existing file; where the file system cannot
// refuse a replacement by itself, a hard link does the same.
bool MoveWithoutReplacing(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (link(from.c_str(), to.c_str()) != 0) return false;
    return unlink(from.c_str()) == 0;
}

bool MoveIntoFolders(const std::string& folder, std::string_view name) {
    const std::vector<std::string_view> parts = SafeParts(name);
    if (parts.empty()) return false;
    std::string target = folder;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        target.append(parts[i]);
        // An existing folder is fine; any other failure shows in the move.
        mkdir(target.c_str(), 0777);
        target.push_back('/');
    }
    target.append(parts.back());
    return MoveWithoutReplacing(folder + std::string(name), target);
}

}  // namespace

int32_t Runner_MoveAtNamedFiles(const char* folder) {
    if (folder == nullptr) return 0;
    DIR* directory = opendir(folder);
    if (directory == nullptr) return 0;
    std::string prefix(folder);
    if (!prefix.empty() && prefix.back() != '/') prefix.push_back('/');
    // The names are taken first: moving files while listing would change the listing.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(directory)) {
        const std::string_view name(entry->d_name);
        if (name.find(kAtSeparator) != std::string_view::npos) names.emplace_back(name);
    }
    closedir(directory);
    int32_t moved = 0;
    for (const std::string& name : names) {
        if (IsMovableFile(prefix + name, name) && MoveIntoFolders(prefix, name)) ++moved;
    }
    return moved;
}
