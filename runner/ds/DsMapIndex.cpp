#include "ds/DsMapIndex.h"

#include "core/MemoryManager.h"

#include <cstring>

namespace {

constexpr uint32_t kCacheLine = 64;

uint64_t ReadEight(const char* at) {
    uint64_t bits;
    std::memcpy(&bits, at, sizeof bits);
    return bits;
}

uint64_t ReadFour(const char* at) {
    uint32_t bits;
    std::memcpy(&bits, at, sizeof bits);
    return bits;
}

// The full product of two words folded to one: every bit of either moves
// most bits of the result.
uint64_t FoldProduct(uint64_t a, uint64_t b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

constexpr uint64_t kTextSeed = 0x9E3779B97F4A7C15u;
constexpr uint64_t kTextStep = 0xD6E8FEB86659FD93u;
constexpr uint64_t kTextLast = 0xA0761D6478BD642Fu;

}  // namespace

// Sixteen letters a step; the last one to sixteen are read as two words that
// may overlap (or, for fewer than four, three single letters), so no byte past
// the text's end is read and the keys of a game (mostly short) take a few
// multiplications.
uint32_t DsMapIndex::SpreadOfText(const char* text) {
    if (text == nullptr) text = "";
    const size_t length = std::strlen(text);
    uint64_t state = kTextSeed ^ length;
    const char* at = text;
    size_t left = length;
    for (; left > 16; at += 16, left -= 16) state = FoldProduct(ReadEight(at) ^ kTextStep, ReadEight(at + 8) ^ state);
    uint64_t first = 0;
    uint64_t second = 0;
    if (left >= 8) {
        first = ReadEight(at);
        second = ReadEight(at + left - 8);
    } else if (left >= 4) {
        first = ReadFour(at);
        second = ReadFour(at + left - 4);
    } else if (left > 0) {
        const auto letter = [at](size_t i) { return uint64_t{static_cast<uint8_t>(at[i])}; };
        first = letter(0) << 16 | letter(left / 2) << 8 | letter(left - 1);
    }
    const uint64_t mixed = FoldProduct(first ^ kTextStep, second ^ state);
    return static_cast<uint32_t>(FoldProduct(mixed ^ kTextLast, length ^ kTextStep));
}

// The table is kept at most half full, so a lookup seldom looks past two slots
// (and seldom past the cache line of eight that its first slot lies in); the
// largest table fills further, keeping one empty slot, at which every probe
// ends.
uint32_t DsMapIndex::SlotCountFor(int64_t entryCount, uint32_t largestSlotCount) {
    uint32_t slots = kFirstSlotCount;
    while (slots < largestSlotCount && slots / 2 < entryCount + 1) slots *= 2;
    return entryCount < int64_t{slots} ? slots : 0;
}

// On cache lines: a line holds sixteen slots, a run of sixteen whole numbers.
void DsMapIndex::Allocate(uint32_t slotCount) {
    const uint32_t bytes = slotCount * uint32_t{sizeof(Slot)};
    slots_ = static_cast<Slot*>(MemoryManager_AllocateAligned(bytes, kCacheLine, __FILE__, __LINE__));
    std::memset(slots_, 0, bytes);
    mask_ = slotCount - 1;
    count_ = 0;
    lastFound_ = 0;
}

void DsMapIndex::Free() {
    MemoryManager_FreeAligned(slots_);
    slots_ = nullptr;
    mask_ = 0;
    count_ = 0;
    lastFound_ = 0;
    refused_ = false;
    numbers_.Clear();
}

bool DsMapIndex::Refuse() {
    Free();
    refused_ = true;
    return false;
}

void DsMapIndex::PlaceSlot(Slot placed, uint32_t spread) {
    uint32_t slot = HomeOf(spread);
    uint32_t distance = 0;
    for (; slots_[slot] != kEmpty; slot = (slot + 1) & mask_) ++distance;
    slots_[slot] = placed | Nearest(distance);
    ++count_;
}

bool DsMapIndex::Place(Entry* entry, uint32_t spread) {
    uint32_t number = numbers_.NumberOf(entry);
    if (number == 0 && Renumber()) number = numbers_.NumberOf(entry);
    if (number == 0) return false;
    while ((number >> numberBits_) != 0) WidenNumbers();
    entry->ownerWord = spread;
    PlaceSlot(SlotFor(number, spread), spread);
    return true;
}

// Pages are numbered as entries first come to them and keep their numbers
// after their entries leave; when the numbers run out, the pages of the
// entries still indexed are numbered anew.
bool DsMapIndex::Renumber() {
    DsMapEntryNumbers fresh(numbers_.MostPagesAsked(), numbers_.StepBits());
    for (uint32_t slot = 0; slot <= mask_; ++slot) {
        if (slots_[slot] == kEmpty) continue;
        const uint32_t number = fresh.NumberOf(EntryOf(slots_[slot]));
        if (number == 0) return false;
        slots_[slot] = number << LowBits() | (slots_[slot] & LowMask());
    }
    numbers_.Swap(fresh);
    return numbers_.PageCount() < numbers_.MostPages();
}

// The tag gives up its last bit: what is left is the tag of fewer bits.
void DsMapIndex::WidenNumbers() {
    const uint32_t oldLowBits = LowBits();
    SetNumberBits(numberBits_ + 1);
    const uint32_t tagMask = LowMask() & ~kDistanceMask;
    for (uint32_t slot = 0; slot <= mask_; ++slot) {
        const Slot at = slots_[slot];
        if (at == kEmpty) continue;
        const uint32_t number = at >> oldLowBits;
        slots_[slot] = number << LowBits() | ((at >> 1) & tagMask) | (at & kDistanceMask);
    }
}

bool DsMapIndex::Add(Entry* entry, uint32_t spread) {
    const uint64_t slotCount = uint64_t{mask_} + 1;
    if ((uint64_t{count_} + 1) * 2 > slotCount) {
        if (slotCount < largestSlotCount_) {
            Double();
        } else if (count_ + 1 >= slotCount) {
            return Refuse();
        }
    }
    return Place(entry, spread) || Refuse();
}

// The old table is read in slot order, starting after an empty slot, so every
// run of slots is read from its start: entries of one key are placed again in
// the order they had. A slot's new home is one of the two slots its old home
// splits into (but at the doubling where runs begin), so the writes, too, move
// through the table in order. Each entry's spread is read from the entry,
// asked for a few slots ahead: the entries of neighbouring slots lie anywhere.
void DsMapIndex::Double() {
    Slot* old = slots_;
    const uint32_t oldMask = mask_;
    Allocate((oldMask + 1) * 2);
    uint32_t start = 0;
    while (old[start] != kEmpty) ++start;
    constexpr uint32_t kAhead = 16;
    for (uint32_t step = 1; step <= oldMask + 1; ++step) {
        const Slot ahead = old[(start + step + kAhead) & oldMask];
        if (ahead != kEmpty) __builtin_prefetch(&EntryOf(ahead)->ownerWord);
        const Slot at = old[(start + step) & oldMask];
        if (at != kEmpty) PlaceSlot(at & ~kDistanceMask, EntryOf(at)->ownerWord);
    }
    MemoryManager_FreeAligned(old);
}

uint32_t DsMapIndex::SlotOf(const Entry* entry, uint32_t spread) const {
    const uint32_t lowMask = LowMask();
    uint32_t expected = TagOf(spread);
    for (uint32_t slot = HomeOf(spread);; slot = (slot + 1) & mask_, expected += NotFar(expected)) {
        const Slot at = slots_[slot];
        if (at == kEmpty) return mask_ + 1;
        if ((at & lowMask) == expected && EntryOf(at) == entry) return slot;
    }
}

// Backward-shift deletion: later slots of the run move up into the hole when
// their home allows it. An entry never passes another of the same home, so
// entries of one key stay in the order of their bucket. A slot stays where it
// is when its home lies after the hole, up to the slot itself: when its
// distance from home is below its gap to the hole. The distance a slot keeps
// is exact below 31; only an entry farther from its home is read for its
// spread.
void DsMapIndex::RemoveAt(uint32_t hole) {
    for (uint32_t next = (hole + 1) & mask_; slots_[next] != kEmpty; next = (next + 1) & mask_) {
        const Slot at = slots_[next];
        uint32_t distance = at & kDistanceMask;
        if (distance == kFar) distance = (next - HomeOf(EntryOf(at)->ownerWord)) & mask_;
        const uint32_t gap = (next - hole) & mask_;
        if (distance < gap) continue;
        slots_[hole] = (at & ~kDistanceMask) | Nearest(distance - gap);
        hole = next;
    }
    slots_[hole] = kEmpty;
    --count_;
}
