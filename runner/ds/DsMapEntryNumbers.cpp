/*
 * Gives pointers compact 32-bit numbers by splitting an address into a page and a place within
 * that page. NumberOf first tries the page it used last, then the hash table, and NumberPage adds
 * a page met for the first time. Two tables must agree: lookUp_ leads from page to number,
 * pageStarts_ from number back to address. Both grow by doubling and are released by Clear, after
 * which numbering begins again at 1.
 */
#include "ds/DsMapEntryNumbers.h"

#include "core/MemoryManager.h"

#include <utility>

namespace {

constexpr uint32_t kFirstLookUpSlots = 16;
constexpr uint32_t kFirstStarts = 16;

// Fibonacci hashing: neighbouring pages (chunks of one pool) take slots far apart.
uint32_t SlotOfPage(uintptr_t page, uint32_t mask) {
    return static_cast<uint32_t>((uint64_t{page} * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

}  // namespace

// The limit and the cached page go along with the tables, since each describes the tables it was
// made with. Both blocks change owner, so each is still freed once.
void DsMapEntryNumbers::Swap(DsMapEntryNumbers& other) {
    std::swap(mostPages_, other.mostPages_);
    std::swap(pageStarts_, other.pageStarts_);
    std::swap(startsCapacity_, other.startsCapacity_);
    std::swap(pageCount_, other.pageCount_);
    std::swap(lookUp_, other.lookUp_);
    std::swap(lookUpMask_, other.lookUpMask_);
    std::swap(lastPage_, other.lastPage_);
    std::swap(lastNumber_, other.lastNumber_);
}

uint32_t DsMapEntryNumbers::NumberOf(const void* entry) {
    const auto address = reinterpret_cast<uintptr_t>(entry);
    if ((address & ((uintptr_t{1} << kStepBits) - 1)) != 0) return 0;
    const uintptr_t page = address >> kPageBits;
    // A cached number of 0 means nothing is cached; comparing pages alone would wrongly match page
    // 0 after Clear.
    if (lastNumber_ == 0 || page != lastPage_) {
        const uint32_t number = NumberPage(page);
        if (number == 0) return 0;
        lastPage_ = page;
        lastNumber_ = number;
    }
    const auto place = static_cast<uint32_t>((address >> kStepBits) & kPlaceMask);
    // For example, an entry 64 bytes into page number 2 has place 8 and gets 2 << 14 | 8 = 32776.
    return lastNumber_ << kPlaceBits | place;
}

// Gives the page's own slot or the empty one where it belongs. The table must exist and hold an
// empty slot, or the probe would not end.
uint32_t DsMapEntryNumbers::LookUpSlot(uintptr_t page) const {
    uint32_t slot = SlotOfPage(page, lookUpMask_);
    while (lookUp_[slot].number != 0 && lookUp_[slot].page != page) slot = (slot + 1) & lookUpMask_;
    return slot;
}

uint32_t DsMapEntryNumbers::NumberPage(uintptr_t page) {
    if (lookUp_ != nullptr) {
        const PageSlot& known = lookUp_[LookUpSlot(page)];
        if (known.number != 0) return known.number;
    }
    // Tested after the search, so pages already known keep working when the limit is reached.
    if (pageCount_ >= mostPages_) return 0;
    // Sixteen slots take eight pages; the ninth doubles them.
    if (lookUp_ == nullptr || (pageCount_ + 1) * 2 > lookUpMask_ + 1) GrowLookUp();
    if (pageCount_ + 1 >= startsCapacity_) GrowStarts();
    const uint32_t number = ++pageCount_;
    pageStarts_[number] = page << kPageBits;
    // The slot is searched for afresh, because growing may have moved it.
    lookUp_[LookUpSlot(page)] = {page, number};
    return number;
}

void DsMapEntryNumbers::GrowLookUp() {
    PageSlot* old = lookUp_;
    const uint32_t oldSlots = old != nullptr ? lookUpMask_ + 1 : 0;
    const uint32_t slots = old != nullptr ? oldSlots * 2 : kFirstLookUpSlots;
    lookUp_ = static_cast<PageSlot*>(MM_ALLOC(slots * uint32_t{sizeof(PageSlot)}, true));
    // LookUpSlot reads the new table and mask, so both are set before the old pages are placed
    // again.
    lookUpMask_ = slots - 1;
    for (uint32_t slot = 0; slot < oldSlots; ++slot) {
        if (old[slot].number != 0) lookUp_[LookUpSlot(old[slot].page)] = old[slot];
    }
    if (old != nullptr) MemoryManager_FreeBlock(old);
}

void DsMapEntryNumbers::GrowStarts() {
    const uint32_t capacity = startsCapacity_ == 0 ? kFirstStarts : startsCapacity_ * 2;
    auto* starts = static_cast<uintptr_t*>(MM_ALLOC(capacity * uint32_t{sizeof(uintptr_t)}, true));
    for (uint32_t number = 0; number < startsCapacity_; ++number) starts[number] = pageStarts_[number];
    if (pageStarts_ != nullptr) MemoryManager_FreeBlock(pageStarts_);
    pageStarts_ = starts;
    startsCapacity_ = capacity;
}

void DsMapEntryNumbers::Clear() {
    if (pageStarts_ != nullptr) MemoryManager_FreeBlock(pageStarts_);
    if (lookUp_ != nullptr) MemoryManager_FreeBlock(lookUp_);
    pageStarts_ = nullptr;
    lookUp_ = nullptr;
    startsCapacity_ = 0;
    pageCount_ = 0;
    lookUpMask_ = 0;
    lastPage_ = 0;
    lastNumber_ = 0;
}

size_t DsMapEntryNumbers::Bytes() const {
    // The mask is 0 without a table too, which would otherwise count as one slot.
    const size_t lookUpBytes = lookUp_ != nullptr ? size_t{lookUpMask_ + 1} * sizeof(PageSlot) : 0;
    return size_t{startsCapacity_} * sizeof(uintptr_t) + lookUpBytes;
}
