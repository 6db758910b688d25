/*
 * Carries out arithmetic, release and element access on tagged values for compiled game code. Each
 * arithmetic form looks at the kind of its operands, then writes either a real result or a copy of
 * the tagged left operand through a few shared setters. Unsuitable left operands are reported by
 * some forms and silently copied by others, so the difference between the forms matters. Releasing
 * an array's last reference destroys its rows and releases their cells in turn, which makes the
 * release recursive for nested arrays.
 */
#include "code/CompiledValueOperators.h"

#include "code/RuntimeError.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"

namespace {

constexpr char kAddNumberToString[] = "unable to add a number to string";
constexpr char kInvalidMultiply[] = "invalid type for *=";
constexpr char kInvalidDivide[] = "invalid type for /=";

// Read after a bounds error, when errors are caught and the caller goes on.
CTaggedValue g_ElementAfterError{};

// Accepts the real kind alone: an integer-kind value fails this test, although OperandAsReal would
// convert it.
bool IsNumber(const CTaggedValue* value) { return value->Kind() == KIND_REAL; }

// The right operand of the forms that take it as a real. Integers convert;
// any other kind counts as 0 (game code only passes numbers there).
double OperandAsReal(const CTaggedValue* value) {
    switch (value->Kind()) {
        case KIND_REAL:
            return value->real;
        case KIND_INT32:
            return static_cast<double>(value->i32);
        case KIND_INT64:
            return static_cast<double>(value->i64);
        default:
            return 0.0;
    }
}

// The result arrives by value, already computed, so the destination may be one of the operands.
CTaggedValue* SetReal(CTaggedValue* destination, double real) {
    destination->real = real;
    destination->flags = 0;
    destination->kind = KIND_REAL;
    return destination;
}

// destination := a copy of source, without releasing the destination (which
// may be the source itself). The flags word starts clear.
CTaggedValue* SetCopy(CTaggedValue* destination, const CTaggedValue* source) {
    // Built in a local first, because writing the destination directly would destroy the source
    // when both are the same value.
    CTaggedValue copy{};
    TaggedValue_CopyInto(&copy, source);
    *destination = copy;
    return destination;
}

// The copy is made before the report, so the destination already holds a proper value if VM_Error
// returns and the caller goes on.
CTaggedValue* SetCopyReporting(CTaggedValue* destination, const CTaggedValue* source, const char* message) {
    SetCopy(destination, source);
    VM_Error("%s", message);
    return destination;
}

void DestroyArray(CSharedArray* array) {
    for (int32_t r = 0; r < array->rowCount; ++r) {
        CArrayRow& row = array->rows[r];
        // Rows of plain reals own nothing per cell, so the loop ends at once for them and just the
        // block is freed.
        for (int32_t c = 0; !row.holdsReals && c < row.length; ++c) {
            CTaggedValue& cell = row.cells[c];
            TaggedValue_Free(&cell);
            // TaggedValue_Free keeps the kind and may keep the array pointer, so the cell is wiped
            // to leave no trace of the released value.
            cell.i64 = 0;
            cell.kind = KIND_UNDEFINED;
        }
        MemoryManager_FreeBlock(row.cells);
        row.cells = nullptr;
    }
    MemoryManager_FreeBlock(array->rows);
    MemoryManager_FreeBlock(array);
}

// The one scratch cell is reset before each use, so nothing written after an earlier error shows
// up. Two failed reads answer the same address.
CTaggedValue* ElementAfterError() {
    g_ElementAfterError.i64 = 0;
    g_ElementAfterError.flags = 0;
    g_ElementAfterError.kind = KIND_UNDEFINED;
    return &g_ElementAfterError;
}

}  // namespace

// The left operand picks the operation. A real 2 plus an int32 3 gives the real 5, two strings are
// joined into a new text, and a string plus anything else is reported and yields the string. Other
// left kinds are copied without a report.
CTaggedValue* TaggedValue_Add(CTaggedValue* destination, const CTaggedValue* a, const CTaggedValue* b) {
    switch (a->Kind()) {
        case KIND_REAL:
            return SetReal(destination, a->real + OperandAsReal(b));
        case KIND_STRING:
            if (b->Kind() != KIND_STRING) return SetCopyReporting(destination, a, kAddNumberToString);
            destination->str = VM_ConcatStrings(a->str, b->str);
            destination->flags = 0;
            destination->kind = KIND_STRING;
            return destination;
        default:
            return SetCopy(destination, a);
    }
}

CTaggedValue* TaggedValue_AddReal(CTaggedValue* destination, const CTaggedValue* a, double b) {
    if (IsNumber(a)) return SetReal(destination, a->real + b);
    if (a->Kind() == KIND_STRING) return SetCopyReporting(destination, a, kAddNumberToString);
    return SetCopy(destination, a);
}

CTaggedValue* TaggedValue_AddInt(CTaggedValue* destination, const CTaggedValue* a, int32_t b) {
    return TaggedValue_AddReal(destination, a, static_cast<double>(b));
}

// With the number on the left there is no error path: 2 plus a string gives 2, as the string
// counts as 0.
CTaggedValue* Real_AddTaggedValue(CTaggedValue* destination, double a, const CTaggedValue* b) {
    return SetReal(destination, a + OperandAsReal(b));
}

// Both sides must be of the real kind; otherwise the result is a silent copy of the left one.
CTaggedValue* TaggedValue_Sub(CTaggedValue* destination, const CTaggedValue* a, const CTaggedValue* b) {
    if (IsNumber(a) && IsNumber(b)) return SetReal(destination, a->real - b->real);
    return SetCopy(destination, a);
}

CTaggedValue* TaggedValue_SubInt(CTaggedValue* destination, const CTaggedValue* a, int32_t b) {
    if (IsNumber(a)) return SetReal(destination, a->real - static_cast<double>(b));
    return SetCopy(destination, a);
}

// The left operand has no tagged value to copy, so a right operand that is not a real leaves it
// unchanged as a real: 5 minus a string gives 5.
CTaggedValue* Int_SubTaggedValue(CTaggedValue* destination, int32_t a, const CTaggedValue* b) {
    if (IsNumber(b)) return SetReal(destination, static_cast<double>(a) - b->real);
    return SetReal(destination, static_cast<double>(a));
}

// The pointer is read just when the left operand is a real; otherwise it is not touched.
CTaggedValue* TaggedValue_MulRealRef(CTaggedValue* destination, const CTaggedValue* a, const double* b) {
    if (IsNumber(a)) return SetReal(destination, a->real * *b);
    return SetCopyReporting(destination, a, kInvalidMultiply);
}

CTaggedValue* TaggedValue_MulReal(CTaggedValue* destination, const CTaggedValue* a, double b) {
    if (IsNumber(a)) return SetReal(destination, b * a->real);
    return SetCopyReporting(destination, a, kInvalidMultiply);
}

CTaggedValue* Real_MulTaggedValue(CTaggedValue* destination, double a, const CTaggedValue* b) {
    return SetReal(destination, a * OperandAsReal(b));
}

CTaggedValue* Int_MulTaggedValue(CTaggedValue* destination, int32_t a, const CTaggedValue* b) {
    return SetReal(destination, static_cast<double>(a) * OperandAsReal(b));
}

CTaggedValue* TaggedValue_DivRealRef(CTaggedValue* destination, const CTaggedValue* a, const double* b) {
    if (IsNumber(a)) return SetReal(destination, a->real / *b);
    return SetCopyReporting(destination, a, kInvalidDivide);
}

// A zero divisor is not tested for; under IEEE arithmetic 1 / 0 gives infinity and 0 / 0 gives
// NaN.
CTaggedValue* TaggedValue_DivReal(CTaggedValue* destination, const CTaggedValue* a, double b) {
    if (IsNumber(a)) return SetReal(destination, a->real / b);
    return SetCopyReporting(destination, a, kInvalidDivide);
}

void TaggedValue_Free(CTaggedValue* value) {
    switch (value->Kind()) {
        case KIND_STRING:
            MemoryManager_FreeBlock(value->str);
            value->str = nullptr;
            return;
        case KIND_ARRAY: {
            CSharedArray* array = value->arr;
            if (array == nullptr) return;
            // Holds the count before the decrement: 2 becomes 1 and the array lives on, 1 becomes
            // 0 and it is destroyed.
            const int32_t countBefore = array->refCount--;
            // The owner is compared by address and cleared here, so a surviving array does not
            // keep pointing at a value that has let go of it.
            if (array->owner == value) array->owner = nullptr;
            if (countBefore >= 2) return;
            DestroyArray(array);
            value->arr = nullptr;
            return;
        }
        default:
            return;
    }
}

CTaggedValue* TaggedValue_ArrayElement(CTaggedValue* value, int32_t flatIndex) {
    if (value->Kind() != KIND_ARRAY || value->arr == nullptr) {
        VM_Error("trying to index variable that is not an array");
        return value;
    }
    CSharedArray* array = value->arr;
    // Flat index 64003 splits into row 2 and column 3. Both parts are checked for negative values
    // as well as against the upper bound.
    const int32_t row = ArrayIndex_Row(flatIndex);
    const int32_t column = ArrayIndex_Column(flatIndex);
    if (row < 0 || row >= array->rowCount) {
        VM_Error("first index out of bounds request %d maximum size is %d", row, array->rowCount);
        return ElementAfterError();
    }
    CArrayRow& cells = array->rows[row];
    if (column < 0 || column >= cells.length) {
        VM_Error("second index out of bounds request %d,%d maximum size is %d", row, column, array->rowCount);
        return ElementAfterError();
    }
    return &ArrayRow_TaggedCells(&cells)[column];
}
