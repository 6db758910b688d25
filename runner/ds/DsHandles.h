// Handle tables of the data structures: game code names a stack, queue, list,
// map, priority queue or grid by a small integer, the slot of its container in
// the table of its kind. Also the one message every ds_* built-in reports for a
// handle that names nothing, and the precision of value comparison.
#pragma once

#include "core/MemoryManager.h"
#include "core/OutOfMemory.h"
#include "core/TaggedValue.h"

#include <cstdint>

struct CLiveInstance;

// The kind numbers of ds_exists.
enum DsKind : int32_t {
    eDsKind_Map = 1,
    eDsKind_List = 2,
    eDsKind_Stack = 3,
    eDsKind_Queue = 4,
    eDsKind_Grid = 5,
    eDsKind_Priority = 6,
};

// The signature of every built-in routine (BuiltinFn without the pointer), for
// declaring the ds_* routines that other parts and the tests call directly.
using DsBuiltinRoutine = void(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                              CTaggedValue* args);

inline constexpr char kDsMissingMessage[] = "Data structure with index does not exist.";
inline constexpr int32_t kDsTableGrowth = 16;

// Two reals closer than this compare equal in every container (ds_set_precision).
// Never negative.
inline constexpr double kDsDefaultPrecision = 0.00000001;
extern double g_DsPrecision;
// The precision becomes |precision| (the sign bit cleared).
void DsPrecision_Set(double precision);

// A handle argument: a real rounded to the nearest integer, halves to even
// (2.5 names 2, 3.5 names 4). A 32-bit integer is its value and a 64-bit one
// its value when it fits; any other kind, or a real outside the 32-bit range,
// gives -1, which names nothing.
int32_t DsHandle_ReadAny(const CTaggedValue& argument);
// The same; inline for a whole real from 0 up within 32 bits (the commonest
// handle), which the rounding leaves as it is.
inline int32_t DsHandle_Read(const CTaggedValue& argument) {
    if (argument.Kind() == KIND_REAL) {
        const double value = argument.real;
        if (value >= 0.0 && value <= 2147483647.0) {
            const auto whole = static_cast<int32_t>(value);
            if (static_cast<double>(whole) == value) return whole;
        }
    }
    return DsHandle_ReadAny(argument);
}
// As DsHandle_Read, converting toward zero (2.9 names 2).
int32_t DsHandle_ReadTruncated(const CTaggedValue& argument);

// "Data structure with index does not exist." through the error routine, not fatal.
void DsHandle_ReportMissing();

// One table per container kind. A slot is empty (null) or owns its container;
// count is the highest slot ever handed out plus one and never shrinks, so a
// freed slot is reused by the next create of that kind.
template <class T>
struct DsHandleTable {
    T** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    bool IsValid(int32_t handle) const { return handle >= 0 && handle < count && items[handle] != nullptr; }

    // The container of a valid handle, else null; nothing is reported.
    T* Find(int32_t handle) const { return IsValid(handle) ? items[handle] : nullptr; }

    // As Find, reporting the missing-structure error for an invalid handle.
    T* FindOrReport(int32_t handle) const {
        T* container = Find(handle);
        if (container == nullptr) DsHandle_ReportMissing();
        return container;
    }

    // The creation rule: the first empty slot below count, else a new slot at
    // count (the array grows by 16 slots when full). The slot stays empty until
    // the caller stores its container there, so call Store before the next NewIndex.
    int32_t NewIndex() {
        for (int32_t index = 0; index < count; ++index) {
            if (items[index] == nullptr) return index;
        }
        if (count >= capacity) Grow();
        return count++;
    }

    // Takes a slot by the creation rule and stores the container there.
    int32_t Add(T* container) {
        const int32_t index = NewIndex();
        items[index] = container;
        return index;
    }

    // Fills a slot handed out by NewIndex; an index outside the table is ignored.
    void Store(int32_t index, T* container) {
        if (index >= 0 && index < count) items[index] = container;
    }

    // Empties the slot and hands its container to the caller (null when there is
    // none). The slot is empty before the container goes, so a destructor that
    // looks the handle up again finds nothing there.
    T* Take(int32_t handle) {
        if (!IsValid(handle)) return nullptr;
        T* container = items[handle];
        items[handle] = nullptr;
        return container;
    }

    // Destroys the container of a valid handle unless its own Clear is running:
    // the nested destruction of maps and lists (see below).
    void DestroyNested(int32_t handle) {
        T* container = Find(handle);
        if (container == nullptr || container->IsClearing()) return;
        delete Take(handle);
    }

    // The item array with its count, as the debugger link and exporters page through it.
    T** GetTable(int32_t* outCount) const {
        if (outCount != nullptr) *outCount = count;
        return items;
    }

    // Destroys every container, then frees the array: the table is as at start-up.
    // For tests and shutdown.
    void DestroyAll() {
        for (int32_t index = 0; index < count; ++index) delete Take(index);
        MemoryManager_FreeBlock(items);
        items = nullptr;
        count = 0;
        capacity = 0;
    }

private:
    // Grown slots come back zeroed (empty) from the memory manager.
    void Grow() {
        const uint64_t slots = static_cast<uint64_t>(count) + kDsTableGrowth;
        const uint64_t bytes = slots * sizeof(T*);
        if (slots > INT32_MAX || bytes > UINT32_MAX) OutOfMemory_Fatal();
        MM_RESIZE_SLOT(&items, static_cast<uint32_t>(bytes));
        capacity = static_cast<int32_t>(slots);
    }
};

// Maps and lists name each other through marked values: clearing or destroying
// one destroys the containers its marks name. These entry points take the slot
// out of its table before the container is destroyed, and leave alone a
// container whose own Clear is running, so a structure that names itself,
// directly or through others, is destroyed once. An invalid handle does nothing.
bool DsMap_Exists(int32_t handle);        // DsMap.cpp
void DsMap_DestroyNested(int32_t handle);  // DsMap.cpp
bool DsList_Exists(int32_t handle);        // DsList.cpp
void DsList_DestroyNested(int32_t handle); // DsList.cpp
