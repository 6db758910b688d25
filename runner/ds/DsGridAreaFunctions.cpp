// The ds_grid_* built-ins that combine a value into a region or a disk, or a
// region of one grid into another.
#include "ds/DsGridFunctions.h"

#include "ds/DsGrid.h"
#include "ds/DsValues.h"

namespace {

// grid, x1, y1, x2, y2, value
void CombineRegion(int32_t op, int32_t argc, CTaggedValue* args) {
    CDS_Array2D* grid = DsGridArg_Grid(argc, args, 0);
    if (grid == nullptr) return;
    grid->CombineRegion(op, DsGridArg_Int(argc, args, 1), DsGridArg_Int(argc, args, 2), DsGridArg_Int(argc, args, 3),
                        DsGridArg_Int(argc, args, 4), DsGridArg_Value(argc, args, 5));
}

// grid, xm, ym, r, value
void CombineDisk(int32_t op, int32_t argc, CTaggedValue* args) {
    CDS_Array2D* grid = DsGridArg_Grid(argc, args, 0);
    if (grid == nullptr) return;
    grid->CombineDisk(op, DsGridArg_Real(argc, args, 1), DsGridArg_Real(argc, args, 2), DsGridArg_Real(argc, args, 3),
                      DsGridArg_Value(argc, args, 4));
}

// grid, source, x1, y1, x2, y2, xpos, ypos
void CombineGridRegion(int32_t op, int32_t argc, CTaggedValue* args) {
    CDS_Array2D* grid = DsGridArg_Grid(argc, args, 0);
    if (grid == nullptr) return;
    const CDS_Array2D* source = DsGridArg_Grid(argc, args, 1);
    if (source == nullptr) return;
    grid->CombineGridRegion(op, *source, DsGridArg_Int(argc, args, 2), DsGridArg_Int(argc, args, 3),
                            DsGridArg_Int(argc, args, 4), DsGridArg_Int(argc, args, 5), DsGridArg_Int(argc, args, 6),
                            DsGridArg_Int(argc, args, 7));
}

}  // namespace

void F_DsGridSetRegion(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    CombineRegion(eDsCombine_Assign, argc, args);
}

void F_DsGridAddRegion(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    CombineRegion(eDsCombine_Add, argc, args);
}

void F_DsGridMultiplyRegion(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    CombineRegion(eDsCombine_Multiply, argc, args);
}

void F_DsGridSetDisk(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    CombineDisk(eDsCombine_Assign, argc, args);
}

void F_DsGridAddDisk(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    CombineDisk(eDsCombine_Add, argc, args);
}

void F_DsGridMultiplyDisk(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    CombineDisk(eDsCombine_Multiply, argc, args);
}

void F_DsGridSetGridRegion(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    CombineGridRegion(eDsCombine_Assign, argc, args);
}

void F_DsGridAddGridRegion(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    CombineGridRegion(eDsCombine_Add, argc, args);
}

void F_DsGridMultiplyGridRegion(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    CombineGridRegion(eDsCombine_Multiply, argc, args);
}
