/*
 * Answers whether a handle names a live container of a given kind, sets the shared comparison
 * precision and registers the whole container family. The existence test switches on the kind:
 * maps and lists have their own test, while the other four expose their slot table, which is
 * searched here.
 */
#include "ds/DsFunctions.h"

#include "code/ArgReaders.h"
#include "code/BuiltinFunctions.h"
#include "core/TaggedValue.h"
#include "ds/DsGrid.h"
#include "ds/DsHandles.h"
#include "ds/DsList.h"
#include "ds/DsMap.h"
#include "ds/DsPriority.h"
#include "ds/DsStackQueue.h"

#include <optional>

namespace {

// The range is tested before the slot is read, so a negative or too large handle never indexes the
// table.
template <class T>
bool SlotFilled(T** items, int32_t count, int32_t handle) {
    return handle >= 0 && handle < count && items != nullptr && items[handle] != nullptr;
}

// The getter returns the slots and fills in their count; passing it as a parameter lets one body
// serve tables of different container types.
template <class T>
bool InTable(T** (*getTable)(int32_t*), int32_t handle) {
    int32_t count = 0;
    T** items = getTable(&count);
    return SlotFilled(items, count, handle);
}

}  // namespace

bool DsKind_HandleExists(int32_t kind, int32_t handle) {
    switch (kind) {
        case eDsKind_Map: return DsMap_Exists(handle);
        case eDsKind_List: return DsList_Exists(handle);
        case eDsKind_Stack: return InTable(DsStack_GetTable, handle);
        case eDsKind_Queue: return InTable(DsQueue_GetTable, handle);
        case eDsKind_Grid: return InTable(DsGrid_GetTable, handle);
        case eDsKind_Priority: return InTable(DsPriority_GetTable, handle);
        default: return false;
    }
}

void F_DsSetPrecision(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (argc < 1) return;
    // Not a number: the precision stays.
    if (const std::optional<double> precision = Arg_NumberOf(args[0])) DsPrecision_Set(*precision);
}

void F_DsExists(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    // The kind is the second argument and the handle the first. With fewer than two arguments
    // neither is read and the answer is 0.
    const bool exists = argc >= 2 && DsKind_HandleExists(DsHandle_Read(args[1]), DsHandle_Read(args[0]));
    TaggedValue_SetReal(&result, exists ? 1.0 : 0.0);
}

void RegisterDsFunctions() {
    Code_Function_Register("ds_set_precision", F_DsSetPrecision, 1);
    Code_Function_Register("ds_exists", F_DsExists, 2);
    RegisterDsStackFunctions();
    RegisterDsQueueFunctions();
    RegisterDsListFunctions();
    RegisterDsMapFunctions();
    RegisterDsPriorityFunctions();
    RegisterDsGridFunctions();  // binds the checking ds_grid_set and ds_grid_get
}
