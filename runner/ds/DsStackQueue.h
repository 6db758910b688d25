// The stack (last in, first out) and the queue (first in, first out) of the
// ds_stack_* and ds_queue_* built-ins. Both keep the values they handed out in
// their slots until a slot is reused; the queue moves its elements back to the
// front of its block only now and then, and its text shows the whole block.
#pragma once

#include "core/TaggedValue.h"
#include "ds/DsHandles.h"
#include "ds/DsSlots.h"

#include <cstdint>

class CDS_Stack {
public:
    CDS_Stack() = default;
    virtual ~CDS_Stack();
    CDS_Stack(const CDS_Stack&) = delete;
    CDS_Stack& operator=(const CDS_Stack&) = delete;

    void Push(const CTaggedValue* value);
    // The popped slot (it keeps its value until reused), or null when empty.
    CTaggedValue* Pop();
    // The top slot, or null when empty.
    CTaggedValue* Top();
    // The element `fromTop` places below the top (0: the top), or null.
    CTaggedValue* FromTop(int32_t fromTop) {
        return fromTop >= 0 && fromTop < m_count ? &m_slots[m_count - 1 - fromTop] : nullptr;
    }
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    int32_t Capacity() const { return m_slots.Capacity(); }
    // Every slot released; count and capacity 0, the block kept.
    void Clear();
    // Count, capacity and every slot below it (popped values included) copied.
    // Assigning a stack to itself changes nothing.
    void Assign(const CDS_Stack* source);

    // The text of id 101: a new managed text.
    char* WriteText() const;
    // False, the stack untouched, for a text of another id or a malformed one.
    bool ReadText(const char* text, bool legacy);

private:
    int32_t m_count = 0;
    DsSlotBlock m_slots;
};

class CDS_Queue {
public:
    CDS_Queue() = default;
    virtual ~CDS_Queue();
    CDS_Queue(const CDS_Queue&) = delete;
    CDS_Queue& operator=(const CDS_Queue&) = delete;

    void Enqueue(const CTaggedValue* value);
    // The dequeued slot, or null when empty. A compaction that follows never
    // overwrites it, so the caller copies the value from it afterwards.
    CTaggedValue* Dequeue();
    CTaggedValue* Head();
    CTaggedValue* Tail();
    // The element `fromHead` places behind the head (0: the head), or null.
    CTaggedValue* FromHead(int32_t fromHead) {
        return fromHead >= 0 && fromHead < Size() ? &m_slots[m_head + fromHead] : nullptr;
    }
    int32_t Size() const { return m_tail - m_head; }
    bool Empty() const { return m_tail == m_head; }
    int32_t TailIndex() const { return m_tail; }
    int32_t HeadIndex() const { return m_head; }
    int32_t Capacity() const { return m_slots.Capacity(); }
    // Every slot released; tail, head and capacity 0, the block kept.
    void Clear();
    // Tail, head, capacity and every slot below it copied. Assigning a queue to
    // itself changes nothing.
    void Assign(const CDS_Queue* source);

    // The text of id 201: a new managed text.
    char* WriteText() const;
    // False, the queue untouched, for a text of another id or a malformed one.
    bool ReadText(const char* text, bool legacy);

private:
    void Compact();

    int32_t m_tail = 0;
    int32_t m_head = 0;
    DsSlotBlock m_slots;
};

DsHandleTable<CDS_Stack>& DsStack_Table();
DsHandleTable<CDS_Queue>& DsQueue_Table();

// Handle of a new empty stack.
int32_t DsStack_Create();
// The item arrays with their counts, for the debugger link.
CDS_Stack** DsStack_GetTable(int32_t* outCount);
CDS_Queue** DsQueue_GetTable(int32_t* outCount);

void RegisterDsStackFunctions();
void RegisterDsQueueFunctions();

// Destroys every stack or queue and frees the table (tests only).
void DsStack_ResetForTests();
void DsQueue_ResetForTests();
