#include "core/TaggedValue.h"

#include "core/CoreHooks.h"
#include "core/MemoryManager.h"
#include "core/OutOfMemory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

ArrayIndexErrorRecord ArrayIndexError{};
double g_MathEpsilon = 1e-10;

namespace {

bool HoldsArray(const CTaggedValue* v) { return v->Kind() == KIND_ARRAY; }

template <class T>
T* AllocateZeroed(int64_t count) {
    if (count <= 0) return nullptr;
    const uint64_t bytes = static_cast<uint64_t>(count) * sizeof(T);
    if (bytes > 0x7FFFFFFFu) OutOfMemory_Fatal();
    return static_cast<T*>(MM_ALLOC(static_cast<uint32_t>(bytes), true));
}

// A block of `count` items holding the old block's first `used` items; the
// rest is left as it comes (the items taken into use are cleared by the
// caller), so a grown row is written once by the copy instead of cleared first.
template <class T>
T* GrowBlock(T* block, int64_t used, int64_t count) {
    const uint64_t bytes = static_cast<uint64_t>(count) * sizeof(T);
    if (bytes > 0x7FFFFFFFu) OutOfMemory_Fatal();
    auto* grown = static_cast<T*>(MM_ALLOC(static_cast<uint32_t>(bytes), false));
    if (block != nullptr) {
        std::memcpy(static_cast<void*>(grown), block, static_cast<size_t>(used) * sizeof(T));
        MemoryManager_FreeBlock(block);
    }
    return grown;
}

// Hands the content of `from` (payload and kind word) to `to`, whose own content
// has already been released; `to` keeps its flags.
void MoveContent(CTaggedValue* to, CTaggedValue* from) {
    to->i64 = from->i64;
    to->kind = from->kind;
    from->i64 = 0;
    from->kind = KIND_UNDEFINED;
}

void FreeArray(CSharedArray* array) {
    for (int32_t r = 0; r < array->rowCount; ++r) {
        CArrayRow& row = array->rows[r];
        // The block goes: only what a cell owns needs releasing, and a row of
        // numbers is only looked over (a row of reals owns nothing).
        if (!row.holdsReals && TaggedValue_AnyOwns(row.cells, row.length)) {
            for (int32_t c = 0; c < row.length; ++c)
                if (TaggedValue_Owns(row.cells[c])) TaggedValue_ReleaseOwned(&row.cells[c]);
        }
        MemoryManager_FreeBlock(row.cells);
    }
    MemoryManager_FreeBlock(array->rows);
    MemoryManager_FreeBlock(array);
}

void DropReference(CSharedArray* array, const CTaggedValue* holder) {
    --array->refCount;
    if (array->owner == holder) array->owner = nullptr;
    if (array->refCount <= 0) FreeArray(array);
}

void MakeEmptyArray(CTaggedValue* v) {
    TaggedValue_Release(v);
    v->kind = KIND_ARRAY;
    v->arr = SharedArray_Create(v);
}

// Copy on write: a value that neither owns its array nor holds its only
// reference takes its own copy before changing a cell.
void MakeArrayWritable(CTaggedValue* v) {
    CSharedArray* shared = v->arr;
    if (shared->owner == v || shared->refCount == 1) return;
    --shared->refCount;
    v->arr = SharedArray_Duplicate(shared, v);
}

// The value holds an array of its own to write into: made where it holds none,
// copied where it shares one.
void MakeWritableArray(CTaggedValue* value) {
    if (!HoldsArray(value) || value->arr == nullptr)
        MakeEmptyArray(value);
    else
        MakeArrayWritable(value);
}

// Makes room for `count` items where `used` are in use, at least doubling the
// block (and from a few items up) so that appending one cell at a time stays
// linear and copies each cell about once; the items from `used` on are zeroed.
template <class T>
T* GrowWithSlack(T* block, int64_t used, int64_t count) {
    const int64_t capacity = block != nullptr ? static_cast<int64_t>(MemoryManager_BlockSize(block) / sizeof(T)) : 0;
    if (count > capacity) {
        constexpr int64_t kFewestItems = 4;
        int64_t grown = std::max({count, capacity * 2, kFewestItems});
        if (static_cast<uint64_t>(grown) * sizeof(T) > 0x7FFFFFFFu) grown = count;
        block = GrowBlock(block, used, grown);
    }
    // One more element (an array filled in order) is cleared in place, without a call.
    if (count - used == 1)
        std::memset(static_cast<void*>(block + used), 0, sizeof(T));
    else
        std::memset(static_cast<void*>(block + used), 0, static_cast<size_t>(count - used) * sizeof(T));
    return block;
}

// Whether a value can be stored as a row's plain double: a real with nothing
// above the kind in its kind word (which a cell of reals could not keep).
bool IsPlainReal(const CTaggedValue& value) { return value.kind == KIND_REAL; }

// Grows the array so that the cell exists when row and column are not negative,
// with the row in a form that can hold what is about to be stored (`real`: a
// plain real): a row without a block takes reals for a real, tagged cells
// otherwise; a row of reals turns tagged for anything but a real.
void GrowToReach(CSharedArray* array, int32_t row, int32_t column, bool real) {
    if (row >= array->rowCount) {
        array->rows = GrowWithSlack(array->rows, array->rowCount, int64_t{row} + 1);
        array->rowCount = row + 1;
    }
    if (row < 0 || column < 0) return;
    CArrayRow& target = array->rows[row];
    if (target.cells == nullptr)
        target.holdsReals = real ? 1u : 0u;
    else if (target.holdsReals && !real)
        ArrayRow_TaggedCells(&target);
    if (column >= target.length) {
        if (target.holdsReals)
            target.reals = GrowWithSlack(target.reals, target.length, int64_t{column} + 1);
        else
            target.cells = GrowWithSlack(target.cells, target.length, int64_t{column} + 1);
        target.length = column + 1;
    }
}

void RecordIndexError(const CSharedArray* array, int32_t row, int32_t column) {
    const int32_t rowCount = array != nullptr ? array->rowCount : 0;
    ArrayIndexError.failed = 1;
    ArrayIndexError.row = row;
    ArrayIndexError.column = column;
    ArrayIndexError.rowCount = rowCount;
    ArrayIndexError.rowLength = (row >= 0 && row < rowCount) ? array->rows[row].length : -1;
}

// Stores `held` (a value owned by the caller) into one cell of d's array, which
// must exist; `held` is consumed either way.
void StoreIntoCell(CTaggedValue* d, CTaggedValue* held, int32_t flatIndex) {
    CSharedArray* array = d->arr;
    const int32_t row = ArrayIndex_Row(flatIndex);
    const int32_t column = ArrayIndex_Column(flatIndex);
    GrowToReach(array, row, column, IsPlainReal(*held));
    if (row < 0 || column < 0) {
        RecordIndexError(array, row, column);
        TaggedValue_Release(held);
        return;
    }
    CArrayRow& target = array->rows[row];
    if (target.holdsReals) {  // (then `held` is a plain real, which owns nothing)
        target.reals[column] = held->real;
        return;
    }
    CTaggedValue* cell = &target.cells[column];
    TaggedValue_Release(cell);
    MoveContent(cell, held);
}

}  // namespace

CTaggedValue* ArrayRow_TaggedCells(CArrayRow* row) {
    if (!row->holdsReals) return row->cells;
    double* reals = row->reals;
    CTaggedValue* cells = nullptr;
    if (reals != nullptr) {
        // As many cells as the block had room for reals: the row grows from
        // here as it would have.
        const int64_t capacity = std::max<int64_t>(MemoryManager_BlockSize(reals) / sizeof(double), row->length);
        cells = GrowBlock<CTaggedValue>(nullptr, 0, capacity);
        for (int32_t c = 0; c < row->length; ++c) cells[c] = TaggedValue_Real(reals[c]);
        MemoryManager_FreeBlock(reals);
    }
    row->cells = cells;
    row->holdsReals = 0;
    return cells;
}

CSharedArray* SharedArray_Create(const CTaggedValue* owner) {
    auto* array = static_cast<CSharedArray*>(MM_ALLOC(sizeof(CSharedArray), true));
    array->refCount = 1;
    array->rows = nullptr;
    array->owner = owner;
    array->rowCount = 0;
    return array;
}

CSharedArray* SharedArray_Duplicate(const CSharedArray* array, const CTaggedValue* newOwner) {
    if (array == nullptr) return nullptr;
    CSharedArray* copy = SharedArray_Create(newOwner);
    copy->rowCount = array->rowCount;
    copy->rows = AllocateZeroed<CArrayRow>(array->rowCount);
    for (int32_t r = 0; r < array->rowCount; ++r) {
        const CArrayRow& from = array->rows[r];
        if (from.length <= 0) continue;  // stays {0, null}
        CArrayRow& to = copy->rows[r];
        to.length = from.length;
        if (from.holdsReals) {
            to.holdsReals = 1;
            to.reals = GrowBlock<double>(nullptr, 0, from.length);
            std::memcpy(to.reals, from.reals, static_cast<size_t>(from.length) * sizeof(double));
            continue;
        }
        to.cells = AllocateZeroed<CTaggedValue>(from.length);
        for (int32_t c = 0; c < from.length; ++c) TaggedValue_CopyInto(&to.cells[c], &from.cells[c]);
    }
    return copy;
}

// Vectorised where the compiler can: the kinds are or-ed together, never branched on.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("tree-vectorize")))
#endif
bool TaggedValue_AnyOwns(const CTaggedValue* values, int32_t count) {
    static_assert(KIND_STRING + 1 == KIND_ARRAY);
    uint32_t owns = 0;
    for (int32_t i = 0; i < count; ++i) owns |= (values[i].Kind() - uint32_t{KIND_STRING}) <= 1u;
    return owns != 0;
}

void TaggedValue_ReleaseOwned(CTaggedValue* value) {
    switch (value->Kind()) {
        case KIND_STRING:
            if (value->str != nullptr) MemoryManager_FreeBlock(value->str);
            break;
        case KIND_ARRAY:
            if (value->arr != nullptr) DropReference(value->arr, value);
            break;
        default:
            break;
    }
    value->kind = KIND_UNDEFINED;
    value->i64 = 0;
}

// The whole 8-byte payload is cleared first: pointers fill all of it on x86-64.
void TaggedValue_CopyInto(CTaggedValue* fresh, const CTaggedValue* source) {
    fresh->kind = source->kind;
    fresh->i64 = 0;
    switch (source->Kind()) {
        case KIND_REAL:
        case KIND_INT64:
            fresh->i64 = source->i64;
            break;
        case KIND_STRING:
            fresh->str = VM_CopyString(source->str);
            break;
        case KIND_ARRAY:
            fresh->arr = source->arr;
            if (fresh->arr != nullptr) ++fresh->arr->refCount;
            break;
        case KIND_INT32:
            fresh->i32 = source->i32;
            break;
        case KIND_POINTER:
            fresh->ptr = source->ptr;
            break;
        default:
            break;
    }
}

void TaggedValue_CopyAny(CTaggedValue* destination, const CTaggedValue* source) {
    if (destination == source) return;
    // The copy is taken before the release: the source may live inside the
    // destination's own array.
    CTaggedValue held{};
    TaggedValue_CopyInto(&held, source);
    TaggedValue_Release(destination);
    MoveContent(destination, &held);
}

void TaggedValue_CopyDeep(CTaggedValue* destination, const CTaggedValue* source) {
    if (destination == source) return;
    if (source->Kind() == KIND_STRING && source->str != nullptr && destination->Kind() == KIND_STRING &&
        destination->str != nullptr && MemoryManager_IsManaged(destination->str)) {
        const size_t size = std::strlen(source->str) + 1;
        if (MemoryManager_BlockSize(destination->str) >= size) {
            std::memmove(destination->str, source->str, size);
            destination->kind = source->kind;
            return;
        }
    }
    CTaggedValue held{};
    if (source->Kind() == KIND_ARRAY) {
        held.kind = source->kind;
        held.arr = SharedArray_Duplicate(source->arr, destination);
    } else {
        TaggedValue_CopyInto(&held, source);
    }
    TaggedValue_Release(destination);
    MoveContent(destination, &held);
}

void TaggedValue_SetString(CTaggedValue* value, const char* text) {
    char* copy = VM_CopyString(text);
    TaggedValue_Release(value);
    value->kind = KIND_STRING;
    value->str = copy;
}

void TaggedValue_SetReal(CTaggedValue* value, double real) {
    TaggedValue_Release(value);
    value->kind = KIND_REAL;
    value->real = real;
}

bool TaggedValue_ReadIndexed(CTaggedValue* out, CTaggedValue* source, int32_t flatIndex) {
    if (!HoldsArray(source)) {
        if (flatIndex != kNoIndex) Core_RaiseError("trying to index a variable which is not an array");
        TaggedValue_Copy(out, source);
        return true;
    }
    CSharedArray* array = source->arr;
    // Reading an unowned array through a value makes that value its owner.
    if (array != nullptr && array->owner == nullptr) array->owner = source;
    if (flatIndex == kNoIndex) {
        TaggedValue_Copy(out, source);
        return true;
    }
    const int32_t row = ArrayIndex_Row(flatIndex);
    const int32_t column = ArrayIndex_Column(flatIndex);
    if (array != nullptr && row >= 0 && row < array->rowCount && column >= 0 && column < array->rows[row].length) {
        const CArrayRow& target = array->rows[row];
        if (target.holdsReals)
            TaggedValue_SetReal(out, target.reals[column]);
        else
            TaggedValue_Copy(out, &target.cells[column]);
        return true;
    }
    RecordIndexError(array, row, column);
    TaggedValue_SetReal(out, 0.0);
    return false;
}

void TaggedValue_WriteIndexed(CTaggedValue* destination, const CTaggedValue* value, int32_t flatIndex) {
    if (flatIndex == kNoIndex) {
        if (HoldsArray(destination) && HoldsArray(value) && value->arr != nullptr && value->arr->owner == nullptr)
            value->arr->owner = value;
        TaggedValue_Copy(destination, value);
        return;
    }
    // Copied before the destination changes: the value may be one of its cells.
    CTaggedValue held{};
    TaggedValue_CopyInto(&held, value);
    if (!HoldsArray(destination)) {
        TaggedValue_Release(destination);
        destination->kind = KIND_ARRAY;
        destination->arr = nullptr;
    }
    if (destination->arr == nullptr)
        destination->arr = SharedArray_Create(destination);
    else
        MakeArrayWritable(destination);
    if (destination->arr->owner == nullptr) destination->arr->owner = value;
    StoreIntoCell(destination, &held, flatIndex);
}

void SharedArray_SetCell(CTaggedValue* arrayValue, const CTaggedValue* value, int32_t flatIndex) {
    CTaggedValue held{};
    TaggedValue_CopyInto(&held, value);
    if (!HoldsArray(arrayValue) || arrayValue->arr == nullptr) MakeEmptyArray(arrayValue);
    StoreIntoCell(arrayValue, &held, flatIndex);
}

CTaggedValue* SharedArray_CellForWrite(CTaggedValue* value, int32_t flatIndex) {
    MakeWritableArray(value);
    const int32_t row = ArrayIndex_Row(flatIndex);
    const int32_t column = ArrayIndex_Column(flatIndex);
    GrowToReach(value->arr, row, column, false);
    if (row < 0 || column < 0) return nullptr;
    return &value->arr->rows[row].cells[column];
}

bool SharedArray_WriteReal(CTaggedValue* value, int32_t flatIndex, double real) {
    const int32_t row = ArrayIndex_Row(flatIndex);
    const int32_t column = ArrayIndex_Column(flatIndex);
    if (row < 0 || column < 0) return false;
    MakeWritableArray(value);
    GrowToReach(value->arr, row, column, true);
    CArrayRow& target = value->arr->rows[row];
    if (target.holdsReals) {
        target.reals[column] = real;
        return true;
    }
    TaggedValue_SetReal(&target.cells[column], real);
    return true;
}

bool TaggedValue_Equals(const CTaggedValue* a, const CTaggedValue* b) {
    const ValueKind kind = a->Kind();
    if (kind != b->Kind() || kind > KIND_POINTER) return false;
    switch (kind) {
        case KIND_REAL:
            return std::fabs(a->real - b->real) < g_MathEpsilon;
        case KIND_STRING:
            if (a->str == b->str) return true;
            if (a->str == nullptr || b->str == nullptr) return false;
            return std::strcmp(a->str, b->str) == 0;
        case KIND_ARRAY:
            return false;
        case KIND_INT64:
            return a->i64 == b->i64;
        case KIND_INT32:
            return a->i32 == b->i32;
        case KIND_POINTER:
            return a->ptr == b->ptr;
        default:  // undefined
            return true;
    }
}
