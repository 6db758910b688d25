// The ds_grid_* built-ins that sum, average, take extremes of and search the
// cells of a region or a disk.
#include "ds/DsGridFunctions.h"

#include "ds/DsGrid.h"

namespace {

// grid, x1, y1, x2, y2: the area of the region; null after the report of a bad handle.
const CDS_Array2D* RegionArgs(int32_t argc, const CTaggedValue* args, GridArea* area) {
    const CDS_Array2D* grid = DsGridArg_Grid(argc, args, 0);
    if (grid != nullptr) {
        *area = grid->RegionOf(DsGridArg_Int(argc, args, 1), DsGridArg_Int(argc, args, 2),
                               DsGridArg_Int(argc, args, 3), DsGridArg_Int(argc, args, 4));
    }
    return grid;
}

// grid, xm, ym, r: the area of the disk.
const CDS_Array2D* DiskArgs(int32_t argc, const CTaggedValue* args, GridArea* area) {
    const CDS_Array2D* grid = DsGridArg_Grid(argc, args, 0);
    if (grid != nullptr) {
        *area = grid->DiskOf(DsGridArg_Real(argc, args, 1), DsGridArg_Real(argc, args, 2),
                             DsGridArg_Real(argc, args, 3));
    }
    return grid;
}

using AreaArgsFn = const CDS_Array2D* (*)(int32_t argc, const CTaggedValue* args, GridArea* area);
using AreaStatisticFn = void (CDS_Array2D::*)(CTaggedValue& result, const GridArea& area) const;

void Statistic(AreaArgsFn readArea, AreaStatisticFn statistic, CTaggedValue& result, int32_t argc,
               const CTaggedValue* args) {
    GridArea area;
    const CDS_Array2D* grid = readArea(argc, args, &area);
    if (grid != nullptr) (grid->*statistic)(result, area);
}

enum class SearchResult { Exists, X, Y };

// The value searched for follows the area's arguments: at index 5 after a
// region, 4 after a disk.
void Search(AreaArgsFn readArea, int32_t valueIndex, SearchResult wanted, CTaggedValue& result, int32_t argc,
            const CTaggedValue* args) {
    GridArea area;
    const CDS_Array2D* grid = readArea(argc, args, &area);
    if (grid == nullptr) return;
    int32_t x = -1;
    int32_t y = -1;
    const bool found = grid->AreaFind(area, DsGridArg_Value(argc, args, valueIndex), &x, &y);
    switch (wanted) {
        case SearchResult::Exists: TaggedValue_SetReal(&result, found ? 1.0 : 0.0); break;
        case SearchResult::X: TaggedValue_SetReal(&result, x); break;
        case SearchResult::Y: TaggedValue_SetReal(&result, y); break;
    }
}

constexpr int32_t kRegionValueIndex = 5;
constexpr int32_t kDiskValueIndex = 4;

}  // namespace

void F_DsGridGetSum(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    Statistic(RegionArgs, &CDS_Array2D::AreaSum, result, argc, args);
}

void F_DsGridGetMax(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    Statistic(RegionArgs, &CDS_Array2D::AreaMax, result, argc, args);
}

void F_DsGridGetMin(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    Statistic(RegionArgs, &CDS_Array2D::AreaMin, result, argc, args);
}

void F_DsGridGetMean(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    Statistic(RegionArgs, &CDS_Array2D::AreaMean, result, argc, args);
}

void F_DsGridGetDiskSum(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    Statistic(DiskArgs, &CDS_Array2D::AreaSum, result, argc, args);
}

void F_DsGridGetDiskMax(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    Statistic(DiskArgs, &CDS_Array2D::AreaMax, result, argc, args);
}

void F_DsGridGetDiskMin(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    Statistic(DiskArgs, &CDS_Array2D::AreaMin, result, argc, args);
}

void F_DsGridGetDiskMean(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    Statistic(DiskArgs, &CDS_Array2D::AreaMean, result, argc, args);
}

void F_DsGridValueExists(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    Search(RegionArgs, kRegionValueIndex, SearchResult::Exists, result, argc, args);
}

void F_DsGridValueX(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    Search(RegionArgs, kRegionValueIndex, SearchResult::X, result, argc, args);
}

void F_DsGridValueY(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    Search(RegionArgs, kRegionValueIndex, SearchResult::Y, result, argc, args);
}

void F_DsGridValueDiskExists(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc,
                             CTaggedValue* args) {
    Search(DiskArgs, kDiskValueIndex, SearchResult::Exists, result, argc, args);
}

void F_DsGridValueDiskX(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    Search(DiskArgs, kDiskValueIndex, SearchResult::X, result, argc, args);
}

void F_DsGridValueDiskY(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    Search(DiskArgs, kDiskValueIndex, SearchResult::Y, result, argc, args);
}
