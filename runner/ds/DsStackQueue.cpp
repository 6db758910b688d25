/*
 * Implements the stack and the queue over slot blocks, with one handle table for each. The stack's
 * live values are slots 0 up to m_count, and the queue's run from m_head up to m_tail. Removing an
 * element only moves an index and returns a pointer into the block, so the value stays owned by
 * its slot until that is overwritten or released. Texts are parsed into a separate block that is
 * swapped in on success.
 */
#include "ds/DsStackQueue.h"

#include "core/DataStream.h"
#include "ds/DsSlots.h"
#include "ds/DsValues.h"

namespace {

// Slots are added 16 at a time: the first push makes the capacity 16, the seventeenth makes it 32.
constexpr int32_t kSlotGrowth = 16;
// The queue moves its elements to the front once its head has passed this
// many slots and half of its tail.
constexpr int32_t kCompactMinHead = 17;

DsHandleTable<CDS_Stack> g_StackTable;
DsHandleTable<CDS_Queue> g_QueueTable;

}  // namespace

// ---------------------------------------------------------------- stack

CDS_Stack::~CDS_Stack() = default;

void CDS_Stack::Push(const CTaggedValue* value) {
    if (m_count >= m_slots.Capacity()) m_slots.GrowTo(static_cast<int64_t>(m_count) + kSlotGrowth);
    TaggedValue_Copy(&m_slots[m_count], value);
    ++m_count;
}

// The returned pointer is good only until the slot is reused: the next Push writes to this same
// slot, and Clear releases it.
CTaggedValue* CDS_Stack::Pop() {
    if (m_count == 0) return nullptr;
    --m_count;
    return &m_slots[m_count];
}

CTaggedValue* CDS_Stack::Top() { return m_count == 0 ? nullptr : &m_slots[m_count - 1]; }

void CDS_Stack::Clear() {
    m_slots.Clear();
    m_count = 0;
}

void CDS_Stack::Assign(const CDS_Stack* source) {
    // Copying a stack onto itself would change nothing, so the slot work is skipped.
    if (source == this) return;
    m_slots.AssignFrom(source->m_slots);
    m_count = source->m_count;
}

char* CDS_Stack::WriteText() const { return m_slots.WriteCountedText(kDsTextIdStack, m_count); }

// Parsed aside and swapped in whole, so a malformed text changes nothing.
bool CDS_Stack::ReadText(const char* text, bool legacy) {
    DsSlotBlock parsed;
    int32_t count = 0;
    if (!parsed.ReadCountedText(text, kDsTextIdStack, legacy, &count)) return false;
    // The old slots move into `parsed`, whose destructor releases them on return.
    m_slots.Swap(parsed);
    m_count = count;
    return true;
}

// ---------------------------------------------------------------- queue

CDS_Queue::~CDS_Queue() = default;

// Appends at the tail only. Slots freed in front of the head are not reused until Compact moves
// the elements down.
void CDS_Queue::Enqueue(const CTaggedValue* value) {
    if (m_tail >= m_slots.Capacity()) m_slots.GrowTo(static_cast<int64_t>(m_tail) + kSlotGrowth);
    TaggedValue_Copy(&m_slots[m_tail], value);
    ++m_tail;
}

CTaggedValue* CDS_Queue::Dequeue() {
    if (m_tail == m_head) return nullptr;
    CTaggedValue* dequeued = &m_slots[m_head];
    ++m_head;
    // With 20 elements, the 17th dequeue makes the head 17, which is past half of 20, so the last
    // 3 move to slots 0 to 2 and the tail becomes 3. With 40 elements, the head must reach 21
    // first. Waiting for both limits keeps the copying rare compared with the dequeues.
    if (m_head >= kCompactMinHead && m_head > m_tail / 2) Compact();
    return dequeued;
}

// The remaining elements are fewer than the head's slots, so their copies land
// below the old head and never on the slot just dequeued.
void CDS_Queue::Compact() {
    const int32_t remaining = m_tail - m_head;
    // Ascending order is fine because source and target ranges do not overlap. The originals stay
    // in their slots, below the capacity, and are released with the block.
    for (int32_t i = 0; i < remaining; ++i) TaggedValue_Copy(&m_slots[i], &m_slots[m_head + i]);
    m_tail = remaining;
    m_head = 0;
}

CTaggedValue* CDS_Queue::Head() { return Empty() ? nullptr : &m_slots[m_head]; }

CTaggedValue* CDS_Queue::Tail() { return Empty() ? nullptr : &m_slots[m_tail - 1]; }

void CDS_Queue::Clear() {
    m_slots.Clear();
    m_tail = 0;
    m_head = 0;
}

void CDS_Queue::Assign(const CDS_Queue* source) {
    if (source == this) return;
    // The slots are copied at their own positions, dequeued ones included, so the head and tail
    // can be taken over unchanged.
    m_slots.AssignFrom(source->m_slots);
    m_tail = source->m_tail;
    m_head = source->m_head;
}

char* CDS_Queue::WriteText() const {
    CDataStream stream;
    stream.WriteUInt32(kDsTextIdQueue);
    stream.WriteUInt32(static_cast<uint32_t>(m_tail));
    stream.WriteUInt32(static_cast<uint32_t>(m_head));
    stream.WriteUInt32(static_cast<uint32_t>(m_slots.Capacity()));
    // The whole capacity is written, not just the live range, so the head and tail in the text
    // index the same slots when it is read back.
    m_slots.WriteRecords(&stream, m_slots.Capacity());
    return DsText_FromStream(stream);
}

bool CDS_Queue::ReadText(const char* text, bool legacy) {
    CDataStream stream;
    if (!DsText_OpenStream(&stream, text, kDsTextIdQueue)) return false;
    const uint32_t tail = stream.ReadUInt32();
    const uint32_t head = stream.ReadUInt32();
    const uint32_t capacity = stream.ReadUInt32();
    // Head and tail must lie inside the slots the text holds.
    if (head > tail || tail > capacity || !DsSlots_RecordsFit(stream, capacity, 1, legacy)) return false;
    // The queue's own members are touched only after all records have been read, so a bad record
    // leaves it as it was.
    DsSlotBlock parsed;
    if (!parsed.ReadRecords(capacity, &stream, legacy)) return false;
    m_slots.Swap(parsed);
    // The casts cannot overflow: both are at most the capacity, which has passed the slot limit.
    m_tail = static_cast<int32_t>(tail);
    m_head = static_cast<int32_t>(head);
    return true;
}

// ---------------------------------------------------------------- tables

DsHandleTable<CDS_Stack>& DsStack_Table() { return g_StackTable; }
DsHandleTable<CDS_Queue>& DsQueue_Table() { return g_QueueTable; }

// The new stack is handed to the table, and the caller gets only its handle.
int32_t DsStack_Create() { return g_StackTable.Add(new CDS_Stack()); }

CDS_Stack** DsStack_GetTable(int32_t* outCount) { return g_StackTable.GetTable(outCount); }
CDS_Queue** DsQueue_GetTable(int32_t* outCount) { return g_QueueTable.GetTable(outCount); }

void DsStack_ResetForTests() { g_StackTable.DestroyAll(); }
void DsQueue_ResetForTests() { g_QueueTable.DestroyAll(); }
