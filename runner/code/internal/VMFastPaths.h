// Fast paths of the interpreter loop for the commonest shapes of hot code:
// locals that hold reals, and arithmetic and comparisons on reals. Each answers
// false (having changed nothing) when the instruction needs the general handler,
// which gives the same result.
#pragma once

#include "code/BuiltinVariableTable.h"
#include "code/CodeHooks.h"
#include "code/InterpreterWorld.h"
#include "code/VMDecodedCode.h"
#include "code/VariableNames.h"
#include "code/internal/CodeTokens.h"
#include "code/internal/VMInstructions.h"
#include "code/internal/VMLocalsPool.h"
#include "code/VariableList.h"

#include "core/MemoryManager.h"
#include "core/NumberConversion.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace vm_fast {

// Whether the unqualified name of a read or store is a declared global: kept in
// the instruction while the declarations stay as they were.
[[gnu::always_inline]] inline bool NamesDeclaredGlobal(const VMDecodedOp& op) {
    if (op.globalsStamp != g_InterpGlobalDeclarations) [[unlikely]] {
        op.declaredGlobal = Interp_World().isDeclaredGlobal(op.local) ? 1 : 0;
        op.globalsStamp = g_InterpGlobalDeclarations;
    }
    return op.declaredGlobal != 0;
}

// The instance whose own variable a read or store names: self or other, or
// self for a name that is neither a local nor declared global; null for
// anything else (built-in variables, globals, other targets), which the
// variable routines handle.
[[gnu::always_inline]] inline CLiveInstance* OwnerOfInstanceVariable(const VMDecodedOp& op, const VM_Context* context) {
    if (op.local < kFirstUserVariableId) return nullptr;
    switch (op.instance) {
        case kTargetSelf: return context->self;
        case kTargetOther: return context->other;
        case kTargetUnqualified: return NamesDeclaredGlobal(op) ? nullptr : context->self;
        default: return nullptr;
    }
}

// The row of the built-in variable that a read or store on an instance names
// (self's, other's, or an unqualified built-in, which is read and written
// through self as well), with that instance; null for anything else.
[[gnu::always_inline]] inline const CBuiltinVariable* BuiltinVariableOn(const VMDecodedOp& op, const VM_Context* context,
                                                                         CLiveInstance** owner) {
    if (op.local >= kFirstUserVariableId) return nullptr;
    switch (op.instance) {
        case kTargetSelf:
        case kTargetUnqualified: *owner = context->self; break;
        case kTargetOther: *owner = context->other; break;
        default: return nullptr;
    }
    return *owner != nullptr ? Variable_BuiltInRow(op.local) : nullptr;
}

// The list that holds the variable a read or store names: the instance's own
// variables, or for a global one (read only) the globals; null for anything
// else, which the variable routines handle.
[[gnu::always_inline]] inline const CVariableList* ListOfVariable(const VMDecodedOp& op, const VM_Context* context,
                                                                   bool store) {
    if (!store && op.instance == kTargetGlobal && op.local >= kFirstUserVariableId)
        return Code_Hooks().globalVariables();
    CLiveInstance* owner = OwnerOfInstanceVariable(op, context);
    return owner != nullptr ? Interp_World().instanceVariables(owner) : nullptr;
}

// The entry of the variable that the instruction names (an instance's own, or
// a global one it reads), kept in the instruction for the next run while the
// list is unchanged; null when there is no such variable (yet) or the instance
// keeps its variables elsewhere.
[[gnu::always_inline]] inline CVariableEntry* InstanceVariableEntry(const VMDecodedOp& op, const VM_Context* context,
                                                                    bool store) {
    const CVariableList* list = ListOfVariable(op, context, store);
    if (list == nullptr) return nullptr;
    if (op.variableStamp == list->Stamp()) return op.variableEntry;
    CVariableEntry* entry = list->Find(op.local);
    if (entry != nullptr) {
        op.variableEntry = entry;
        op.variableStamp = list->Stamp();
    }
    return entry;
}

constexpr uint32_t kLocalInWordNoIndex = kVarRefInstanceInWord | kVarRefNoIndex;
constexpr int32_t kLocalTarget = -7;

// A real operand: a double, an int, or a value of kind real.
[[gnu::always_inline]] inline bool RealOperand(uint8_t type, const uint8_t* at, double* out, int32_t* size) {
    switch (type) {
        case kTypeVariable:
            if (VM_Load<uint32_t>(at + 12) != KIND_REAL) return false;
            *out = VM_Load<double>(at);
            *size = 16;
            return true;
        case kTypeDouble:
            *out = VM_Load<double>(at);
            *size = 8;
            return true;
        case kTypeInt:
        case kTypeError:
            *out = VM_Load<int32_t>(at);
            *size = 4;
            return true;
        default: return false;
    }
}

// The entry of the local `field` of `op` names, looked up and kept: the miss
// of a slot, out of line (a block misses once per local and run).
CVariableEntry* FindLocalOf(const VMDecodedOp& op, VMLocalField field, const VM_Context* context, LocalCache* cache);

// The entry of the local `field` of `op` names, through the cache; null when
// there is none.
[[gnu::always_inline]] inline CVariableEntry* CachedLocal(const VMDecodedOp& op, VMLocalField field,
                                                          const VM_Context* context, LocalCache* cache) {
    const uint8_t slot = LocalSlotOf(op, field);
    if (slot >= LocalCache::kSlots) __builtin_unreachable();  // the decoded form gives no other
    CVariableEntry* entry = cache->entries[slot];
    if (entry != &LocalCache::s_miss && !VM_IsFreshEntry(entry)) [[likely]]
        return entry;
    return FindLocalOf(op, field, context, cache);
}

// The same when the local holds a real, else null: a cached real is taken on
// the one test of its kind.
[[gnu::always_inline]] inline CVariableEntry* RealLocal(const VMDecodedOp& op, VMLocalField field,
                                                        const VM_Context* context, LocalCache* cache) {
    const uint8_t slot = LocalSlotOf(op, field);
    if (slot >= LocalCache::kSlots) __builtin_unreachable();
    CVariableEntry* entry = cache->entries[slot];
    if (entry->value.kind == KIND_REAL) [[likely]]
        return entry;
    entry = FindLocalOf(op, field, context, cache);
    return entry != nullptr && entry->value.kind == KIND_REAL ? entry : nullptr;
}

// The local entry a reference names when it is a plain local in the word.
inline CVariableEntry* LocalEntry(uint32_t word, const uint8_t* operand, const VM_Context* context) {
    const uint32_t reference = VM_Load<uint32_t>(operand);
    if ((reference & (kLocalInWordNoIndex | kVarRefInstanceId)) != kLocalInWordNoIndex) return nullptr;
    if (VM_Field16(word) != kLocalTarget) return nullptr;
    CVariableEntry* entry = VM_Locals(context)->Find(static_cast<int32_t>(reference & kVarRefIdMask));
    return entry != nullptr && entry->value.kind == KIND_REAL ? entry : nullptr;
}

// The local array an entry's extra field names, of a reference with the index
// and the instance on the stack, when the instance is the local target and the
// array is the local's own; null otherwise (the general handler decides).
[[gnu::always_inline]] inline CVariableEntry* LocalArray(const VMDecodedOp& op, const uint8_t* sp,
                                                         const VM_Context* context, LocalCache* cache) {
    if (VM_Load<int32_t>(sp + 4) != kLocalTarget) return nullptr;
    CVariableEntry* entry = CachedLocal(op, kExtraField, context, cache);
    if (entry == nullptr || entry->value.Kind() != KIND_ARRAY) return nullptr;
    const CSharedArray* array = entry->value.arr;
    return array != nullptr && array->owner == &entry->value ? entry : nullptr;
}

// The entry of the local an entry's extra field names when it holds an array
// (of its own, when `owned`: then its cells are written in place), else null.
[[gnu::always_inline]] inline CVariableEntry* ArrayLocal(const VMDecodedOp& op, bool owned, const VM_Context* context,
                                                         LocalCache* cache) {
    // A cached array is taken on one comparison of its kind word (which the
    // miss entry fails; a kind word with flags above the kind takes the
    // lookup, which finds the array as it is).
    CVariableEntry* entry = cache->entries[LocalSlotOf(op, kExtraField)];
    if (entry->value.kind != KIND_ARRAY) [[unlikely]] {
        entry = FindLocalOf(op, kExtraField, context, cache);
        if (entry == nullptr || entry->value.Kind() != KIND_ARRAY) return nullptr;
    }
    if (entry->value.arr == nullptr) return nullptr;
    return !owned || entry->value.arr->owner == &entry->value ? entry : nullptr;
}

// The flat index of a whole row and column (by the arrays' own stride) as the
// index instructions form it (ArrayIndex_OfPair), on one test where both lie
// in [0, 65536): such an index never passes 32 bits.
static_assert(int64_t{65535} * kArrayRowStride + 65535 <= INT32_MAX);
[[gnu::always_inline]] inline int32_t FlatIndexOfWholes(int32_t row, int32_t column) {
    if ((static_cast<uint32_t>(row) | static_cast<uint32_t>(column)) < 65536u) [[likely]]
        return row * kArrayRowStride + column;
    return ArrayIndex_OfPair(row, column);
}

// The same of a row and a column given as reals: the no-index mark when either
// converts to no 32-bit integer or the index does not fit 32 bits.
[[gnu::always_inline]] inline int32_t FlatIndex2D(double row, double column) {
    return FlatIndexOfWholes(DoubleToInt32(row), DoubleToInt32(column));
}

// The row of an existing cell at a flat index (its column in *column), or null.
[[gnu::always_inline]] inline CArrayRow* RowOfExistingCell(CSharedArray* array, int32_t flatIndex, int32_t* column) {
    const int32_t row = ArrayIndex_Row(flatIndex);
    *column = ArrayIndex_Column(flatIndex);
    if (row < 0 || row >= array->rowCount || *column < 0 || *column >= array->rows[row].length) return nullptr;
    return &array->rows[row];
}

// A real written into a cell: a text or an array it held is released.
[[gnu::always_inline]] inline void StoreRealInCell(CTaggedValue* cell, double value) {
    if (TaggedValue_Owns(*cell)) TaggedValue_ReleaseOwned(cell);
    cell->real = value;
    cell->kind = KIND_REAL;
}

// A real written into an existing cell of either form.
[[gnu::always_inline]] inline void StoreRealInRow(CArrayRow& target, int32_t column, double value) {
    if (target.holdsReals) [[likely]]
        target.reals[column] = value;
    else
        StoreRealInCell(&target.cells[column], value);
}

// Appends a real to a row whose block has room for one more cell (an array
// filled in order); false otherwise (the array's own routine grows it).
// (A row without a block has a block size of 0.)
[[gnu::always_inline]] inline bool AppendRealToRow(CArrayRow& target, int32_t column, double value) {
    if (column != target.length) return false;
    const uint64_t cells = uint64_t{static_cast<uint32_t>(column)} + 1;
    if (target.holdsReals) [[likely]] {
        if (cells * sizeof(double) > MemoryManager_BlockSize(target.reals)) return false;
        target.reals[column] = value;
    } else {
        if (cells * sizeof(CTaggedValue) > MemoryManager_BlockSize(target.cells)) return false;
        target.cells[column] = TaggedValue_Real(value);
    }
    target.length = column + 1;
    return true;
}

// The row and column of a cell of two dimensions given as reals (by the
// arrays' own stride), when both truncate to places inside the array's rows
// and a row's reach (then the flat index would give the same two); false
// otherwise.
[[gnu::always_inline]] inline bool WholeRowAndColumn(const CSharedArray* array, double row, double column,
                                                     int32_t* wholeRow, int32_t* wholeColumn) {
    *wholeRow = DoubleToInt32(row);
    *wholeColumn = DoubleToInt32(column);
    return static_cast<uint32_t>(*wholeRow) < static_cast<uint32_t>(array->rowCount) &&
           static_cast<uint32_t>(*wholeColumn) < static_cast<uint32_t>(kArrayRowStride);
}

// The real in the existing cell at row `row`, column `column` given as reals,
// when both truncate to places inside the array's rows and a row's reach and
// the cell holds a real; false otherwise (the fused run's instructions alone
// read it, through the flat index as the index instructions compute it).
[[gnu::always_inline]] inline bool ReadRealCell2D(const CSharedArray* array, double row, double column, double* out) {
    int32_t wholeRow, wholeColumn;
    if (!WholeRowAndColumn(array, row, column, &wholeRow, &wholeColumn)) [[unlikely]]
        return false;
    const CArrayRow& target = array->rows[wholeRow];
    if (wholeColumn >= target.length) [[unlikely]]
        return false;
    if (target.holdsReals) [[likely]] {
        *out = target.reals[wholeColumn];
        return true;
    }
    const CTaggedValue& cell = target.cells[wholeColumn];
    if (cell.Kind() != KIND_REAL) [[unlikely]]
        return false;
    *out = cell.real;
    return true;
}

// The reals of the row at `row` (a real) of an array, for a loop that reads
// that row's cells by column alone while nothing changes the array, with the
// number of columns read so in *columns (the row's length, at most a row's
// reach, as ReadRealCell2D takes them); null when the row is not one of the
// array's or holds tagged cells (then the loop reads through ReadRealCell2D).
[[gnu::always_inline]] inline const double* RealsOfRow2D(const CSharedArray* array, double row, uint32_t* columns) {
    const int32_t wholeRow = DoubleToInt32(row);
    if (static_cast<uint32_t>(wholeRow) >= static_cast<uint32_t>(array->rowCount)) return nullptr;
    const CArrayRow& target = array->rows[wholeRow];
    if (!target.holdsReals) return nullptr;
    const auto length = static_cast<uint32_t>(target.length);
    *columns = length < uint32_t{kArrayRowStride} ? length : uint32_t{kArrayRowStride};
    return target.reals;
}

// Writes a real into the cell of a value's own array at a flat index whose
// row and column are not negative, growing the array to reach it (a new row,
// a row's block full), as the cell write instruction does; false (having
// changed nothing) for any other index, which that instruction reports. Out
// of line: a row filled in order grows a few times in a thousand cells.
bool GrowToWriteReal(CTaggedValue* arrayValue, int32_t flatIndex, double value);

// Writes a real into the cell at row `row`, column `column` (reals) of the
// array a value owns, where the column truncates to a place within a row's
// reach: an existing cell, one appended to its row while its block has room,
// or (grown by the array's routine) a place beyond the rows or their blocks.
// False otherwise, having changed nothing: the fused run's instructions alone
// write it (or report a negative row or column).
[[gnu::always_inline]] inline bool WriteReal2D(CTaggedValue* arrayValue, double row, double column, double value) {
    CSharedArray* array = arrayValue->arr;
    int32_t wholeRow, wholeColumn;
    if (WholeRowAndColumn(array, row, column, &wholeRow, &wholeColumn)) [[likely]] {
        CArrayRow& target = array->rows[wholeRow];
        if (wholeColumn < target.length) [[likely]] {
            StoreRealInRow(target, wholeColumn, value);
            return true;
        }
        if (AppendRealToRow(target, wholeColumn, value)) [[likely]]
            return true;
    } else if (static_cast<uint32_t>(wholeColumn) >= static_cast<uint32_t>(kArrayRowStride)) {
        return false;
    }
    return GrowToWriteReal(arrayValue, FlatIndexOfWholes(wholeRow, wholeColumn), value);
}

// Reads a real cell of the local array `op` names (index and instance on the stack).
[[gnu::always_inline]] inline bool PushLocalCell(const VMDecodedOp& op, uint8_t*& sp, const VM_Context* context,
                                                 LocalCache* cache) {
    if (VM_Type1(op.word) != kTypeVariable) return false;
    const CVariableEntry* entry = LocalArray(op, sp, context, cache);
    if (entry == nullptr) return false;
    int32_t column;
    const CArrayRow* row = RowOfExistingCell(entry->value.arr, VM_Load<int32_t>(sp), &column);
    if (row == nullptr) return false;
    CTaggedValue value = ArrayRow_Cell(*row, column);
    if (value.Kind() != KIND_REAL) return false;
    value.flags = 0;
    sp = VM_Push(sp + 8, value);
    return true;
}

// Writes a real into a cell of the local array `op` names (index and instance
// above the value on the stack).
[[gnu::always_inline]] inline bool PopLocalCell(const VMDecodedOp& op, uint8_t*& sp, const VM_Context* context,
                                                LocalCache* cache) {
    if (VM_Type1(op.word) != kTypeVariable) return false;
    CTaggedValue value;
    int32_t size;
    switch (VM_Type2(op.word)) {
        case kTypeVariable:
            value = VM_Load<CTaggedValue>(sp + 8);
            if (value.Kind() != KIND_REAL) return false;
            value.flags = 0;
            size = 16;
            break;
        case kTypeDouble:
            value = TaggedValue_Real(VM_Load<double>(sp + 8));
            size = 8;
            break;
        case kTypeInt:
        case kTypeError:
            value = TaggedValue_Real(VM_Load<int32_t>(sp + 8));
            size = 4;
            break;
        default: return false;
    }
    CVariableEntry* entry = LocalArray(op, sp, context, cache);
    if (entry == nullptr) return false;
    const int32_t flatIndex = VM_Load<int32_t>(sp);
    int32_t column;
    CArrayRow* row = RowOfExistingCell(entry->value.arr, flatIndex, &column);
    CTaggedValue* cell;
    if (value.kind == KIND_REAL) {
        // A plain real: kept as a double in a row of reals. A cell beyond the
        // end grows the array (a negative row or column is an error the
        // general handler reports).
        if (row != nullptr)
            StoreRealInRow(*row, column, value.real);
        else if (!SharedArray_WriteReal(&entry->value, flatIndex, value.real))
            return false;
        sp += 8 + size;
        return true;
    }
    if (row != nullptr) {
        cell = &ArrayRow_TaggedCells(row)[column];
    } else {
        if (ArrayIndex_Row(flatIndex) < 0 || ArrayIndex_Column(flatIndex) < 0) return false;
        cell = SharedArray_CellForWrite(&entry->value, flatIndex);
        if (cell == nullptr) return false;
    }
    TaggedValue_Release(cell);
    cell->i64 = value.i64;
    cell->kind = value.kind;
    sp += 8 + size;
    return true;
}

[[gnu::always_inline]] inline bool PushLocal(uint32_t word, uint8_t*& sp, const uint8_t* operand, const VM_Context* context) {
    if (VM_Type1(word) != kTypeVariable) return false;
    const CVariableEntry* entry = LocalEntry(word, operand, context);
    if (entry == nullptr) return false;
    sp = VM_PushRealValue(sp, entry->value.real);
    return true;
}

// Stores a real into local `id` of a list, and answers its entry; a local's
// first store makes it. Null (having changed nothing) when the local holds
// anything but a real.
[[gnu::always_inline]] inline CVariableEntry* StoreRealInList(CVariableList* list, int32_t id, double value) {
    CVariableEntry* entry = list->Find(id);
    if (entry == nullptr) {
        entry = list->Add(id);
    } else if (entry->value.kind != KIND_REAL) {
        return nullptr;
    }
    entry->value.real = value;
    return entry;
}

// The same for a local whose slot missed: a pending local of the call, one
// of its list, or (when neither holds it) a new one, pending where the call
// keeps its locals by slot and in the list otherwise; what it finds or makes
// is kept. Inline: a call's first store of each local misses.
[[gnu::always_inline]] inline bool StoreRealLocalMiss(const VMDecodedOp& op, VMLocalField field, double value,
                                                      VM_Context* context, LocalCache* cache) {
    const uint8_t slot = LocalSlotOf(op, field);
    // (A kept entry holding something else is one of the list's, which the
    // lookup there finds as it is: pending locals hold reals.)
    VMFrameLocals* frame = slot < LocalCache::kNoSlot ? context->frameLocals : nullptr;
    CVariableEntry* entry;
    if (frame != nullptr && (entry = frame->PendingAt(slot)) != nullptr) {
        entry->value.real = value;  // pending locals hold reals
    } else if (VM_Locals(context)->Count() != 0 && (entry = VM_Locals(context)->Find(LocalIdOf(op, field))) != nullptr) {
        // (A call's list is empty until code other than the fast instructions
        // adds to it.)
        if (entry->value.kind != KIND_REAL) return false;
        entry->value.real = value;
    } else if (frame != nullptr) {
        // (A frame's slot is one of its own: kept without the test.)
        entry = frame->Make(slot, LocalIdOf(op, field), value);
        context->pendingLocals = true;
        cache->entries[slot] = entry;
        return true;
    } else {
        entry = VM_Locals(context)->Add(LocalIdOf(op, field));
        entry->value.real = value;
    }
    cache->Keep(slot, entry);
    return true;
}

// Stores a real into the local `field` of `op` names, through the cache.
[[gnu::always_inline]] inline bool StoreRealLocal(const VMDecodedOp& op, VMLocalField field, double value,
                                                  VM_Context* context, LocalCache* cache) {
    const uint8_t slot = LocalSlotOf(op, field);
    if (slot >= LocalCache::kSlots) __builtin_unreachable();
    CVariableEntry* cached = cache->entries[slot];
    if (cached->value.kind == KIND_REAL) [[likely]] {
        cached->value.real = value;
        return true;
    }
    if (VM_IsFreshEntry(cached)) [[likely]] {
        // (A fresh slot is one of a called script's own, and names its entry.)
        context->frameLocals->MakeIn(cached, slot, LocalIdOf(op, field), value);
        context->pendingLocals = true;
        return true;
    }
    return StoreRealLocalMiss(op, field, value, context, cache);
}

[[gnu::always_inline]] inline bool PopLocal(uint32_t word, uint8_t*& sp, const uint8_t* operand, const VM_Context* context) {
    if (VM_Type1(word) != kTypeVariable) return false;
    double value;
    int32_t size;
    if (!RealOperand(VM_Type2(word), sp, &value, &size)) return false;
    const uint32_t reference = VM_Load<uint32_t>(operand);
    if ((reference & (kLocalInWordNoIndex | kVarRefInstanceId)) != kLocalInWordNoIndex) return false;
    if (VM_Field16(word) != kLocalTarget) return false;
    if (StoreRealInList(VM_Locals(context), static_cast<int32_t>(reference & kVarRefIdMask), value) == nullptr)
        return false;
    sp += size;
    return true;
}

// The remainder with the sign of the dividend; whole numbers (the common case)
// take the integer path, which gives exactly what fmod gives for them. Whole
// numbers within 32 bits take the faster 32-bit division.
[[gnu::always_inline]] inline double Remainder(double a, double b) {
    constexpr double kInt32 = 2147483648.0;        // 2^31
    constexpr double kExact = 9007199254740992.0;  // 2^53
    if (std::fabs(a) < kInt32 && std::fabs(b) < kInt32) {
        const auto wholeA = static_cast<int32_t>(a);
        const auto wholeB = static_cast<int32_t>(b);
        // A divisor of -1 leaves nothing (and would overflow the division).
        if (static_cast<double>(wholeA) == a && static_cast<double>(wholeB) == b && wholeB != 0) {
            const double r = wholeB == -1 ? 0.0 : static_cast<double>(wholeA % wholeB);
            return r == 0.0 ? std::copysign(0.0, a) : r;
        }
    } else if (std::fabs(a) < kExact && std::fabs(b) < kExact) {
        const int64_t wholeA = static_cast<int64_t>(a);
        const int64_t wholeB = static_cast<int64_t>(b);
        if (static_cast<double>(wholeA) == a && static_cast<double>(wholeB) == b && wholeB != 0) {
            const double r = static_cast<double>(wholeA % wholeB);
            return r == 0.0 ? std::copysign(0.0, a) : r;
        }
    }
    return std::fmod(a, b);
}

// The remainder of 32-bit numbers by a fixed divisor through two
// multiplications (exact for every numerator and divisor below 2^32; see
// "faster remainder by direct computation"): the magic number of a divisor.
constexpr uint64_t RemainderMagic(uint32_t divisor) { return UINT64_C(0xFFFFFFFFFFFFFFFF) / divisor + 1; }

[[gnu::always_inline]] inline uint32_t RemainderByMagic(uint32_t numerator, uint32_t divisor, uint64_t magic) {
    const uint64_t fraction = magic * numerator;
    return static_cast<uint32_t>((static_cast<unsigned __int128>(fraction) * divisor) >> 64);
}

// The remainder of `a` by a whole divisor (its magnitude and magic number)
// when `a` is a whole number of 32 bits (2^31 beyond either end is not; -2^31
// is, whose magnitude the unsigned numerator holds): what fmod gives, the
// dividend's sign on it, a zero too (-0 from a negative or a negative zero),
// by one sign copy instead of a branch on the remainder. False for any other
// `a` (fractions, NaN, infinities, beyond 32 bits), left to the division.
[[gnu::always_inline]] inline bool RemainderOfWhole(double a, uint32_t divisor, uint64_t magic, double* out) {
    // (NaN and values beyond 32 bits convert to -2^31, which they are not.)
    const int32_t whole = DoubleToInt32(a);
    if (static_cast<double>(whole) != a) return false;
    const uint32_t magnitude = whole < 0 ? 0u - static_cast<uint32_t>(whole) : static_cast<uint32_t>(whole);
    *out = std::copysign(static_cast<double>(RemainderByMagic(magnitude, divisor, magic)), a);
    return true;
}

constexpr bool IsInt32Type(uint8_t type) { return type == kTypeInt || type == kTypeError; }

// Addition, subtraction and multiplication of two 32-bit integers: the sum
// and the product as the index arithmetic of arrays forms them (keeping the
// no-index mark), the difference wrapping in 32 bits.
[[gnu::always_inline]] inline bool IntArithmetic(uint8_t opcode, uint8_t*& sp) {
    const int32_t b = VM_Load<int32_t>(sp);
    const int32_t a = VM_Load<int32_t>(sp + 4);
    int32_t r;
    switch (opcode) {
        case kOpAdd: r = ArrayIndex_Sum(a, b); break;
        case kOpSub: r = static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); break;
        case kOpMul: r = ArrayIndex_Product(a, b); break;
        default: return false;
    }
    sp += 4;
    VM_Store(sp, r);
    return true;
}

// Addition, subtraction, multiplication, division and remainder of reals; false
// for another opcode and for a divisor too near 0 (the general handler reports it).
// Tested in the order hot code uses them (counters and sums first), each one
// comparison, where a switch over them compares more.
[[gnu::always_inline]] inline bool ArithmeticOnReals(uint8_t opcode, double a, double b, double* out) {
    if (opcode == kOpAdd) [[likely]] {
        *out = a + b;
        return true;
    }
    if (opcode == kOpMul) {
        *out = a * b;
        return true;
    }
    if (opcode == kOpSub) {
        *out = a - b;
        return true;
    }
    if ((opcode != kOpDiv && opcode != kOpMod) || std::fabs(b) < 1e-10) return false;
    *out = opcode == kOpDiv ? a / b : Remainder(a, b);
    return true;
}

// `a` combined with the constant of a fused run: a remainder by a whole
// constant takes the division-free path for whole numbers.
// Runs that build an index (`indexFirst`: "i * 1000 + j") test for a
// multiplication before the remainder, the others after it ("i mod 7").
// (`op` is a decoded entry, or a ConstantOperand taken from one.)
template <bool indexFirst = false, class Operand>
[[gnu::always_inline]] inline bool ArithmeticWithConstant(const Operand& op, double a, double* out) {
    // Addition (counters) first, without the test for a remainder.
    if (op.opcode == kOpAdd) [[likely]] {
        *out = a + op.constant;
        return true;
    }
    if (indexFirst && op.opcode == kOpMul) {
        *out = a * op.constant;
        return true;
    }
    if (op.opcode == kOpMod && op.divisor != 0 && RemainderOfWhole(a, op.divisor, op.divisorMagic, out)) return true;
    return ArithmeticOnReals(op.opcode, a, op.constant, out);
}

// A fused run's arithmetic with its constant, copied out of its entry: a
// loop that runs it step after step keeps it in registers (stores of the
// locals' reals might write any entry's bytes, as far as the compiler knows,
// so it would read the entry again at every step).
struct ConstantOperand {
    uint8_t opcode;
    double constant;
    uint32_t divisor;
    uint64_t divisorMagic;
};

inline ConstantOperand ConstantOperandOf(const VMDecodedOp& op) {
    return {op.opcode, op.constant, op.divisor, op.divisorMagic};
}

// The order of two reals within the comparison epsilon (-1, 0 or 1); false
// when their difference is not a number.
[[gnu::always_inline]] inline bool CompareReals(double a, double b, int32_t* order) {
    const double d = a - b;
    if (std::isnan(d)) return false;
    *order = d < -g_MathEpsilon ? -1 : (d > g_MathEpsilon ? 1 : 0);
    return true;
}

// The entry a loop's fused step and test goes on at for the stepped `value`,
// as VM_FAST_ORDER_BRANCH finds it; null where no order is found (NaN).
[[gnu::always_inline]] inline const VMDecodedOp* OrderedEntry(const VMDecodedOp& step, double value) {
    if (value <= step.orderBelow) return step.orderOps[0];
    if (value >= step.orderAbove) return step.orderOps[2];
    if (value == step.orderEqual) return step.orderOps[1];
    int32_t order;
    if (!CompareReals(value, step.limit, &order)) return nullptr;
    return step.orderOps[order + 1];
}

// Bounds that order a value `a` against a fixed constant c as CompareReals
// does for every epsilon in [0, 1) (the only ones math_set_epsilon takes),
// without the subtraction: a <= below makes a - c at most -1, so below minus
// the epsilon; a >= above makes it at least 1; a == equal (c when finite,
// else NaN, which nothing equals) makes it 0. Other values, NaN among them,
// take the subtraction. The rounded a - c never falls as a rises, so each
// bound is found by halving the ordered doubles between the infinities;
// a constant that is not finite gets NaN bounds, which no value meets.
struct OrderBounds {
    double below;
    double above;
    double equal;
};

// The doubles in their order as unsigned integers (-0 just below +0; NaNs
// outside the infinities), and back.
inline uint64_t OrderedKey(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return (bits >> 63) != 0 ? ~bits : bits | (uint64_t{1} << 63);
}
inline double FromOrderedKey(uint64_t key) {
    const uint64_t bits = (key >> 63) != 0 ? key & ~(uint64_t{1} << 63) : ~key;
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

inline OrderBounds OrderBoundsOf(double c) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (!std::isfinite(c)) return {nan, nan, nan};
    const double infinity = std::numeric_limits<double>::infinity();
    // The largest value whose difference is at most -1 (-infinity's is).
    uint64_t low = OrderedKey(-infinity), high = OrderedKey(infinity);
    while (low < high) {
        const uint64_t middle = low + (high - low + 1) / 2;
        if (FromOrderedKey(middle) - c <= -1.0) low = middle;
        else high = middle - 1;
    }
    const double below = FromOrderedKey(low);
    // The smallest value whose difference is at least 1 (+infinity's is).
    low = OrderedKey(-infinity);
    high = OrderedKey(infinity);
    while (low < high) {
        const uint64_t middle = low + (high - low) / 2;
        if (FromOrderedKey(middle) - c >= 1.0) high = middle;
        else low = middle + 1;
    }
    return {below, FromOrderedKey(low), c};
}

// Whether an order meets a comparison opcode.
[[gnu::always_inline]] inline bool OrderMeets(uint8_t opcode, int32_t order) {
    switch (opcode) {
        case kOpSlt: return order < 0;
        case kOpSle: return order <= 0;
        case kOpSeq: return order == 0;
        case kOpSne: return order != 0;
        case kOpSge: return order >= 0;
        default: return order > 0;
    }
}

// Arithmetic where either operand is a real value or a double, or both are
// 32-bit integers.
[[gnu::always_inline]] inline bool Arithmetic(uint32_t word, uint8_t*& sp) {
    const uint8_t typeB = VM_Type1(word);
    const uint8_t typeA = VM_Type2(word);
    if (IsInt32Type(typeA) && IsInt32Type(typeB)) return IntArithmetic(VM_Opcode(word), sp);
    if (typeA != kTypeVariable && typeA != kTypeDouble && typeB != kTypeVariable && typeB != kTypeDouble) return false;
    double b, a;
    int32_t sizeB, sizeA;
    if (!RealOperand(typeB, sp, &b, &sizeB) || !RealOperand(typeA, sp + sizeB, &a, &sizeA)) return false;
    double r;
    if (!ArithmeticOnReals(VM_Opcode(word), a, b, &r)) return false;
    uint8_t* base = sp + sizeA + sizeB;
    sp = (typeA == kTypeVariable || typeB == kTypeVariable) ? VM_PushRealValue(base, r) : VM_Push(base, r);
    return true;
}

[[gnu::always_inline]] inline bool Compare(uint32_t word, uint8_t*& sp) {
    double b, a;
    int32_t sizeB, sizeA;
    if (!RealOperand(VM_Type1(word), sp, &b, &sizeB) || !RealOperand(VM_Type2(word), sp + sizeB, &a, &sizeA))
        return false;
    int32_t order;
    if (!CompareReals(a, b, &order)) return false;
    const bool result = OrderMeets(VM_Opcode(word), order);
    sp = VM_Push(sp + sizeA + sizeB, int32_t{result});
    return true;
}

// Conversions of a real value to a 32-bit integer (array indices) and of a
// 32-bit integer to a real value.
[[gnu::always_inline]] inline bool Conv(uint32_t word, uint8_t*& sp) {
    const uint8_t from = VM_Type1(word);
    const uint8_t to = VM_Type2(word);
    if (from == kTypeVariable && to == kTypeInt) {
        if (VM_Load<uint32_t>(sp + 12) != KIND_REAL) return false;
        const int32_t value = DoubleToInt32(VM_Load<double>(sp));
        sp += 12;
        VM_Store(sp, value);
        return true;
    }
    if (IsInt32Type(from) && to == kTypeVariable) {
        const double value = VM_Load<int32_t>(sp);
        sp = VM_PushRealValue(sp + 4, value);
        return true;
    }
    return false;
}

}  // namespace vm_fast
