// Reordering a grid: shuffling its cells with the shared generator and sorting
// its rows by one column.
#include "ds/DsGrid.h"

#include "core/MemoryManager.h"
#include "core/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

void CDS_Array2D::Shuffle() {
    if (m_Cells == nullptr) return;
    const int64_t exchanges = static_cast<int64_t>(m_Width) * m_Height * 8;
    for (int64_t i = 0; i < exchanges; ++i) {
        // Drawn in this order so that one seed gives one arrangement.
        const int32_t x1 = Random_Int(m_Width);
        const int32_t x2 = Random_Int(m_Width);
        const int32_t y1 = Random_Int(m_Height);
        const int32_t y2 = Random_Int(m_Height);
        if (x1 == x2 && y1 == y2) continue;
        CTaggedValue* first = Cell(x1, y1);
        CTaggedValue* second = Cell(x2, y2);
        std::swap(*first, *second);
        FollowMovedOwner(first, second);
        FollowMovedOwner(second, first);
    }
}

namespace {

// The ascending order of sort keys. Non-real, non-text values come first (all
// alike), then texts by unsigned bytes (an absent text before every other
// text), then reals by value, and last the reals that are not a number. It
// agrees with the row comparison of the sort wherever that comparison is
// consistent, and is a strict weak order everywhere, which the sort needs.
enum class KeyClass : int32_t { Other = 0, Text = 1, Real = 2, NotANumber = 3 };

KeyClass ClassOf(const CTaggedValue& key) {
    switch (key.Kind()) {
        case KIND_REAL: return std::isnan(key.real) ? KeyClass::NotANumber : KeyClass::Real;
        case KIND_STRING: return KeyClass::Text;
        default: return KeyClass::Other;
    }
}

int32_t CompareKeysAscending(const CTaggedValue& a, const CTaggedValue& b) {
    const KeyClass classA = ClassOf(a);
    const KeyClass classB = ClassOf(b);
    if (classA != classB) return classA < classB ? -1 : 1;
    switch (classA) {
        case KeyClass::Real: return a.real < b.real ? -1 : (a.real > b.real ? 1 : 0);
        case KeyClass::Text:
            if (a.str == nullptr || b.str == nullptr) return (a.str != nullptr) - (b.str != nullptr);
            return std::strcmp(a.str, b.str);
        default: return 0;
    }
}

}  // namespace

void CDS_Array2D::SortByColumn(int32_t column, int32_t direction) {
    if (m_Cells == nullptr || column < 0 || column >= m_Width) return;
    const bool ascending = direction > 0;

    std::vector<int32_t> order(static_cast<size_t>(m_Height));
    for (int32_t row = 0; row < m_Height; ++row) order[static_cast<size_t>(row)] = row;
    const CTaggedValue* keys = m_Cells + column;
    const int64_t stride = m_Width;
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        const CTaggedValue& keyA = keys[a * stride];
        const CTaggedValue& keyB = keys[b * stride];
        return ascending ? CompareKeysAscending(keyA, keyB) < 0 : CompareKeysAscending(keyB, keyA) < 0;
    });

    // Whole rows move once, into a new block; the values move with their bits.
    const size_t rowBytes = static_cast<size_t>(m_Width) * sizeof(CTaggedValue);
    auto* sorted = static_cast<CTaggedValue*>(MM_ALLOC(static_cast<uint32_t>(rowBytes * order.size()), false));
    for (size_t row = 0; row < order.size(); ++row) {
        CTaggedValue* to = sorted + row * static_cast<size_t>(m_Width);
        CTaggedValue* from = m_Cells + order[row] * stride;
        std::memcpy(to, from, rowBytes);
        for (int32_t x = 0; x < m_Width; ++x) FollowMovedOwner(&to[x], &from[x]);
    }
    MemoryManager_FreeBlock(m_Cells);
    m_Cells = sorted;
}
