// Slot blocks of the sequence containers (stack, queue, list, priority queue):
// one memory-manager block of values that grows, zero-filled, and never shrinks.
// The containers keep the rule that a slot at or above their capacity owns
// nothing, so releasing the slots below the capacity releases everything.
#pragma once

#include "core/TaggedValue.h"

#include <cstdint>

class CDataStream;

// The most slots one block can hold (the manager's block limit).
inline constexpr int64_t kDsMaxSlots = 0x7FFFFFFF / static_cast<int64_t>(sizeof(CTaggedValue));

// Whether a block of that many slots can be had.
constexpr bool DsSlots_Fit(int64_t slots) { return slots >= 0 && slots <= kDsMaxSlots; }

// Whether a text being read still holds `blocks` runs of `slots` value records
// each, and a block of `slots` slots can be had; checked before anything is
// allocated.
bool DsSlots_RecordsFit(const CDataStream& stream, uint32_t slots, uint32_t blocks, bool legacy);

// A slot block with its capacity. Destroying it releases the slots below the
// capacity and frees the block.
class DsSlotBlock {
public:
    DsSlotBlock() = default;
    ~DsSlotBlock();
    DsSlotBlock(const DsSlotBlock&) = delete;
    DsSlotBlock& operator=(const DsSlotBlock&) = delete;

    CTaggedValue& operator[](int64_t index) { return m_items[index]; }
    const CTaggedValue& operator[](int64_t index) const { return m_items[index]; }
    CTaggedValue* Data() { return m_items; }
    int32_t Capacity() const { return m_capacity; }

    // The capacity becomes `slots`; the block grows to hold them, new slots the
    // real 0 (zero bytes). A size beyond kDsMaxSlots is out of memory, as any
    // block the manager cannot give.
    void GrowTo(int64_t slots);
    // Releases slots [from, to): each becomes undefined.
    void Release(int32_t from, int32_t to);
    // Every slot released and the capacity 0; the block stays for reuse.
    void Clear();
    // Every slot released, the block freed, the capacity 0.
    void Free();
    // Capacity and every slot below it copied (the slots above the new capacity
    // released first, so that they own nothing).
    void AssignFrom(const DsSlotBlock& source);
    void Swap(DsSlotBlock& other);

    // Appends the records of slots [0, count).
    void WriteRecords(CDataStream* stream, int32_t count) const;
    // The capacity becomes `count` and the slots take the next `count` records;
    // false for a malformed record (what was read stays owned by the block).
    bool ReadRecords(uint32_t count, CDataStream* stream, bool legacy);

    // The text of a container that keeps its values in slots [0, count): the
    // id word, the count, then the records. A new managed text.
    char* WriteCountedText(uint32_t id, int32_t count) const;
    // Reads such a text into this (fresh) block, the count into *count. False
    // for a text of another id or a malformed one.
    bool ReadCountedText(const char* text, uint32_t id, bool legacy, int32_t* count);

private:
    CTaggedValue* m_items = nullptr;
    int32_t m_capacity = 0;
};
