/*
 * Carries variable reads and writes from a target or id to the instances behind it, and keeps the
 * global variable list with its declared flags. A read resolves its target to one instance, while
 * a write visits each instance the target reaches. Writes by id, and reads by id that find an
 * instance, end in the single-instance functions, which send an id to the instance's list or to a
 * built-in row; slot access goes straight to the instance's cells. The global list and the flags
 * are shared state, and each function that changes the flags then calls
 * Interp_GlobalDeclarationsChanged.
 */
#include "world/VariableAccess.h"

#include "code/BuiltinVariableTable.h"
#include "code/InterpreterWorld.h"
#include "code/RuntimeError.h"
#include "code/VariableList.h"
#include "code/VariableNames.h"
#include "core/GrowableArray.h"
#include "core/TaggedValue.h"
#include "ds/Buffer.h"
#include "ds/RecordReader.h"
#include "world/InstanceLifecycle.h"
#include "world/LiveInstance.h"
#include "world/ObjectType.h"
#include "world/PendingLists.h"
#include "world/Room.h"

#include <memory>

namespace {

// Owned here. Variable_InitGlobals, Variable_ApplyGlobals and Variable_Shutdown delete it, so a
// pointer from Variable_GlobalList must not be kept across them.
CVariableList* g_globalList = nullptr;
// Indexed by id minus kFirstUserVariableId, so that first id has its flag at position 0.
cARRAY_STRUCTURE<uint8_t> g_declaredGlobalFlags;

// The instance of an id unless it is missing or marked for deletion.
CLiveInstance* FindUnmarkedInstance(int32_t instanceId) {
    CLiveInstance* instance = Instance_FindById(instanceId);
    // Only the mark is tested here, while the lookups by object and over the active chain ask
    // Instance_IsAlive.
    return instance != nullptr && instance->marked == 0 ? instance : nullptr;
}

CLiveInstance* FirstAliveInChain(const InstanceChain& chain) {
    for (CLiveInstance* instance = chain.first; instance != nullptr; instance = instance->chain_next)
        if (Instance_IsAlive(instance)) return instance;
    return nullptr;
}

CLiveInstance* FirstAliveOfActiveChain() { return Run_Room != nullptr ? FirstAliveInChain(Run_Room->active) : nullptr; }

CLiveInstance* FirstAliveOfObjectTree(int32_t objectIndex) {
    const CObjectType* object = Object_FindByIndex(objectIndex);
    // An unknown object index is no error: FirstAliveOfObject goes on to the pending lists.
    if (object == nullptr) return nullptr;
    for (auto* node = object->tree_instances.First(); node != nullptr; node = node->next)
        if (Instance_IsAlive(node->item)) return node->item;
    return nullptr;
}

CLiveInstance* FirstAliveOfPendingList(const PendingList& list, int32_t objectIndex) {
    for (int32_t i = 0; i < list.Count(); ++i) {
        CLiveInstance* instance = list.Get(i);
        // The match is on the exact object index, unlike the tree list: an instance waiting as a
        // child object is not found under its parent's index.
        if (instance != nullptr && instance->object_index == objectIndex && Instance_IsAlive(instance)) return instance;
    }
    return nullptr;
}

// The one instance an object index reads from: the object's own-and-descendants
// list first, then the instances whose object is changing to it, then those
// waiting for activation.
CLiveInstance* FirstAliveOfObject(int32_t objectIndex) {
    if (CLiveInstance* instance = FirstAliveOfObjectTree(objectIndex)) return instance;
    if (CLiveInstance* instance = FirstAliveOfPendingList(ObjectChangeList, objectIndex)) return instance;
    return FirstAliveOfPendingList(ActivationList, objectIndex);
}

// The instance a read by target uses; null for a target that names none.
CLiveInstance* InstanceForRead(int32_t target) {
    // Has to come before the test for negatives, because -3 is negative too.
    if (target == kInstanceAll) return FirstAliveOfActiveChain();
    if (target < 0) return nullptr;
    if (target >= kFirstInstanceId) return FindUnmarkedInstance(target);
    return FirstAliveOfObject(target);
}

// Visits every alive instance an object index names: its own-and-descendants
// list, then the instances whose object is changing to it. The next node is
// taken before the visit so that a visit may leave the list.
template <class Visit>
void ForEachAliveOfObject(int32_t objectIndex, Visit visit) {
    // An unknown object skips only the tree walk. ActivationList is not visited for writes, while
    // FirstAliveOfObject falls back to it for reads.
    if (const CObjectType* object = Object_FindByIndex(objectIndex)) {
        for (auto* node = object->tree_instances.First(); node != nullptr;) {
            auto* next = node->next;
            if (Instance_IsAlive(node->item)) visit(node->item);
            node = next;
        }
    }
    for (int32_t i = 0; i < ObjectChangeList.Count(); ++i) {
        CLiveInstance* instance = ObjectChangeList.Get(i);
        if (instance != nullptr && instance->object_index == objectIndex && Instance_IsAlive(instance)) visit(instance);
    }
}

template <class Visit>
void ForEachAliveOfActiveChain(Visit visit) {
    if (Run_Room == nullptr) return;
    for (CLiveInstance* instance = Run_Room->active.first; instance != nullptr;) {
        // Taken before the visit, since a setter may unlink the instance or move it to another
        // place in the chain.
        CLiveInstance* next = instance->chain_next;
        if (Instance_IsAlive(instance)) visit(instance);
        instance = next;
    }
}

// Visits every instance a write by target reaches: all alive instances of the
// room for -3, the unmarked instance of an id, the alive instances of an object.
// Answers false for a target that names nothing at all (other negatives).
template <class Visit>
bool ForEachInstanceForWrite(int32_t target, Visit visit) {
    if (target == kInstanceAll) {
        ForEachAliveOfActiveChain(visit);
        return true;
    }
    if (target < 0) return false;
    if (target >= kFirstInstanceId) {
        // A missing instance still answers true, because the target was well formed. A caller that
        // must know whether anything was reached has to note the visits itself.
        if (CLiveInstance* instance = FindUnmarkedInstance(target)) visit(instance);
        return true;
    }
    ForEachAliveOfObject(target, visit);
    return true;
}

// The compiled cell of a slot, or null when the instance carries no such slot.
CTaggedValue* SlotCell(CLiveInstance* instance, int32_t slot) {
    if (instance->slots == nullptr || slot < 0 || slot >= g_InstanceSlotCount) return nullptr;
    return &instance->slots[slot];
}

bool ReadSlot(CLiveInstance* instance, int32_t slot, int32_t flatIndex, CTaggedValue* out) {
    CTaggedValue* cell = SlotCell(instance, slot);
    if (cell == nullptr) return false;
    TaggedValue_ReadIndexed(out, cell, flatIndex);
    return true;
}

// A read from the instance a lookup found; none found sets
// Variable_InstanceNotFound.
bool GetOnFoundInstance(CLiveInstance* instance, int32_t id, int32_t flatIndex, CTaggedValue* out) {
    if (instance == nullptr) {
        // The flag is only raised here, never cleared. Variable_GetOnTarget clears it first; a
        // caller of Variable_GetByInstanceId that tests the flag has to do so itself.
        Variable_InstanceNotFound = 1;
        return false;
    }
    return Variable_GetOnInstance(instance, id, flatIndex, out);
}

bool SlotExists(int32_t slot) { return slot >= 0 && slot < g_InstanceSlotCount; }

CVariableList* GlobalListMadeOnDemand() {
    if (g_globalList == nullptr) g_globalList = new CVariableList();
    return g_globalList;
}

// The flag count that covers the flag at `position`, grown from `count` in steps.
int32_t FlagCountCovering(int32_t count, int32_t position) {
    if (position < count) return count;
    // Rounds the shortfall up to whole steps. With 10000 flags and position 12500, 2501 are
    // missing, which takes 3 steps and gives 13000. The result passes the position by at most one
    // step.
    const int64_t missing = int64_t{position} - count + 1;
    const int64_t steps = (missing + kDeclaredGlobalFlagsStep - 1) / kDeclaredGlobalFlagsStep;
    return static_cast<int32_t>(count + steps * kDeclaredGlobalFlagsStep);
}

constexpr int32_t kFlagRecordBytes = 4;

}  // namespace

bool Variable_GetOnInstance(CLiveInstance* instance, int32_t id, int32_t flatIndex, CTaggedValue* out) {
    // The instance is used without a null test, so callers must have resolved it first.
    if (id >= kFirstListVariableId) {
        if (instance->variables == nullptr) return false;
        return instance->variables->Get(id, flatIndex, out);
    }
    const CBuiltinVariable* row = Variable_BuiltInRow(id);
    if (row == nullptr || row->getter == nullptr) return false;
    return row->getter(instance, flatIndex, out);
}

bool Variable_SetOnInstance(CLiveInstance* instance, int32_t id, int32_t flatIndex, const CTaggedValue* value) {
    if (id >= kFirstListVariableId) {
        if (CVariableList* list = instance->OwnVariables()) list->Set(id, flatIndex, value);
        return true;
    }
    const CBuiltinVariable* row = Variable_BuiltInRow(id);
    // A row without a setter is a read-only variable and fails just as an unknown id does.
    if (row == nullptr || row->setter == nullptr) return false;
    return row->setter(instance, flatIndex, value);
}

bool Variable_GetByInstanceId(int32_t instanceId, int32_t id, int32_t flatIndex, CTaggedValue* out) {
    return GetOnFoundInstance(FindUnmarkedInstance(instanceId), id, flatIndex, out);
}

bool Variable_GetSlotByInstanceId(int32_t instanceId, int32_t slot, int32_t flatIndex, CTaggedValue* out) {
    CLiveInstance* instance = FindUnmarkedInstance(instanceId);
    return instance != nullptr && ReadSlot(instance, slot, flatIndex, out);
}

bool Variable_GetOnTarget(int32_t target, int32_t id, int32_t flatIndex, CTaggedValue* out) {
    // Cleared before the lookup so that the caller can tell the two failures apart: with the flag
    // set there was no instance, with it clear the instance lacked the variable.
    Variable_InstanceNotFound = 0;
    return GetOnFoundInstance(InstanceForRead(target), id, flatIndex, out);
}

bool Variable_GetSlotOnTarget(int32_t target, int32_t slot, int32_t flatIndex, CTaggedValue* out) {
    CLiveInstance* instance = InstanceForRead(target);
    return instance != nullptr && ReadSlot(instance, slot, flatIndex, out);
}

bool Variable_SetOnTarget(int32_t target, int32_t id, int32_t flatIndex, const CTaggedValue* value) {
    bool anySet = false;
    bool result = false;
    const bool namesSomething = ForEachInstanceForWrite(target, [&](CLiveInstance* instance) {
        // Overwritten on each visit, so the last instance decides the answer, even when earlier
        // setters failed.
        result = Variable_SetOnInstance(instance, id, flatIndex, value);
        // Notes the visit, not the success: writing a read-only variable answers false without
        // raising the error below.
        anySet = true;
    });
    if (!namesSomething) return false;
    // Also reached for -3 when there is no room, since the target names something but nothing was
    // visited.
    if (!anySet) VM_Error("Unable to find any instance for object index '%d'", target);
    return result;
}

bool Variable_SetSlotOnTarget(int32_t target, int32_t slot, int32_t flatIndex, const CTaggedValue* value) {
    // Tested before any instance is looked up, so a bad slot answers false even when the target
    // reaches nothing.
    if (!SlotExists(slot)) return false;
    return ForEachInstanceForWrite(target, [&](CLiveInstance* instance) {
        // An instance without slots is passed over and the others are still written; the answer
        // stays true.
        if (CTaggedValue* cell = SlotCell(instance, slot)) TaggedValue_WriteIndexed(cell, value, flatIndex);
    });
}

bool Variable_GetGlobal(int32_t id, int32_t flatIndex, CTaggedValue* out) {
    return GlobalListMadeOnDemand()->Get(id, flatIndex, out);
}

void Variable_SetGlobal(int32_t id, int32_t flatIndex, const CTaggedValue* value) {
    GlobalListMadeOnDemand()->Set(id, flatIndex, value);
}

void Variable_InitGlobals() {
    delete g_globalList;
    g_globalList = new CVariableList();
    // Going through length 0 drops the old flags, so none carries over into the new set.
    g_declaredGlobalFlags.SetLength(0);
    g_declaredGlobalFlags.SetLength(kInitialDeclaredGlobalFlags);
    Interp_GlobalDeclarationsChanged();
}

CVariableList* Variable_GlobalList() { return g_globalList; }

bool Variable_IsDeclaredGlobal(int32_t id) {
    // Ids outside the flags end in the null test; the id just below the first user id gives
    // position -1.
    const uint8_t* flag = g_declaredGlobalFlags.Get(id - kFirstUserVariableId);
    return flag != nullptr && *flag != 0;
}

void Variable_DeclareGlobal(int32_t id) {
    if (id < kFirstUserVariableId) return;
    const int32_t position = id - kFirstUserVariableId;
    // Must come before the flag is set, or its position may not exist yet. When the position is
    // already covered the length stays the same.
    g_declaredGlobalFlags.SetLength(FlagCountCovering(g_declaredGlobalFlags.Count(), position));
    *g_declaredGlobalFlags.Get(position) = 1;
    Interp_GlobalDeclarationsChanged();
    GlobalListMadeOnDemand()->Declare(id);
}

int32_t Variable_DeclaredGlobalFlagCount() { return g_declaredGlobalFlags.Count(); }

void Variable_SaveGlobals(IBuffer* buffer) {
    // The list, the count and the flags go out in the order Variable_ParseGlobals reads them, so
    // the two must change together.
    GlobalListMadeOnDemand()->WriteToBuffer(buffer);
    const int32_t count = g_declaredGlobalFlags.Count();
    // Write takes its value through a pointer to double; the type argument chooses the stored
    // form.
    const double countValue = count;
    buffer->Write(eType_S32, &countValue);
    for (int32_t i = 0; i < count; ++i) {
        const double flag = *g_declaredGlobalFlags.Get(i) != 0 ? 1.0 : 0.0;
        buffer->Write(eType_S32, &flag);
    }
}

bool Variable_ParseGlobals(IBuffer* buffer, SavedGlobals* out) {
    auto list = std::make_unique<CVariableList>();
    if (!list->ReadFromBuffer(buffer)) return false;
    CRecordReader reader(buffer);
    int32_t count = 0;
    // Checked before the vector is made: a negative count would turn into a huge size, and one
    // larger than the remaining bytes can hold would allocate for nothing.
    if (!reader.ReadInt32(&count) || count < 0 || !reader.CountFits(count, kFlagRecordBytes)) return false;
    std::vector<uint8_t> flags(static_cast<size_t>(count));
    for (uint8_t& flag : flags) {
        int32_t value = 0;
        if (!reader.ReadInt32(&value)) return false;
        flag = value != 0 ? 1 : 0;
    }
    // The output is touched only here, after the last read, so a failed parse leaves it as the
    // caller passed it.
    out->list = std::move(list);
    out->flags = std::move(flags);
    return true;
}

void Variable_ApplyGlobals(SavedGlobals& saved) {
    delete g_globalList;
    // The list is moved out of the saved record, so a second call with the same record would
    // install an empty list.
    g_globalList = saved.list != nullptr ? saved.list.release() : new CVariableList();
    const auto count = static_cast<int32_t>(saved.flags.size());
    g_declaredGlobalFlags.SetLength(0);
    // The record sets the count, which may differ from the initial one. After a record with 0
    // flags, declaring the first user id grows them to 1000.
    g_declaredGlobalFlags.SetLength(count);
    for (int32_t i = 0; i < count; ++i) *g_declaredGlobalFlags.Get(i) = saved.flags[static_cast<size_t>(i)];
    Interp_GlobalDeclarationsChanged();
}

bool Variable_LoadGlobals(IBuffer* buffer) {
    // Everything is read aside first and taken over only when the whole record
    // is sound.
    SavedGlobals saved;
    if (!Variable_ParseGlobals(buffer, &saved)) return false;
    Variable_ApplyGlobals(saved);
    return true;
}

void Variable_Shutdown() {
    Variable_BuiltInClear();
    delete g_globalList;
    // With the pointer null, a later global read or write makes a fresh list, and a second
    // shutdown deletes nothing.
    g_globalList = nullptr;
    g_declaredGlobalFlags.SetLength(0);
    Interp_GlobalDeclarationsChanged();
}
