#include "ds/DsMapIndex.h"

#include "core/MemoryManager.h"

namespace {

// The table is kept at most half full, so a lookup seldom looks past two slots.
constexpr uint32_t kFirstSlotCount = 128;

}  // namespace

uint32_t DsMapIndex::SlotCountFor(int32_t entryCount) {
    uint32_t slots = kFirstSlotCount;
    while (slots / 2 < static_cast<uint32_t>(entryCount) + 1) slots *= 2;
    return slots;
}

void DsMapIndex::Allocate(uint32_t slotCount) {
    Free();
    slots_ = static_cast<Slot*>(MM_ALLOC(slotCount * uint32_t{sizeof(Slot)}, true));
    mask_ = slotCount - 1;
}

void DsMapIndex::Free() {
    if (slots_ == nullptr) return;
    MemoryManager_FreeBlock(slots_);
    slots_ = nullptr;
    mask_ = 0;
}

void DsMapIndex::Place(const Slot& placed) {
    uint32_t slot = HomeOf(placed.spread);
    while (slots_[slot].entry != nullptr) slot = (slot + 1) & mask_;
    slots_[slot] = placed;
}

void DsMapIndex::Add(Entry* entry, uint32_t spread, int32_t entryCount) {
    if (static_cast<uint64_t>(entryCount) * 2 > uint64_t{mask_} + 1) Double();
    Place({entry, static_cast<uint32_t>(entry->key), spread});
}

// The old table is read in slot order, starting after an empty slot, so every
// run of slots is read from its start: entries of one key are placed again in
// the order they had. A slot's new home is one of the two slots its old home
// splits into (but at the doubling where runs begin), so the writes, too, move
// through the table in order.
void DsMapIndex::Double() {
    Slot* old = slots_;
    const uint32_t oldMask = mask_;
    slots_ = nullptr;
    Allocate((oldMask + 1) * 2);
    uint32_t start = 0;
    while (old[start].entry != nullptr) ++start;
    for (uint32_t step = 1; step <= oldMask + 1; ++step) {
        const Slot& at = old[(start + step) & oldMask];
        if (at.entry != nullptr) Place(at);
    }
    MemoryManager_FreeBlock(old);
}

// Backward-shift deletion: later slots of the run move up into the hole when
// their home allows it. An entry never passes another of the same home, so
// entries of one key stay in the order of their bucket.
void DsMapIndex::Remove(const Entry* entry, uint32_t spread) {
    uint32_t hole = HomeOf(spread);
    while (slots_[hole].entry != entry) {
        if (slots_[hole].entry == nullptr) return;
        hole = (hole + 1) & mask_;
    }
    for (uint32_t next = (hole + 1) & mask_; slots_[next].entry != nullptr; next = (next + 1) & mask_) {
        const uint32_t home = HomeOf(slots_[next].spread);
        // The entry at `next` may fill the hole unless its home lies after the
        // hole, up to `next` (cyclically).
        const bool homeBetween = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (homeBetween) continue;
        slots_[hole] = slots_[next];
        hole = next;
    }
    slots_[hole] = {nullptr, 0, 0};
}
