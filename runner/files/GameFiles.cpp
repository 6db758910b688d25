#include "files/GameFiles.h"

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "files/SaveArea.h"

#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Game paths may use '\' as a separator.
char* CopyWithSlashes(const char* name) {
    size_t length = std::strlen(name);
    char* copy = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(length + 1), false));
    for (size_t i = 0; i <= length; ++i) copy[i] = name[i] == '\\' ? '/' : name[i];
    return copy;
}

bool HasParentComponent(const char* path) {
    const char* component = path;
    for (const char* p = path;; ++p) {
        if (*p == '/' || *p == '\0') {
            if (p - component == 2 && component[0] == '.' && component[1] == '.') return true;
            if (*p == '\0') return false;
            component = p + 1;
        }
    }
}

bool IsReadableFile(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

std::string CurrentFolder() {
    std::string folder(4096, '\0');
    if (getcwd(folder.data(), folder.size()) == nullptr) return std::string();
    folder.resize(std::strlen(folder.c_str()));
    return folder;
}

// The part of `path` after `folder` when `path` lies inside it (separators at the
// start of the remainder dropped), else null.
const char* RemainderInside(const char* path, const std::string& folder) {
    if (folder.empty() || std::strncmp(path, folder.c_str(), folder.size()) != 0) return nullptr;
    const char* rest = path + folder.size();
    if (folder.back() != '/' && *rest != '/' && *rest != '\0') return nullptr;
    while (*rest == '/') ++rest;
    return rest;
}

// The save-area path for `path` (slashes only, no ".." component), or empty when refused.
std::string SavePathFor(const char* path, const char* saveArea) {
    if (path[0] != '/') return std::string(saveArea) + path;
    if (RemainderInside(path, saveArea) != nullptr) return path;
    if (const char* rest = RemainderInside(path, CurrentFolder())) return std::string(saveArea) + rest;
    return std::string();
}

// Folders opened up for writing, each kept with a trailing '/'.
std::vector<std::string> g_AllowedSaveFolders;

// Joins the components of a '/'-separated path without empty and "." ones.
// False for a ".." component: such a name could leave the folder it names.
bool NormalisePath(const char* name, std::string* out) {
    out->clear();
    if (name[0] == '/') out->push_back('/');
    std::string_view rest(name);
    while (!rest.empty()) {
        const size_t end = rest.find('/');
        const std::string_view component = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (component.empty() || component == ".") continue;
        if (component == "..") return false;
        if (!out->empty() && out->back() != '/') out->push_back('/');
        out->append(component);
    }
    return true;
}

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

bool InAllowedSaveFolder(const std::string& path) {
    for (const std::string& folder : g_AllowedSaveFolders) {
        if (StartsWithIgnoringCase(path, folder)) return true;
    }
    return false;
}

// The name with its separators made forward slashes, in a block the caller frees;
// null for an empty name or one that climbs out with "..".
char* CopyAcceptedName(const char* name) {
    if (name == nullptr || name[0] == '\0') return nullptr;
    char* path = CopyWithSlashes(name);
    if (HasParentComponent(path)) {
        g_NormalConsole->Output("File name refused (\"..\" is not allowed): %s\n", path);
        MemoryManager_FreeBlock(path);
        return nullptr;
    }
    return path;
}

}  // namespace

char* GameFiles_ResolveRead(const char* name) {
    char* path = CopyAcceptedName(name);
    if (path == nullptr) return nullptr;
    if (!IsReadableFile(path)) {
        MemoryManager_FreeBlock(path);
        return nullptr;
    }
    return path;
}

char* GameFiles_ResolveWrite(const char* name) {
    char* path = CopyAcceptedName(name);
    if (path == nullptr) return nullptr;
    const char* saveArea = SavePrePend();
    std::string resolved = saveArea != nullptr ? SavePathFor(path, saveArea) : std::string();
    // A folder opened up for writing keeps the names inside it where they are.
    if (resolved.empty() && path[0] == '/' && InAllowedSaveFolder(path)) resolved = path;
    if (resolved.empty() || resolved.back() == '/') {
        g_NormalConsole->Output("Error! not allowing save with filename '%s'\n", path);
        MemoryManager_FreeBlock(path);
        return nullptr;
    }
    MemoryManager_FreeBlock(path);
    return VM_CopyString(resolved.c_str());
}

void GameFiles_AllowSaveFolder(const char* folder) {
    if (folder == nullptr || folder[0] != '/') return;
    std::string path;
    // The root would open every file of the machine.
    if (!NormalisePath(folder, &path) || path == "/") return;
    if (path.back() != '/') path.push_back('/');
    g_AllowedSaveFolders.push_back(path);
}

void GameFiles_ForgetSaveFolders() {
    g_AllowedSaveFolders.clear();
    g_AllowedSaveFolders.shrink_to_fit();
}
