#include "files/ZipFunctions.h"

#include "code/BuiltinFunctions.h"
#include "code/RuntimeError.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "files/GameFiles.h"
#include "files/SaveArea.h"
#include "files/ZipArchive.h"

#include <sys/stat.h>

#include <memory>
#include <string>

namespace {

struct FreeManaged {
    void operator()(char* text) const { MemoryManager_FreeBlock(text); }
};
using ManagedPath = std::unique_ptr<char, FreeManaged>;

bool IsFile(const char* path) {
    struct stat info;
    return path != nullptr && stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// The save area's copy when there is one, else the game's own file, else the
// save-area name (which then fails to open).
ManagedPath ResolveArchive(const char* name) {
    ManagedPath saved(GameFiles_ResolveWrite(name));
    if (IsFile(saved.get())) return saved;
    ManagedPath own(GameFiles_ResolveRead(name));
    if (own) return own;
    return saved;
}

// The folder under the save rules; trailing separators do not count, and an
// empty name is the save area itself. Empty when the name is refused.
std::string ResolveFolder(const char* name) {
    std::string folder(name);
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    if (folder.empty()) {
        const char* saveArea = SavePrePend();
        folder = saveArea != nullptr ? saveArea : "";
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        return folder;
    }
    ManagedPath resolved(GameFiles_ResolveWrite(folder.c_str()));
    return resolved ? std::string(resolved.get()) : std::string();
}

}  // namespace

void F_ZipUnzip(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, 0.0);
    if (argc != 2) {
        Code_Error_Report("Wrong number of arguments to function or script.", false);
        return;
    }
    if (args[0].Kind() != KIND_STRING || args[1].Kind() != KIND_STRING || args[0].str == nullptr ||
        args[1].str == nullptr) {
        Code_Error_Report("Wrong type of arguments to zip_unzip()", false);
        return;
    }
    ManagedPath archive = ResolveArchive(args[0].str);
    const std::string folder = ResolveFolder(args[1].str);
    if (!archive) {
        g_NormalConsole->Output("Unable to open %s for decompression\n", args[0].str);
        return;
    }
    if (folder.empty()) return;  // the save rules refused it and said why
    TaggedValue_SetReal(&result, Zip_Extract(archive.get(), folder.c_str()));
}

void RegisterZipFunctions() { Code_Function_Register("zip_unzip", &F_ZipUnzip, 2); }
