// The game's units without its references: loading the container needs the
// unit table only, and no unit runs.
#pragma once

#include "code/CompiledGameBinding.h"
#include "layer/GameSlots.h"

extern const ScriptTableEntry g_GameUnitTable[];
extern const int32_t g_GameUnitTableCount;

inline void FillUnitsOnly(CompiledGameInfo* out) {
    static VarRefEntry* noVariables[] = {nullptr};
    static FuncRefEntry* noFunctions[] = {nullptr};
    out->globalSlotCount = fwl::kGlobalSlotCount;
    out->instanceSlotCount = fwl::kInstanceSlotCount;
    out->unitCount = g_GameUnitTableCount;
    out->unitTable = g_GameUnitTable;
    out->variableReferences = noVariables;
    out->functionReferences = noFunctions;
}
