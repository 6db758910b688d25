/*
 * Holds grids of tagged values in one block per grid, stored row by row, and keeps the grids in a
 * handle table. Each grid owns its block: new cells are allocated as zeros, adopted together with
 * their size, and released one by one before the block is freed. Resizing moves values into a
 * fresh block, while reading text builds a separate grid and swaps it in. Cells may be missing
 * even when the size is not zero, so access goes by the cell pointer first.
 */
#include "ds/DsGrid.h"

#include "core/Console.h"
#include "core/DataStream.h"
#include "core/MemoryManager.h"
#include "ds/DsHandles.h"
#include "ds/DsValues.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The handles given to game code are positions in this table, which keeps the pointers to the
// grids.
DsHandleTable<CDS_Array2D> g_GridTable;

// A block of cells, every one the real 0 (all-zero bytes are the real 0).
CTaggedValue* AllocateZeroCells(int64_t count) {
    // The count must already have passed SizeFits; that keeps the byte total within 0x7FFFFFFF, so
    // the narrowing loses nothing.
    const auto bytes = static_cast<uint32_t>(count * static_cast<int64_t>(sizeof(CTaggedValue)));
    return static_cast<CTaggedValue*>(MM_ALLOC(bytes, true));
}

}  // namespace

CDS_Array2D::CDS_Array2D(int32_t width, int32_t height) {
    // Relies on the members' initial null and zeros, because SetSize releases the present cells
    // first.
    SetSize(width, height);
    // A grid asked for with a dimension of 0 or less keeps the requested size
    // without cells; every operation looks at the cells before the size.
    if (width <= 0 || height <= 0) {
        m_Width = width;
        m_Height = height;
    }
}

CDS_Array2D::~CDS_Array2D() { ReleaseCells(); }

// The product is formed in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and seem to fit.
bool CDS_Array2D::SizeFits(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return false;
    return static_cast<int64_t>(width) * height <= kGridMaxCells;
}

// The pointer is tested because a grid created as -3 x -4 keeps that size without cells, and the
// product alone would claim 12.
int64_t CDS_Array2D::CellCount() const {
    return m_Cells != nullptr ? static_cast<int64_t>(m_Width) * m_Height : 0;
}

bool CDS_Array2D::Contains(int32_t x, int32_t y) const {
    return m_Cells != nullptr && x >= 0 && x < m_Width && y >= 0 && y < m_Height;
}

// Rows lie one after another: in a grid 5 wide, column 2 of row 3 is index 3 * 5 + 2 = 17.
CTaggedValue* CDS_Array2D::Cell(int32_t x, int32_t y) {
    return Contains(x, y) ? &m_Cells[static_cast<int64_t>(y) * m_Width + x] : nullptr;
}

const CTaggedValue* CDS_Array2D::Cell(int32_t x, int32_t y) const {
    return Contains(x, y) ? &m_Cells[static_cast<int64_t>(y) * m_Width + x] : nullptr;
}

// An array records the address of the value that owns it. Only an array owned by the old place is
// redirected; one owned elsewhere keeps its owner.
void CDS_Array2D::FollowMovedOwner(CTaggedValue* moved, const CTaggedValue* oldPlace) {
    if (moved->Kind() != KIND_ARRAY || moved->arr == nullptr) return;
    if (moved->arr->owner == oldPlace) moved->arr->owner = moved;
}

// A transfer, not a copy: the source becomes the real 0, so releasing the old block later cannot
// release the moved value. The target is overwritten without a release and must therefore hold
// nothing that needs one, such as a fresh zero cell.
void CDS_Array2D::MoveCell(CTaggedValue* to, CTaggedValue* from) {
    *to = *from;
    *from = TaggedValue_Real(0.0);
    FollowMovedOwner(to, from);
}

void CDS_Array2D::ReleaseCells() {
    const int64_t count = CellCount();
    for (int64_t i = 0; i < count; ++i) TaggedValue_Release(&m_Cells[i]);
    MemoryManager_FreeBlock(m_Cells);
    m_Cells = nullptr;
    m_Width = 0;
    m_Height = 0;
}

// Takes over the block without releasing the present one, so ReleaseCells has to come first.
void CDS_Array2D::AdoptCells(CTaggedValue* cells, int32_t width, int32_t height) {
    m_Cells = cells;
    m_Width = width;
    m_Height = height;
}

// Only the block pointers change hands. The cells stay at their addresses, so recorded array
// owners remain right.
void CDS_Array2D::Swap(CDS_Array2D& other) {
    std::swap(m_Cells, other.m_Cells);
    std::swap(m_Width, other.m_Width);
    std::swap(m_Height, other.m_Height);
}

void CDS_Array2D::SetSize(int32_t width, int32_t height) {
    ReleaseCells();
    if (!SizeFits(width, height)) return;
    AdoptCells(AllocateZeroCells(static_cast<int64_t>(width) * height), width, height);
}

bool CDS_Array2D::SetCell(int32_t x, int32_t y, const CTaggedValue& value) {
    CTaggedValue* cell = Cell(x, y);
    if (cell == nullptr) return false;
    TaggedValue_Copy(cell, &value);
    return true;
}

// A dimension of 0 or less empties the grid to 0 x 0 and still counts as success. Too large a size
// is refused before anything is touched.
bool CDS_Array2D::Resize(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) {
        SetSize(width, height);
        return true;
    }
    if (!SizeFits(width, height)) return false;
    CTaggedValue* cells = AllocateZeroCells(static_cast<int64_t>(width) * height);
    if (m_Cells != nullptr) {
        // Kept cells move to their new place; what stays behind is released with the old array.
        const int32_t keptColumns = std::min(width, m_Width);
        const int32_t keptRows = std::min(height, m_Height);
        for (int32_t y = 0; y < keptRows; ++y) {
            for (int32_t x = 0; x < keptColumns; ++x) {
                // Each index uses its own width: going from 4 x 3 to 2 x 5, cell (1,2) moves from
                // index 9 to index 5.
                MoveCell(&cells[static_cast<int64_t>(y) * width + x],
                         &m_Cells[static_cast<int64_t>(y) * m_Width + x]);
            }
        }
    }
    // Must follow the moves, as it frees the old block and resets the width they index with.
    ReleaseCells();
    AdoptCells(cells, width, height);
    return true;
}

void CDS_Array2D::CopyFrom(const CDS_Array2D& source) {
    // Without this test SetSize would release the cells about to be copied.
    if (&source == this) return;
    SetSize(source.m_Width, source.m_Height);
    // Zero when the source has no cells; this grid then ends as 0 x 0, even if the source reports
    // another size.
    const int64_t count = std::min(CellCount(), source.CellCount());
    for (int64_t i = 0; i < count; ++i) TaggedValue_Copy(&m_Cells[i], &source.m_Cells[i]);
}

void CDS_Array2D::Clear(const CTaggedValue& value) {
    // The value is copied once first: it may be one of this grid's own cells.
    CTaggedValue fill{};
    TaggedValue_Copy(&fill, &value);
    const int64_t count = CellCount();
    for (int64_t i = 0; i < count; ++i) TaggedValue_Copy(&m_Cells[i], &fill);
    TaggedValue_Release(&fill);
}

void CDS_Array2D::ReportWriteOutOfBounds(int32_t handle, int32_t x, int32_t y) const {
    g_ErrorConsole->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", handle, x, y, m_Width,
                           m_Height);
}

void CDS_Array2D::SetCellChecked(int32_t handle, int32_t op, int32_t x, int32_t y, const CTaggedValue& value) {
    CTaggedValue* cell = Cell(x, y);
    if (cell == nullptr) {
        ReportWriteOutOfBounds(handle, x, y);
        return;
    }
    TaggedValue_Combine(op, cell, &value);
}

// Cells go out column by column, unlike their storage: a 2 x 3 grid writes (0,0), (0,1), (0,2),
// then (1,0). ReadText depends on the same order. A grid without cells writes just its id and
// size.
void CDS_Array2D::WriteText(char** text) const {
    CDataStream stream;
    stream.WriteUInt32(kDsTextIdGrid);
    stream.WriteUInt32(static_cast<uint32_t>(m_Width));
    stream.WriteUInt32(static_cast<uint32_t>(m_Height));
    if (m_Cells != nullptr) {
        for (int32_t x = 0; x < m_Width; ++x) {
            for (int32_t y = 0; y < m_Height; ++y) DsValue_Write(&stream, Cell(x, y));
        }
    }
    *text = DsText_FromStream(stream);
}

bool CDS_Array2D::ReadText(const char* text, bool legacy) {
    CDataStream stream;
    if (!DsText_OpenStream(&stream, text, kDsTextIdGrid)) return false;
    const auto width = static_cast<int32_t>(stream.ReadUInt32());
    const auto height = static_cast<int32_t>(stream.ReadUInt32());

    // Decoded into a grid of its own and swapped in only when the whole text
    // held together, so a malformed text leaves this grid as it was.
    CDS_Array2D parsed(0, 0);
    // A size with a dimension of 0 or less is accepted and yields a 0 x 0 grid.
    if (width > 0 && height > 0) {
        const int64_t count = static_cast<int64_t>(width) * height;
        if (count > kGridMaxCells) return false;
        // Checked before the allocation, so a short text that claims a huge size is refused
        // without reserving its cells.
        if (!DsStream_CountFits(stream, static_cast<uint64_t>(count), DsValue_MinRecordBytes(legacy))) return false;
        parsed.SetSize(width, height);
        for (int32_t x = 0; x < width; ++x) {
            for (int32_t y = 0; y < height; ++y) {
                if (!DsValue_Read(parsed.Cell(x, y), &stream, legacy)) return false;
            }
        }
    }
    // After the swap parsed holds the former cells, and its destructor releases them on return. On
    // the failing paths it releases the partly read ones instead.
    Swap(parsed);
    return true;
}

// A size that cannot be held still yields a handle, to a grid without cells.
int32_t DsGrid_Create(int32_t width, int32_t height) { return g_GridTable.Add(new CDS_Array2D(width, height)); }

CDS_Array2D* DsGrid_Find(int32_t handle) { return g_GridTable.Find(handle); }

bool DsGrid_Destroy(int32_t handle) {
    // Taken out of the table first, so the handle no longer finds the grid while its cells are
    // being released.
    CDS_Array2D* grid = g_GridTable.Take(handle);
    if (grid == nullptr) return false;
    grid->SetSize(0, 0);
    delete grid;
    return true;
}

CDS_Array2D** DsGrid_GetTable(int32_t* count) { return g_GridTable.GetTable(count); }

void DsGrid_ResetForTests() { g_GridTable.DestroyAll(); }
