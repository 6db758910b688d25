// The fixture game's compiled units and its descriptor routine.
#include "FixtureGameUnits.h"

#include "code/BuiltinFunctions.h"
#include "code/CompiledGameBinding.h"
#include "core/Console.h"
#include "core/TaggedValue.h"
#include "world/CompiledCodeBridge.h"

namespace {

// Every event unit leaves a line, so a run's event order can be read back.
void Trace(const char* event) { g_NormalConsole->Output("%s%s\n", kFixtureTracePrefix, event); }

void AddToGlobalSlot(int32_t slot, double amount) {
    // The global slots exist once the game data is loaded; units run after that.
    if (g_GlobalSlots == nullptr) return;
    CTaggedValue& cell = g_GlobalSlots[slot];
    TaggedValue_SetReal(&cell, (cell.Kind() == KIND_REAL ? cell.real : 0.0) + amount);
}

VarRefEntry* g_VariableReferences[] = {&g_FixtureVariableX, nullptr};
FuncRefEntry* g_FunctionReferences[] = {&g_FixtureFunctionDouble, nullptr};

}  // namespace

VarRefEntry g_FixtureVariableX = {"x", 0};
FuncRefEntry g_FixtureFunctionDouble = {"Double", 0};

CTaggedValue* fwl_Script_Double(CLiveInstance*, CLiveInstance*, CTaggedValue* result, int argc, CTaggedValue** argv) {
    double argument = argc > 0 && argv[0]->Kind() == KIND_REAL ? argv[0]->real : 0.0;
    TaggedValue_SetReal(result, argument * 2);
    return result;
}

CTaggedValue* fwl_Script_Greeting(CLiveInstance*, CLiveInstance*, CTaggedValue* result, int, CTaggedValue**) {
    TaggedValue_SetString(result, kFixtureGreeting);
    return result;
}

void fwl_Object_Probe_Create_0(CLiveInstance*, CLiveInstance*) {
    Trace("Probe Create");
    AddToGlobalSlot(kFixtureCreateCountSlot, 1);
}

void fwl_Object_Probe_Step_0(CLiveInstance*, CLiveInstance*) {
    Trace("Probe Step");
    AddToGlobalSlot(kFixtureStepCountSlot, 1);
}

void fwl_Object_Probe_Other_5(CLiveInstance*, CLiveInstance*) { Trace("Probe Room End"); }

// The end of the game calls the built-in `abs` through the runner, as compiled
// code calls built-ins, so that the call shows wherever the runner records
// calls (the profile). Looked up here: a load without the built-ins binds the
// game's references too.
void fwl_Object_Probe_Other_3(CLiveInstance* self, CLiveInstance* other) {
    Trace("Probe Game End");
    int32_t abs = -1;
    if (!Code_Function_Lookup("abs", &abs)) return;
    CTaggedValue argument = TaggedValue_Real(-21);
    CTaggedValue* arguments[] = {&argument};
    CTaggedValue result = TaggedValue_Real(0);
    Builtin_CallByIndex(self, other, &result, 1, abs, arguments);
    TaggedValue_Release(&result);
}

void fwl_Room_start_Create(CLiveInstance*, CLiveInstance*) {
    Trace("room start Create");
    if (g_GlobalSlots != nullptr) TaggedValue_SetReal(&g_GlobalSlots[kFixtureRoomCreatedSlot], 1);
}

void FixtureGame_FillCompiledGameInfo(CompiledGameInfo* out) {
    out->container = nullptr;
    out->containerSize = 0;
    out->globalSlotCount = kFixtureGlobalSlotCount;
    out->instanceSlotCount = kFixtureInstanceSlotCount;
    out->unitCount = g_FixtureUnitTableCount;
    out->variableReferences = g_VariableReferences;
    out->functionReferences = g_FunctionReferences;
    out->unitTable = g_FixtureUnitTable;
}
