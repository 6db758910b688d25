// The ds_grid_* built-ins of a grid's lifetime, size, cells and text, their
// registration, and the switch between the checking and the quiet cell access.
#include "ds/DsGridFunctions.h"

#include "code/ArgReaders.h"
#include "code/BuiltinFunctions.h"
#include "code/RuntimeError.h"
#include "code/StringResult.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"
#include "ds/DsGrid.h"
#include "ds/DsHandles.h"
#include "ds/DsValues.h"

#include <cmath>
#include <cstdio>

namespace {

// DsGridArg_Value returns references to this one object, so it has to outlive every call and stay
// unchanged.
const CTaggedValue kMissingArgument = TaggedValue_Undefined();

constexpr char kResizeToNothingMessage[] = "Error: Can not resize a grid with a dimension of 0\n";

// The two messages of a size whose cells cannot be held in one block.
void ReportTooManyCells(const char* action, int32_t width, int32_t height) {
    // The longest text built here, with "resize to" and two ten-digit sizes, stays under 80
    // characters; snprintf would cut a longer one instead of overrunning the buffer.
    char message[128];
    std::snprintf(message, sizeof message, "Error: Can not %s a grid of %d x %d - too many cells\n", action, width,
                  height);
    Code_Error_Report(message, false);
}

}  // namespace

// Returns a reference, not a copy: it is valid only as long as the argument array is, and the
// caller releases nothing.
const CTaggedValue& DsGridArg_Value(int32_t argc, const CTaggedValue* args, int32_t index) {
    return index < argc ? args[index] : kMissingArgument;
}

int32_t DsGridArg_Int(int32_t argc, const CTaggedValue* args, int32_t index) {
    const double value = Arg_ReadRealOrZero(argc, args, index);
    // Saturated first: a coordinate far outside the grid must stay on its side.
    if (value >= 2147483647.0) return INT32_MAX;
    // A left corner at -1e12 becomes INT32_MIN, which RegionOf then clamps to column 0, so the
    // region still begins at the grid's edge.
    if (value <= -2147483648.0) return INT32_MIN;
    // Here the value fits 32 bits, unless it is NaN, which fails both comparisons above and is
    // left to the conversion.
    return DoubleToInt32Round(value);
}

// A missing argument becomes handle -1 and goes through the same lookup and report. Callers only
// have to return on null, because the error has already been raised.
CDS_Array2D* DsGridArg_Grid(int32_t argc, const CTaggedValue* args, int32_t index) {
    const int32_t handle = index < argc ? DsHandle_Read(args[index]) : -1;
    CDS_Array2D* grid = DsGrid_Find(handle);
    if (grid == nullptr) DsHandle_ReportMissing();
    return grid;
}

namespace {

// Gives the number of the handle where the grid pointer is not enough: for destroying, for the
// quiet lookups and for naming the grid in an error.
int32_t HandleArg(int32_t argc, const CTaggedValue* args) { return argc > 0 ? DsHandle_Read(args[0]) : -1; }

// The checking write of one cell: assign copies the value whole (arrays
// shared), the other operations combine.
void WriteCellChecked(int32_t op, int32_t argc, CTaggedValue* args) {
    CDS_Array2D* grid = DsGridArg_Grid(argc, args, 0);
    if (grid == nullptr) return;
    const int32_t x = DsGridArg_Int(argc, args, 1);
    const int32_t y = DsGridArg_Int(argc, args, 2);
    const CTaggedValue& value = DsGridArg_Value(argc, args, 3);
    // The combining operations pass the handle along with the cell, while the plain assignment
    // below needs it only once the write has failed.
    if (op != eDsCombine_Assign) {
        grid->SetCellChecked(HandleArg(argc, args), op, x, y, value);
        return;
    }
    // SetCell returns false for a cell outside the grid; the handle is read again only then, for
    // the report.
    if (!grid->SetCell(x, y, value)) grid->ReportWriteOutOfBounds(HandleArg(argc, args), x, y);
}

}  // namespace

// The report does not end the call: DsGrid_Create still runs with the same size, and its return
// value becomes the result.
void F_DsGridCreate(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const int32_t width = DsGridArg_Int(argc, args, 0);
    const int32_t height = DsGridArg_Int(argc, args, 1);
    // Only two positive dimensions are tested for too many cells. Zero or negative ones go to
    // DsGrid_Create without this message.
    if (width > 0 && height > 0 && !CDS_Array2D::SizeFits(width, height)) ReportTooManyCells("create", width, height);
    TaggedValue_SetReal(&result, DsGrid_Create(width, height));
}

void F_DsGridDestroy(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (!DsGrid_Destroy(HandleArg(argc, args))) DsHandle_ReportMissing();
}

// The first argument is the grid written to, the second the one read. If the source is missing,
// the target stays as it was.
void F_DsGridCopy(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    CDS_Array2D* grid = DsGridArg_Grid(argc, args, 0);
    if (grid == nullptr) return;
    const CDS_Array2D* source = DsGridArg_Grid(argc, args, 1);
    if (source == nullptr) return;
    grid->CopyFrom(*source);
}

void F_DsGridResize(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    CDS_Array2D* grid = DsGridArg_Grid(argc, args, 0);
    if (grid == nullptr) return;
    // Negated so that NaN is refused along with zero and negative sizes. The numbers are tested as
    // given, before DsGridArg_Int rounds them.
    if (!(Arg_ReadRealOrZero(argc, args, 1) > 0.0 && Arg_ReadRealOrZero(argc, args, 2) > 0.0)) {
        Code_Error_Report(kResizeToNothingMessage, true);
        return;
    }
    const int32_t width = DsGridArg_Int(argc, args, 1);
    const int32_t height = DsGridArg_Int(argc, args, 2);
    // A false return is reported as too many cells, with the rounded dimensions that were tried.
    if (!grid->Resize(width, height)) ReportTooManyCells("resize to", width, height);
}

// A missing grid is reported and then measures 0, so the result is a number in either case.
void F_DsGridWidth(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const CDS_Array2D* grid = DsGridArg_Grid(argc, args, 0);
    TaggedValue_SetReal(&result, grid != nullptr ? grid->GetWidth() : 0);
}

void F_DsGridHeight(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const CDS_Array2D* grid = DsGridArg_Grid(argc, args, 0);
    TaggedValue_SetReal(&result, grid != nullptr ? grid->GetHeight() : 0);
}

// Called without a value, it clears the grid with undefined.
void F_DsGridClear(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    CDS_Array2D* grid = DsGridArg_Grid(argc, args, 0);
    if (grid != nullptr) grid->Clear(DsGridArg_Value(argc, args, 1));
}

void F_DsGridSet(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    WriteCellChecked(eDsCombine_Assign, argc, args);
}

// Stands in for F_DsGridSet when checking is off. An unknown grid returns without a report from
// here, and SetCell's false for a cell outside the grid is dropped.
void F_DsGridSetQuiet(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    CDS_Array2D* grid = DsGrid_Find(HandleArg(argc, args));
    if (grid == nullptr) return;
    grid->SetCell(DsGridArg_Int(argc, args, 1), DsGridArg_Int(argc, args, 2), DsGridArg_Value(argc, args, 3));
}

// The grid is looked up here first, so a missing one is reported once and leaves result untouched.
// Otherwise result receives the value passed in, even when the write was out of bounds.
void F_DsGridSetPre(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (DsGridArg_Grid(argc, args, 0) == nullptr) return;
    WriteCellChecked(eDsCombine_Assign, argc, args);
    TaggedValue_Copy(&result, &DsGridArg_Value(argc, args, 3));
}

void F_DsGridSetPost(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    CDS_Array2D* grid = DsGridArg_Grid(argc, args, 0);
    if (grid == nullptr) return;
    // The old value has to be copied out before the write, because previous points at the very
    // cell that is about to be overwritten. Outside the grid it is null, result stays untouched,
    // and the write makes the report.
    const CTaggedValue* previous = grid->Cell(DsGridArg_Int(argc, args, 1), DsGridArg_Int(argc, args, 2));
    if (previous != nullptr) TaggedValue_Copy(&result, previous);
    WriteCellChecked(eDsCombine_Assign, argc, args);
}

void F_DsGridAdd(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    WriteCellChecked(eDsCombine_Add, argc, args);
}

void F_DsGridMultiply(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    WriteCellChecked(eDsCombine_Multiply, argc, args);
}

// A cell outside the grid reads as 0, while a missing grid leaves result as it was.
void F_DsGridGet(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    CDS_Array2D* grid = DsGridArg_Grid(argc, args, 0);
    if (grid == nullptr) return;
    const CTaggedValue* cell = grid->Cell(DsGridArg_Int(argc, args, 1), DsGridArg_Int(argc, args, 2));
    if (cell != nullptr)
        TaggedValue_Copy(&result, cell);
    else
        TaggedValue_SetReal(&result, 0.0);
}

// Stands in for F_DsGridGet when checking is off. A missing grid and a cell outside it both give
// 0, so result is set on each path.
void F_DsGridGetQuiet(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const CDS_Array2D* grid = DsGrid_Find(HandleArg(argc, args));
    const CTaggedValue* cell =
        grid != nullptr ? grid->Cell(DsGridArg_Int(argc, args, 1), DsGridArg_Int(argc, args, 2)) : nullptr;
    if (cell != nullptr)
        TaggedValue_Copy(&result, cell);
    else
        TaggedValue_SetReal(&result, 0.0);
}

void F_DsGridShuffle(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    CDS_Array2D* grid = DsGridArg_Grid(argc, args, 0);
    if (grid != nullptr) grid->Shuffle();
}

void F_DsGridWrite(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const CDS_Array2D* grid = DsGridArg_Grid(argc, args, 0);
    if (grid == nullptr) return;
    char* text = nullptr;
    grid->WriteText(&text);
    // The text is passed on and not freed here; a free after this call would touch a block that
    // this routine no longer holds.
    StringResult_Take(result, text);
}

void F_DsGridRead(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    // Without a text the call names nothing it could read into.
    if (argc < 2) {
        DsHandle_ReportMissing();
        return;
    }
    CDS_Array2D* grid = DsGrid_Find(Arg_ReadInt(args, 0));
    if (grid == nullptr) {
        DsHandle_ReportMissing();
        return;
    }
    // A text argument of another kind is the reader's type error; nothing is read.
    if (args[1].Kind() != KIND_STRING) {
        // Called only for the error it raises; its return value is not used.
        Arg_ReadString(args, 1);
        return;
    }
    // The flag counts only in a call with exactly three arguments, and only when it is above 0.
    // With two or with four arguments it is false.
    const bool legacy = argc == 3 && Arg_ReadInt(args, 2) > 0;
    grid->ReadText(args[1].str, legacy);
}

// Wrong argument counts or kinds end the call without a report; only a missing grid is reported.
void F_DsGridSort(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (argc != 3) return;
    // The column and the direction are read below straight from the real field, which holds a
    // number only for this kind.
    for (int32_t i = 0; i < 3; ++i) {
        if (args[i].Kind() != KIND_REAL) return;
    }
    CDS_Array2D* grid = DsGrid_Find(DsHandle_ReadTruncated(args[0]));
    if (grid == nullptr) {
        DsHandle_ReportMissing();
        return;
    }
    // Any direction above 0.5 sorts ascending and everything else descending: 1 gives ascending,
    // while 0, 0.5 and -1 give descending. The column is not checked here because SortByColumn
    // returns at once when it lies outside the grid.
    grid->SortByColumn(DoubleToInt32(args[1].real), args[2].real > 0.5 ? 1 : -1);
}

namespace {

// The registration order and argument counts of the family.
constexpr BuiltinRow kGridBuiltins[] = {
    {"ds_grid_create", F_DsGridCreate, 2},
    {"ds_grid_destroy", F_DsGridDestroy, 1},
    {"ds_grid_copy", F_DsGridCopy, 2},
    {"ds_grid_resize", F_DsGridResize, 3},
    {"ds_grid_width", F_DsGridWidth, 1},
    {"ds_grid_height", F_DsGridHeight, 1},
    {"ds_grid_clear", F_DsGridClear, 2},
    {"ds_grid_set", F_DsGridSet, 4},
    {"ds_grid_set_pre", F_DsGridSetPre, 4},
    {"ds_grid_set_post", F_DsGridSetPost, 4},
    {"ds_grid_add", F_DsGridAdd, 4},
    {"ds_grid_multiply", F_DsGridMultiply, 4},
    {"ds_grid_set_region", F_DsGridCombine<DsGrid_CombineRegion, eDsCombine_Assign>, 6},
    {"ds_grid_add_region", F_DsGridCombine<DsGrid_CombineRegion, eDsCombine_Add>, 6},
    {"ds_grid_multiply_region", F_DsGridCombine<DsGrid_CombineRegion, eDsCombine_Multiply>, 6},
    {"ds_grid_set_disk", F_DsGridCombine<DsGrid_CombineDisk, eDsCombine_Assign>, 5},
    {"ds_grid_add_disk", F_DsGridCombine<DsGrid_CombineDisk, eDsCombine_Add>, 5},
    {"ds_grid_multiply_disk", F_DsGridCombine<DsGrid_CombineDisk, eDsCombine_Multiply>, 5},
    {"ds_grid_set_grid_region", F_DsGridCombine<DsGrid_CombineGridRegion, eDsCombine_Assign>, 8},
    {"ds_grid_add_grid_region", F_DsGridCombine<DsGrid_CombineGridRegion, eDsCombine_Add>, 8},
    {"ds_grid_multiply_grid_region", F_DsGridCombine<DsGrid_CombineGridRegion, eDsCombine_Multiply>, 8},
    {"ds_grid_get", F_DsGridGet, 3},
    {"ds_grid_get_sum", F_DsGridStatistic<DsGridShape::Region, &CDS_Array2D::AreaSum>, 5},
    {"ds_grid_get_max", F_DsGridStatistic<DsGridShape::Region, &CDS_Array2D::AreaMax>, 5},
    {"ds_grid_get_min", F_DsGridStatistic<DsGridShape::Region, &CDS_Array2D::AreaMin>, 5},
    {"ds_grid_get_mean", F_DsGridStatistic<DsGridShape::Region, &CDS_Array2D::AreaMean>, 5},
    {"ds_grid_get_disk_sum", F_DsGridStatistic<DsGridShape::Disk, &CDS_Array2D::AreaSum>, 4},
    {"ds_grid_get_disk_max", F_DsGridStatistic<DsGridShape::Disk, &CDS_Array2D::AreaMax>, 4},
    {"ds_grid_get_disk_min", F_DsGridStatistic<DsGridShape::Disk, &CDS_Array2D::AreaMin>, 4},
    {"ds_grid_get_disk_mean", F_DsGridStatistic<DsGridShape::Disk, &CDS_Array2D::AreaMean>, 4},
    {"ds_grid_value_exists", F_DsGridSearch<DsGridShape::Region, DsGridFound::Exists>, 6},
    {"ds_grid_value_x", F_DsGridSearch<DsGridShape::Region, DsGridFound::X>, 6},
    {"ds_grid_value_y", F_DsGridSearch<DsGridShape::Region, DsGridFound::Y>, 6},
    {"ds_grid_value_disk_exists", F_DsGridSearch<DsGridShape::Disk, DsGridFound::Exists>, 5},
    {"ds_grid_value_disk_x", F_DsGridSearch<DsGridShape::Disk, DsGridFound::X>, 5},
    {"ds_grid_value_disk_y", F_DsGridSearch<DsGridShape::Disk, DsGridFound::Y>, 5},
    {"ds_grid_shuffle", F_DsGridShuffle, 1},
    {"ds_grid_write", F_DsGridWrite, 1},
    {"ds_grid_read", F_DsGridRead, 2},
    {"ds_grid_sort", F_DsGridSort, 3},
};

}  // namespace

// Binds ds_grid_set and ds_grid_get to their checking routines, so checking is on until
// DsGrid_SetBoundsChecking(false) is called.
void RegisterDsGridFunctions() {
    Code_Function_RegisterRows(kGridBuiltins);
}

// Switches only the plain set and get. The pre, post, add and multiply forms keep their checks in
// both modes, as do the region and disk routines. Checking is swapped by name, so the cell
// routines themselves test no flag on each access.
void DsGrid_SetBoundsChecking(bool on) {
    Code_Function_Replace("ds_grid_set", on ? F_DsGridSet : F_DsGridSetQuiet);
    Code_Function_Replace("ds_grid_get", on ? F_DsGridGet : F_DsGridGetQuiet);
}
