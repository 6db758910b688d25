#include "files/ZipFunctions.h"

#include "code/BuiltinFunctions.h"
#include "code/RuntimeError.h"
#include "core/Console.h"
#include "core/TaggedValue.h"
#include "core/GameFiles.h"
#include "core/SaveArea.h"
#include "files/FileFunctions.h"
#include "files/internal/ZipArchive.h"

#include <string>

namespace {

// The save area's copy when there is one, else the game's own file, else the
// save-area name (which then fails to open). False when the name is refused.
bool ResolveArchive(const char* name, char* path) {
    if (SavePathFileExists(name)) return ResolveSavePath(path, kResolvedFilePathCapacity, name);
    if (ReadPathFileExists(name)) return ResolveReadPath(path, kResolvedFilePathCapacity, name);
    return ResolveSavePath(path, kResolvedFilePathCapacity, name);
}

// The folder under the save rules; trailing separators do not count, and an
// empty name is the save area itself. False when the name is refused.
bool ResolveFolder(const char* name, std::string* folder) {
    std::string trimmed(name);
    while (!trimmed.empty() && (trimmed.back() == '/' || trimmed.back() == '\\')) trimmed.pop_back();
    if (trimmed.empty()) {
        const char* saveArea = SavePrePend();
        if (saveArea == nullptr) return false;
        *folder = saveArea;
        while (folder->size() > 1 && folder->back() == '/') folder->pop_back();
        return true;
    }
    char path[kResolvedFilePathCapacity];
    if (!ResolveSavePath(path, sizeof path, trimmed.c_str())) return false;
    *folder = path;
    return true;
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
    char archive[kResolvedFilePathCapacity];
    if (!ResolveArchive(args[0].str, archive)) {
        g_NormalConsole->Output("Unable to open %s for decompression\n", args[0].str);
        return;
    }
    std::string folder;
    if (!ResolveFolder(args[1].str, &folder)) return;  // the save rules refused it and said why
    TaggedValue_SetReal(&result, Zip_Extract(archive, folder.c_str()));
}

void RegisterZipFunctions() { Code_Function_Register("zip_unzip", &F_ZipUnzip, 2); }
