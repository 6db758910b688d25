/*
 * Fills the built-in variable table, keeps the working-directory text and releases the script
 * argument slots. Registration clears the table, then adds the instance, runner-wide and service
 * rows in that order, which no step may change without moving ids. The working directory is cut
 * from the game file path into a block owned here, and it can be derived again only after it has
 * been freed.
 */
#include "world/BuiltinVariables.h"

#include "code/BuiltinVariableRules.h"
#include "code/BuiltinVariableTable.h"
#include "code/ScriptArguments.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "files/ServiceFunctions.h"

#include <cstring>

namespace {

char* g_workingDirectory = nullptr;

// The part of the path up to and including its last '/', else its last '\\'.
size_t DirectoryPrefixLength(const char* path) {
    const char* slash = std::strrchr(path, '/');
    // Backslashes count only when the path has no '/' at all: "C:/a\b" gives 3, the length of
    // "C:/".
    if (slash == nullptr) slash = std::strrchr(path, '\\');
    return slash != nullptr ? static_cast<size_t>(slash - path) + 1 : 0;
}

char* CopyPrefix(const char* text, size_t length) {
    auto* copy = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(length + 1), false));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

constexpr const char* kWorkingDirectoryRule =
    "#########################################################################\n";

}  // namespace

void Variable_BuiltIn_RegisterAll() {
    // Registering again starts from an empty table, so the ids stay the same.
    Variable_BuiltInClear();
    BuiltinVariables_RegisterInstance();
    BuiltinVariables_RegisterRunnerWide();
    InitServiceVariables();
}

void Variable_BuiltIn_InitWorkingDirectory(const char* gameFilePath) {
    if (g_workingDirectory != nullptr) return;
    const char* path = gameFilePath != nullptr ? gameFilePath : "";
    // A path without a separator still stores a one-byte block, so later calls return early and
    // readers get empty text, not null.
    g_workingDirectory = CopyPrefix(path, DirectoryPrefixLength(path));
    if (g_workingDirectory[0] == '\0') return;
    g_NormalConsole->Output("%s", kWorkingDirectoryRule);
    g_NormalConsole->Output("####!!!!$$$$$$ pwd - %s\n", g_workingDirectory);
    g_NormalConsole->Output("%s", kWorkingDirectoryRule);
}

const char* Variable_BuiltIn_WorkingDirectory() { return g_workingDirectory; }

void Variable_BuiltIn_FreeWorkingDirectory() {
    MemoryManager_FreeBlock(g_workingDirectory);
    g_workingDirectory = nullptr;
}

void VM_FreeArgumentSlots() {
    for (int32_t i = 0; i < kScriptArgumentSlots; ++i) TaggedValue_Release(&g_ScriptArguments[i]);
    // Released slots hold undefined values, not the real 0.
    ScriptArguments_SetExtent(kScriptArgumentSlots);
}
