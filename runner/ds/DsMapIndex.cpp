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
// The seed of the letters before a text's last digit.
constexpr uint64_t kCounterSeed = 0xE7037ED1A0B428DBu;

// Sixteen letters a step; the last one to sixteen are read as two words that
// may overlap (or, for fewer than four, three single letters), so no byte past
// the text's end is read and the keys of a game (mostly short) take a few
// multiplications. The length is mixed in first and last.
inline __attribute__((always_inline)) uint64_t HashOfLetters(const char* text, size_t length, uint64_t seed = kTextSeed) {
    uint64_t state = seed ^ length;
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
    return FoldProduct(mixed ^ kTextLast, length ^ kTextStep);
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// A text that ends in a digit is most often a name and a counter
// ("enemy12"), and spreads in runs, as a whole number does: its last digit is
// the place in a run, and the run's block comes from the letters before it
// ("enemy1" for "enemy10" to "enemy19"). Keys made and used in counter order
// then read the table in order.
uint32_t DsMapIndex::SpreadOfText(const char* text) {
    if (text == nullptr) text = "";
    const size_t length = std::strlen(text);
    if (length == 0 || !IsDecimalDigit(text[length - 1])) return static_cast<uint32_t>(HashOfLetters(text, length));
    const auto place = static_cast<uint32_t>(text[length - 1] - '0');
    const uint64_t block = HashOfLetters(text, length - 1, kCounterSeed);
    return static_cast<uint32_t>(block << kWholeRunBits) | place;
}

namespace {

// The most letters before the last digit that the look-ahead counts up.
constexpr size_t kMostAheadLetters = 62;

// The letters counted up by one in decimal, in place: trailing 9s become 0s
// and the digit before them goes up; where there is none (all 9s, or no digit
// at all) a 1 goes in before the 0s. `letters` has room for one more.
size_t CountUp(char* letters, size_t length) {
    size_t at = length;
    while (at > 0 && letters[at - 1] == '9') letters[--at] = '0';
    if (at > 0 && IsDecimalDigit(letters[at - 1])) {
        ++letters[at - 1];
        return length;
    }
    std::memmove(letters + at + 1, letters + at, length - at);
    letters[at] = '1';
    return length + 1;
}

}  // namespace

bool DsMapIndex::SpreadOfNextRun(const char* text, uint32_t* spread) {
    if (text == nullptr) return false;
    const size_t length = std::strlen(text);
    if (length == 0 || length - 1 > kMostAheadLetters || !IsDecimalDigit(text[length - 1])) return false;
    char letters[kMostAheadLetters + 1];
    std::memcpy(letters, text, length - 1);
    const size_t counted = CountUp(letters, length - 1);
    *spread = static_cast<uint32_t>(HashOfLetters(letters, counted, kCounterSeed) << kWholeRunBits);
    return true;
}

// Counted in unsigned arithmetic: past the largest whole number the run wraps
// round to the smallest, as its bits do.
void DsMapIndex::FetchWholeRunOf(int32_t whole) const {
    const uint32_t ahead = static_cast<uint32_t>(whole) + (kWholeRunsAhead << kWholeRunBits);
    __builtin_prefetch(&slots_[HomeOf(Mix(ahead >> kWholeRunBits) << kWholeRunBits)]);
}

// The run's first line; the finds that follow into the run fetch the lines
// after it.
void DsMapIndex::FetchNextRunOf(const char* text) const {
    uint32_t spread = 0;
    if (SpreadOfNextRun(text, &spread)) __builtin_prefetch(&slots_[HomeOf(spread)]);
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

// On cache lines: a line holds eight whole slots, and a run of sixteen whole
// numbers two lines.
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

void DsMapIndex::PlaceSlot(const Slot& placed) {
    uint32_t slot = HomeOf(placed.spread);
    while (slots_[slot].number != kEmpty) slot = (slot + 1) & mask_;
    slots_[slot] = placed;
    ++count_;
}

bool DsMapIndex::Place(const Entry* entry, uint32_t spread) {
    uint32_t number = numbers_.NumberOf(entry);
    if (number == kEmpty && Renumber()) number = numbers_.NumberOf(entry);
    if (number == kEmpty) return false;
    PlaceSlot({number, spread});
    return true;
}

// Pages are numbered as entries first come to them and keep their numbers
// after their entries leave; when the numbers run out, the pages of the
// entries still indexed are numbered anew.
bool DsMapIndex::Renumber() {
    DsMapEntryNumbers fresh(numbers_.MostPages());
    for (uint32_t slot = 0; slot <= mask_; ++slot) {
        if (slots_[slot].number == kEmpty) continue;
        const uint32_t number = fresh.NumberOf(EntryOf(slots_[slot].number));
        if (number == kEmpty) return false;
        slots_[slot].number = number;
    }
    numbers_.Swap(fresh);
    return numbers_.PageCount() < numbers_.MostPages();
}

bool DsMapIndex::Add(const Entry* entry, uint32_t spread) {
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
// through the table in order.
void DsMapIndex::Double() {
    Slot* old = slots_;
    const uint32_t oldMask = mask_;
    Allocate((oldMask + 1) * 2);
    uint32_t start = 0;
    while (old[start].number != kEmpty) ++start;
    for (uint32_t step = 1; step <= oldMask + 1; ++step) {
        const Slot& at = old[(start + step) & oldMask];
        if (at.number != kEmpty) PlaceSlot(at);
    }
    MemoryManager_FreeAligned(old);
}

// Backward-shift deletion: later slots of the run move up into the hole when
// their home allows it. An entry never passes another of the same home, so
// entries of one key stay in the order of their bucket.
uint32_t DsMapIndex::SlotOf(const Entry* entry, uint32_t spread) const {
    for (uint32_t slot = HomeOf(spread);; slot = (slot + 1) & mask_) {
        const Slot at = slots_[slot];
        if (at.number == kEmpty) return mask_ + 1;
        if (at.spread == spread && EntryOf(at.number) == entry) return slot;
    }
}

void DsMapIndex::RemoveAt(uint32_t hole) {
    for (uint32_t next = (hole + 1) & mask_; slots_[next].number != kEmpty; next = (next + 1) & mask_) {
        const uint32_t home = HomeOf(slots_[next].spread);
        // The entry at `next` may fill the hole unless its home lies after the
        // hole, up to `next` (cyclically).
        const bool homeBetween = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (homeBetween) continue;
        slots_[hole] = slots_[next];
        hole = next;
    }
    slots_[hole] = {kEmpty, 0};
    --count_;
}
