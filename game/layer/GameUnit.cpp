#include "GameUnit.h"

#include "code/BuiltinFunctions.h"
#include "code/CompiledGameBinding.h"
#include "core/Console.h"
#include "world/LiveInstance.h"
#include "world/VariableAccess.h"

namespace fwl {

namespace {

// Targets are whole numbers held in reals (instance ids, object indices).
int32_t TargetOf(double target) {
    if (!(target == target) || target >= 2147483647.0 || target <= -2147483648.0) return kNoone;
    return static_cast<int32_t>(target);
}

// A reference entry by its position. Positions come from the header generated
// with the tables, so they always lie inside them.
template <class Entry>
const Entry* EntryAt(Entry* const* table, int32_t position) {
    return table != nullptr && position >= 0 ? table[position] : nullptr;
}

// A cell for own variables that a unit addresses while no slot array exists
// (a slot outside the array); whatever is written there is dropped.
CTaggedValue g_NoSlot = TaggedValue_Undefined();

Cell DroppedCell() {
    TaggedValue_Release(&g_NoSlot);
    return Cell(&g_NoSlot);
}

}  // namespace

int32_t VariableId(int32_t variablePosition) {
    const CompiledGameInfo* game = CompiledGame_Get();
    const VarRefEntry* entry = game != nullptr ? EntryAt(game->variableReferences, variablePosition) : nullptr;
    return entry != nullptr ? entry->id : -1;
}

int32_t FunctionIndex(int32_t functionPosition) {
    const CompiledGameInfo* game = CompiledGame_Get();
    const FuncRefEntry* entry = game != nullptr ? EntryAt(game->functionReferences, functionPosition) : nullptr;
    return entry != nullptr ? entry->index : kNoCallableId;
}

Value CallBuiltin(CLiveInstance* self, CLiveInstance* other, int32_t functionPosition, int argc, CTaggedValue** argv) {
    Value result;
    Builtin_CallByIndex(self, other, result.Raw(), argc, FunctionIndex(functionPosition), argv);
    return result;
}

Value CallBuiltinNamed(CLiveInstance* self, CLiveInstance* other, const char* name, int argc, CTaggedValue** argv) {
    int32_t index = kNoCallableId;
    Value result;
    if (!Code_Function_Lookup(name, &index) || index >= kScriptIdBase) {
        // A built-in the runner does not have: the call is skipped with a line
        // on the error console rather than ending the game.
        g_ErrorConsole->Output("call of an unknown built-in function (%s) skipped\n", name);
        return result;
    }
    Builtin_CallByIndex(self, other, result.Raw(), argc, index, argv);
    return result;
}

Value CallScriptIndex(CLiveInstance* self, CLiveInstance* other, int32_t scriptIndex, int argc, CTaggedValue** argv) {
    Value result;
    Script_CallByIndex(self, other, result.Raw(), argc, scriptIndex, argv);
    return result;
}

Value CallScriptDirect(CLiveInstance* self, CLiveInstance* other, ScriptFn script, int argc, CTaggedValue** argv) {
    Value result;
    script(self, other, result.Raw(), argc, argv);
    return result;
}

Cell Global(int32_t globalSlot) {
    const CompiledGameInfo* game = CompiledGame_Get();
    if (g_GlobalSlots == nullptr || game == nullptr || globalSlot < 0 || globalSlot >= game->globalSlotCount) {
        return DroppedCell();
    }
    return Cell(&g_GlobalSlots[globalSlot]);
}

Value SlotOf(double target, int32_t slot, int32_t index) {
    Value value(0.0);
    Variable_GetSlotOnTarget(TargetOf(target), slot, index, value.Raw());
    return value;
}

void SetSlotOf(double target, int32_t slot, const Arg& value, int32_t index) {
    Variable_SetSlotOnTarget(TargetOf(target), slot, index, value.Raw());
}

Value VarOf(double target, int32_t variablePosition, int32_t index) {
    Value value(0.0);
    Variable_GetOnTarget(TargetOf(target), VariableId(variablePosition), index, value.Raw());
    return value;
}

void SetVarOf(double target, int32_t variablePosition, const Arg& value, int32_t index) {
    Variable_SetOnTarget(TargetOf(target), VariableId(variablePosition), index, value.Raw());
}

Cell Unit::operator[](int32_t slot) const {
    if (self == nullptr || self->slots == nullptr || slot < 0 || slot >= g_InstanceSlotCount) return DroppedCell();
    return Cell(&self->slots[slot]);
}

Value Unit::Get(int32_t variablePosition, int32_t index) const {
    Value value(0.0);
    if (self != nullptr) Variable_GetOnInstance(self, VariableId(variablePosition), index, value.Raw());
    return value;
}

void Unit::Set(int32_t variablePosition, const Arg& value, int32_t index) const {
    if (self != nullptr) Variable_SetOnInstance(self, VariableId(variablePosition), index, value.Raw());
}

double Unit::Id() const { return self != nullptr ? self->id : kNoone; }

}  // namespace fwl
