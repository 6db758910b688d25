#include "files/GameFiles.h"

#include "core/Console.h"
#include "core/MemoryManager.h"

#include <cstring>
#include <sys/stat.h>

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

}  // namespace

char* GameFiles_ResolveRead(const char* name) {
    if (name == nullptr || name[0] == '\0') return nullptr;
    char* path = CopyWithSlashes(name);
    if (HasParentComponent(path)) {
        g_NormalConsole->Output("File name refused (\"..\" is not allowed): %s\n", path);
        MemoryManager_FreeBlock(path);
        return nullptr;
    }
    if (!IsReadableFile(path)) {
        MemoryManager_FreeBlock(path);
        return nullptr;
    }
    return path;
}
