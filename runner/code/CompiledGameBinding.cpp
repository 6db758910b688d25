/*
 * Keeps the one descriptor of the compiled game and the state derived from it: the per-instance
 * slot count and the global slot array. Loading comes first, since creating the globals and
 * binding names both read the descriptor and do nothing without one. Descriptor and globals are
 * freed separately, so loading another descriptor leaves the global values in place.
 */
#include "code/CompiledGameBinding.h"

#include "code/BuiltinFunctions.h"
#include "code/VariableNames.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/OutOfMemory.h"
#include "core/TaggedValue.h"

int32_t g_InstanceSlotCount = 0;
CTaggedValue* g_GlobalSlots = nullptr;

namespace {

CompiledGameInfo* g_CompiledGame = nullptr;
int32_t g_GlobalSlotCount = 0;

void BindVariableReferences(VarRefEntry** references) {
    if (references == nullptr) return;
    for (VarRefEntry** entry = references; *entry != nullptr; ++entry) {
        (*entry)->id = Code_Variable_GetId((*entry)->name);
    }
}

// Every reference is bound, so all unresolved names are reported at once.
bool BindFunctionReferences(FuncRefEntry** references) {
    if (references == nullptr) return true;
    bool allResolved = true;
    // The list ends at a null entry. The index is written even after a failed lookup, so id starts
    // at kNoCallableId rather than uninitialised.
    for (FuncRefEntry** entry = references; *entry != nullptr; ++entry) {
        int32_t id = kNoCallableId;
        if (!Code_Function_Lookup((*entry)->name, &id)) {
            g_ErrorConsole->Output("Compiled code calls the unknown function \"%s\"\n",
                                   (*entry)->name != nullptr ? (*entry)->name : "");
            allResolved = false;
        }
        (*entry)->index = id;
    }
    return allResolved;
}

}  // namespace

bool CompiledGame_Load(FillCompiledGameInfoFn fill) {
    // A missing fill routine is refused before anything is freed, so the earlier descriptor
    // survives a failed call.
    if (fill == nullptr) return false;
    CompiledGame_Free();
    auto* info = static_cast<CompiledGameInfo*>(MM_ALLOC(uint32_t{sizeof(CompiledGameInfo)}, true));
    fill(info);
    g_CompiledGame = info;
    g_InstanceSlotCount = info->instanceSlotCount > 0 ? info->instanceSlotCount : 0;
    return true;
}

const CompiledGameInfo* CompiledGame_Get() { return g_CompiledGame; }

void CompiledGame_CreateGlobals() {
    if (g_GlobalSlots != nullptr || g_CompiledGame == nullptr) return;
    const int32_t count = g_CompiledGame->globalSlotCount;
    if (count <= 0) return;
    // Multiplied in 64 bits, so a large count cannot wrap around and slip under the size limit.
    const uint64_t bytes = static_cast<uint64_t>(count) * sizeof(CTaggedValue);
    if (bytes > 0x7FFFFFFFu) OutOfMemory_Fatal();
    g_GlobalSlots = static_cast<CTaggedValue*>(MM_ALLOC(static_cast<uint32_t>(bytes), true));
    g_GlobalSlotCount = count;
}

bool CompiledGame_BindNames() {
    if (g_CompiledGame == nullptr) return true;
    BindVariableReferences(g_CompiledGame->variableReferences);
    return BindFunctionReferences(g_CompiledGame->functionReferences);
}

void CompiledGame_Free() {
    MemoryManager_FreeBlock(g_CompiledGame);
    g_CompiledGame = nullptr;
}

void CompiledGame_FreeGlobals() {
    // Cells are released while the array still exists; without an array the count is 0 and the
    // loop is skipped.
    for (int32_t slot = 0; slot < g_GlobalSlotCount; ++slot) TaggedValue_Release(&g_GlobalSlots[slot]);
    MemoryManager_FreeBlock(g_GlobalSlots);
    g_GlobalSlots = nullptr;
    g_GlobalSlotCount = 0;
}
