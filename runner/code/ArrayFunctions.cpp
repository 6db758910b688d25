// The array built-ins: lengths and height, and cell reads and writes by flat
// index (row * 32000 + column) or by row and column. Writes go through the
// argument's shared array itself, without copy on write: every value sharing
// that array sees them.
#include "code/ArgReaders.h"
#include "code/BuiltinFunctions.h"
#include "code/internal/TypeAndArrayFunctions.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"

namespace {

// A cell named by the arguments. A flat index can only carry rows and columns
// whose flat form fits 32 bits (and is not the whole-value mark); any other
// cell is a failed access.
struct CellIndex {
    int32_t flat;
    int32_t row;
    int32_t column;
    bool representable;
};

CellIndex CellOfFlatIndex(int32_t flat) {
    return {flat, ArrayIndex_Row(flat), ArrayIndex_Column(flat), flat != kNoIndex};
}

// Row and column are checked as given: a negative column, or one of 32000 and
// above, would otherwise name a cell of a neighbouring row.
CellIndex CellOfRowAndColumn(int32_t row, int32_t column) {
    const int64_t flat = int64_t{row} * kArrayRowStride + column;
    const bool representable = row >= 0 && column >= 0 && column < kArrayRowStride && flat <= INT32_MAX;
    return {representable ? static_cast<int32_t>(flat) : kNoIndex, row, column, representable};
}

// A flat index every array refuses (row 0, column -1).
constexpr int32_t kFailingFlatIndex = -1;

bool HoldsSharedArray(const CTaggedValue& value) { return value.kind == KIND_ARRAY && value.arr != nullptr; }

void RecordFailedAccess(const CSharedArray* array, const CellIndex& cell) {
    const int32_t rowCount = array != nullptr ? array->rowCount : 0;
    ArrayIndexError.failed = 1;
    ArrayIndexError.row = cell.row;
    ArrayIndexError.column = cell.column;
    ArrayIndexError.rowCount = rowCount;
    ArrayIndexError.rowLength = (cell.row >= 0 && cell.row < rowCount) ? array->rows[cell.row].length : -1;
}

// A copy of the cell into result; a missing cell gives the real 0 and is
// recorded. A source that is not an array raises the error of indexed reads.
void ReadCell(CTaggedValue& result, CTaggedValue& source, const CellIndex& cell) {
    if (cell.representable) {
        TaggedValue_ReadIndexed(&result, &source, cell.flat);
        return;
    }
    // Read through an index that fails the same way, then record the real cell.
    const bool failed = !TaggedValue_ReadIndexed(&result, &source, kFailingFlatIndex);
    if (failed) RecordFailedAccess(source.Kind() == KIND_ARRAY ? source.arr : nullptr, cell);
}

void StoreCell(CTaggedValue& arrayValue, const CTaggedValue& value, const CellIndex& cell) {
    if (!cell.representable) {
        RecordFailedAccess(arrayValue.arr, cell);
        return;
    }
    SharedArray_SetCell(&arrayValue, &value, cell.flat);
}

CellIndex FlatCellArgument(CTaggedValue* args) { return CellOfFlatIndex(Arg_ReadInt(args, 1)); }

CellIndex RowAndColumnArguments(CTaggedValue* args) {
    const int32_t row = Arg_ReadInt(args, 1);
    const int32_t column = Arg_ReadInt(args, 2);
    return CellOfRowAndColumn(row, column);
}

void F_ArrayLength1D(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const bool hasRow = argc >= 1 && HoldsSharedArray(args[0]) && args[0].arr->rowCount > 0;
    TaggedValue_SetReal(&result, hasRow ? args[0].arr->rows[0].length : 0);
}

// The row number is truncated toward zero: -0.5 names row 0.
void F_ArrayLength2D(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    double length = 0.0;
    if (argc == 2 && HoldsSharedArray(args[0]) && args[1].kind == KIND_REAL) {
        const int32_t row = DoubleToInt32(args[1].real);
        const CSharedArray* array = args[0].arr;
        if (row >= 0 && row < array->rowCount) length = array->rows[row].length;
    }
    TaggedValue_SetReal(&result, length);
}

void F_ArrayHeight2D(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const bool isArray = argc == 1 && HoldsSharedArray(args[0]);
    TaggedValue_SetReal(&result, isArray ? args[0].arr->rowCount : 0);
}

void F_ArrayGet(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (argc != 2 || !HoldsSharedArray(args[0])) return;
    ReadCell(result, args[0], FlatCellArgument(args));
}

void F_ArraySet(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (argc != 3 || !HoldsSharedArray(args[0])) return;
    StoreCell(args[0], args[2], FlatCellArgument(args));
}

void F_ArraySetPre(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (argc != 3 || !HoldsSharedArray(args[0])) return;
    StoreCell(args[0], args[2], FlatCellArgument(args));
    TaggedValue_Copy(&result, &args[2]);
}

// Neither the count nor the kind is tested: a first argument that is not an
// array raises the error of the read and nothing is stored. Missing arguments
// are never read.
void F_ArraySetPost(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (argc < 3) return;
    const CellIndex cell = FlatCellArgument(args);
    ReadCell(result, args[0], cell);
    if (HoldsSharedArray(args[0])) StoreCell(args[0], args[2], cell);
}

void F_ArrayGet2D(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (argc != 3 || !HoldsSharedArray(args[0])) return;
    ReadCell(result, args[0], RowAndColumnArguments(args));
}

void F_ArraySet2D(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (argc != 4 || !HoldsSharedArray(args[0])) return;
    StoreCell(args[0], args[3], RowAndColumnArguments(args));
}

void F_ArraySet2DPre(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (argc != 4 || !HoldsSharedArray(args[0])) return;
    StoreCell(args[0], args[3], RowAndColumnArguments(args));
    TaggedValue_Copy(&result, &args[3]);
}

void F_ArraySet2DPost(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (argc < 4) return;
    const CellIndex cell = RowAndColumnArguments(args);
    ReadCell(result, args[0], cell);
    if (HoldsSharedArray(args[0])) StoreCell(args[0], args[3], cell);
}

}  // namespace

void Math_RegisterArrayFunctions() {
    Code_Function_Register("array_length_1d", &F_ArrayLength1D, 1);
    Code_Function_Register("array_length_2d", &F_ArrayLength2D, 2);
    Code_Function_Register("array_height_2d", &F_ArrayHeight2D, 1);
    Code_Function_Register("array_get", &F_ArrayGet, 2);
    Code_Function_Register("array_set", &F_ArraySet, 3);
    Code_Function_Register("array_set_pre", &F_ArraySetPre, 3);
    Code_Function_Register("array_set_post", &F_ArraySetPost, 3);
    Code_Function_Register("array_get_2D", &F_ArrayGet2D, 3);
    Code_Function_Register("array_set_2D", &F_ArraySet2D, 4);
    Code_Function_Register("array_set_2D_pre", &F_ArraySet2DPre, 4);
    Code_Function_Register("array_set_2D_post", &F_ArraySet2DPost, 4);
}
