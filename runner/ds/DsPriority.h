// The priority queue of the ds_priority_* built-ins: values with priorities in
// two parallel, unsorted arrays. The smallest or largest priority is the one a
// linear scan finds (ties go to the lowest index); an order index beside the
// arrays gives it without the scan whenever it can (DsPriorityOrder.h). A
// removed pair's place is taken by the last pair.
#pragma once

#include "core/TaggedValue.h"
#include "ds/DsHandles.h"
#include "ds/DsPriorityOrder.h"
#include "ds/DsSlots.h"

#include <cstdint>

class CDS_Priority {
public:
    CDS_Priority() = default;
    virtual ~CDS_Priority();
    CDS_Priority(const CDS_Priority&) = delete;
    CDS_Priority& operator=(const CDS_Priority&) = delete;

    void Add(const CTaggedValue* value, const CTaggedValue* priority);
    // The first pair whose value compares equal gets a copy of the priority;
    // nothing when there is none.
    void ChangePriority(const CTaggedValue* value, const CTaggedValue* priority);
    // The priority slot of the first pair whose value compares equal, or null.
    CTaggedValue* FindPriority(const CTaggedValue* value);
    // Removes the first pair whose value compares equal; nothing when there is none.
    void DeleteValue(const CTaggedValue* value);
    // The value slot of the pair with the smallest / largest priority, or null.
    CTaggedValue* FindMin();
    CTaggedValue* FindMax();
    // out becomes the real 0, or a copy of the chosen pair's value, which is removed.
    void DeleteMin(CTaggedValue* out);
    void DeleteMax(CTaggedValue* out);
    // The value and the priority of element `index` in storage order, or null.
    CTaggedValue* ValueAt(int32_t index) { return index >= 0 && index < m_count ? &m_values[index] : nullptr; }
    CTaggedValue* PriorityAt(int32_t index) {
        return index >= 0 && index < m_count ? &m_priorities[index] : nullptr;
    }
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    int32_t ValueCapacity() const { return m_values.Capacity(); }
    int32_t PriorityCapacity() const { return m_priorities.Capacity(); }
    // Every slot released, both arrays freed, count and capacities 0.
    void Clear();
    // Count, capacities and every slot copied. Assigning a queue to itself
    // changes nothing.
    void Assign(const CDS_Priority* source);

    // The text of id 501: a new managed text.
    char* WriteText() const;
    // False, the queue untouched, for a text of another id or a malformed one.
    bool ReadText(const char* text, bool legacy);

private:
    // The index of the pair whose priority wins against every earlier one in
    // the given direction (-1: smallest, 1: largest), or -1 when empty.
    int32_t ChooseIndex(int32_t winningOrder) const;
    int32_t IndexOfValue(const CTaggedValue* value) const;
    void Remove(int32_t index);
    void TakeOutChosen(int32_t index, CTaggedValue* out);
    void RebuildOrder();

    int32_t m_count = 0;
    DsSlotBlock m_values;
    DsSlotBlock m_priorities;
    DsPriorityOrder m_order;  // the places of the pairs by priority
};

DsHandleTable<CDS_Priority>& DsPriority_Table();
// The item array with its count, for the debugger link.
CDS_Priority** DsPriority_GetTable(int32_t* outCount);
// Destroys every priority queue and frees the table (tests only).
void DsPriority_ResetForTests();

// Registers the 16 priority-queue names in order.
void RegisterDsPriorityFunctions();
