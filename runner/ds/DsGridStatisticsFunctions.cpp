// The ds_grid_* built-ins that sum, average, take extremes of and search the
// cells of a region or a disk.
#include "ds/DsGridFunctions.h"

#include "ds/DsGrid.h"

namespace {

// The arguments after the grid that name a region (x1, y1, x2, y2) or a disk
// (xm, ym, r); the value searched for follows them.
constexpr int32_t kRegionValueIndex = 5;
constexpr int32_t kDiskValueIndex = 4;

// The grid and the area of its arguments; null after the report of a bad handle.
const CDS_Array2D* AreaArgs(DsGridShape shape, int32_t argc, const CTaggedValue* args, GridArea* area) {
    const CDS_Array2D* grid = DsGridArg_Grid(argc, args, 0);
    if (grid == nullptr) return nullptr;
    if (shape == DsGridShape::Region) {
        *area = grid->RegionOf(DsGridArg_Int(argc, args, 1), DsGridArg_Int(argc, args, 2),
                               DsGridArg_Int(argc, args, 3), DsGridArg_Int(argc, args, 4));
    } else {
        *area = grid->DiskOf(Arg_ReadRealOrZero(argc, args, 1), Arg_ReadRealOrZero(argc, args, 2),
                             Arg_ReadRealOrZero(argc, args, 3));
    }
    return grid;
}

}  // namespace

void DsGrid_Statistic(DsGridShape shape, DsGridStatistic statistic, CTaggedValue& result, int32_t argc,
                      const CTaggedValue* args) {
    GridArea area;
    const CDS_Array2D* grid = AreaArgs(shape, argc, args, &area);
    if (grid != nullptr) (grid->*statistic)(result, area);
}

void DsGrid_Search(DsGridShape shape, DsGridFound wanted, CTaggedValue& result, int32_t argc,
                   const CTaggedValue* args) {
    GridArea area;
    const CDS_Array2D* grid = AreaArgs(shape, argc, args, &area);
    if (grid == nullptr) return;
    const int32_t valueIndex = shape == DsGridShape::Region ? kRegionValueIndex : kDiskValueIndex;
    int32_t x = -1;
    int32_t y = -1;
    const bool found = grid->AreaFind(area, DsGridArg_Value(argc, args, valueIndex), &x, &y);
    switch (wanted) {
        case DsGridFound::Exists: TaggedValue_SetReal(&result, found ? 1.0 : 0.0); break;
        case DsGridFound::X: TaggedValue_SetReal(&result, x); break;
        case DsGridFound::Y: TaggedValue_SetReal(&result, y); break;
    }
}
