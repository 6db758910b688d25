/*
 * Holds the built-in variables in a fixed array, where the order of registration gives each one
 * its index. Registration copies the name into a block the row owns and stores the accessors
 * beside it; a search by name scans the used rows.
 */
#include "code/BuiltinVariableTable.h"

#include "core/Console.h"
#include "core/MemoryManager.h"

#include <cstring>

uint8_t Variable_InstanceNotFound = 0;

CBuiltinVariable g_BuiltinVariables[kMaxBuiltinVariables];
int32_t g_BuiltinVariableCount = 0;

namespace {

// Keeps the row's old name block when it is large enough.
void StoreName(CBuiltinVariable& row, const char* name) {
    if (name == nullptr) {
        MemoryManager_FreeBlock(row.name);
        row.name = nullptr;
        return;
    }
    const size_t size = std::strlen(name) + 1;
    // The old text is about to be overwritten, so a block that is too small is freed and replaced,
    // not resized. The size includes the terminator: a name of 4 characters needs 5 bytes.
    if (row.name == nullptr || MemoryManager_BlockSize(row.name) < size) {
        MemoryManager_FreeBlock(row.name);
        row.name = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(size), false));
    }
    std::memcpy(row.name, name, size);
}

}  // namespace

void Variable_RegisterBuiltIn(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter) {
    Variable_RegisterBuiltInReal(name, getter, setter, nullptr, nullptr);
}

void Variable_RegisterBuiltInReal(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter,
                                  BuiltinVariableRealReader readReal, BuiltinVariableRealWriter writeReal) {
    // A full table drops the new variable and leaves the count and the existing indices as they
    // were.
    if (g_BuiltinVariableCount >= kMaxBuiltinVariables) {
        g_ErrorConsole->Output("%s\n", "INTERNAL ERROR: Adding too many variables");
        return;
    }
    CBuiltinVariable& row = g_BuiltinVariables[g_BuiltinVariableCount];
    StoreName(row, name);
    row.getter = getter;
    row.setter = setter;
    row.canSet = setter != nullptr ? 1 : 0;
    row.readReal = readReal;
    row.writeReal = writeReal;
    ++g_BuiltinVariableCount;
}

int32_t Variable_BuiltInFind(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < g_BuiltinVariableCount; ++i) {
        const char* rowName = g_BuiltinVariables[i].name;
        // Registration does not refuse duplicates, so the earliest row with a name is the one
        // found.
        if (rowName != nullptr && std::strcmp(rowName, name) == 0) return i;
    }
    return -1;
}

const char* Variable_BuiltInName(int32_t index) {
    const CBuiltinVariable* row = Variable_BuiltInRow(index);
    if (row == nullptr || row->name == nullptr) return "<unknown built-in variable>";
    return row->name;
}

int32_t Variable_BuiltInCount() { return g_BuiltinVariableCount; }


void Variable_BuiltInClear() {
    for (CBuiltinVariable& row : g_BuiltinVariables) {
        // Freed before the row is reset, which would otherwise lose the only pointer to the block.
        MemoryManager_FreeBlock(row.name);
        row = CBuiltinVariable{};
    }
    g_BuiltinVariableCount = 0;
}
