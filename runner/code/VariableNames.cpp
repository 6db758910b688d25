/*
 * Keeps user variable names in one growing array of owned copies, where a name's position gives
 * its id. Lookups scan that array from the start, and adding looks there first, so a repeated name
 * gets the id it already has. Names are only appended, which keeps ids valid until the test reset.
 */
#include "code/VariableNames.h"

#include "code/BuiltinVariableTable.h"
#include "core/MemoryManager.h"

#include <cstring>

namespace {

char** g_names = nullptr;
int32_t g_nameCount = 0;
int32_t g_nameCapacity = 0;

constexpr int32_t kFirstNameCapacity = 64;

char* CopyName(const char* name) {
    const size_t size = std::strlen(name) + 1;
    auto* copy = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(size), false));
    std::memcpy(copy, name, size);
    return copy;
}

void MakeRoomForOneMore() {
    if (g_nameCount < g_nameCapacity) return;
    // Capacity runs 0, 64, 128, 256; the resize may move the array, so no pointer into it may be
    // kept across an add.
    const int32_t capacity = g_nameCapacity == 0 ? kFirstNameCapacity : g_nameCapacity * 2;
    g_names = static_cast<char**>(MM_RESIZE(g_names, static_cast<uint32_t>(capacity * sizeof(char*))));
    g_nameCapacity = capacity;
}

}  // namespace

int32_t Code_Variable_Find(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < g_nameCount; ++i)
        if (std::strcmp(g_names[i], name) == 0) return kFirstUserVariableId + i;
    return -1;
}

int32_t Code_Variable_Add(const char* name) {
    if (name == nullptr) return -1;
    const int32_t existing = Code_Variable_Find(name);
    if (existing >= 0) return existing;
    MakeRoomForOneMore();
    g_names[g_nameCount] = CopyName(name);
    // The id uses the count before it rises: the first name gets 100000, the second 100001.
    return kFirstUserVariableId + g_nameCount++;
}

int32_t Code_Variable_GetId(const char* name) {
    const int32_t builtIn = Variable_BuiltInFind(name);
    return builtIn >= 0 ? builtIn : Code_Variable_Add(name);
}

const char* Code_Variable_GetName(int32_t id) {
    if (id < kFirstUserVariableId) return Variable_BuiltInName(id);
    const int32_t position = id - kFirstUserVariableId;
    if (position >= g_nameCount) return "<unknown variable>";
    return g_names[position];
}

int32_t Code_Variable_Count() { return g_nameCount; }

void Code_Variable_Free() {}

void Code_Variable_ResetForTests() {
    // The array holds the table's pointers to the copies, so they are freed before it.
    for (int32_t i = 0; i < g_nameCount; ++i) MemoryManager_FreeBlock(g_names[i]);
    MemoryManager_FreeBlock(g_names);
    g_names = nullptr;
    g_nameCount = 0;
    g_nameCapacity = 0;
}
