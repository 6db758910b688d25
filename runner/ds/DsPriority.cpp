/*
 * Keeps pairs of a value and a priority in two parallel slot arrays, where one index names both
 * halves of a pair, and answers which pair has the smallest or largest priority. An order index
 * beside the arrays is told of each pair added, moved or removed, and is rebuilt when the arrays
 * are replaced whole. Choosing asks that index first and scans the priorities when it gives no
 * answer. Lookups by value walk the array from the front. The queues are reached through one
 * handle table, and their text form holds the count, the priorities, then the values.
 */
#include "ds/DsPriority.h"

#include "core/DataStream.h"
#include "ds/DsSlots.h"
#include "ds/DsValues.h"

#include <algorithm>


namespace {

constexpr int32_t kSlotGrowth = 16;
constexpr int32_t kOrderSmaller = -1;
constexpr int32_t kOrderLarger = 1;

DsHandleTable<CDS_Priority> g_PriorityTable;

// A block already longer keeps its capacity.
void GrowToAtLeast(DsSlotBlock& block, int64_t slots) {
    if (block.Capacity() < slots) block.GrowTo(slots);
}

}  // namespace

CDS_Priority::~CDS_Priority() = default;

void CDS_Priority::Add(const CTaggedValue* value, const CTaggedValue* priority) {
    // Both arrays always have room for slot count: their capacities only ever
    // differ after an Assign or a text read, which give them equal ones anyway.
    // Growing by 16 slots at a time copied the arrays once every 16 adds, a
    // cost quadratic in the count; growing by the count (at least 16) copies
    // each slot a bounded number of times.
    if (m_count >= m_values.Capacity() || m_count >= m_priorities.Capacity()) {
        // Computed in 64 bits, so doubling a large count cannot overflow: a count of 0 asks for 16
        // slots, 16 for 32, 100 for 200.
        const int64_t grown = static_cast<int64_t>(m_count) + std::max<int64_t>(kSlotGrowth, m_count);
        GrowToAtLeast(m_values, grown);
        GrowToAtLeast(m_priorities, grown);
    }
    TaggedValue_Copy(&m_values[m_count], value);
    TaggedValue_Copy(&m_priorities[m_count], priority);
    m_order.Added(m_count, m_priorities[m_count]);
    ++m_count;
}

// Reads m_count and m_priorities, so both must already hold their new contents when this is
// called.
void CDS_Priority::RebuildOrder() {
    m_order.Clear();
    for (int32_t i = 0; i < m_count; ++i) m_order.Added(i, m_priorities[i]);
}

// The order index goes by priority and cannot help here, so the cost is linear in the count. Among
// equal values the lowest index wins.
int32_t CDS_Priority::IndexOfValue(const CTaggedValue* value) const {
    for (int32_t i = 0; i < m_count; ++i) {
        if (DsValue_Compare(&m_values[i], value) == 0) return i;
    }
    return -1;
}

void CDS_Priority::ChangePriority(const CTaggedValue* value, const CTaggedValue* priority) {
    const int32_t index = IndexOfValue(value);
    if (index < 0) return;
    // The order is told of the removal while the slot still holds the old priority; the copy below
    // overwrites it.
    m_order.Removed(index, m_priorities[index]);
    TaggedValue_Copy(&m_priorities[index], priority);
    m_order.Added(index, m_priorities[index]);
}

CTaggedValue* CDS_Priority::FindPriority(const CTaggedValue* value) {
    const int32_t index = IndexOfValue(value);
    return index >= 0 ? &m_priorities[index] : nullptr;
}

void CDS_Priority::DeleteValue(const CTaggedValue* value) {
    const int32_t index = IndexOfValue(value);
    if (index >= 0) Remove(index);
}

int32_t CDS_Priority::ChooseIndex(int32_t winningOrder) const {
    if (m_count == 0) return -1;
    const int32_t known = m_order.Choose(winningOrder, g_DsPrecision);
    if (known != DsPriorityOrder::kAskTheScan) return known;
    int32_t chosen = 0;
    for (int32_t i = 1; i < m_count; ++i) {
        // Only a strict win replaces the choice, so ties stay with the lower index: for priorities
        // 3, 1, 1 and winningOrder -1, index 1 beats 0, then index 2 compares equal and 1 is
        // returned.
        if (DsValue_Compare(&m_priorities[i], &m_priorities[chosen]) == winningOrder) chosen = i;
    }
    return chosen;
}

CTaggedValue* CDS_Priority::FindMin() {
    const int32_t index = ChooseIndex(kOrderSmaller);
    return index >= 0 ? &m_values[index] : nullptr;
}

CTaggedValue* CDS_Priority::FindMax() {
    const int32_t index = ChooseIndex(kOrderLarger);
    return index >= 0 ? &m_values[index] : nullptr;
}

void CDS_Priority::TakeOutChosen(int32_t index, CTaggedValue* out) {
    // Set before the index is checked, so an empty queue yields 0.
    TaggedValue_SetReal(out, 0.0);
    if (index < 0) return;
    // Copied out before Remove, which releases the slot.
    TaggedValue_Copy(out, &m_values[index]);
    Remove(index);
}

void CDS_Priority::DeleteMin(CTaggedValue* out) { TakeOutChosen(ChooseIndex(kOrderSmaller), out); }

void CDS_Priority::DeleteMax(CTaggedValue* out) { TakeOutChosen(ChooseIndex(kOrderLarger), out); }

// The last pair moves into the hole; its old slots are left owning nothing.
void CDS_Priority::Remove(int32_t index) {
    // Must come before the release, since the order is given the priority being removed.
    m_order.Removed(index, m_priorities[index]);
    TaggedValue_Release(&m_values[index]);
    TaggedValue_Release(&m_priorities[index]);
    const int32_t last = m_count - 1;
    if (index != last) {
        // With four pairs and index 1, the pair at 3 is now known at 1. Pairs thus change storage
        // order, which later decides ties.
        m_order.Moved(last, index, m_priorities[last]);
        m_values[index] = m_values[last];
        m_priorities[index] = m_priorities[last];
        // The plain assignments above handed over what the slots own, so the old ones are
        // overwritten without a release; otherwise two slots would own the same contents.
        m_values[last] = TaggedValue_Undefined();
        m_priorities[last] = TaggedValue_Undefined();
    }
    m_count = last;
}

void CDS_Priority::Clear() {
    m_values.Free();
    m_priorities.Free();
    m_count = 0;
    m_order.Clear();
}

void CDS_Priority::Assign(const CDS_Priority* source) {
    if (source == this) return;
    m_count = source->m_count;
    m_values.AssignFrom(source->m_values);
    m_priorities.AssignFrom(source->m_priorities);
    RebuildOrder();
}

char* CDS_Priority::WriteText() const {
    CDataStream stream;
    stream.WriteUInt32(kDsTextIdPriority);
    stream.WriteUInt32(static_cast<uint32_t>(m_count));
    // ReadText takes the records in this same order, priorities first.
    m_priorities.WriteRecords(&stream, m_count);
    m_values.WriteRecords(&stream, m_count);
    return DsText_FromStream(stream);
}

bool CDS_Priority::ReadText(const char* text, bool legacy) {
    CDataStream stream;
    if (!DsText_OpenStream(&stream, text, kDsTextIdPriority)) return false;
    const uint32_t count = stream.ReadUInt32();
    // The priorities, then the values: two records per pair.
    if (!DsSlots_RecordsFit(stream, count, 2, legacy)) return false;
    // Parsed aside, so a malformed text changes nothing.
    DsSlotBlock priorities;
    DsSlotBlock values;
    if (!priorities.ReadRecords(count, &stream, legacy) || !values.ReadRecords(count, &stream, legacy)) return false;
    // Nothing can fail from here on; the former arrays go into the locals and leave with them.
    m_priorities.Swap(priorities);
    m_values.Swap(values);
    m_count = static_cast<int32_t>(count);
    RebuildOrder();
    return true;
}

DsHandleTable<CDS_Priority>& DsPriority_Table() { return g_PriorityTable; }

CDS_Priority** DsPriority_GetTable(int32_t* outCount) { return g_PriorityTable.GetTable(outCount); }

void DsPriority_ResetForTests() { g_PriorityTable.DestroyAll(); }
