// The ds_grid_* built-ins that combine a value into a region or a disk, or a
// region of one grid into another.
#include "ds/DsGridFunctions.h"

#include "ds/DsGrid.h"

// Corners are rounded to whole cells. A missing value argument is combined as undefined.
void DsGrid_CombineRegion(int32_t op, int32_t argc, CTaggedValue* args) {
    CDS_Array2D* grid = DsGridArg_Grid(argc, args, 0);
    if (grid == nullptr) return;
    grid->CombineRegion(op, DsGridArg_Int(argc, args, 1), DsGridArg_Int(argc, args, 2), DsGridArg_Int(argc, args, 3),
                        DsGridArg_Int(argc, args, 4), DsGridArg_Value(argc, args, 5));
}

// Unlike a region's corners, the centre and radius keep their fractions, so a disk can be centred
// between cells.
void DsGrid_CombineDisk(int32_t op, int32_t argc, CTaggedValue* args) {
    CDS_Array2D* grid = DsGridArg_Grid(argc, args, 0);
    if (grid == nullptr) return;
    grid->CombineDisk(op, Arg_ReadRealOrZero(argc, args, 1), Arg_ReadRealOrZero(argc, args, 2),
                      Arg_ReadRealOrZero(argc, args, 3), DsGridArg_Value(argc, args, 4));
}

// Both handles may name the same grid; CombineGridRegion orders its walk for that case.
void DsGrid_CombineGridRegion(int32_t op, int32_t argc, CTaggedValue* args) {
    CDS_Array2D* grid = DsGridArg_Grid(argc, args, 0);
    if (grid == nullptr) return;
    // Looked up only after the target was found, so a call with two bad handles is reported once.
    const CDS_Array2D* source = DsGridArg_Grid(argc, args, 1);
    if (source == nullptr) return;
    grid->CombineGridRegion(op, *source, DsGridArg_Int(argc, args, 2), DsGridArg_Int(argc, args, 3),
                            DsGridArg_Int(argc, args, 4), DsGridArg_Int(argc, args, 5), DsGridArg_Int(argc, args, 6),
                            DsGridArg_Int(argc, args, 7));
}
