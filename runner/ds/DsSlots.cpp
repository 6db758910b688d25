/*
 * Manages the value block beneath the sequence containers: resizing, releasing, copying, swapping
 * and text records. Release, Clear and Free go by the capacity, so it must cover every slot that
 * owns a value. Reading checks the announced record count against the stream before the block is
 * resized.
 */
#include "ds/DsSlots.h"

#include "core/DataStream.h"
#include "core/MemoryManager.h"
#include "core/OutOfMemory.h"
#include "ds/DsValues.h"

#include <utility>

bool DsSlots_RecordsFit(const CDataStream& stream, uint32_t slots, uint32_t blocks, bool legacy) {
    // The product is taken in 64 bits, so a large slot count from the text cannot wrap round to a
    // small one and pass.
    return DsSlots_Fit(slots) &&
           DsStream_CountFits(stream, static_cast<uint64_t>(slots) * blocks, DsValue_MinRecordBytes(legacy));
}

DsSlotBlock::~DsSlotBlock() { Free(); }

// Sets the capacity to exactly `slots`, even when that is lower than before. A caller that lowers
// it must release the upper slots first, as AssignFrom does.
void DsSlotBlock::GrowTo(int64_t slots) {
    if (!DsSlots_Fit(slots)) OutOfMemory_Fatal();
    if (slots != 0) {
        MM_RESIZE_SLOT(&m_items, static_cast<uint32_t>(slots * static_cast<int64_t>(sizeof(CTaggedValue))));
    }
    m_capacity = static_cast<int32_t>(slots);
}

void DsSlotBlock::Release(int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) TaggedValue_Release(&m_items[i]);
}

void DsSlotBlock::Clear() {
    // Release comes before the reset, since the capacity is the only record of which slots own
    // values.
    Release(0, m_capacity);
    m_capacity = 0;
}

void DsSlotBlock::Free() {
    Clear();
    MemoryManager_FreeBlock(m_items);
    m_items = nullptr;
}

void DsSlotBlock::AssignFrom(const DsSlotBlock& source) {
    // Going from 32 slots to 16 releases slots 16 to 31 here, and the copies then replace slots 0
    // to 15.
    if (m_capacity > source.m_capacity) Release(source.m_capacity, m_capacity);
    GrowTo(source.m_capacity);
    for (int32_t i = 0; i < m_capacity; ++i) TaggedValue_Copy(&m_items[i], &source.m_items[i]);
}

void DsSlotBlock::Swap(DsSlotBlock& other) {
    std::swap(m_items, other.m_items);
    std::swap(m_capacity, other.m_capacity);
}

void DsSlotBlock::WriteRecords(CDataStream* stream, int32_t count) const {
    for (int32_t i = 0; i < count; ++i) DsValue_Write(stream, &m_items[i]);
}

bool DsSlotBlock::ReadRecords(uint32_t count, CDataStream* stream, bool legacy) {
    // The capacity covers all records before the first is read, so after a failure the destructor
    // still releases those already read.
    GrowTo(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (!DsValue_Read(&m_items[i], stream, legacy)) return false;
    }
    return true;
}

char* DsSlotBlock::WriteCountedText(uint32_t id, int32_t count) const {
    CDataStream stream;
    stream.WriteUInt32(id);
    stream.WriteUInt32(static_cast<uint32_t>(count));
    WriteRecords(&stream, count);
    return DsText_FromStream(stream);
}

bool DsSlotBlock::ReadCountedText(const char* text, uint32_t id, bool legacy, int32_t* count) {
    CDataStream stream;
    if (!DsText_OpenStream(&stream, text, id)) return false;
    const uint32_t records = stream.ReadUInt32();
    // The order matters: ReadRecords allocates, so the count must be checked first. The same check
    // keeps the count within int32_t for the cast below.
    if (!DsSlots_RecordsFit(stream, records, 1, legacy) || !ReadRecords(records, &stream, legacy)) return false;
    *count = static_cast<int32_t>(records);
    return true;
}
