// The list of the ds_list_* built-ins: a growable array of values addressed
// from 0. Values marked as lists or maps name nested containers that the list
// owns: clearing or destroying the list destroys them.
#pragma once

#include "core/TaggedValue.h"
#include "ds/DsHandles.h"
#include "ds/DsSlots.h"

#include <cstdint>

class CDS_List {
public:
    CDS_List() = default;
    // Clear (nested containers destroyed), then the block goes.
    virtual ~CDS_List();
    CDS_List(const CDS_List&) = delete;
    CDS_List& operator=(const CDS_List&) = delete;

    // Appends a copy (kind word whole). The block grows by an eighth, at least 16 slots.
    void Add(const CTaggedValue* value);
    // Nothing unless 0 <= index <= count; the elements from index on move up one.
    void Insert(int32_t index, const CTaggedValue* value);
    // Nothing (false) for a negative index. An index at or past count extends the
    // list; the slots passed over keep what they held (the real 0, or undefined
    // after a Clear). When out is given it becomes the element's old value, or
    // undefined when the store extended the list.
    bool Set(int32_t index, const CTaggedValue* value, CTaggedValue* out = nullptr);
    // Nothing unless 0 <= index < count.
    void Replace(int32_t index, const CTaggedValue* value);
    // Nothing unless 0 <= index < count. A marked element's container is not
    // destroyed; the last slot becomes the real 0.
    void Delete(int32_t index);
    // The element, or null outside 0..count - 1.
    CTaggedValue* At(int32_t index);
    // The first index whose element compares equal (DsValue_Compare), or -1.
    int32_t Find(const CTaggedValue* value) const;
    // Straight insertion sort: stable ascending; descending puts equal elements
    // in the reverse of their earlier order.
    void Sort(bool ascending);
    // count x 8 swaps of two elements drawn with the shared generator.
    void Shuffle();
    // Destroys the maps and lists the marks name (never this list itself, nor a
    // list or map whose own Clear is running), then releases every element.
    // Count becomes 0; the capacity and the block stay.
    void Clear();
    // Count, capacity and every slot copied; marks are copied, so both lists then
    // name the same nested containers. Assigning a list to itself changes nothing.
    void Assign(const CDS_List* source);
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    int32_t Capacity() const { return m_slots.Capacity(); }
    bool IsClearing() const { return m_clearing; }

    // The text of id 301: a new managed text.
    char* WriteText() const;
    // False, the list untouched, for a text of another id or a malformed one; on
    // success the list is cleared (nested containers destroyed) and holds the
    // values read, marks dropped.
    bool ReadText(const char* text, bool legacy);

private:
    void DestroyNestedContainers();

    int32_t m_count = 0;
    DsSlotBlock m_slots;
    bool m_clearing = false;
};

// The list table.
DsHandleTable<CDS_List>& DsList_Table();
// A slot by the creation rule; the caller stores its list there (DsList_Table().Store).
int32_t DsList_NewIndex();
// The list of a live handle, or null (no report).
CDS_List* DsList_Get(int32_t handle);
// Destroys every list (and what they nest) and empties the table (tests).
void DsList_ResetForTests();

// Registers the 21 list names in order.
void RegisterDsListFunctions();
