#include "ds/DsList.h"

#include "core/Random.h"
#include "ds/DsSlots.h"
#include "ds/DsValues.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr int32_t kSlotGrowth = 16;
// Add grows by an eighth of the capacity, at least kSlotGrowth slots, so a long
// run of appends copies the block only logarithmically often.
constexpr int32_t kAddGrowthDivisor = 8;
constexpr int32_t kShuffleSwapsPerElement = 8;

DsHandleTable<CDS_List> g_ListTable;

// Whether a[left] must move before a[right] in the sort's direction.
bool OutOfOrder(const CTaggedValue* left, const CTaggedValue* right, bool ascending) {
    const int32_t order = DsValue_Compare(left, right);
    return ascending ? order == 1 : order != 1;
}

}  // namespace

// The slot block then releases the elements' slots and frees itself.
CDS_List::~CDS_List() { Clear(); }

void CDS_List::Add(const CTaggedValue* value) {
    if (m_count >= m_slots.Capacity()) {
        const int32_t growth = std::max(m_slots.Capacity() / kAddGrowthDivisor, kSlotGrowth);
        m_slots.GrowTo(static_cast<int64_t>(m_count) + growth);
    }
    TaggedValue_Copy(&m_slots[m_count], value);
    ++m_count;
}

void CDS_List::Insert(int32_t index, const CTaggedValue* value) {
    if (index < 0 || index > m_count) return;
    if (m_count >= m_slots.Capacity()) m_slots.GrowTo(static_cast<int64_t>(m_count) + kSlotGrowth);
    // Moved, not copied: the values keep their texts and array references.
    std::memmove(static_cast<void*>(&m_slots[index + 1]), &m_slots[index],
                 sizeof(CTaggedValue) * static_cast<size_t>(m_count - index));
    m_slots[index] = TaggedValue_Real(0.0);
    TaggedValue_Copy(&m_slots[index], value);
    ++m_count;
}

bool CDS_List::Set(int32_t index, const CTaggedValue* value, CTaggedValue* out) {
    if (index < 0) return false;
    const bool extends = index >= m_count;
    // Grown (or refused as out of memory) before the count changes, so the
    // count always lies inside the block.
    const int64_t newCount = extends ? static_cast<int64_t>(index) + 1 : m_count;
    if (newCount >= m_slots.Capacity()) m_slots.GrowTo(newCount + kSlotGrowth);
    m_count = static_cast<int32_t>(newCount);
    if (out != nullptr) {
        if (extends) {
            TaggedValue_Release(out);
        } else {
            TaggedValue_Copy(out, &m_slots[index]);
        }
    }
    TaggedValue_Copy(&m_slots[index], value);
    return true;
}

void CDS_List::Replace(int32_t index, const CTaggedValue* value) {
    if (index < 0 || index >= m_count) return;
    TaggedValue_Copy(&m_slots[index], value);
}

void CDS_List::Delete(int32_t index) {
    if (index < 0 || index >= m_count) return;
    TaggedValue_Release(&m_slots[index]);
    std::memmove(static_cast<void*>(&m_slots[index]), &m_slots[index + 1],
                 sizeof(CTaggedValue) * static_cast<size_t>(m_count - index - 1));
    --m_count;
    m_slots[m_count] = TaggedValue_Real(0.0);
}

CTaggedValue* CDS_List::At(int32_t index) { return index >= 0 && index < m_count ? &m_slots[index] : nullptr; }

int32_t CDS_List::Find(const CTaggedValue* value) const {
    for (int32_t i = 0; i < m_count; ++i) {
        if (DsValue_Compare(&m_slots[i], value) == 0) return i;
    }
    return -1;
}

void CDS_List::Sort(bool ascending) {
    for (int32_t i = 1; i < m_count; ++i) {
        for (int32_t j = i; j > 0 && OutOfOrder(&m_slots[j - 1], &m_slots[j], ascending); --j) {
            std::swap(m_slots[j - 1], m_slots[j]);
        }
    }
}

void CDS_List::Shuffle() {
    if (m_count == 0) return;
    const int64_t swaps = static_cast<int64_t>(m_count) * kShuffleSwapsPerElement;
    for (int64_t n = 0; n < swaps; ++n) {
        const int32_t i = Random_Int(m_count);
        const int32_t j = Random_Int(m_count);
        std::swap(m_slots[i], m_slots[j]);
    }
}

// A path of marks that leads back to this list finds it clearing and stops;
// a container destroyed earlier on the way has an empty slot and is skipped.
void CDS_List::DestroyNestedContainers() {
    for (int32_t i = 0; i < m_count; ++i) {
        const CTaggedValue& element = m_slots[i];
        if (DsValue_NamesMap(element)) {
            DsMap_DestroyNested(DsValue_NestedHandle(element));
        } else if (DsValue_NamesList(element)) {
            DsList_DestroyNested(DsValue_NestedHandle(element));
        }
    }
}

void CDS_List::Clear() {
    if (m_clearing) return;
    m_clearing = true;
    DestroyNestedContainers();
    m_slots.Release(0, m_count);
    m_count = 0;
    m_clearing = false;
}

void CDS_List::Assign(const CDS_List* source) {
    if (source == this) return;
    m_slots.AssignFrom(source->m_slots);
    m_count = source->m_count;
}

char* CDS_List::WriteText() const { return m_slots.WriteCountedText(kDsTextIdList, m_count); }

// Parsed aside, so a malformed text changes nothing. The values read carry no
// marks, so the parsed values name no container.
bool CDS_List::ReadText(const char* text, bool legacy) {
    DsSlotBlock parsed;
    int32_t count = 0;
    if (!parsed.ReadCountedText(text, kDsTextIdList, legacy, &count)) return false;
    Clear();
    m_slots.Swap(parsed);
    m_count = count;
    return true;
}

DsHandleTable<CDS_List>& DsList_Table() { return g_ListTable; }

int32_t DsList_NewIndex() { return g_ListTable.NewIndex(); }

CDS_List* DsList_Get(int32_t handle) { return g_ListTable.Find(handle); }

void DsList_ResetForTests() { g_ListTable.DestroyAll(); }

bool DsList_Exists(int32_t handle) { return g_ListTable.IsValid(handle); }

void DsList_DestroyNested(int32_t handle) { g_ListTable.DestroyNested(handle); }
