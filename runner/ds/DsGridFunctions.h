// The ds_grid_* built-in routines and how they read their arguments. The
// registration (RegisterDsGridFunctions, DsGrid.h) binds them to their names.
#pragma once

#include "code/ArgReaders.h"
#include "ds/DsHandles.h"

#include <cstdint>

class CDS_Array2D;
struct GridArea;

// Arguments. An argument beyond the count reads as nothing (an undefined value,
// the number 0, no handle), so a call with too few arguments never reads past
// the array.
const CTaggedValue& DsGridArg_Value(int32_t argc, const CTaggedValue* args, int32_t index);
// A number is read by Arg_ReadRealOrZero (ArgReaders.h): a real as it is, the
// integer kinds converted, any other kind through the argument-type error (then
// 0).
// A number rounded to the nearest integer, halves to the even neighbour;
// numbers beyond the 32-bit range stay at its ends.
int32_t DsGridArg_Int(int32_t argc, const CTaggedValue* args, int32_t index);
// The grid a handle argument names (rounded like every handle), or null after
// the missing-structure report.
CDS_Array2D* DsGridArg_Grid(int32_t argc, const CTaggedValue* args, int32_t index);

// Lifetime, size, cells and text (DsGridFunctions.cpp).
DsBuiltinRoutine F_DsGridCreate;
DsBuiltinRoutine F_DsGridDestroy;
DsBuiltinRoutine F_DsGridCopy;
DsBuiltinRoutine F_DsGridResize;
DsBuiltinRoutine F_DsGridWidth;
DsBuiltinRoutine F_DsGridHeight;
DsBuiltinRoutine F_DsGridClear;
DsBuiltinRoutine F_DsGridSet;
DsBuiltinRoutine F_DsGridSetQuiet;
DsBuiltinRoutine F_DsGridSetPre;
DsBuiltinRoutine F_DsGridSetPost;
DsBuiltinRoutine F_DsGridAdd;
DsBuiltinRoutine F_DsGridMultiply;
DsBuiltinRoutine F_DsGridGet;
DsBuiltinRoutine F_DsGridGetQuiet;
DsBuiltinRoutine F_DsGridShuffle;
DsBuiltinRoutine F_DsGridWrite;
DsBuiltinRoutine F_DsGridRead;
DsBuiltinRoutine F_DsGridSort;

// Regions, disks and grid regions (DsGridAreaFunctions.cpp): the value, or a
// region of the source grid, combined into the grid by the operation
// (DsCombineOp). Arguments: grid, x1, y1, x2, y2, value; grid, xm, ym, r,
// value; grid, source, x1, y1, x2, y2, xpos, ypos.
void DsGrid_CombineRegion(int32_t op, int32_t argc, CTaggedValue* args);
void DsGrid_CombineDisk(int32_t op, int32_t argc, CTaggedValue* args);
void DsGrid_CombineGridRegion(int32_t op, int32_t argc, CTaggedValue* args);

// The built-in of one area shape and one operation.
template <void (*Combine)(int32_t op, int32_t argc, CTaggedValue* args), int32_t Op>
void F_DsGridCombine(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    Combine(Op, argc, args);
}

// Statistics and searches (DsGridStatisticsFunctions.cpp) read the grid and an
// area: a region (x1, y1, x2, y2) or a disk (xm, ym, r). A search then reads the
// value it looks for.
enum class DsGridShape { Region, Disk };
enum class DsGridFound { Exists, X, Y };
using DsGridStatistic = void (CDS_Array2D::*)(CTaggedValue& result, const GridArea& area) const;

void DsGrid_Statistic(DsGridShape shape, DsGridStatistic statistic, CTaggedValue& result, int32_t argc,
                      const CTaggedValue* args);
// The result is whether the value was found (1 or 0), or the x or y of the
// first cell holding it (-1 when none does).
void DsGrid_Search(DsGridShape shape, DsGridFound wanted, CTaggedValue& result, int32_t argc,
                   const CTaggedValue* args);

template <DsGridShape Shape, DsGridStatistic Statistic>
void F_DsGridStatistic(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    DsGrid_Statistic(Shape, Statistic, result, argc, args);
}

template <DsGridShape Shape, DsGridFound Wanted>
void F_DsGridSearch(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    DsGrid_Search(Shape, Wanted, result, argc, args);
}
