#include "core/GameFiles.h"

#include "core/Console.h"
#include "core/FileReplacement.h"
#include "core/Folders.h"
#include "core/FullPath.h"
#include "core/MemoryManager.h"
#include "core/SaveArea.h"
#include "core/TaggedValue.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

AllowedName* ReadAllowList = nullptr;
AllowedName* SaveAllowList = nullptr;

namespace {

// Full names ending in '/'; empty until the loader hands them over.
std::string g_GameFolder;
std::string g_WorkingFolder;

constexpr size_t kNotInside = std::string_view::npos;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

bool EntryMatches(const AllowedName& entry, std::string_view fullName) {
    const std::string_view text(entry.text);
    if (entry.prefix == 0) return EqualIgnoringAsciiCase(fullName, text);
    return fullName.size() >= text.size() && EqualIgnoringAsciiCase(fullName.substr(0, text.size()), text);
}

// The game folder for reading: the one handed over, else the current folder
// (a game file without a folder lies there).
std::string GameFolderOr(const std::string& currentFolder) {
    return g_GameFolder.empty() ? FullPath_AsFolder(currentFolder) : g_GameFolder;
}

// `folder` (ending in '/') joined with a remainder; the folder alone without its
// last '/' when the remainder is empty.
std::string Join(const std::string& folder, std::string_view remainder) {
    if (remainder.empty()) return folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
    return folder + std::string(remainder);
}

// Writes the result when it fits (with its terminator); else refuses.
bool Deliver(char* out, size_t capacity, const std::string& result) {
    if (out == nullptr || capacity == 0) return false;
    if (result.empty() || result.size() + 1 > capacity) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, result.c_str(), result.size() + 1);
    return true;
}

bool Refuse(char* out, size_t capacity) {
    if (out != nullptr && capacity > 0) out[0] = '\0';
    return false;
}

bool IsAbsoluteName(const char* name) { return name[0] == '/' || name[0] == '\\'; }

// The save rules; the empty text when refused. `absolute`: the name was given
// as a full name. `formerPlace` receives the place earlier versions gave such a
// name when that differs from the result (else it is emptied).
std::string SaveResultFor(const std::string& full, const std::string& currentFolder, bool absolute,
                          std::string* formerPlace) {
    formerPlace->clear();
    const bool listed = AllowList_Contains(SaveAllowList, full.c_str());
    const char* prefix = SavePrePend();
    std::string result;
    if (prefix != nullptr) {
        const std::string saveArea(prefix);
        const auto inSaveArea = [&](size_t rest) { return Join(saveArea, std::string_view(full).substr(rest)); };
        const size_t inCurrent = FullPath_RemainderOffset(full, currentFolder);
        const size_t inWorking = FullPath_RemainderOffset(full, g_WorkingFolder);
        size_t rest;
        // A name already in the save area is kept first: the current folder often
        // lies above the save area (the home folder), and moving such a name
        // again would nest the save area in itself.
        if ((rest = FullPath_RemainderOffset(full, saveArea)) != kNotInside) {
            result = inSaveArea(rest);
        } else if (absolute && !g_WorkingFolder.empty() && inWorking != kNotInside) {
            // A full name in the game's own folder (one built from
            // working_directory) gets the same place from any start folder: a
            // current folder above the game's would otherwise add the folders
            // in between, and the player's files would depend on how the game
            // was started.
            result = inSaveArea(inWorking);
            if (inCurrent != kNotInside && inSaveArea(inCurrent) != result) *formerPlace = inSaveArea(inCurrent);
        } else if (inCurrent != kNotInside) {
            result = inSaveArea(inCurrent);
        } else if (!g_WorkingFolder.empty() && inWorking != kNotInside) {
            result = inSaveArea(inWorking);
        }
        if (!result.empty()) {
            if (listed) g_NormalConsole->Output("Warning! Save location - redirected to: '%s'\n", result.c_str());
            return result;
        }
    }
    if (listed) return full;
    return std::string();
}

std::string ReadResultFor(const std::string& full, const std::string& currentFolder) {
    const std::string gameFolder = GameFolderOr(currentFolder);
    size_t rest;
    if ((rest = FullPath_RemainderOffset(full, currentFolder)) != kNotInside) {
        if (FullPath_RemainderOffset(full, gameFolder) != kNotInside) return full;
        return Join(gameFolder, std::string_view(full).substr(rest));
    }
    if ((rest = FullPath_RemainderOffset(full, g_WorkingFolder)) != kNotInside) {
        return Join(gameFolder, std::string_view(full).substr(rest));
    }
    if (AllowList_Contains(ReadAllowList, full.c_str())) return full;
    return std::string();
}

// What lies at a name, its last component taken as it is (a link is not followed).
enum class EntryKind { Missing, File, Folder, Link, Pipe, Device, Socket };

EntryKind KindOf(const struct stat& info) {
    if (S_ISREG(info.st_mode)) return EntryKind::File;
    if (S_ISDIR(info.st_mode)) return EntryKind::Folder;
    if (S_ISLNK(info.st_mode)) return EntryKind::Link;
    if (S_ISFIFO(info.st_mode)) return EntryKind::Pipe;
    if (S_ISSOCK(info.st_mode)) return EntryKind::Socket;
    return EntryKind::Device;
}

EntryKind EntryAt(const char* path) {
    struct stat info;
    return lstat(path, &info) == 0 ? KindOf(info) : EntryKind::Missing;
}

// Links, pipes, devices and sockets are never a file of the game: a pipe or a
// device would block or never end, a link could lead anywhere.
bool IsNeverAFile(EntryKind kind) {
    return kind == EntryKind::Link || kind == EntryKind::Pipe || kind == EntryKind::Device ||
           kind == EntryKind::Socket;
}

void SayNotAFile(const char* path, EntryKind kind) {
    const char* what = "";
    switch (kind) {
        case EntryKind::Link:
            g_NormalConsole->Output("Error! '%s' is a symbolic link: it is not followed\n", path);
            return;
        case EntryKind::Folder: what = "a folder"; break;
        case EntryKind::Pipe: what = "a named pipe"; break;
        case EntryKind::Device: what = "a device"; break;
        case EntryKind::Socket: what = "a socket"; break;
        case EntryKind::Missing:
        case EntryKind::File: return;
    }
    g_NormalConsole->Output("Error! '%s' is %s, not a file: it is not opened\n", path, what);
}

// The place the file system takes for `path`: its deepest part that exists
// with every link resolved, then the rest as written (nothing there yet, so
// no link either). Empty when that cannot be told: a part that exists but
// does not resolve (a dangling link, a folder that cannot be searched).
std::string PlaceThroughLinks(std::string head) {
    std::string tail;
    char real[PATH_MAX];
    for (;;) {
        if (realpath(head.c_str(), real) != nullptr) {
            std::string place(real);
            if (tail.empty()) return place;
            return place == "/" ? "/" + tail : place + "/" + tail;
        }
        struct stat info;
        if (lstat(head.c_str(), &info) == 0 || head == "/") return std::string();
        const size_t slash = head.rfind('/');
        if (slash == std::string::npos) return std::string();
        tail = tail.empty() ? head.substr(slash + 1) : head.substr(slash + 1) + "/" + tail;
        head = slash == 0 ? std::string("/") : head.substr(0, slash);
    }
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A result inside `root` (the save area or the game folder, ending in '/')
// is used only when its folder is still inside the root once the links on the
// way are followed, and its last name is no link, pipe, device or socket (the
// root itself may be a link: the player may keep the save area elsewhere).
// Says why when it is refused.
bool StaysInside(const std::string& result, const std::string& root, const char* rootName) {
    if (FullPath_RemainderOffset(result, root) == kNotInside) return true;
    const std::string rootWithoutSlash = root.size() > 1 ? root.substr(0, root.size() - 1) : root;
    if (result == rootWithoutSlash) return true;
    const EntryKind kind = EntryAt(result.c_str());
    if (IsNeverAFile(kind)) {
        SayNotAFile(result.c_str(), kind);
        return false;
    }
    const std::string rootPlace = PlaceThroughLinks(rootWithoutSlash);
    const std::string place = PlaceThroughLinks(FolderOf(result));
    if (!rootPlace.empty() && !place.empty() && FullPath_RemainderOffset(place, rootPlace) != kNotInside) return true;
    if (place.empty()) {
        g_NormalConsole->Output("Error! '%s' lies behind a link that leads nowhere: it is not used\n", result.c_str());
    } else {
        g_NormalConsole->Output("Error! '%s' leads out of the %s through a link (to '%s'): it is not used\n",
                                result.c_str(), rootName, place.c_str());
    }
    return false;
}

// Opens for reading without following a link at the last name and without
// waiting on a pipe or a device; -1 when nothing could be opened.
int OpenWithoutFollowing(const char* path) {
    return open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

// A file that an earlier version saved in the place that depended on the start
// folder moves once to the name's own place (never over a file already there).
void MoveFromFormerPlace(const std::string& formerPlace, const std::string& place) {
    struct stat info;
    if (!FileCanOpen(formerPlace.c_str()) || stat(place.c_str(), &info) == 0) return;
    CreateDirectoryForFile(place.c_str());
    if (std::rename(formerPlace.c_str(), place.c_str()) == 0) {
        g_NormalConsole->Output("Moved '%s' to '%s'\n", formerPlace.c_str(), place.c_str());
    }
}

char* CopyOrNull(const char* text) { return text[0] != '\0' ? VM_CopyString(text) : nullptr; }

}  // namespace

void GameFiles_SetFolders(const char* gameFolder, const char* workingFolder) {
    const std::string current = FullPath_CurrentFolder();
    const auto fullFolder = [&](const char* folder) {
        return folder != nullptr && folder[0] != '\0' ? FullPath_AsFolder(FullPath_Of(folder, current)) : std::string();
    };
    g_GameFolder = fullFolder(gameFolder);
    g_WorkingFolder = fullFolder(workingFolder);
}

void GameFiles_Reset() {
    // Released, not only emptied: the run ends with the memory totals it began with.
    std::string().swap(g_GameFolder);
    std::string().swap(g_WorkingFolder);
    GameFiles_ForgetSaveFolders();
}

bool ResolveSavePath(char* out, size_t capacity, const char* name) {
    if (name == nullptr || name[0] == '\0') return Refuse(out, capacity);
    const std::string current = FullPath_CurrentFolder();
    const std::string full = FullPath_Of(name, current);
    std::string formerPlace;
    const std::string result = SaveResultFor(full, current, IsAbsoluteName(name), &formerPlace);
    if (result.empty() || result.size() + 1 > capacity) {
        g_NormalConsole->Output("Error! not allowing save with filename '%s'\n", full.c_str());
        return Refuse(out, capacity);
    }
    if (SavePrePend() != nullptr && !StaysInside(result, SavePrePend(), "save area")) return Refuse(out, capacity);
    if (!formerPlace.empty()) MoveFromFormerPlace(formerPlace, result);
    return Deliver(out, capacity, result);
}

std::string GameFiles_GameFolder() { return GameFolderOr(FullPath_CurrentFolder()); }

bool ResolveReadPath(char* out, size_t capacity, const char* name) {
    if (name == nullptr || name[0] == '\0') return Refuse(out, capacity);
    const std::string current = FullPath_CurrentFolder();
    const std::string result = ReadResultFor(FullPath_Of(name, current), current);
    if (!result.empty() && !StaysInside(result, GameFolderOr(current), "game folder")) return Refuse(out, capacity);
    return Deliver(out, capacity, result);
}

bool AllowList_Contains(const AllowedName* list, const char* fullName) {
    if (fullName == nullptr) return false;
    for (const AllowedName* entry = list; entry != nullptr; entry = entry->next) {
        if (EntryMatches(*entry, fullName)) return true;
    }
    return false;
}

bool AllowList_ContainsPrefix(const AllowedName* list, const char* fullName) {
    if (fullName == nullptr) return false;
    for (const AllowedName* entry = list; entry != nullptr; entry = entry->next) {
        if (entry->prefix != 0 && EntryMatches(*entry, fullName)) return true;
    }
    return false;
}

void AllowList_Add(AllowedName** head, const char* text, bool prefix) {
    if (head == nullptr || text == nullptr) return;
    *head = new AllowedName{*head, VM_CopyString(text), static_cast<uint8_t>(prefix ? 1 : 0)};
}

void AllowList_Free(AllowedName** head) {
    while (*head != nullptr) {
        AllowedName* entry = *head;
        *head = entry->next;
        MemoryManager_FreeBlock(entry->text);
        delete entry;
    }
}

uint8_t* LoadFile(const char* path, int32_t* size) {
    if (path == nullptr || path[0] == '\0') return nullptr;
    FILE* file = GameFiles_OpenRegularFile(path);
    if (file == nullptr) return nullptr;
    uint8_t* block = nullptr;
    int64_t length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    // Files a 31-bit size cannot describe are refused rather than cut.
    if (length >= 0 && length <= std::numeric_limits<int32_t>::max() && std::fseek(file, 0, SEEK_SET) == 0) {
        block = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint32_t>(length > 0 ? length : 1), false));
        if (std::fread(block, 1, static_cast<size_t>(length), file) != static_cast<size_t>(length)) {
            MemoryManager_FreeBlock(block);
            block = nullptr;
        } else if (size != nullptr) {
            *size = static_cast<int32_t>(length);
        }
    }
    std::fclose(file);
    return block;
}

bool FileCanOpen(const char* path) {
    FILE* file = GameFiles_OpenRegularFile(path);
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

FILE* GameFiles_OpenRegularFile(const char* path) {
    if (path == nullptr || path[0] == '\0') return nullptr;
    const int descriptor = OpenWithoutFollowing(path);
    if (descriptor < 0) {
        // O_NOFOLLOW refuses a link at the last name with ELOOP.
        if (errno == ELOOP) SayNotAFile(path, EntryKind::Link);
        return nullptr;
    }
    struct stat info;
    const EntryKind kind = fstat(descriptor, &info) == 0 ? KindOf(info) : EntryKind::Missing;
    FILE* file = nullptr;
    if (kind == EntryKind::File) {
        // Reads of a regular file wait as reads do; only the open must not.
        fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
        file = fdopen(descriptor, "rb");
    } else {
        SayNotAFile(path, kind);
    }
    if (file == nullptr) close(descriptor);
    return file;
}

bool SavePathWriteFile(const char* name, const void* data, int64_t count) {
    char path[kResolvedPathCapacity];
    if (count < 0 || (data == nullptr && count > 0) || !ResolveSavePath(path, sizeof path, name)) return false;
    CreateDirectoryForFile(path);
    const std::string failure = FileReplacement_WriteWhole(path, data, static_cast<size_t>(count));
    if (failure.empty()) return true;
    g_NormalConsole->Output("ERROR!!! :: Failed to write file: %s\n", failure.c_str());
    return false;
}

uint8_t* SavePathLoadFile(const char* name, int32_t* size) {
    char path[kResolvedPathCapacity];
    return ResolveSavePath(path, sizeof path, name) ? LoadFile(path, size) : nullptr;
}

uint8_t* ReadPathLoadFile(const char* name, int32_t* size) {
    char path[kResolvedPathCapacity];
    return ResolveReadPath(path, sizeof path, name) ? LoadFile(path, size) : nullptr;
}

bool SavePathFileExists(const char* name) {
    char path[kResolvedPathCapacity];
    return ResolveSavePath(path, sizeof path, name) && FileCanOpen(path);
}

bool ReadPathFileExists(const char* name) {
    char path[kResolvedPathCapacity];
    return ResolveReadPath(path, sizeof path, name) && FileCanOpen(path);
}

char* GameFiles_ResolveRead(const char* name) {
    char path[kResolvedPathCapacity];
    if (!ResolveReadPath(path, sizeof path, name) || !FileCanOpen(path)) return nullptr;
    return CopyOrNull(path);
}

char* GameFiles_ResolveWrite(const char* name) {
    char path[kResolvedPathCapacity];
    if (!ResolveSavePath(path, sizeof path, name)) return nullptr;
    return CopyOrNull(path);
}

void GameFiles_AllowSaveFolder(const char* folder) {
    if (folder == nullptr || (folder[0] != '/' && folder[0] != '\\')) return;
    const std::string full = FullPath_Of(folder, "/");
    // The root would open every file of the machine.
    if (full == "/") return;
    AllowList_Add(&SaveAllowList, FullPath_AsFolder(full).c_str(), true);
}

void GameFiles_ForgetSaveFolders() {
    AllowList_Free(&ReadAllowList);
    AllowList_Free(&SaveAllowList);
}
