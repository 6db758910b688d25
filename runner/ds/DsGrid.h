// The grid container: a fixed-size two-dimensional array of values addressed by
// column and row, filled by cells, rectangles and disks, combined with other
// grids, searched, sorted by a column, shuffled and turned into text. Grids
// live in the grid handle table; the ds_grid_* built-ins reach them by handle.
#pragma once

#include <cstdint>

#include "core/TaggedValue.h"

// The most cells one grid can hold: its cell array must fit one memory block.
inline constexpr int64_t kGridMaxCells = 0x7FFFFFFF / static_cast<int64_t>(sizeof(CTaggedValue));

// The cells a region or a disk covers: a bounding box already clamped to the
// grid (bounds inclusive), and for a disk the circle test on top of it.
struct GridArea {
    int32_t xStart = 0;
    int32_t xEnd = -1;
    int32_t yStart = 0;
    int32_t yEnd = -1;
    bool isDisk = false;
    double xm = 0.0;
    double ym = 0.0;
    double r = 0.0;

    bool IsEmpty() const { return xStart > xEnd || yStart > yEnd; }
    // Whether a cell of the box belongs to the area (the disk's boundary does).
    bool Covers(int32_t x, int32_t y) const {
        if (!isDisk) return true;
        const double dx = x - xm;
        const double dy = y - ym;
        return dx * dx + dy * dy <= r * r;
    }
};

class CDS_Array2D {
public:
    // A dimension of 0 or less gives a grid without cells that still reports the
    // requested size. A size beyond kGridMaxCells gives a 0 x 0 grid.
    CDS_Array2D(int32_t width, int32_t height);
    ~CDS_Array2D();
    CDS_Array2D(const CDS_Array2D&) = delete;
    CDS_Array2D& operator=(const CDS_Array2D&) = delete;

    // Whether width x height cells can be held (both above 0, within kGridMaxCells).
    static bool SizeFits(int32_t width, int32_t height);

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    bool HasCells() const { return m_Cells != nullptr; }
    bool Contains(int32_t x, int32_t y) const;
    // The cell, or null outside the grid.
    CTaggedValue* Cell(int32_t x, int32_t y);
    const CTaggedValue* Cell(int32_t x, int32_t y) const;

    // Releases every cell; a dimension of 0 or less (or a size that cannot be
    // held) leaves a 0 x 0 grid, else every cell is the real 0.
    void SetSize(int32_t width, int32_t height);
    // False (nothing done) outside the grid.
    bool SetCell(int32_t x, int32_t y, const CTaggedValue& value);
    // Keeps every cell that lies inside the new size; new cells are 0. False
    // (grid unchanged) for a size that cannot be held.
    bool Resize(int32_t width, int32_t height);
    void CopyFrom(const CDS_Array2D& source);
    void Clear(const CTaggedValue& value);

    // The combining operations take the operation numbers of TaggedValue_Combine.
    // Combines one cell; outside the grid the out-of-bounds line naming the
    // handle goes to the error console and nothing changes.
    void SetCellChecked(int32_t handle, int32_t op, int32_t x, int32_t y, const CTaggedValue& value);
    void CombineRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CTaggedValue& value);
    void CombineDisk(int32_t op, double xm, double ym, double r, const CTaggedValue& value);
    // Combines a region of the source into this grid at (xpos, ypos); the
    // source may be this grid.
    void CombineGridRegion(int32_t op, const CDS_Array2D& source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           int32_t xpos, int32_t ypos);

    // The area of two corners in either order, clamped to the grid.
    GridArea RegionOf(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    // The area of a disk: centre and radius as reals.
    GridArea DiskOf(double xm, double ym, double r) const;

    // Statistics and searches over any area; the named forms below use them.
    void AreaSum(CTaggedValue& result, const GridArea& area) const;
    void AreaMean(CTaggedValue& result, const GridArea& area) const;
    void AreaMax(CTaggedValue& result, const GridArea& area) const;
    void AreaMin(CTaggedValue& result, const GridArea& area) const;
    // The first cell of the scan equal to the value (DsValue_Compare 0); false when none.
    bool AreaFind(const GridArea& area, const CTaggedValue& value, int32_t* outX, int32_t* outY) const;
    void CombineArea(int32_t op, const GridArea& area, const CTaggedValue& value);

    // Statistics. Sum and mean count real cells only; max and min leave the
    // result untouched when the region or disk holds no cell.
    void RegionSum(CTaggedValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void RegionMean(CTaggedValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void RegionMax(CTaggedValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void RegionMin(CTaggedValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void DiskSum(CTaggedValue& result, double xm, double ym, double r) const;
    void DiskMean(CTaggedValue& result, double xm, double ym, double r) const;
    void DiskMax(CTaggedValue& result, double xm, double ym, double r) const;
    void DiskMin(CTaggedValue& result, double xm, double ym, double r) const;

    // Searches: the first cell of the scan equal to the value.
    void RegionValueExists(CTaggedValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           const CTaggedValue& value) const;
    void RegionValueX(CTaggedValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      const CTaggedValue& value) const;
    void RegionValueY(CTaggedValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      const CTaggedValue& value) const;
    void DiskValueExists(CTaggedValue& result, double xm, double ym, double r, const CTaggedValue& value) const;
    void DiskValueX(CTaggedValue& result, double xm, double ym, double r, const CTaggedValue& value) const;
    void DiskValueY(CTaggedValue& result, double xm, double ym, double r, const CTaggedValue& value) const;

    // Exchanges random pairs of cells, drawn from the shared generator.
    void Shuffle();
    // Reorders whole rows by the cells of one column; direction 1 ascending, -1 descending.
    void SortByColumn(int32_t column, int32_t direction);

    // The text form; the caller owns the text (null only when nothing could be written).
    void WriteText(char** text) const;
    // True when the text was a grid text and replaced the grid; a text of another
    // id or a malformed one leaves the grid exactly as it was.
    bool ReadText(const char* text, bool legacy);

    // The error-console line of a write outside the grid (it names the handle).
    void ReportWriteOutOfBounds(int32_t handle, int32_t x, int32_t y) const;

private:
    // Visits the area's cells column by column (x ascending outside, y ascending
    // inside); a visit answering true ends the scan, and the scan answers true.
    template <class Visit>
    bool ScanArea(const GridArea& area, Visit visit) const;

    // A cell whose bits moved from `from` to `to`: an array it owned keeps it
    // (ownership is recorded by the holder's address).
    static void MoveCell(CTaggedValue* to, CTaggedValue* from);
    static void FollowMovedOwner(CTaggedValue* moved, const CTaggedValue* oldPlace);

    void ReleaseCells();
    void AdoptCells(CTaggedValue* cells, int32_t width, int32_t height);
    void Swap(CDS_Array2D& other);
    int64_t CellCount() const;

    CTaggedValue* m_Cells = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};

// The grid handle table and its built-ins.
void RegisterDsGridFunctions();
// On: ds_grid_set and ds_grid_get report bad handles and writes outside a grid;
// off: they stay quiet.
void DsGrid_SetBoundsChecking(bool on);
// A new grid in the first free slot of the grid table; its handle.
int32_t DsGrid_Create(int32_t width, int32_t height);
// The grid of a handle, or null (no report) when the handle names none.
CDS_Array2D* DsGrid_Find(int32_t handle);
// Empties the grid, deletes it and frees its slot; false when the handle names none.
bool DsGrid_Destroy(int32_t handle);
// The table's slots, with count set to the table's count.
CDS_Array2D** DsGrid_GetTable(int32_t* count);
// Destroys every grid and frees the table (tests).
void DsGrid_ResetForTests();
