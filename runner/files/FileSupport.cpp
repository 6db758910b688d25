/*
 * Does the folder, attribute, name-splitting and search work behind the file built-ins with POSIX
 * calls. Name splitting is plain text work that rests mostly on one rule for the last separator
 * and never touches the disk. Deletion and search walk open folders and look at entries relative
 * to the folder's descriptor, without following links. A search runs the save mask and then the
 * game mask over one shared set of seen names, so a name found in both places is listed once.
 */
#include "files/FileSupport.h"

#include "core/FullPath.h"
#include "core/TaggedValue.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace {

// Works from the stat data and the bare name, so `name` must not hold a folder part: the hidden
// bit depends on its first character.
int32_t AttributesOf(const struct stat& info, const char* name) {
    int32_t bits = 0;
    if (S_ISDIR(info.st_mode)) bits |= kAttrFolder;
    if (S_ISREG(info.st_mode)) bits |= kAttrArchive;
    if ((info.st_mode & S_IWUSR) == 0) bits |= kAttrReadOnly;
    if (name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) bits |= kAttrHidden;
    return bits;
}

// Empties the open folder (the descriptor is taken over).
bool DeleteBelow(int folder) {
    DIR* listing = fdopendir(folder);
    if (listing == nullptr) {
        // fdopendir takes over the descriptor only when it succeeds, so on failure it must be
        // closed here.
        close(folder);
        return false;
    }
    bool complete = true;
    while (complete) {
        // readdir returns null both at the end and on an error; only errno tells them apart, so it
        // is cleared before each call.
        errno = 0;
        const dirent* entry = readdir(listing);
        if (entry == nullptr) {
            complete = errno == 0;
            break;
        }
        // Following ".." would empty the parent folder, and "." would recurse into the same folder
        // without end.
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        struct stat info;
        if (fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            complete = false;
        } else if (S_ISDIR(info.st_mode)) {
            // A read-only folder is opened up so that its entries can go.
            if ((info.st_mode & S_IWUSR) == 0) fchmodat(folder, entry->d_name, info.st_mode | S_IRWXU, 0);
            // O_NOFOLLOW makes the open fail if the entry has become a link since it was examined,
            // so the deletion stays inside the tree.
            const int child = openat(folder, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            complete = child >= 0 && DeleteBelow(child) && unlinkat(folder, entry->d_name, AT_REMOVEDIR) == 0;
        } else {
            complete = unlinkat(folder, entry->d_name, 0) == 0;
        }
    }
    // Also closes `folder`, which belongs to the listing by now.
    closedir(listing);
    return complete;
}

bool IsParentOrSelf(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// Windows reads a final "*.*" as every name, with or without a dot.
std::string PatternFor(std::string pattern) {
    // Cuts the last two characters: "save*.*" becomes "save*", which also matches a name without a
    // dot.
    if (pattern.size() >= 3 && pattern.compare(pattern.size() - 3, 3, "*.*") == 0) pattern.resize(pattern.size() - 2);
    return pattern;
}

// Folders are listed only on request. Without any other bit each non-folder entry passes; with
// some, an entry needs at least one of them. So 0 lists plain files, 16 adds folders, and 1 lists
// only read-only files.
bool Taken(int32_t entryBits, int32_t requested) {
    if ((entryBits & kAttrFolder) != 0) return (requested & kAttrFolder) != 0;
    return (requested & ~kAttrFolder) == 0 || (requested & entryBits) != 0;
}

void CollectMask(std::vector<std::string>& names, std::unordered_set<std::string>& listed, const char* mask,
                 int32_t requested) {
    if (mask == nullptr || mask[0] == '\0') return;
    const std::string full(mask);
    const size_t slash = full.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : full.substr(0, slash));
    const std::string pattern = PatternFor(slash == std::string::npos ? full : full.substr(slash + 1));
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) return;
    const int folderFd = dirfd(listing);
    while (const dirent* entry = readdir(listing)) {
        // With no flags, '*' also matches a leading dot, so hidden names get through to the
        // attribute filter. Matching is case-sensitive.
        if (IsParentOrSelf(entry->d_name) || fnmatch(pattern.c_str(), entry->d_name, 0) != 0) continue;
        struct stat info;
        if (fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!Taken(AttributesOf(info, entry->d_name) & kAttrMask, requested)) continue;
        // insert reports whether the name is new; only then is it added, in the order the folder
        // gives its entries, which is not sorted.
        if (listed.insert(entry->d_name).second) names.emplace_back(entry->d_name);
    }
    closedir(listing);
}

}  // namespace

// stat follows links, so a link to a regular file counts as existing, whereas FileAttributes
// describes the link itself.
bool FileExistsA(const char* path) {
    struct stat info;
    return path != nullptr && path[0] != '\0' && stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

int32_t FileAttributes(const char* path) {
    struct stat info;
    if (path == nullptr || path[0] == '\0' || lstat(path, &info) != 0) return 0;
    const std::string name = FileName_GetName(path);
    return AttributesOf(info, name.c_str()) & kAttrMask;
}

bool DeleteDirectoryTree(const char* path) {
    if (path == nullptr || path[0] == '\0') return false;
    // A path that is itself a link is refused here, so its target is not emptied.
    const int folder = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return false;
    return DeleteBelow(folder) && rmdir(path) == 0;
}

// With both kinds present the '\' wins even if a '/' comes later: for "a\b/c" the position is 1.
size_t FileName_LastSeparator(const std::string& path) {
    const size_t backslash = path.rfind('\\');
    return backslash != std::string::npos ? backslash : path.rfind('/');
}

std::string FileName_GetDirectory(const std::string& path) {
    const size_t separator = FileName_LastSeparator(path);
    if (separator == std::string::npos || separator == 0) return std::string();
    return path.substr(0, separator);
}

std::string FileName_GetName(const std::string& path) {
    const size_t separator = FileName_LastSeparator(path);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string FileName_GetDrive(const std::string&) { return std::string(); }

std::string FileName_GetExtension(const std::string& path) {
    const size_t separator = path.find_last_of("/\\");
    const size_t start = separator == std::string::npos ? 0 : separator + 1;
    const size_t dot = path.rfind('.');
    // A dot before the last separator belongs to a folder name: "v1.2/readme" has no extension.
    if (dot == std::string::npos || dot < start) return std::string();
    return path.substr(dot);
}

char* GetWorkingDirectoryCopy() { return VM_CopyString(FullPath_CurrentFolder().c_str()); }

void FileFind_Collect(std::vector<std::string>& names, const char* saveMask, const char* readMask, int32_t attributes) {
    // Starts from the names already in the list, so that these are not added again either.
    std::unordered_set<std::string> listed(names.begin(), names.end());
    CollectMask(names, listed, saveMask, attributes);
    CollectMask(names, listed, readMask, attributes);
}
