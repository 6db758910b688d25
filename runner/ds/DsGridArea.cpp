// Regions and disks of a grid: finding the cells they cover, combining a value
// into them, copying a region of one grid into another, their statistics and
// the searches for a value.
#include "ds/DsGrid.h"

#include "core/NumberConversion.h"
#include "ds/DsValues.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The inclusive span [floor(low), ceil(high)] clamped to [0, limit - 1]; empty
// (start > end) when it misses the grid or a bound is not a number. Clamped in
// doubles first, so no out-of-range double is ever converted.
void ClampSpan(double low, double high, int32_t limit, int32_t* start, int32_t* end) {
    *start = 0;
    *end = -1;
    // Negated so that a NaN bound fails the test as well. A negative radius makes low greater than
    // high and leaves the span empty in the same way.
    if (!(low <= high)) return;
    // With low 1.5, high 3.2 and limit 3, first is 1 and last is min(2, 4) = 2, so the span is 1
    // to 2.
    const double first = std::max(0.0, std::floor(low));
    const double last = std::min(static_cast<double>(limit) - 1.0, std::ceil(high));
    // A span beyond the grid ends here: low 5, high 6 and limit 3 give first 5 and last 2, and the
    // empty default stays.
    if (!(first <= last)) return;
    *start = DoubleToInt32(first);
    *end = DoubleToInt32(last);
}

// Cells of the integer kinds do not pass, so sums and means skip them like texts.
bool IsRealCell(const CTaggedValue& cell) { return cell.Kind() == KIND_REAL; }

// Unsigned byte order of two texts; an absent text counts as the empty one.
int32_t CompareTexts(const char* a, const char* b) {
    return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "");
}

// Whether a later cell takes the candidate's place in a search for an extreme.
// Only a cell with the candidate's whole kind word is considered, and only
// reals and texts are ordered.
bool ReplacesCandidate(const CTaggedValue& candidate, const CTaggedValue& cell, bool maximum) {
    // The first cell visited therefore fixes the kind for the whole search. If it is neither real
    // nor text, nothing replaces it and it becomes the result.
    if (cell.kind != candidate.kind) return false;
    // Strict comparisons keep the earlier of two equal cells. They are also false for NaN, so a
    // NaN candidate stays and a NaN cell never takes over.
    if (IsRealCell(cell)) return maximum ? cell.real > candidate.real : cell.real < candidate.real;
    if (cell.Kind() == KIND_STRING) {
        // The candidate is the left operand, so a negative order means that the cell's text sorts
        // after it.
        const int32_t order = CompareTexts(candidate.str, cell.str);
        return maximum ? order < 0 : order > 0;
    }
    return false;
}

}  // namespace

// The corners may come in either order. In a grid 5 wide, x1 = 7 and x2 = 3 give columns 3 to 4,
// while 7 and 9 give start 7 and end 4, an empty area. A grid without cells returns the default
// area, which CombineGridRegion relies on being empty.
GridArea CDS_Array2D::RegionOf(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    GridArea area;
    if (m_Cells == nullptr) return area;
    area.xStart = std::max(0, std::min(x1, x2));
    area.xEnd = std::min(m_Width - 1, std::max(x1, x2));
    area.yStart = std::max(0, std::min(y1, y2));
    area.yEnd = std::min(m_Height - 1, std::max(y1, y2));
    return area;
}

// The spans only bound the walk; ScanArea asks Covers about each cell inside them. A centre of 2
// with radius 1.5 reaches from 0.5 to 3.5, so columns 0 to 4 are walked.
GridArea CDS_Array2D::DiskOf(double xm, double ym, double r) const {
    GridArea area;
    area.isDisk = true;
    area.xm = xm;
    area.ym = ym;
    area.r = r;
    if (m_Cells == nullptr) return area;
    ClampSpan(xm - r, xm + r, m_Width, &area.xStart, &area.xEnd);
    ClampSpan(ym - r, ym + r, m_Height, &area.yStart, &area.yEnd);
    return area;
}

// Walks column by column, top to bottom in each, until visit returns true; the return value tells
// whether it was stopped. This order decides which match AreaFind reports and which of several
// equal extremes is kept. Though const, it hands out writable cells, and CombineArea depends on
// that.
template <class Visit>
bool CDS_Array2D::ScanArea(const GridArea& area, Visit visit) const {
    if (m_Cells == nullptr || area.IsEmpty()) return false;
    for (int32_t x = area.xStart; x <= area.xEnd; ++x) {
        for (int32_t y = area.yStart; y <= area.yEnd; ++y) {
            if (!area.Covers(x, y)) continue;
            // Cells lie row after row: in a grid 5 wide, (3, 2) is index 2 * 5 + 3 = 13. The cast
            // makes the product 64-bit before it can overflow.
            if (visit(x, y, m_Cells[static_cast<int64_t>(y) * m_Width + x])) return true;
        }
    }
    return false;
}

// The visitor returns false for every cell so that the walk covers the whole area.
void CDS_Array2D::CombineArea(int32_t op, const GridArea& area, const CTaggedValue& value) {
    ScanArea(area, [&](int32_t, int32_t, CTaggedValue& cell) {
        TaggedValue_Combine(op, &cell, &value);
        return false;
    });
}

void CDS_Array2D::CombineRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                const CTaggedValue& value) {
    CombineArea(op, RegionOf(x1, y1, x2, y2), value);
}

void CDS_Array2D::CombineDisk(int32_t op, double xm, double ym, double r, const CTaggedValue& value) {
    CombineArea(op, DiskOf(xm, ym, r), value);
}

// The region is clamped to the source first, and its first remaining cell lands on (xpos, ypos).
// With x1 = -2 the region starts at column 0, and that column goes to xpos, not to xpos + 2.
void CDS_Array2D::CombineGridRegion(int32_t op, const CDS_Array2D& source, int32_t x1, int32_t y1, int32_t x2,
                                    int32_t y2, int32_t xpos, int32_t ypos) {
    if (m_Cells == nullptr) return;
    const GridArea region = source.RegionOf(x1, y1, x2, y2);
    if (region.IsEmpty()) return;
    // Within one grid the walk runs away from the target, so every source cell
    // is read before anything is written over it.
    const bool columnsDown = region.xStart < xpos;
    // The row direction matters within one grid only when the columns do not shift; otherwise the
    // column order already keeps reads ahead of writes.
    const bool rowsDown = region.yStart < ypos;
    const int32_t columns = region.xEnd - region.xStart + 1;
    const int32_t rows = region.yEnd - region.yStart + 1;
    for (int32_t i = 0; i < columns; ++i) {
        // Copying columns 0 to 2 to xpos 1 takes dx as 2, 1, 0: column 3 is written from 2, then 2
        // from 1, then 1 from 0.
        const int32_t dx = columnsDown ? columns - 1 - i : i;
        // Added in 64 bits because xpos can be INT32_MAX, where DsGridArg_Int saturates.
        const int64_t targetX = static_cast<int64_t>(xpos) + dx;
        // Only the columns that fall outside the target are dropped; the rest of the region still
        // lands.
        if (targetX < 0 || targetX >= m_Width) continue;
        for (int32_t j = 0; j < rows; ++j) {
            const int32_t dy = rowsDown ? rows - 1 - j : j;
            const int64_t targetY = static_cast<int64_t>(ypos) + dy;
            if (targetY < 0 || targetY >= m_Height) continue;
            CTaggedValue* target = &m_Cells[targetY * m_Width + targetX];
            const CTaggedValue* from = source.Cell(region.xStart + dx, region.yStart + dy);
            // The two pointers are equal only when a grid is its own source and the region is not
            // shifted.
            if (target != from) {
                TaggedValue_Combine(op, target, from);
                continue;
            }
            // A cell combined with itself goes through a copy: the combination
            // may free the text it would still be reading.
            CTaggedValue held{};
            TaggedValue_Copy(&held, from);
            TaggedValue_Combine(op, target, &held);
            TaggedValue_Release(&held);
        }
    }
}

// Cells that are not real add nothing, and an area that covers no cell gives 0.
void CDS_Array2D::AreaSum(CTaggedValue& result, const GridArea& area) const {
    double sum = 0.0;
    ScanArea(area, [&](int32_t, int32_t, const CTaggedValue& cell) {
        if (IsRealCell(cell)) sum += cell.real;
        return false;
    });
    TaggedValue_SetReal(&result, sum);
}

// Divides by the number of real cells, not by the size of the area: the cells 2, 4 and a text give
// 6 / 2 = 3.
void CDS_Array2D::AreaMean(CTaggedValue& result, const GridArea& area) const {
    double sum = 0.0;
    int64_t count = 0;
    ScanArea(area, [&](int32_t, int32_t, const CTaggedValue& cell) {
        if (IsRealCell(cell)) {
            sum += cell.real;
            ++count;
        }
        return false;
    });
    // The test avoids 0 / 0, which would give NaN for an area without reals.
    TaggedValue_SetReal(&result, count > 0 ? sum / static_cast<double>(count) : 0.0);
}

namespace {

// The scan comes in as a callable, so this free function needs no access to the grid's members.
// The candidate points straight into the grid, which holds because the scan changes no cell. For a
// maximum over "b", 9 and "c" the result is "c": the 9 is of another kind and is passed over.
template <class Scan>
void TakeExtreme(CTaggedValue& result, bool maximum, Scan scan) {
    const CTaggedValue* candidate = nullptr;
    scan([&](int32_t, int32_t, const CTaggedValue& cell) {
        if (candidate == nullptr || ReplacesCandidate(*candidate, cell, maximum)) candidate = &cell;
        return false;
    });
    // When no cell was covered, result keeps whatever the caller put in it.
    if (candidate != nullptr) TaggedValue_Copy(&result, candidate);
}

}  // namespace

void CDS_Array2D::AreaMax(CTaggedValue& result, const GridArea& area) const {
    TakeExtreme(result, true, [&](auto visit) { ScanArea(area, visit); });
}

void CDS_Array2D::AreaMin(CTaggedValue& result, const GridArea& area) const {
    TakeExtreme(result, false, [&](auto visit) { ScanArea(area, visit); });
}

// Without a match both outputs are -1. With matches at (2, 0) and (1, 3) the answer is (1, 3),
// since column 1 is walked first.
bool CDS_Array2D::AreaFind(const GridArea& area, const CTaggedValue& value, int32_t* outX, int32_t* outY) const {
    *outX = -1;
    *outY = -1;
    return ScanArea(area, [&](int32_t x, int32_t y, const CTaggedValue& cell) {
        if (DsValue_Compare(&cell, &value) != 0) return false;
        *outX = x;
        *outY = y;
        // Stops the walk, so a later match cannot overwrite the position.
        return true;
    });
}

void CDS_Array2D::RegionSum(CTaggedValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    AreaSum(result, RegionOf(x1, y1, x2, y2));
}

void CDS_Array2D::RegionMean(CTaggedValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    AreaMean(result, RegionOf(x1, y1, x2, y2));
}

void CDS_Array2D::RegionMax(CTaggedValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    AreaMax(result, RegionOf(x1, y1, x2, y2));
}

void CDS_Array2D::RegionMin(CTaggedValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    AreaMin(result, RegionOf(x1, y1, x2, y2));
}

void CDS_Array2D::DiskSum(CTaggedValue& result, double xm, double ym, double r) const {
    AreaSum(result, DiskOf(xm, ym, r));
}

void CDS_Array2D::DiskMean(CTaggedValue& result, double xm, double ym, double r) const {
    AreaMean(result, DiskOf(xm, ym, r));
}

void CDS_Array2D::DiskMax(CTaggedValue& result, double xm, double ym, double r) const {
    AreaMax(result, DiskOf(xm, ym, r));
}

void CDS_Array2D::DiskMin(CTaggedValue& result, double xm, double ym, double r) const {
    AreaMin(result, DiskOf(xm, ym, r));
}

namespace {

enum class FoundPart { Exists, X, Y };

// X and Y need no look at found, because FindInto starts both at -1 and AreaFind leaves them so
// when nothing matches.
void SetFoundResult(CTaggedValue& result, FoundPart part, bool found, int32_t x, int32_t y) {
    switch (part) {
        case FoundPart::Exists: TaggedValue_SetReal(&result, found ? 1.0 : 0.0); break;
        case FoundPart::X: TaggedValue_SetReal(&result, x); break;
        case FoundPart::Y: TaggedValue_SetReal(&result, y); break;
    }
}

void FindInto(const CDS_Array2D& grid, CTaggedValue& result, FoundPart part, const GridArea& area,
              const CTaggedValue& value) {
    int32_t x = -1;
    int32_t y = -1;
    const bool found = grid.AreaFind(area, value, &x, &y);
    SetFoundResult(result, part, found, x, y);
}

}  // namespace

void CDS_Array2D::RegionValueExists(CTaggedValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                    const CTaggedValue& value) const {
    FindInto(*this, result, FoundPart::Exists, RegionOf(x1, y1, x2, y2), value);
}

void CDS_Array2D::RegionValueX(CTaggedValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               const CTaggedValue& value) const {
    FindInto(*this, result, FoundPart::X, RegionOf(x1, y1, x2, y2), value);
}

void CDS_Array2D::RegionValueY(CTaggedValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               const CTaggedValue& value) const {
    FindInto(*this, result, FoundPart::Y, RegionOf(x1, y1, x2, y2), value);
}

void CDS_Array2D::DiskValueExists(CTaggedValue& result, double xm, double ym, double r,
                                  const CTaggedValue& value) const {
    FindInto(*this, result, FoundPart::Exists, DiskOf(xm, ym, r), value);
}

void CDS_Array2D::DiskValueX(CTaggedValue& result, double xm, double ym, double r, const CTaggedValue& value) const {
    FindInto(*this, result, FoundPart::X, DiskOf(xm, ym, r), value);
}

void CDS_Array2D::DiskValueY(CTaggedValue& result, double xm, double ym, double r, const CTaggedValue& value) const {
    FindInto(*this, result, FoundPart::Y, DiskOf(xm, ym, r), value);
}
