/*
 * Keeps one script text per slot and turns each into a short-lived program when the run is asked
 * for. Texts have to be stored before the run, which goes by slot order, and freeing them earlier
 * leaves nothing to run. The functions share one table whose slots own their copies.
 */
#include "load/LibraryInitCode.h"

#include "code/Code.h"
#include "code/CodeRun.h"
#include "code/ErrorState.h"
#include "code/RuntimeError.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "world/LiveInstance.h"

#include <cstdio>
#include <vector>

namespace {

constexpr size_t kMessageBytes = 1024;
constexpr size_t kNameBytes = 32;

// Holds no block while empty, so a run that stores nothing leaves nothing behind.
std::vector<char*> g_table;

std::vector<char*>& Table() { return g_table; }

void RunSlot(int32_t slot, const char* text) {
    CCode code(text, 0);
    char name[kNameBytes];
    std::snprintf(name, sizeof name, "Library.%d", slot);
    if (!code.Compile(name)) {
        char message[kMessageBytes];
        std::snprintf(message, sizeof message, "COMPILATION ERROR in library initialization code\n%s",
                      Code_ErrorText != nullptr ? Code_ErrorText : "");
        Code_Error_Display(message, true);
        return;
    }
    // Serves as both instances the code runs with and lasts only for this slot's run.
    CLiveInstance instance(0.0f, 0.0f, 0, -1, false);
    CTaggedValue result = TaggedValue_Real(0.0);
    Code_RunReportingErrors(&instance, &instance, &code, &result);
    TaggedValue_Release(&result);
}

}  // namespace

void Library_SetInitCode(int32_t slot, const char* text) {
    if (slot < 0) return;
    std::vector<char*>& table = Table();
    // Setting slot 5 in an empty table makes six entries; slots 0 to 4 are null and the run skips
    // them.
    if (static_cast<size_t>(slot) >= table.size()) table.resize(static_cast<size_t>(slot) + 1, nullptr);
    MemoryManager_FreeBlock(table[static_cast<size_t>(slot)]);
    table[static_cast<size_t>(slot)] = text != nullptr ? VM_CopyString(text) : nullptr;
}

int32_t Library_InitCodeCount() { return static_cast<int32_t>(Table().size()); }

void Library_RunInitCode() {
    std::vector<char*>& table = Table();
    for (size_t slot = 0; slot < table.size(); ++slot) {
        const char* text = table[slot];
        if (text != nullptr && text[0] != '\0') RunSlot(static_cast<int32_t>(slot), text);
    }
}

void Library_FreeInitCode() {
    std::vector<char*>& table = Table();
    for (char*& text : table) {
        MemoryManager_FreeBlock(text);
        text = nullptr;
    }
    // Swapping with an empty vector gives up the table's storage too, which clear() would keep.
    std::vector<char*>().swap(table);
}
