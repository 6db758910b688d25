/*
 * Manages one temporary folder, whose path is held in a single string; an empty string means there
 * is none. Making a folder first removes the earlier one, and the path is stored only once mkdtemp
 * has succeeded. Removal clears it even when some contents could not be deleted.
 */
#include "files/TempDirectory.h"

#include "core/Console.h"
#include "core/TaggedValue.h"
#include "files/FileSupport.h"

#include <cstdlib>
#include <string>

namespace {

constexpr char kFolderPattern[] = "/fw_ttt_XXXXXX";

std::string g_TempFolder;

std::string BaseFolder() {
    const char* variable = std::getenv("TMPDIR");
    // A relative TMPDIR is ignored.
    std::string base = variable != nullptr && variable[0] == '/' ? variable : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // The pattern starts with a slash, so the root becomes empty to avoid a double one.
    return base == "/" ? std::string() : base;
}

}  // namespace

bool TempDirectory_Init() {
    TempDirectory_Remove();
    std::string pattern = BaseFolder() + kFolderPattern;
    // mkdtemp picks a name no one uses and makes the folder with mode 0700.
    if (mkdtemp(pattern.data()) == nullptr) {
        g_NormalConsole->Output("The temporary folder could not be made under %s\n", BaseFolder().c_str());
        return false;
    }
    g_TempFolder = pattern;
    return true;
}

char* GetTempDirectory() { return g_TempFolder.empty() ? nullptr : VM_CopyString(g_TempFolder.c_str()); }

void TempDirectory_Remove() {
    if (g_TempFolder.empty()) return;
    if (!DeleteDirectoryTree(g_TempFolder.c_str())) {
        g_NormalConsole->Output("The temporary folder %s could not be removed completely\n", g_TempFolder.c_str());
    }
    std::string().swap(g_TempFolder);
}

void Directories_Init() { TempDirectory_Init(); }
