// Regions and disks of a grid: which cells they cover, combining values into
// them, copying grid regions, statistics and searches.
#include "DsGridTestSupport.h"

#include "ds/DsValues.h"

#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace {

using DsGridAreaTest = DsGridFixture;
using CellSet = std::set<std::pair<int32_t, int32_t>>;

// The cells an area covers, as the scan hands them over, found by setting 1 in
// an empty grid of the same size.
CellSet CoveredBy(int32_t width, int32_t height, void (*fill)(CDS_Array2D&)) {
    CDS_Array2D grid(width, height);
    fill(grid);
    CellSet cells;
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) {
            if (grid.Cell(x, y)->real != 0.0) cells.insert({x, y});
        }
    }
    return cells;
}

TEST_F(DsGridAreaTest, RegionCornersInEitherOrderAreClampedToGrid) {
    const CDS_Array2D grid(4, 3);
    struct Case {
        const char* what;
        int32_t x1, y1, x2, y2;
        int32_t xs, xe, ys, ye;
    };
    const Case cases[] = {
        {"normal", 1, 0, 2, 2, 1, 2, 0, 2},
        {"reversed", 2, 2, 1, 0, 1, 2, 0, 2},
        {"mixed", 1, 2, 2, 0, 1, 2, 0, 2},
        {"clamped", -5, -5, 100, 100, 0, 3, 0, 2},
        {"extremes", INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, 0, 3, 0, 2},
        {"single", 3, 1, 3, 1, 3, 3, 1, 1},
    };
    for (const Case& c : cases) {
        const GridArea area = grid.RegionOf(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(area.xStart, c.xs) << c.what;
        EXPECT_EQ(area.xEnd, c.xe) << c.what;
        EXPECT_EQ(area.yStart, c.ys) << c.what;
        EXPECT_EQ(area.yEnd, c.ye) << c.what;
        EXPECT_FALSE(area.IsEmpty()) << c.what;
    }
    EXPECT_TRUE(grid.RegionOf(4, 0, 9, 2).IsEmpty());
    EXPECT_TRUE(grid.RegionOf(0, -3, 3, -1).IsEmpty());
}

TEST_F(DsGridAreaTest, DisksCoverTheCellsWithinTheirRadius) {
    EXPECT_EQ(CoveredBy(5, 6, [](CDS_Array2D& g) { g.CombineDisk(eDsCombine_Assign, 2, 3, 0, TaggedValue_Real(1)); }),
              (CellSet{{2, 3}}));
    EXPECT_EQ(CoveredBy(5, 6, [](CDS_Array2D& g) { g.CombineDisk(eDsCombine_Assign, 2, 3, 1, TaggedValue_Real(1)); }),
              (CellSet{{2, 3}, {1, 3}, {3, 3}, {2, 2}, {2, 4}}));
    // Clamped at the corner of the grid.
    EXPECT_EQ(CoveredBy(5, 6, [](CDS_Array2D& g) { g.CombineDisk(eDsCombine_Assign, 0, 0, 1, TaggedValue_Real(1)); }),
              (CellSet{{0, 0}, {1, 0}, {0, 1}}));
    // A centre between cells: (1.5, 1.5) with r = 0.75 reaches the four cells at distance sqrt(0.5).
    EXPECT_EQ(CoveredBy(5, 6,
                        [](CDS_Array2D& g) { g.CombineDisk(eDsCombine_Assign, 1.5, 1.5, 0.75, TaggedValue_Real(1)); }),
              (CellSet{{1, 1}, {2, 1}, {1, 2}, {2, 2}}));
    // A radius of sqrt(2) reaches the corner cells of a 3 x 3 grid from its centre.
    EXPECT_EQ(CoveredBy(3, 3,
                        [](CDS_Array2D& g) {
                            g.CombineDisk(eDsCombine_Assign, 1, 1, std::sqrt(2.0), TaggedValue_Real(1));
                        })
                  .size(),
              9u);
    // Nothing for a negative radius, a centre not a number, a disk outside the grid.
    for (auto fill : {+[](CDS_Array2D& g) { g.CombineDisk(eDsCombine_Assign, 2, 2, -1, TaggedValue_Real(1)); },
                      +[](CDS_Array2D& g) {
                          g.CombineDisk(eDsCombine_Assign, std::nan(""), 2, 1, TaggedValue_Real(1));
                      },
                      +[](CDS_Array2D& g) { g.CombineDisk(eDsCombine_Assign, 50, 50, 3, TaggedValue_Real(1)); },
                      +[](CDS_Array2D& g) { g.CombineDisk(eDsCombine_Assign, 1e300, 2, 1, TaggedValue_Real(1)); }}) {
        EXPECT_TRUE(CoveredBy(5, 6, fill).empty());
    }
    // An infinite radius covers everything.
    EXPECT_EQ(CoveredBy(5, 6,
                        [](CDS_Array2D& g) {
                            g.CombineDisk(eDsCombine_Assign, 2, 2, std::numeric_limits<double>::infinity(),
                                          TaggedValue_Real(1));
                        })
                  .size(),
              30u);
}

TEST_F(DsGridAreaTest, CombiningRegionsAddsMultipliesAndAssigns) {
    CDS_Array2D grid(3, 3);
    grid.CombineRegion(eDsCombine_Assign, 0, 0, 2, 2, TaggedValue_Real(2));
    grid.CombineRegion(eDsCombine_Add, 2, 1, 1, 0, TaggedValue_Real(3));
    grid.CombineRegion(eDsCombine_Multiply, 0, 0, 1, 2, TaggedValue_Real(10));
    const double expected[3][3] = {{20, 50, 5}, {20, 50, 5}, {20, 20, 2}};  // [y][x]
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 3; ++x) EXPECT_TRUE(ValueIsReal(grid.Cell(x, y), expected[y][x])) << x << "," << y;
    }
    // Adding a text to texts joins them; to a real it assigns; multiplying a text does nothing.
    OwnedValue ab("ab");
    grid.CombineRegion(eDsCombine_Assign, 0, 0, 0, 0, ab.v);
    OwnedValue cd("cd");
    grid.CombineRegion(eDsCombine_Add, 0, 0, 1, 0, cd.v);
    EXPECT_TRUE(ValueIsText(grid.Cell(0, 0), "abcd"));
    EXPECT_TRUE(ValueIsText(grid.Cell(1, 0), "cd"));
    grid.CombineRegion(eDsCombine_Multiply, 0, 0, 0, 0, TaggedValue_Real(4));
    EXPECT_TRUE(ValueIsText(grid.Cell(0, 0), "abcd"));
}

TEST_F(DsGridAreaTest, GridRegionShiftedWithinOneGridReadsEverySourceBeforeOverwriting) {
    struct Case {
        const char* what;
        int32_t x1, y1, x2, y2, xpos, ypos;
        double expected[3][4];  // [y][x]
    };
    // Start: cell (x, y) = 10x + y on a 4 x 3 grid.
    const Case cases[] = {
        {"right by one", 0, 0, 2, 2, 1, 0, {{0, 0, 10, 20}, {1, 1, 11, 21}, {2, 2, 12, 22}}},
        {"left by one", 1, 0, 3, 2, 0, 0, {{10, 20, 30, 30}, {11, 21, 31, 31}, {12, 22, 32, 32}}},
        {"down by one", 0, 0, 3, 1, 0, 1, {{0, 10, 20, 30}, {0, 10, 20, 30}, {1, 11, 21, 31}}},
        {"up by one", 0, 1, 3, 2, 0, 0, {{1, 11, 21, 31}, {2, 12, 22, 32}, {2, 12, 22, 32}}},
        {"diagonal, reversed corners", 1, 1, 0, 0, 1, 1, {{0, 10, 20, 30}, {1, 0, 10, 31}, {2, 1, 11, 32}}},
        {"clipped on the left", 0, 0, 1, 0, -1, 0, {{10, 10, 20, 30}, {1, 11, 21, 31}, {2, 12, 22, 32}}},
        {"clipped on the right", 0, 2, 3, 2, 2, 0, {{0, 10, 2, 12}, {1, 11, 21, 31}, {2, 12, 22, 32}}},
    };
    for (const Case& c : cases) {
        CDS_Array2D grid(4, 3);
        for (int32_t x = 0; x < 4; ++x) {
            for (int32_t y = 0; y < 3; ++y) grid.SetCell(x, y, TaggedValue_Real(10.0 * x + y));
        }
        grid.CombineGridRegion(eDsCombine_Assign, grid, c.x1, c.y1, c.x2, c.y2, c.xpos, c.ypos);
        for (int32_t y = 0; y < 3; ++y) {
            for (int32_t x = 0; x < 4; ++x) {
                EXPECT_TRUE(ValueIsReal(grid.Cell(x, y), c.expected[y][x])) << c.what << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(DsGridAreaTest, GridRegionCombinesFromAnotherGridAndACellWithItself) {
    CDS_Array2D source(2, 2);
    source.Clear(TaggedValue_Real(3));
    CDS_Array2D target(3, 3);
    target.Clear(TaggedValue_Real(2));
    target.CombineGridRegion(eDsCombine_Multiply, source, 0, 0, 5, 5, 1, 1);
    EXPECT_TRUE(ValueIsReal(target.Cell(0, 0), 2));
    EXPECT_TRUE(ValueIsReal(target.Cell(1, 1), 6));
    EXPECT_TRUE(ValueIsReal(target.Cell(2, 2), 6));
    target.CombineGridRegion(eDsCombine_Add, source, 0, 0, 0, 0, INT32_MAX, INT32_MAX);
    target.CombineGridRegion(eDsCombine_Add, source, 0, 0, 1, 1, INT32_MIN, INT32_MIN);
    EXPECT_TRUE(ValueIsReal(target.Cell(2, 2), 6));

    // A cell combined with itself: a text doubles, a real adds to itself.
    OwnedValue ab("ab");
    target.SetCell(0, 0, ab.v);
    target.CombineGridRegion(eDsCombine_Add, target, 0, 0, 1, 0, 0, 0);
    EXPECT_TRUE(ValueIsText(target.Cell(0, 0), "abab"));
    EXPECT_TRUE(ValueIsReal(target.Cell(1, 0), 4));
}

// A 4 x 3 grid: column 0 holds "b", 5, "d"; column 1 holds "a", 1, 7; column 2
// holds 2, an undefined value, "zz"; column 3 holds 4, 4, 4.
void FillMixed(CDS_Array2D& grid) {
    OwnedValue a("a"), b("b"), d("d"), zz("zz");
    grid.SetCell(0, 0, b.v);
    grid.SetCell(0, 1, TaggedValue_Real(5));
    grid.SetCell(0, 2, d.v);
    grid.SetCell(1, 0, a.v);
    grid.SetCell(1, 1, TaggedValue_Real(1));
    grid.SetCell(1, 2, TaggedValue_Real(7));
    grid.SetCell(2, 0, TaggedValue_Real(2));
    grid.SetCell(2, 1, TaggedValue_Undefined());
    grid.SetCell(2, 2, zz.v);
    grid.CombineRegion(eDsCombine_Assign, 3, 0, 3, 2, TaggedValue_Real(4));
}

TEST_F(DsGridAreaTest, SumAndMeanCountRealCellsOnly) {
    CDS_Array2D grid(4, 3);
    FillMixed(grid);
    struct Case {
        const char* what;
        int32_t x1, y1, x2, y2;
        double sum, mean;
    };
    const Case cases[] = {
        {"whole grid", 0, 0, 3, 2, 5 + 1 + 7 + 2 + 12, (5 + 1 + 7 + 2 + 12) / 7.0},
        {"reversed corners", 3, 2, 0, 0, 5 + 1 + 7 + 2 + 12, (5 + 1 + 7 + 2 + 12) / 7.0},
        {"clamped corners", -9, 99, 99, -9, 5 + 1 + 7 + 2 + 12, (5 + 1 + 7 + 2 + 12) / 7.0},
        {"texts only", 0, 0, 1, 0, 0, 0},
        {"outside", 5, 0, 9, 2, 0, 0},
        {"column 2", 2, 0, 2, 2, 2, 2},
    };
    for (const Case& c : cases) {
        OwnedValue sum, mean;
        grid.RegionSum(sum.v, c.x1, c.y1, c.x2, c.y2);
        grid.RegionMean(mean.v, c.x1, c.y1, c.x2, c.y2);
        EXPECT_TRUE(sum.IsReal(c.sum)) << c.what << ": " << sum.v.real;
        EXPECT_TRUE(mean.IsReal(c.mean)) << c.what << ": " << mean.v.real;
    }
    // The disk forms: centre (1, 1), radius 1 covers (0,1)=5, (1,0)="a", (1,1)=1, (1,2)=7, (2,1)=undefined.
    OwnedValue sum, mean;
    grid.DiskSum(sum.v, 1, 1, 1);
    grid.DiskMean(mean.v, 1, 1, 1);
    EXPECT_TRUE(sum.IsReal(13));
    EXPECT_TRUE(mean.IsReal(13 / 3.0));
}

TEST_F(DsGridAreaTest, ExtremesCompareOnlyCellsOfTheFirstCellsKind) {
    CDS_Array2D grid(4, 3);
    FillMixed(grid);
    struct Case {
        const char* what;
        int32_t x1, y1, x2, y2;
        GridArg max, min;
    };
    const Case cases[] = {
        // The first cell, (0,0), is a text: every real of the region is ignored.
        {"text first", 0, 0, 3, 2, "zz", "a"},
        // The first cell, (1,1), is a real: texts and the undefined cell are ignored.
        {"real first", 1, 1, 3, 2, 7.0, 1.0},
        {"one column", 3, 0, 3, 2, 4.0, 4.0},
    };
    for (const Case& c : cases) {
        OwnedValue max, min;
        grid.RegionMax(max.v, c.x1, c.y1, c.x2, c.y2);
        grid.RegionMin(min.v, c.x1, c.y1, c.x2, c.y2);
        if (std::holds_alternative<double>(c.max)) {
            EXPECT_TRUE(max.IsReal(std::get<double>(c.max))) << c.what;
            EXPECT_TRUE(min.IsReal(std::get<double>(c.min))) << c.what;
        } else {
            EXPECT_TRUE(max.IsText(std::get<const char*>(c.max))) << c.what << ": " << max.Text();
            EXPECT_TRUE(min.IsText(std::get<const char*>(c.min))) << c.what << ": " << min.Text();
        }
    }
    // The undefined cell first: nothing else is of its kind.
    OwnedValue max(42.0);
    grid.RegionMax(max.v, 2, 1, 3, 2);
    EXPECT_TRUE(max.IsUndefined());
    // An empty region leaves the result as it was.
    OwnedValue untouched(42.0);
    grid.RegionMax(untouched.v, 7, 0, 9, 2);
    grid.RegionMin(untouched.v, 7, 0, 9, 2);
    EXPECT_TRUE(untouched.IsReal(42.0));
    // Disk: (0.5, 1) with radius 0.5 covers (0,1)=5 and (1,1)=1.
    OwnedValue diskMax, diskMin;
    grid.DiskMax(diskMax.v, 0.5, 1, 0.5);
    grid.DiskMin(diskMin.v, 0.5, 1, 0.5);
    EXPECT_TRUE(diskMax.IsReal(5));
    EXPECT_TRUE(diskMin.IsReal(1));
}

TEST_F(DsGridAreaTest, SearchesFindTheFirstCellColumnByColumn) {
    CDS_Array2D grid(4, 6);
    grid.SetCell(3, 0, TaggedValue_Real(7));
    grid.SetCell(1, 5, TaggedValue_Real(7));
    OwnedValue exists, x, y;
    grid.RegionValueExists(exists.v, 0, 0, 3, 5, TaggedValue_Real(7));
    grid.RegionValueX(x.v, 0, 0, 3, 5, TaggedValue_Real(7));
    grid.RegionValueY(y.v, 0, 0, 3, 5, TaggedValue_Real(7));
    EXPECT_TRUE(exists.IsReal(1));
    EXPECT_TRUE(x.IsReal(1));
    EXPECT_TRUE(y.IsReal(5));

    // Equal within the ds precision.
    grid.RegionValueX(x.v, 2, 0, 3, 5, TaggedValue_Real(7.000000001));
    EXPECT_TRUE(x.IsReal(3));

    // Not found: 0, -1, -1; a text never equals a real.
    OwnedValue seven("7");
    grid.RegionValueExists(exists.v, 0, 0, 3, 5, seven.v);
    grid.RegionValueX(x.v, 0, 0, 3, 5, seven.v);
    grid.RegionValueY(y.v, 0, 0, 3, 5, seven.v);
    EXPECT_TRUE(exists.IsReal(0));
    EXPECT_TRUE(x.IsReal(-1));
    EXPECT_TRUE(y.IsReal(-1));

    grid.SetCell(2, 2, seven.v);
    grid.DiskValueExists(exists.v, 2, 3, 1, seven.v);
    grid.DiskValueX(x.v, 2, 3, 1, seven.v);
    grid.DiskValueY(y.v, 2, 3, 1, seven.v);
    EXPECT_TRUE(exists.IsReal(1));
    EXPECT_TRUE(x.IsReal(2));
    EXPECT_TRUE(y.IsReal(2));
    grid.DiskValueExists(exists.v, 2, 4, 1, seven.v);
    EXPECT_TRUE(exists.IsReal(0));
}

}  // namespace
