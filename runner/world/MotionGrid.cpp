/*
 * Keeps the table of grids behind the MPGrid functions and finds routes through their cells. Each
 * MPGrid call looks up its id and passes the work to the CGrid in that slot. CGrid::Path checks
 * both ends, Search floods outward from the start through the shared queue and writes step numbers
 * into the cells themselves, WritePath follows the numbers back from the goal, and ResetNumbers
 * wipes them. Between searches cells hold only 0 or -1, and the next search depends on that. Since
 * the queue is shared and the cells double as scratch space, one search must finish before another
 * starts.
 */
#include "world/MotionGrid.h"

#include "code/RuntimeError.h"
#include "core/TaggedValue.h"
#include "ds/DsGrid.h"
#include "graphics/Primitives.h"
#include "world/Collision.h"
#include "world/LiveInstance.h"
#include "world/Path.h"

#include <algorithm>
#include <memory>
#include <span>

namespace {

constexpr int32_t kBlocked = -1;
constexpr int32_t kFree = 0;
constexpr float kPathPointSpeed = 100;
constexpr uint32_t kBlockedColour = 255;    // red
constexpr uint32_t kFreeColour = 32768;     // green
// Has to be a power of two, because SearchQueue wraps its indices with a bit mask; the doubling in
// Grow keeps it one.
constexpr int32_t kFirstQueueCapacity = 4096;
// Cells of one grid are counted in 32 bits and indexed by the queue.
constexpr int64_t kMaxCells = 0x7FFFFFFF / 2;

// The search queue shared by every grid: a ring of cell indices whose capacity
// is a power of two, one slot always kept empty; allocated on first use and
// kept, growing only.
class SearchQueue {
public:
    // Cells left over from a search that stopped at its goal are dropped by making head and tail
    // equal, while the storage stays. Must run before the first Push: with no slots, Mask() would
    // wrap round to the largest size_t.
    void Reset() {
        if (m_slots.empty()) m_slots.resize(kFirstQueueCapacity);
        m_head = m_tail = 0;
    }
    bool Empty() const { return m_head == m_tail; }
    void Push(int32_t cell) {
        // The ring counts as full with one slot unused, since filling it would make m_tail equal
        // m_head, which means empty. With 4096 slots, a push while 4095 cells wait doubles the
        // ring first.
        if (((m_tail + 1) & Mask()) == m_head) Grow();
        m_slots[m_tail] = cell;
        m_tail = (m_tail + 1) & Mask();
    }
    // The caller must have seen Empty() return false; on an empty ring this would hand back a
    // stale slot and move m_head past m_tail.
    int32_t Pop() {
        const int32_t cell = m_slots[m_head];
        m_head = (m_head + 1) & Mask();
        return cell;
    }

private:
    size_t Mask() const { return m_slots.size() - 1; }
    // Unrolls the ring, oldest first, into the front of the new storage, so the queue order
    // survives. The pops must finish before the storage is replaced, because Pop wraps by the old
    // size: 4095 cells out of 4096 slots land at 0 to 4094, and m_tail becomes 4095 of 8192.
    void Grow() {
        std::vector<int32_t> larger(m_slots.size() * 2);
        size_t count = 0;
        while (!Empty()) larger[count++] = Pop();
        m_slots = std::move(larger);
        m_head = 0;
        m_tail = count;
    }

    std::vector<int32_t> m_slots;
    size_t m_head = 0, m_tail = 0;
};

SearchQueue g_Queue;
// Owns the grids. A destroyed grid leaves a null slot instead of being erased, so the ids of the
// others stay valid.
std::vector<std::unique_ptr<CGrid>> g_Grids;

void Report(const char* message) { Code_Error_Report(message, false); }

// The neighbour offsets, in the order of the search's straight steps and then
// of the walk back's diagonal steps.
struct Offset {
    int32_t dh, dv;
};
constexpr Offset kLeft{-1, 0}, kRight{1, 0}, kUp{0, -1}, kDown{0, 1};
constexpr Offset kDownLeft{-1, 1}, kUpLeft{-1, -1}, kDownRight{1, 1}, kUpRight{1, -1};

// Integer division truncating toward zero, widened so nothing overflows.
int32_t CellIndexOf(int64_t offset, int32_t size) { return static_cast<int32_t>(std::clamp<int64_t>(offset / size, INT32_MIN, INT32_MAX)); }

}  // namespace

CGrid::CGrid(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth, int32_t cellHeight)
    : m_left(left), m_top(top), m_cellWidth(cellWidth), m_cellHeight(cellHeight), m_columns(columns), m_rows(rows),
      m_cells(static_cast<size_t>(columns) * static_cast<size_t>(rows), kFree) {}

bool CGrid::Inside(int32_t column, int32_t row) const {
    return column >= 0 && column < m_columns && row >= 0 && row < m_rows;
}

void CGrid::ClearAll() { std::fill(m_cells.begin(), m_cells.end(), kFree); }

void CGrid::ClearCell(int32_t column, int32_t row) {
    if (Inside(column, row)) At(column, row) = kFree;
}

void CGrid::AddCell(int32_t column, int32_t row) {
    if (Inside(column, row)) At(column, row) = kBlocked;
}

int32_t CGrid::GetCell(int32_t column, int32_t row) const { return Inside(column, row) ? At(column, row) : kBlocked; }

// Turns two opposite corners, given in either order, into the inclusive cells they span, cut to
// the grid. With m_left 0 and cells 16 wide, x from 50 to 20 gives columns 1 to 3. The 64-bit
// parameters keep the subtraction of m_left from overflowing.
CGrid::CellRange CGrid::RangeOf(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const {
    CellRange range{CellIndexOf(std::min(x1, x2) - m_left, m_cellWidth), CellIndexOf(std::max(x1, x2) - m_left, m_cellWidth),
                    CellIndexOf(std::min(y1, y2) - m_top, m_cellHeight), CellIndexOf(std::max(y1, y2) - m_top, m_cellHeight)};
    // Only the first indices are raised and only the last ones lowered, so a rectangle past the
    // right edge ends with first above last and loops over it do nothing: with 10 columns of 16, x
    // 200 to 300 gives first 12 and last 9.
    range.firstColumn = std::max(range.firstColumn, 0);
    range.firstRow = std::max(range.firstRow, 0);
    range.lastColumn = std::min(range.lastColumn, m_columns - 1);
    range.lastRow = std::min(range.lastRow, m_rows - 1);
    return range;
}

// Writes without an Inside test, relying on RangeOf having cut the range to the grid.
void CGrid::SetRange(const CellRange& range, int32_t value) {
    for (int32_t column = range.firstColumn; column <= range.lastColumn; ++column)
        for (int32_t row = range.firstRow; row <= range.lastRow; ++row) At(column, row) = value;
}

void CGrid::ClearRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { SetRange(RangeOf(x1, y1, x2, y2), kFree); }

void CGrid::AddRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { SetRange(RangeOf(x1, y1, x2, y2), kBlocked); }

void CGrid::AddInstance(CLiveInstance* instance, bool precise) {
    // The range below is read from the bounding box, so the box has to be brought up to date
    // first.
    Instance_UpdateBoundingBox(instance);
    const CellRange range = RangeOf(instance->bbox_left, instance->bbox_top, instance->bbox_right, instance->bbox_bottom);
    // Without precise, each cell the bounding box touches is blocked, whatever the instance's
    // shape; with it, the box only narrows down which cells get a collision test.
    if (!precise) {
        SetRange(range, kBlocked);
        return;
    }
    for (int32_t column = range.firstColumn; column <= range.lastColumn; ++column) {
        for (int32_t row = range.firstRow; row <= range.lastRow; ++row) {
            // A blocked cell would stay blocked whatever the test said, so the collision check is
            // saved.
            if (At(column, row) < 0) continue;
            const int64_t x1 = m_left + int64_t{column} * m_cellWidth;
            const int64_t y1 = m_top + int64_t{row} * m_cellHeight;
            // The tested rectangle ends one short of the next cell: a cell 16 wide starting at 32
            // is tested from 32 to 47.
            if (Instance_CollideRectangle(instance, static_cast<float>(x1), static_cast<float>(y1),
                                          static_cast<float>(x1 + m_cellWidth - 1), static_cast<float>(y1 + m_cellHeight - 1),
                                          true))
                At(column, row) = kBlocked;
        }
    }
}

// Gives the cell holding a room position, or false with the outputs left unset when it lies
// outside.
bool CGrid::CellOf(int32_t x, int32_t y, int32_t* column, int32_t* row) const {
    const int64_t dx = int64_t{x} - m_left;
    const int64_t dy = int64_t{y} - m_top;
    // Tested before dividing, because division truncates toward zero and would put an offset of -1
    // into cell 0. The far edges are exclusive: with 10 columns of 16, offset 159 is in column 9
    // and 160 is outside.
    if (dx < 0 || dy < 0 || dx >= int64_t{m_columns} * m_cellWidth || dy >= int64_t{m_rows} * m_cellHeight) return false;
    *column = static_cast<int32_t>(dx / m_cellWidth);
    *row = static_cast<int32_t>(dy / m_cellHeight);
    return true;
}

// Numbers the free neighbours of a cell with its value + 1 and queues them.
// Freedom is noted for all eight first, so that the diagonal corner tests see
// the cells as they were before this cell's straight neighbours were numbered.
void CGrid::NumberNeighbours(int32_t column, int32_t row, bool diagonal) {
    const int32_t next = At(column, row) + 1;
    // Free means exactly 0, so blocked cells and cells already numbered both fail. That is why a
    // cell enters the queue at most once per search.
    auto isFree = [&](Offset o) { return Inside(column + o.dh, row + o.dv) && At(column + o.dh, row + o.dv) == kFree; };
    const bool left = isFree(kLeft), right = isFree(kRight), up = isFree(kUp), down = isFree(kDown);
    const bool downLeft = isFree(kDownLeft), upLeft = isFree(kUpLeft);
    const bool downRight = isFree(kDownRight), upRight = isFree(kUpRight);
    // The cell is numbered as it is queued, not when it is popped, so no other cell can queue it
    // again. The queued index follows the same column-by-column layout as At.
    auto number = [&](Offset o) {
        At(column + o.dh, row + o.dv) = next;
        g_Queue.Push((column + o.dh) * m_rows + row + o.dv);
    };
    if (left) number(kLeft);
    if (right) number(kRight);
    if (up) number(kUp);
    if (down) number(kDown);
    if (!diagonal) return;
    // A diagonal step also needs both straight neighbours beside it to be free, so the flood does
    // not squeeze past the corner of a blocked cell.
    if (downLeft && down && left) number(kDownLeft);
    if (upLeft && up && left) number(kUpLeft);
    if (downRight && down && right) number(kDownRight);
    if (upRight && up && right) number(kUpRight);
}

// Floods cells in order of distance; a cell's number is its step count from the start plus 1.
// Expects an empty queue and no numbers left in the grid, and leaves its own numbers behind for
// WritePath.
bool CGrid::Search(int32_t start, int32_t goal, bool diagonal) {
    // The start gets 1, not 0, so that it no longer looks free and is not numbered again from a
    // neighbour.
    m_cells[static_cast<size_t>(start)] = 1;
    g_Queue.Push(start);
    while (!g_Queue.Empty()) {
        const int32_t cell = g_Queue.Pop();
        // The goal got its number when it was queued, so the flood can stop here with cells still
        // waiting. If start and goal are the same cell, the first pop ends the search.
        if (cell == goal) return true;
        NumberNeighbours(cell / m_rows, cell % m_rows, diagonal);
    }
    return false;
}

void CGrid::WritePath(CMotionPath* path, int32_t start, int32_t goal, int32_t xs, int32_t ys, int32_t goalX, int32_t goalY,
                      bool diagonal) const {
    static constexpr Offset kStraight[] = {kLeft, kRight, kUp, kDown};
    // Where several neighbours carry the wanted number, the first in this order wins, so changing
    // the order changes which of the equally short routes is written.
    static constexpr Offset kWithDiagonals[] = {kLeft, kRight, kUp, kDown, kDownLeft, kDownRight, kUpLeft, kUpRight};
    const std::span<const Offset> order = diagonal ? std::span<const Offset>(kWithDiagonals) : std::span<const Offset>(kStraight);
    // Walked back from the goal, then turned round; the path takes them in one go.
    std::vector<PathPoint> points;
    // The ends of the path are the exact positions asked for; only the cells between them are
    // written as cell centres. If both ends share a cell, the loop is skipped and the path has
    // just these two points.
    points.push_back({static_cast<float>(goalX), static_cast<float>(goalY), kPathPointSpeed});
    int32_t column = goal / m_rows, row = goal % m_rows;
    while (column * m_rows + row != start) {
        // Each numbered cell but the start got its number from a neighbour one lower, so stepping
        // to such a neighbour goes one step nearer the start: from 5 to 4, and so on down to 1.
        const int32_t wanted = At(column, row) - 1;
        bool stepped = false;
        for (const Offset& o : order) {
            if (!Inside(column + o.dh, row + o.dv) || At(column + o.dh, row + o.dv) != wanted) continue;
            column += o.dh;
            row += o.dv;
            stepped = true;
            break;
        }
        // Stops before the start cell's centre is added, since the exact start position is
        // appended after the loop. Stopping when no step was found keeps the loop from repeating
        // forever.
        if (!stepped || column * m_rows + row == start) break;
        points.push_back({static_cast<float>(m_left + int64_t{column} * m_cellWidth + m_cellWidth / 2),
                          static_cast<float>(m_top + int64_t{row} * m_cellHeight + m_cellHeight / 2), kPathPointSpeed});
    }
    points.push_back({static_cast<float>(xs), static_cast<float>(ys), kPathPointSpeed});
    std::reverse(points.begin(), points.end());
    path->Clear();
    path->SetKind(kPathKindStraight);
    path->SetClosed(false);
    path->SetPoints(std::move(points));
}

void CGrid::ResetNumbers() {
    // Blocked cells are negative and survive; only the search's positive numbers go back to free.
    for (int32_t& cell : m_cells)
        if (cell > 0) cell = kFree;
}

// Returns false and leaves the path untouched if it is null, if either position is outside the
// grid or in a blocked cell, or if no route exists.
bool CGrid::Path(CMotionPath* path, int32_t xs, int32_t ys, int32_t goalX, int32_t goalY, bool diagonal) {
    if (path == nullptr) return false;
    g_Queue.Reset();
    int32_t startColumn, startRow, goalColumn, goalRow;
    if (!CellOf(xs, ys, &startColumn, &startRow) || !CellOf(goalX, goalY, &goalColumn, &goalRow)) return false;
    if (At(startColumn, startRow) < 0 || At(goalColumn, goalRow) < 0) return false;
    const int32_t start = startColumn * m_rows + startRow;
    const int32_t goal = goalColumn * m_rows + goalRow;
    const bool found = Search(start, goal, diagonal);
    if (found) WritePath(path, start, goal, xs, ys, goalX, goalY, diagonal);
    // Has to follow WritePath, which reads the numbers, and has to run after a failed search too:
    // leftover numbers would not count as free in the next one.
    ResetNumbers();
    return found;
}

void CGrid::Draw() const {
    for (int32_t column = 0; column < m_columns; ++column) {
        for (int32_t row = 0; row < m_rows; ++row) {
            const uint32_t colour = At(column, row) < 0 ? kBlockedColour : kFreeColour;
            const auto x1 = static_cast<float>(m_left + int64_t{column} * m_cellWidth);
            const auto y1 = static_cast<float>(m_top + int64_t{row} * m_cellHeight);
            Draw_RectangleColour(x1, y1, x1 + static_cast<float>(m_cellWidth), y1 + static_cast<float>(m_cellHeight), colour,
                                 colour, colour, colour, false);
        }
    }
}

int32_t MPGrid_Create(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth, int32_t cellHeight) {
    if (columns <= 0 || rows <= 0 || cellWidth <= 0 || cellHeight <= 0) {
        Report("mp_grid_create: the cell counts and the cell size must be above 0");
        return -1;
    }
    // Multiplied in 64 bits, as two large 32-bit counts could overflow before being compared.
    if (int64_t{columns} * rows > kMaxCells) {
        Report("mp_grid_create: the grid has too many cells");
        return -1;
    }
    auto grid = std::make_unique<CGrid>(left, top, columns, rows, cellWidth, cellHeight);
    // The lowest empty slot is reused: with ids 0, 1 and 2 in use, destroying 1 makes the next
    // create return 1. An id kept after its grid's destruction can therefore come to name a
    // different grid.
    for (size_t slot = 0; slot < g_Grids.size(); ++slot) {
        if (g_Grids[slot] != nullptr) continue;
        g_Grids[slot] = std::move(grid);
        return static_cast<int32_t>(slot);
    }
    g_Grids.push_back(std::move(grid));
    return static_cast<int32_t>(g_Grids.size() - 1);
}

// The table keeps ownership; the pointer is good until the grid is destroyed or the table is
// freed.
CGrid* MPGrid_Get(int32_t id) {
    if (id < 0 || static_cast<size_t>(id) >= g_Grids.size()) return nullptr;
    return g_Grids[static_cast<size_t>(id)].get();
}

void MPGrid_Destroy(int32_t id) {
    if (MPGrid_Get(id) != nullptr) g_Grids[static_cast<size_t>(id)].reset();
}

void MPGrid_ClearAll(int32_t id) {
    if (CGrid* grid = MPGrid_Get(id)) grid->ClearAll();
}

void MPGrid_ClearCell(int32_t id, int32_t column, int32_t row) {
    if (CGrid* grid = MPGrid_Get(id)) grid->ClearCell(column, row);
}

void MPGrid_ClearRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (CGrid* grid = MPGrid_Get(id)) grid->ClearRectangle(x1, y1, x2, y2);
}

void MPGrid_AddCell(int32_t id, int32_t column, int32_t row) {
    if (CGrid* grid = MPGrid_Get(id)) grid->AddCell(column, row);
}

void MPGrid_AddRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (CGrid* grid = MPGrid_Get(id)) grid->AddRectangle(x1, y1, x2, y2);
}

int32_t MPGrid_GetCell(int32_t id, int32_t column, int32_t row) {
    const CGrid* grid = MPGrid_Get(id);
    // A missing grid reads as blocked, just like a cell outside an existing one.
    return grid != nullptr ? grid->GetCell(column, row) : kBlocked;
}

void MPGrid_AddInstance(int32_t id, CLiveInstance* instance, bool precise) {
    if (CGrid* grid = MPGrid_Get(id); grid != nullptr && instance != nullptr) grid->AddInstance(instance, precise);
}

bool MPGrid_Path(int32_t id, CMotionPath* path, int32_t xs, int32_t ys, int32_t goalX, int32_t goalY, bool diagonal) {
    CGrid* grid = MPGrid_Get(id);
    return grid != nullptr && grid->Path(path, xs, ys, goalX, goalY, diagonal);
}

void MPGrid_Draw(int32_t id) {
    if (const CGrid* grid = MPGrid_Get(id)) grid->Draw();
}

void MPGrid_ToDsGrid(int32_t id, int32_t dsGrid) {
    const CGrid* grid = MPGrid_Get(id);
    CDS_Array2D* target = DsGrid_Find(dsGrid);
    if (grid == nullptr || target == nullptr) {
        Report("Invalid source or destination grid");
        return;
    }
    // The sizes must match exactly; nothing is cropped or resized, and on a mismatch the target is
    // left unchanged.
    if (target->GetWidth() != grid->Columns() || target->GetHeight() != grid->Rows()) {
        Report("Error, grid sizes do not match (mp_grid_to_ds_grid) ");
        return;
    }
    for (int32_t row = 0; row < grid->Rows(); ++row)
        for (int32_t column = 0; column < grid->Columns(); ++column)
            target->SetCell(column, row, TaggedValue_Real(grid->GetCell(column, row)));
}

void MPGrid_FreeAll() {
    // Ids start again from 0 after this, since the table is empty.
    g_Grids.clear();
    g_Grids.shrink_to_fit();
}
