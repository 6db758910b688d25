#include "ds/DsList.h"

#include "core/DataStream.h"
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

CDS_List::~CDS_List() {
    Clear();
    DsSlots_Free(&m_items);
}

void CDS_List::GrowTo(int64_t slots) {
    DsSlots_Grow(&m_items, slots);
    m_capacity = static_cast<int32_t>(slots);
}

void CDS_List::Add(const CTaggedValue* value) {
    if (m_count >= m_capacity) {
        const int32_t growth = std::max(m_capacity / kAddGrowthDivisor, kSlotGrowth);
        GrowTo(static_cast<int64_t>(m_count) + growth);
    }
    TaggedValue_Copy(&m_items[m_count], value);
    ++m_count;
}

void CDS_List::Insert(int32_t index, const CTaggedValue* value) {
    if (index < 0 || index > m_count) return;
    if (m_count >= m_capacity) GrowTo(static_cast<int64_t>(m_count) + kSlotGrowth);
    // Moved, not copied: the values keep their texts and array references.
    std::memmove(static_cast<void*>(&m_items[index + 1]), &m_items[index],
                 sizeof(CTaggedValue) * static_cast<size_t>(m_count - index));
    m_items[index] = TaggedValue_Real(0.0);
    TaggedValue_Copy(&m_items[index], value);
    ++m_count;
}

bool CDS_List::Set(int32_t index, const CTaggedValue* value, CTaggedValue* out) {
    if (index < 0) return false;
    const bool extends = index >= m_count;
    // Grown (or refused as out of memory) before the count changes, so the
    // count always lies inside the block.
    const int64_t newCount = extends ? static_cast<int64_t>(index) + 1 : m_count;
    if (newCount >= m_capacity) GrowTo(newCount + kSlotGrowth);
    m_count = static_cast<int32_t>(newCount);
    if (out != nullptr) {
        if (extends) {
            TaggedValue_Release(out);
        } else {
            TaggedValue_Copy(out, &m_items[index]);
        }
    }
    TaggedValue_Copy(&m_items[index], value);
    return true;
}

void CDS_List::Replace(int32_t index, const CTaggedValue* value) {
    if (index < 0 || index >= m_count) return;
    TaggedValue_Copy(&m_items[index], value);
}

void CDS_List::Delete(int32_t index) {
    if (index < 0 || index >= m_count) return;
    TaggedValue_Release(&m_items[index]);
    std::memmove(static_cast<void*>(&m_items[index]), &m_items[index + 1],
                 sizeof(CTaggedValue) * static_cast<size_t>(m_count - index - 1));
    --m_count;
    m_items[m_count] = TaggedValue_Real(0.0);
}

CTaggedValue* CDS_List::At(int32_t index) { return index >= 0 && index < m_count ? &m_items[index] : nullptr; }

int32_t CDS_List::Find(const CTaggedValue* value) const {
    for (int32_t i = 0; i < m_count; ++i) {
        if (DsValue_Compare(&m_items[i], value) == 0) return i;
    }
    return -1;
}

void CDS_List::Sort(bool ascending) {
    for (int32_t i = 1; i < m_count; ++i) {
        for (int32_t j = i; j > 0 && OutOfOrder(&m_items[j - 1], &m_items[j], ascending); --j) {
            std::swap(m_items[j - 1], m_items[j]);
        }
    }
}

void CDS_List::Shuffle() {
    if (m_count == 0) return;
    const int64_t swaps = static_cast<int64_t>(m_count) * kShuffleSwapsPerElement;
    for (int64_t n = 0; n < swaps; ++n) {
        const int32_t i = Random_Int(m_count);
        const int32_t j = Random_Int(m_count);
        std::swap(m_items[i], m_items[j]);
    }
}

// A path of marks that leads back to this list finds it clearing and stops;
// a container destroyed earlier on the way has an empty slot and is skipped.
void CDS_List::DestroyNestedContainers() {
    for (int32_t i = 0; i < m_count; ++i) {
        const CTaggedValue& element = m_items[i];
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
    DsSlots_Release(m_items, 0, m_count);
    m_count = 0;
    m_clearing = false;
}

void CDS_List::Assign(const CDS_List* source) {
    if (source == this) return;
    // Slots above the new capacity must own nothing, or their values would leak.
    if (m_capacity > source->m_capacity) DsSlots_Release(m_items, source->m_capacity, m_capacity);
    DsSlots_Grow(&m_items, source->m_capacity);
    m_count = source->m_count;
    m_capacity = source->m_capacity;
    DsSlots_CopyFrom(m_items, source->m_items, m_capacity);
}

void CDS_List::TakeContents(CDS_List* other) {
    std::swap(m_count, other->m_count);
    std::swap(m_capacity, other->m_capacity);
    std::swap(m_items, other->m_items);
}

char* CDS_List::WriteText() const {
    CDataStream stream;
    stream.WriteUInt32(kDsTextIdList);
    stream.WriteUInt32(static_cast<uint32_t>(m_count));
    for (int32_t i = 0; i < m_count; ++i) DsValue_Write(&stream, &m_items[i]);
    return DsText_FromStream(stream);
}

bool CDS_List::ReadText(const char* text, bool legacy) {
    CDataStream stream;
    if (!DsText_OpenStream(&stream, text, kDsTextIdList)) return false;
    const uint32_t count = stream.ReadUInt32();
    if (!DsSlots_Fit(count) || !DsStream_CountFits(stream, count, DsValue_MinRecordBytes(legacy))) return false;
    // Parsed aside, so a malformed text changes nothing. The values read carry
    // no marks, so the parsed list names no container.
    CDS_List parsed;
    parsed.GrowTo(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (!DsValue_Read(&parsed.m_items[i], &stream, legacy)) return false;
        parsed.m_count = static_cast<int32_t>(i + 1);
    }
    Clear();
    TakeContents(&parsed);
    return true;
}

DsHandleTable<CDS_List>& DsList_Table() { return g_ListTable; }

int32_t DsList_NewIndex() { return g_ListTable.NewIndex(); }

CDS_List* DsList_Get(int32_t handle) { return g_ListTable.Find(handle); }

void DsList_ResetForTests() { g_ListTable.DestroyAll(); }

bool DsList_Exists(int32_t handle) { return g_ListTable.IsValid(handle); }

void DsList_DestroyNested(int32_t handle) {
    CDS_List* list = g_ListTable.Find(handle);
    if (list == nullptr || list->IsClearing()) return;
    delete g_ListTable.Take(handle);
}
