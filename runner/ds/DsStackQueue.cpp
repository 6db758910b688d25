#include "ds/DsStackQueue.h"

#include "core/DataStream.h"
#include "ds/DsSlots.h"
#include "ds/DsValues.h"

#include <utility>

namespace {

constexpr int32_t kSlotGrowth = 16;
// The queue moves its elements to the front once its head has passed this
// many slots and half of its tail.
constexpr int32_t kCompactMinHead = 17;

DsHandleTable<CDS_Stack> g_StackTable;
DsHandleTable<CDS_Queue> g_QueueTable;

// Reads `count` records into slots 0.. of a block the caller owns; false for a
// malformed record.
bool ReadRecords(CTaggedValue* items, int64_t count, CDataStream* stream, bool legacy) {
    for (int64_t i = 0; i < count; ++i) {
        if (!DsValue_Read(&items[i], stream, legacy)) return false;
    }
    return true;
}

// Whether `count` value records can still be read and held in one block.
bool RecordCountFits(const CDataStream& stream, uint32_t count, bool legacy) {
    return DsSlots_Fit(count) && DsStream_CountFits(stream, count, DsValue_MinRecordBytes(legacy));
}

}  // namespace

// ---------------------------------------------------------------- stack

CDS_Stack::~CDS_Stack() {
    ReleaseAll();
    DsSlots_Free(&m_items);
}

void CDS_Stack::ReleaseAll() { DsSlots_Release(m_items, 0, m_capacity); }

void CDS_Stack::Push(const CTaggedValue* value) {
    if (m_count >= m_capacity) {
        const int64_t grown = static_cast<int64_t>(m_count) + kSlotGrowth;
        DsSlots_Grow(&m_items, grown);
        m_capacity = static_cast<int32_t>(grown);
    }
    TaggedValue_Copy(&m_items[m_count], value);
    ++m_count;
}

CTaggedValue* CDS_Stack::Pop() {
    if (m_count == 0) return nullptr;
    --m_count;
    return &m_items[m_count];
}

CTaggedValue* CDS_Stack::Top() { return m_count == 0 ? nullptr : &m_items[m_count - 1]; }

void CDS_Stack::Clear() {
    ReleaseAll();
    m_count = 0;
    m_capacity = 0;
}

void CDS_Stack::Assign(const CDS_Stack* source) {
    if (source == this) return;
    // Slots above the new capacity must own nothing, or their values would leak.
    if (m_capacity > source->m_capacity) DsSlots_Release(m_items, source->m_capacity, m_capacity);
    DsSlots_Grow(&m_items, source->m_capacity);
    m_count = source->m_count;
    m_capacity = source->m_capacity;
    DsSlots_CopyFrom(m_items, source->m_items, m_capacity);
}

void CDS_Stack::TakeContents(CDS_Stack* other) {
    std::swap(m_count, other->m_count);
    std::swap(m_capacity, other->m_capacity);
    std::swap(m_items, other->m_items);
}

char* CDS_Stack::WriteText() const {
    CDataStream stream;
    stream.WriteUInt32(kDsTextIdStack);
    stream.WriteUInt32(static_cast<uint32_t>(m_count));
    for (int32_t i = 0; i < m_count; ++i) DsValue_Write(&stream, &m_items[i]);
    return DsText_FromStream(stream);
}

bool CDS_Stack::ReadText(const char* text, bool legacy) {
    CDataStream stream;
    if (!DsText_OpenStream(&stream, text, kDsTextIdStack)) return false;
    const uint32_t count = stream.ReadUInt32();
    if (!RecordCountFits(stream, count, legacy)) return false;
    // Parsed aside and swapped in whole, so a malformed text changes nothing.
    CDS_Stack parsed;
    DsSlots_Grow(&parsed.m_items, count);
    parsed.m_capacity = static_cast<int32_t>(count);
    if (!ReadRecords(parsed.m_items, count, &stream, legacy)) return false;
    parsed.m_count = static_cast<int32_t>(count);
    TakeContents(&parsed);
    return true;
}

// ---------------------------------------------------------------- queue

CDS_Queue::~CDS_Queue() {
    ReleaseAll();
    DsSlots_Free(&m_items);
}

void CDS_Queue::ReleaseAll() { DsSlots_Release(m_items, 0, m_capacity); }

void CDS_Queue::Enqueue(const CTaggedValue* value) {
    if (m_tail >= m_capacity) {
        const int64_t grown = static_cast<int64_t>(m_tail) + kSlotGrowth;
        DsSlots_Grow(&m_items, grown);
        m_capacity = static_cast<int32_t>(grown);
    }
    TaggedValue_Copy(&m_items[m_tail], value);
    ++m_tail;
}

CTaggedValue* CDS_Queue::Dequeue() {
    if (m_tail == m_head) return nullptr;
    CTaggedValue* dequeued = &m_items[m_head];
    ++m_head;
    if (m_head >= kCompactMinHead && m_head > m_tail / 2) Compact();
    return dequeued;
}

// The remaining elements are fewer than the head's slots, so their copies land
// below the old head and never on the slot just dequeued.
void CDS_Queue::Compact() {
    const int32_t remaining = m_tail - m_head;
    for (int32_t i = 0; i < remaining; ++i) TaggedValue_Copy(&m_items[i], &m_items[m_head + i]);
    m_tail = remaining;
    m_head = 0;
}

CTaggedValue* CDS_Queue::Head() { return Empty() ? nullptr : &m_items[m_head]; }

CTaggedValue* CDS_Queue::Tail() { return Empty() ? nullptr : &m_items[m_tail - 1]; }

void CDS_Queue::Clear() {
    ReleaseAll();
    m_tail = 0;
    m_head = 0;
    m_capacity = 0;
}

void CDS_Queue::Assign(const CDS_Queue* source) {
    if (source == this) return;
    if (m_capacity > source->m_capacity) DsSlots_Release(m_items, source->m_capacity, m_capacity);
    DsSlots_Grow(&m_items, source->m_capacity);
    m_tail = source->m_tail;
    m_head = source->m_head;
    m_capacity = source->m_capacity;
    DsSlots_CopyFrom(m_items, source->m_items, m_capacity);
}

void CDS_Queue::TakeContents(CDS_Queue* other) {
    std::swap(m_tail, other->m_tail);
    std::swap(m_head, other->m_head);
    std::swap(m_capacity, other->m_capacity);
    std::swap(m_items, other->m_items);
}

char* CDS_Queue::WriteText() const {
    CDataStream stream;
    stream.WriteUInt32(kDsTextIdQueue);
    stream.WriteUInt32(static_cast<uint32_t>(m_tail));
    stream.WriteUInt32(static_cast<uint32_t>(m_head));
    stream.WriteUInt32(static_cast<uint32_t>(m_capacity));
    for (int32_t i = 0; i < m_capacity; ++i) DsValue_Write(&stream, &m_items[i]);
    return DsText_FromStream(stream);
}

bool CDS_Queue::ReadText(const char* text, bool legacy) {
    CDataStream stream;
    if (!DsText_OpenStream(&stream, text, kDsTextIdQueue)) return false;
    const uint32_t tail = stream.ReadUInt32();
    const uint32_t head = stream.ReadUInt32();
    const uint32_t capacity = stream.ReadUInt32();
    // Head and tail must lie inside the slots the text holds.
    if (head > tail || tail > capacity || !RecordCountFits(stream, capacity, legacy)) return false;
    CDS_Queue parsed;
    DsSlots_Grow(&parsed.m_items, capacity);
    parsed.m_capacity = static_cast<int32_t>(capacity);
    if (!ReadRecords(parsed.m_items, capacity, &stream, legacy)) return false;
    parsed.m_tail = static_cast<int32_t>(tail);
    parsed.m_head = static_cast<int32_t>(head);
    TakeContents(&parsed);
    return true;
}

// ---------------------------------------------------------------- tables

DsHandleTable<CDS_Stack>& DsStack_Table() { return g_StackTable; }
DsHandleTable<CDS_Queue>& DsQueue_Table() { return g_QueueTable; }

int32_t DsStack_Create() { return g_StackTable.Add(new CDS_Stack()); }

CDS_Stack** DsStack_GetTable(int32_t* outCount) { return g_StackTable.GetTable(outCount); }
CDS_Queue** DsQueue_GetTable(int32_t* outCount) { return g_QueueTable.GetTable(outCount); }

void DsStack_ResetForTests() { g_StackTable.DestroyAll(); }
void DsQueue_ResetForTests() { g_QueueTable.DestroyAll(); }
