// Reading and writing variables by id: on one instance, on an instance target
// (all instances, an instance id or an object index), through the compiled
// variable slots of instances, and in the global variable list with its
// declared-global flags and their saved-game record.
//
// Ids below kFirstListVariableId are rows of the built-in variable table; larger
// ids are variables held in a CVariableList. An instance target is -3 for all
// instances, 100000 and above for an instance id, 0..99999 for an object index
// (that object and its descendants); any other negative target names nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "code/VariableList.h"

struct CTaggedValue;
struct CLiveInstance;
class IBuffer;

inline constexpr int32_t kFirstListVariableId = 10000;

// The declared-global flags made by Variable_InitGlobals, and the step in which
// they grow when a later variable is declared global.
inline constexpr int32_t kInitialDeclaredGlobalFlags = 10000;
inline constexpr int32_t kDeclaredGlobalFlagsStep = 1000;

// An id >= 10000 reads the instance's own list (false without one); a built-in
// id calls the row's getter. An id that names no registered row fails.
bool Variable_GetOnInstance(CLiveInstance* instance, int32_t id, int32_t flatIndex, CTaggedValue* out);
// An id >= 10000 writes the instance's own list (nothing without one) and
// answers true; a built-in id answers false for a read-only or unknown row,
// else the setter's result.
bool Variable_SetOnInstance(CLiveInstance* instance, int32_t id, int32_t flatIndex, const CTaggedValue* value);

// The instance of that id unless it is missing or marked; otherwise
// Variable_InstanceNotFound is set and the result is false.
bool Variable_GetByInstanceId(int32_t instanceId, int32_t id, int32_t flatIndex, CTaggedValue* out);
// Reads a compiled slot of the instance of that id; false when there is no such
// instance (marked counts as none) or no such slot.
bool Variable_GetSlotByInstanceId(int32_t instanceId, int32_t slot, int32_t flatIndex, CTaggedValue* out);

// Reads from the first alive instance the target names. No instance: the flag
// Variable_InstanceNotFound is set and the result is false.
bool Variable_GetOnTarget(int32_t target, int32_t id, int32_t flatIndex, CTaggedValue* out);
// As Variable_GetOnTarget for a compiled slot; leaves the flag alone.
bool Variable_GetSlotOnTarget(int32_t target, int32_t slot, int32_t flatIndex, CTaggedValue* out);
// Writes every alive instance the target names and answers the last setter's
// result. When no instance is found the run-time error "Unable to find any
// instance for object index '%d'" is raised and the result is false.
bool Variable_SetOnTarget(int32_t target, int32_t id, int32_t flatIndex, const CTaggedValue* value);
// Writes a compiled slot of every alive instance the target names; never raises
// an error. False for a negative target other than -3 and for a bad slot.
bool Variable_SetSlotOnTarget(int32_t target, int32_t slot, int32_t flatIndex, const CTaggedValue* value);

// The global variable list (made on first use when Variable_InitGlobals has not run).
bool Variable_GetGlobal(int32_t id, int32_t flatIndex, CTaggedValue* out);
void Variable_SetGlobal(int32_t id, int32_t flatIndex, const CTaggedValue* value);
// A new empty global list and kInitialDeclaredGlobalFlags clear flags.
void Variable_InitGlobals();
// The global list, or null before Variable_InitGlobals (error reports dump it).
CVariableList* Variable_GlobalList();

// The declared-global flag of a user variable id; false outside the flags.
bool Variable_IsDeclaredGlobal(int32_t id);
// Ids below 100000 are ignored. Grows the flags in steps of
// kDeclaredGlobalFlagsStep to cover the id, sets its flag and declares the
// variable in the global list.
void Variable_DeclareGlobal(int32_t id);
int32_t Variable_DeclaredGlobalFlagCount();

// The saved-game record: the global list's record, the flag count (s32), then
// each flag as s32 0 or 1.
void Variable_SaveGlobals(IBuffer* buffer);
// Reads that record; a malformed or truncated record leaves the globals and
// their flags as they were and answers false.
bool Variable_LoadGlobals(IBuffer* buffer);
// The same in two halves, for readers that check a whole saved game before
// applying any of it: the record parsed aside, then taken over.
struct SavedGlobals {
    std::unique_ptr<CVariableList> list;
    std::vector<uint8_t> flags;
};
bool Variable_ParseGlobals(IBuffer* buffer, SavedGlobals* out);
void Variable_ApplyGlobals(SavedGlobals& saved);

// End of a pass: empties the built-in variable table, deletes the global list
// and frees the flags.
void Variable_Shutdown();
