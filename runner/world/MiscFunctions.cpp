/*
 * Implements script built-ins that run events on demand, read and write variables by name and
 * print debug output, and registers them next to the external-call, window-service and date rows.
 * By-name access has one route: ReadNamedCell turns the name and indices into an id and a flat
 * index, and the get and set templates go on to the variable layer only if that cell is valid.
 * Built-ins with nothing to return leave `result` as it came. The row tables bind script names to
 * handlers and argument counts, and InitMiscFunctions hands them over once the command line and
 * game header are filled in.
 */
#include "world/MiscFunctions.h"

#include "code/ArgReaders.h"
#include "code/BuiltinFunctions.h"
#include "code/EventNumbers.h"
#include "code/RuntimeError.h"
#include "code/VariableList.h"
#include "code/VariableNames.h"
#include "core/Console.h"
#include "core/ContainerFormat.h"
#include "core/MemoryManager.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"
#include "core/TaggedValueToString.h"
#include "files/DateFunctions.h"
#include "graphics/WindowServiceFunctions.h"
#include "world/CommandLine.h"
#include "world/EventContext.h"
#include "world/EventDispatch.h"
#include "world/internal/ExternalCallFunctions.h"
#include "world/GameHeader.h"
#include "world/LiveInstance.h"
#include "world/ObjectType.h"
#include "world/RunState.h"
#include "world/VariableAccess.h"

namespace {

// Used both as the bound on an index and as the multiplier when indices are flattened. The two
// must agree, or a column index could run into the next row.
constexpr int32_t kArrayDimension = kArrayRowStride;
// User events are numbered from here within ev_other, so event_user(3) runs event number 13.
constexpr int32_t kUserEventBase = 10;

// Rounds instead of truncating, so a script value such as 2.9999 left by arithmetic still selects
// 3.
int32_t RoundedArg(const CTaggedValue* args, int32_t index) { return DoubleToInt32Round(Arg_ReadReal(args, index)); }

RUNNER_BUILTIN(F_EventPerform) {
    (void)result;
    (void)argc;
    Event_RunOnInstance(self, other, RoundedArg(args, 0), RoundedArg(args, 1));
}

RUNNER_BUILTIN(F_EventUser) {
    (void)result;
    (void)argc;
    Event_RunOnInstance(self, other, ev_other, RoundedArg(args, 0) + kUserEventBase);
}

// Argument 0 picks the object whose event is run, while self and other remain the instances it
// acts on.
RUNNER_BUILTIN(F_EventPerformObject) {
    (void)result;
    (void)argc;
    Event_RunObjectEvent(self, other, RoundedArg(args, 0), RoundedArg(args, 1), RoundedArg(args, 2));
}

// Starts from the object in the event context, not from self's own type. Self's type would give
// the same parent at each level of a deeper inheritance chain.
RUNNER_BUILTIN(F_EventInherited) {
    (void)result;
    (void)argc;
    (void)args;
    const CObjectType* object = Object_FindByIndex(g_EventContext.object);
    if (object == nullptr || object->parent == nullptr) return;
    Event_RunObjectEvent(self, other, object->parent->index, g_EventContext.type, g_EventContext.number);
}

// Where a by-name access goes: the variable's id and the flat cell index.
struct NamedCell {
    // Callers test `valid`, not the id or index: a rejected access returns these defaults, and 0
    // is also a real index.
    int32_t id = -1;
    int32_t flatIndex = 0;
    bool valid = false;
};

// The name and `indexCount` indices from the arguments; an index at or above
// the array dimension is reported and the access skipped.
NamedCell ReadNamedCell(const CTaggedValue* args, int32_t indexCount) {
    NamedCell cell;
    const char* name = Arg_ReadString(args, 0);
    if (name == nullptr) return cell;
    int32_t flat = 0;
    for (int32_t i = 0; i < indexCount; ++i) {
        const int32_t index = RoundedArg(args, 1 + i);
        // Checked before multiplying: with the 32000 of the message, two indices reach at most
        // 31999 * 32000 + 31999 = 1023999999, which fits in int32_t.
        if (index >= kArrayDimension) {
            Code_Error_Report("Array index >= 32000", false);
            return cell;
        }
        // Row-major: indices 2 and 5 give first 2, then 2 * 32000 + 5 = 64005. With no indices the
        // flat index stays 0.
        flat = flat * kArrayDimension + index;
    }
    // The name is resolved last, so an access rejected for its index never asks for an id.
    cell.id = Code_Variable_GetId(name);
    cell.flatIndex = flat;
    cell.valid = true;
    return cell;
}

template <int32_t Indices>
void GlobalGet(CTaggedValue& result, const CTaggedValue* args) {
    const NamedCell cell = ReadNamedCell(args, Indices);
    if (cell.valid) Variable_GetGlobal(cell.id, cell.flatIndex, &result);
}

template <int32_t Indices>
void GlobalSet(const CTaggedValue* args) {
    const NamedCell cell = ReadNamedCell(args, Indices);
    // The value to store follows the name and indices: args[1] for a plain variable, args[3] for a
    // two-dimensional one.
    if (cell.valid) Variable_SetGlobal(cell.id, cell.flatIndex, &args[1 + Indices]);
}

template <int32_t Indices>
void LocalGet(CTaggedValue& result, CLiveInstance* self, const CTaggedValue* args) {
    const NamedCell cell = ReadNamedCell(args, Indices);
    if (cell.valid) Variable_GetOnInstance(self, cell.id, cell.flatIndex, &result);
}

template <int32_t Indices>
void LocalSet(CLiveInstance* self, const CTaggedValue* args) {
    const NamedCell cell = ReadNamedCell(args, Indices);
    if (cell.valid) Variable_SetOnInstance(self, cell.id, cell.flatIndex, &args[1 + Indices]);
}

RUNNER_BUILTIN(F_VariableGlobalExists) {
    (void)self, (void)other, (void)argc;
    const NamedCell cell = ReadNamedCell(args, 0);
    // A missing list counts as "not found", so the script still gets 0 and not an unset result.
    const CVariableList* globals = Variable_GlobalList();
    const bool found = cell.valid && globals != nullptr && globals->Contains(cell.id);
    TaggedValue_SetReal(&result, found ? 1.0 : 0.0);
}

// A variable of self's own list, or a built-in variable whose getter answers.
bool LocalExists(CLiveInstance* self, int32_t id) {
    if (self == nullptr) return false;
    // Ids from kFirstListVariableId up are looked up in the instance's list. Lower ones have no
    // list entry to test, so they are probed by reading them.
    if (id >= kFirstListVariableId) return self->variables != nullptr && self->variables->Contains(id);
    CTaggedValue probe = TaggedValue_Undefined();
    const bool found = Variable_GetOnInstance(self, id, kNoIndex, &probe);
    // The read may have put an owned value into the probe, so it is released even though only the
    // success flag matters.
    TaggedValue_Release(&probe);
    return found;
}

RUNNER_BUILTIN(F_VariableLocalExists) {
    (void)other, (void)argc;
    const NamedCell cell = ReadNamedCell(args, 0);
    TaggedValue_SetReal(&result, cell.valid && LocalExists(self, cell.id) ? 1.0 : 0.0);
}

// These twelve handlers differ only in scope, direction and index count; the template argument
// must fit the argument count in kVariableRows.
RUNNER_BUILTIN(F_VariableGlobalGet) { (void)self, (void)other, (void)argc, GlobalGet<0>(result, args); }
RUNNER_BUILTIN(F_VariableGlobalArrayGet) { (void)self, (void)other, (void)argc, GlobalGet<1>(result, args); }
RUNNER_BUILTIN(F_VariableGlobalArray2Get) { (void)self, (void)other, (void)argc, GlobalGet<2>(result, args); }
RUNNER_BUILTIN(F_VariableGlobalSet) { (void)result, (void)self, (void)other, (void)argc, GlobalSet<0>(args); }
RUNNER_BUILTIN(F_VariableGlobalArraySet) { (void)result, (void)self, (void)other, (void)argc, GlobalSet<1>(args); }
RUNNER_BUILTIN(F_VariableGlobalArray2Set) { (void)result, (void)self, (void)other, (void)argc, GlobalSet<2>(args); }
RUNNER_BUILTIN(F_VariableLocalGet) { (void)other, (void)argc, LocalGet<0>(result, self, args); }
RUNNER_BUILTIN(F_VariableLocalArrayGet) { (void)other, (void)argc, LocalGet<1>(result, self, args); }
RUNNER_BUILTIN(F_VariableLocalArray2Get) { (void)other, (void)argc, LocalGet<2>(result, self, args); }
RUNNER_BUILTIN(F_VariableLocalSet) { (void)result, (void)other, (void)argc, LocalSet<0>(self, args); }
RUNNER_BUILTIN(F_VariableLocalArraySet) { (void)result, (void)other, (void)argc, LocalSet<1>(self, args); }
RUNNER_BUILTIN(F_VariableLocalArray2Set) { (void)result, (void)other, (void)argc, LocalSet<2>(self, args); }

RUNNER_BUILTIN(F_ShowDebugMessage) {
    (void)result, (void)self, (void)other;
    if (argc < 1) return;
    // Strings are printed directly, with no temporary copy. A null string pointer becomes an empty
    // line, since passing null to %s is undefined.
    if (args[0].Kind() == KIND_STRING) {
        g_ErrorConsole->Output("%s\n", args[0].str != nullptr ? args[0].str : "");
        return;
    }
    char* text = TaggedValue_ToNewString(&args[0]);
    g_ErrorConsole->Output("%s\n", text);
    // The converted text belongs to this function and goes back to the memory manager that the
    // converter's callers free it with.
    MemoryManager_FreeBlock(text);
}

RUNNER_BUILTIN(F_ShowDebugOverlay) {
    (void)result, (void)self, (void)other;
    // Anything but a single real leaves the overlay as it is. Exactly 0.5 turns it off, and other
    // overlay flags are kept.
    if (argc != 1 || args[0].Kind() != KIND_REAL) return;
    if (args[0].real > 0.5) g_DebugOverlayFlags |= kOverlayFrameStats;
    else g_DebugOverlayFlags &= ~kOverlayFrameStats;
}

// The event handlers read `args` without looking at `argc`, so each count must cover the highest
// index read: event_perform_object reads args[2] and needs 3.
constexpr BuiltinRow kEventRows[] = {
    {"event_inherited", &F_EventInherited, 0},
    {"event_perform", &F_EventPerform, 2},
    {"event_user", &F_EventUser, 1},
    {"event_perform_object", &F_EventPerformObject, 3},
};

constexpr BuiltinRow kDebugRows[] = {
    {"show_debug_message", &F_ShowDebugMessage, 1},
    {"show_debug_overlay", &F_ShowDebugOverlay, 1},
};

// Counts are one for the name, one per index and one more for a setter's value, as in 1 + 2 + 1 =
// 4 for variable_global_array2_set.
constexpr BuiltinRow kVariableRows[] = {
    {"variable_global_exists", &F_VariableGlobalExists, 1},
    {"variable_global_get", &F_VariableGlobalGet, 1},
    {"variable_global_array_get", &F_VariableGlobalArrayGet, 2},
    {"variable_global_array2_get", &F_VariableGlobalArray2Get, 3},
    {"variable_global_set", &F_VariableGlobalSet, 2},
    {"variable_global_array_set", &F_VariableGlobalArraySet, 3},
    {"variable_global_array2_set", &F_VariableGlobalArray2Set, 4},
    {"variable_local_exists", &F_VariableLocalExists, 1},
    {"variable_local_get", &F_VariableLocalGet, 1},
    {"variable_local_array_get", &F_VariableLocalArrayGet, 2},
    {"variable_local_array2_get", &F_VariableLocalArray2Get, 3},
    {"variable_local_set", &F_VariableLocalSet, 2},
    {"variable_local_array_set", &F_VariableLocalArraySet, 3},
    {"variable_local_array2_set", &F_VariableLocalArray2Set, 4},
};

template <size_t N>
void RegisterRows(const BuiltinRow (&rows)[N]) {
    Code_Function_RegisterRows(rows);
}

}  // namespace

bool Runner_IsRestricted() {
    return g_CommandLine.dedovOn || (g_GameHeader.windowFlags & kWindowFlagDedovSupport) != 0 || Runner_IsChained();
}

void InitMiscFunctions() {
    RegisterRows(kEventRows);
    // The restriction is tested once, at registration. A later change to the switches neither adds
    // nor removes the external-call rows.
    if (!Runner_IsRestricted()) RegisterExternalCallFunctions();
    RegisterWindowServiceFunctions(WindowServiceGroup::Handles);
    RegisterRows(kDebugRows);
    RegisterWindowServiceFunctions(WindowServiceGroup::PriorityAndTitle);
    RegisterRows(kVariableRows);
    RegisterWindowServiceFunctions(WindowServiceGroup::Clipboard);
    RegisterDateFunctions();
}
