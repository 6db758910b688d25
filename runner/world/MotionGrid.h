// Motion-planning grids: a rectangle of the room divided into equal cells,
// each free (0) or blocked (-1), searched breadth-first for a shortest cell
// path between two room positions, which is written into a path. Grids live
// in one table; a grid's id is its slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct CLiveInstance;
class CMotionPath;

class CGrid {
public:
    // Sizes are checked by MPGrid_Create (all above 0, the cells countable).
    CGrid(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth, int32_t cellHeight);
    virtual ~CGrid() = default;
    CGrid(const CGrid&) = delete;
    CGrid& operator=(const CGrid&) = delete;

    void ClearAll();
    void ClearCell(int32_t column, int32_t row);
    void AddCell(int32_t column, int32_t row);
    // The cell's value; -1 outside the grid.
    int32_t GetCell(int32_t column, int32_t row) const;
    void ClearRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void AddRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void AddInstance(CLiveInstance* instance, bool precise);
    bool Path(CMotionPath* path, int32_t xs, int32_t ys, int32_t goalX, int32_t goalY, bool diagonal);
    void Draw() const;

    int32_t Columns() const { return m_columns; }
    int32_t Rows() const { return m_rows; }

private:
    struct CellRange {
        int32_t firstColumn, lastColumn, firstRow, lastRow;
    };
    CellRange RangeOf(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const;
    void SetRange(const CellRange& range, int32_t value);
    bool Inside(int32_t column, int32_t row) const;
    int32_t& At(int32_t column, int32_t row) { return m_cells[static_cast<size_t>(column) * m_rows + row]; }
    int32_t At(int32_t column, int32_t row) const { return m_cells[static_cast<size_t>(column) * m_rows + row]; }
    bool CellOf(int32_t x, int32_t y, int32_t* column, int32_t* row) const;
    bool Search(int32_t start, int32_t goal, bool diagonal);
    void NumberNeighbours(int32_t column, int32_t row, bool diagonal);
    void WritePath(CMotionPath* path, int32_t start, int32_t goal, int32_t xs, int32_t ys, int32_t goalX, int32_t goalY,
                   bool diagonal) const;
    void ResetNumbers();

    int32_t m_left, m_top, m_cellWidth, m_cellHeight, m_columns, m_rows;
    std::vector<int32_t> m_cells;  // column after column: cell (h, v) is h * rows + v
};

// Creates a grid; sizes of 0 or less (or too many cells) are reported and give -1.
int32_t MPGrid_Create(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth, int32_t cellHeight);
// The grid of an id, or null.
CGrid* MPGrid_Get(int32_t id);
void MPGrid_Destroy(int32_t id);
void MPGrid_ClearAll(int32_t id);
void MPGrid_ClearCell(int32_t id, int32_t column, int32_t row);
void MPGrid_ClearRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void MPGrid_AddCell(int32_t id, int32_t column, int32_t row);
void MPGrid_AddRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t MPGrid_GetCell(int32_t id, int32_t column, int32_t row);
void MPGrid_AddInstance(int32_t id, CLiveInstance* instance, bool precise);
bool MPGrid_Path(int32_t id, CMotionPath* path, int32_t xs, int32_t ys, int32_t goalX, int32_t goalY, bool diagonal);
void MPGrid_Draw(int32_t id);
void MPGrid_ToDsGrid(int32_t id, int32_t dsGrid);
// Game end: every grid deleted and the table freed.
void MPGrid_FreeAll();
