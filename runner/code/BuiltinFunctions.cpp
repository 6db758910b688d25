/*
 * Keeps the table of built-in routines and resolves names to callable ids. Registration appends
 * rows to one growing block and records the row of each stored name in a map, which lookup,
 * replacement and the optional-argument setting then use. The range of an id tells what it calls:
 * below 100000 a table row, from there a script, from 500000 an extension function. Row indices
 * stay valid while the table grows, but row pointers do not, since growth may move the block.
 */
#include "code/BuiltinFunctions.h"

#include "code/CompiledGameBinding.h"
#include "code/ExtensionFunctions.h"
#include "code/RuntimeError.h"
#include "code/Script.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"

#include <cstdarg>
#include <cstring>
#include <string>
#include <unordered_map>

CBuiltinFunctionTable g_BuiltinFunctionTable;

namespace {

// Row of each stored name (the first row holding it): registration and lookups
// by name stay flat however many built-ins there are.
std::unordered_map<std::string, int32_t> g_RowOfName;

constexpr char kScriptExecuteName[] = "script_execute";

void GrowTableWhenFull() {
    if (g_BuiltinFunctionTable.count < g_BuiltinFunctionTable.capacity) return;
    // Room is added in fixed steps: with 500 rows used out of 500, the next registration resizes
    // the block to 1000.
    const int32_t capacity = g_BuiltinFunctionTable.capacity + kBuiltinTableGrowth;
    MM_RESIZE_SLOT(&g_BuiltinFunctionTable.rows, static_cast<uint32_t>(capacity) * uint32_t{sizeof(CBuiltinFunction)});
    g_BuiltinFunctionTable.capacity = capacity;
}

// The name is cut to the row's field; every registered name is shorter.
void CopyNameIntoRow(CBuiltinFunction& row, const char* name) {
    // Zeroing the whole field guarantees the terminator, because strncpy copies at most 63
    // characters here and adds none after a name that long.
    std::memset(row.name, 0, sizeof row.name);
    if (name != nullptr) std::strncpy(row.name, name, sizeof row.name - 1);
}

// The name must not be null, as the map's string key is built from it; callers test that first.
int32_t FindRow(const char* name) {
    const auto found = g_RowOfName.find(name);
    return found != g_RowOfName.end() ? found->second : -1;
}

}  // namespace

// A name already in the table keeps its row: lookups find the first row anyway,
// and a family registered twice must not grow the table or move any id.
void Code_Function_Register(const char* name, BuiltinFn routine, int32_t argCount) {
    if (name != nullptr && FindRow(name) >= 0) return;
    GrowTableWhenFull();
    CBuiltinFunction& row = g_BuiltinFunctionTable.rows[g_BuiltinFunctionTable.count];
    CopyNameIntoRow(row, name);
    row.routine = routine;
    row.argCount = argCount;
    row.callCount = -1;
    row.optionalUpTo = -1;
    // An existing entry is left alone, which keeps the first row for registrations without a name:
    // they skip the duplicate test above.
    g_RowOfName.try_emplace(row.name, g_BuiltinFunctionTable.count);
    ++g_BuiltinFunctionTable.count;
}

void Code_Function_RegisterRows(std::span<const BuiltinRow> rows) {
    for (const BuiltinRow& row : rows) Code_Function_Register(row.name, row.routine, row.argCount);
}

void Code_Function_Replace(const char* name, BuiltinFn routine) {
    if (name == nullptr) return;
    const int32_t index = FindRow(name);
    // Only the routine changes, so the row's id and argument counts still hold for code already
    // bound to it.
    if (index >= 0) g_BuiltinFunctionTable.rows[index].routine = routine;
}

bool Code_Function_Lookup(const char* name, int32_t* outId) {
    *outId = kNoCallableId;
    if (name == nullptr || name[0] == '\0') return false;

    // The order decides who gets a shared name: a script hides an extension function, and both
    // hide a built-in. Script 7 becomes id 100007, extension function 7 becomes 500007.
    const int32_t script = Script_FindByName(name);
    if (script >= 0) {
        *outId = kScriptIdBase + script;
        return true;
    }
    const int32_t extension = Extension_FindFunctionByName(name);
    if (extension >= 0) {
        *outId = kExtensionIdBase + extension;
        return true;
    }
    if (CompiledGame_Get() == nullptr && std::strcmp(name, kScriptExecuteName) == 0) {
        *outId = kScriptExecuteId;
        return true;
    }
    const int32_t row = FindRow(name);
    if (row >= 0) {
        *outId = row;
        return true;
    }
    return false;
}

int32_t Code_Function_ArgCount(int32_t callableId) {
    // The ranges are tested from the top down, since an extension id would also pass the script
    // test. kScriptExecuteId (499999) falls in the script range and so reports -1.
    if (callableId >= kExtensionIdBase) return Extension_GetArgCount(callableId - kExtensionIdBase);
    if (callableId >= kScriptIdBase) return -1;
    if (callableId < 0 || callableId >= g_BuiltinFunctionTable.count) return kUnknownCallableArgCount;
    return g_BuiltinFunctionTable.rows[callableId].argCount;
}

void Code_Function_AcceptOptionalArgs(const char* name, int32_t maxCount) {
    if (name == nullptr) return;
    const int32_t index = FindRow(name);
    if (index >= 0) g_BuiltinFunctionTable.rows[index].optionalUpTo = maxCount;
}

bool Code_Function_AcceptsArgCount(int32_t callableId, int32_t count) {
    // A limit set for optional arguments replaces the registered count: with argCount 3 and a
    // limit of 2, counts 0 to 2 pass and 3 does not.
    if (callableId >= 0 && callableId < g_BuiltinFunctionTable.count && g_BuiltinFunctionTable.rows[callableId].optionalUpTo >= 0)
        return count <= g_BuiltinFunctionTable.rows[callableId].optionalUpTo;
    const int32_t expected = Code_Function_ArgCount(callableId);
    // Negative covers both -1 and the -100 of an id outside the table, so an unknown id is not
    // refused here.
    return expected < 0 || expected == count;
}

void Code_Function_FreeTable() {
    MemoryManager_FreeBlock(g_BuiltinFunctionTable.rows);
    g_BuiltinFunctionTable = CBuiltinFunctionTable{};
    // Swapped rather than cleared: clearing keeps the bucket array.
    std::unordered_map<std::string, int32_t>().swap(g_RowOfName);
}

int32_t Code_Function_Count() { return g_BuiltinFunctionTable.count; }

int32_t Code_Function_Capacity() { return g_BuiltinFunctionTable.capacity; }


bool Function_CheckArgs(int32_t argc, const CTaggedValue* args, int32_t expectedCount, ...) {
    // Tested before the kinds so that the loop cannot read past the caller's array.
    if (argc != expectedCount) {
        Code_Error_Report("Illegal argument count", false);
        return false;
    }
    va_list kinds;
    va_start(kinds, expectedCount);
    bool matches = true;
    for (int32_t i = 0; i < expectedCount; ++i) {
        // The caller must pass exactly expectedCount kinds of this type after the count; va_arg
        // cannot check either.
        const uint32_t expectedKind = va_arg(kinds, uint32_t);
        if (args[i].kind != expectedKind) {
            matches = false;
            break;
        }
    }
    va_end(kinds);
    if (!matches) Code_Error_Report("Illegal argument type", false);
    return matches;
}
