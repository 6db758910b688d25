// The ds_grid_* built-in routines and how they read their arguments. The
// registration (RegisterDsGridFunctions, DsGrid.h) binds them to their names.
#pragma once

#include <cstdint>

struct CTaggedValue;
struct CLiveInstance;
class CDS_Array2D;

// Arguments. An argument beyond the count reads as nothing (an undefined value,
// the number 0, no handle), so a call with too few arguments never reads past
// the array.
const CTaggedValue& DsGridArg_Value(int32_t argc, const CTaggedValue* args, int32_t index);
// A number: a real as it is, the integer kinds converted, any other kind through
// the argument-type error (then 0).
double DsGridArg_Real(int32_t argc, const CTaggedValue* args, int32_t index);
// A number rounded to the nearest integer, halves to the even neighbour;
// numbers beyond the 32-bit range stay at its ends.
int32_t DsGridArg_Int(int32_t argc, const CTaggedValue* args, int32_t index);
// The grid a handle argument names (rounded like every handle), or null after
// the missing-structure report.
CDS_Array2D* DsGridArg_Grid(int32_t argc, const CTaggedValue* args, int32_t index);

// The signature of every built-in routine (BuiltinFn without the pointer).
using DsGridBuiltin = void(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                           CTaggedValue* args);

// Lifetime, size, cells and text (DsGridFunctions.cpp).
DsGridBuiltin F_DsGridCreate;
DsGridBuiltin F_DsGridDestroy;
DsGridBuiltin F_DsGridCopy;
DsGridBuiltin F_DsGridResize;
DsGridBuiltin F_DsGridWidth;
DsGridBuiltin F_DsGridHeight;
DsGridBuiltin F_DsGridClear;
DsGridBuiltin F_DsGridSet;
DsGridBuiltin F_DsGridSetQuiet;
DsGridBuiltin F_DsGridSetPre;
DsGridBuiltin F_DsGridSetPost;
DsGridBuiltin F_DsGridAdd;
DsGridBuiltin F_DsGridMultiply;
DsGridBuiltin F_DsGridGet;
DsGridBuiltin F_DsGridGetQuiet;
DsGridBuiltin F_DsGridShuffle;
DsGridBuiltin F_DsGridWrite;
DsGridBuiltin F_DsGridRead;
DsGridBuiltin F_DsGridSort;

// Regions, disks and grid regions (DsGridAreaFunctions.cpp).
DsGridBuiltin F_DsGridSetRegion;
DsGridBuiltin F_DsGridAddRegion;
DsGridBuiltin F_DsGridMultiplyRegion;
DsGridBuiltin F_DsGridSetDisk;
DsGridBuiltin F_DsGridAddDisk;
DsGridBuiltin F_DsGridMultiplyDisk;
DsGridBuiltin F_DsGridSetGridRegion;
DsGridBuiltin F_DsGridAddGridRegion;
DsGridBuiltin F_DsGridMultiplyGridRegion;

// Statistics and searches (DsGridStatisticsFunctions.cpp).
DsGridBuiltin F_DsGridGetSum;
DsGridBuiltin F_DsGridGetMax;
DsGridBuiltin F_DsGridGetMin;
DsGridBuiltin F_DsGridGetMean;
DsGridBuiltin F_DsGridGetDiskSum;
DsGridBuiltin F_DsGridGetDiskMax;
DsGridBuiltin F_DsGridGetDiskMin;
DsGridBuiltin F_DsGridGetDiskMean;
DsGridBuiltin F_DsGridValueExists;
DsGridBuiltin F_DsGridValueX;
DsGridBuiltin F_DsGridValueY;
DsGridBuiltin F_DsGridValueDiskExists;
DsGridBuiltin F_DsGridValueDiskX;
DsGridBuiltin F_DsGridValueDiskY;
