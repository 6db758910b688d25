// Numbers of 27 bits for the entries a map's lookup index points at, so that
// a slot of the index (number and a tag of the spread) takes 4 bytes instead
// of 16. An entry's number is that of the 128 KiB page of memory holding it
// (pages are numbered from 1 in the order they are first met) above its place
// in the page, in steps of the entries' alignment: 8 bytes for entries that
// are blocks of their own (they hold pointers, so they lie on such steps; a map
// keeps them so below 1,024 entries, in at most as many pages), 64 bytes for
// the records of a larger map, so that the numbers name as many records as
// the largest table holds.
// A map's entries lie in few pages (from 1,024 entries on they are records of
// 64 bytes packed into chunks of 128 KiB: a million of them in about 500
// pages), so the table of page starts stays in the first cache and turning a
// number back into its entry is one load from it and an add. Numbers are
// never 0, which the index keeps for an empty slot.
#pragma once

#include <cstddef>
#include <cstdint>

class DsMapEntryNumbers {
public:
    static constexpr uint32_t kPageBits = 17;
    static constexpr uint32_t kNumberBits = 27;
    // Steps of 8 bytes (any entry) and of 64 (a map's records).
    static constexpr uint32_t kBlockStepBits = 3;
    static constexpr uint32_t kRecordStepBits = 6;
    // The most pages numbers can name at a step (page 0 is not one).
    static constexpr uint32_t MostPagesAt(uint32_t stepBits) {
        return (1u << (kNumberBits - (kPageBits - stepBits))) - 1;
    }
    static constexpr uint32_t kMostPages = (1u << (kNumberBits - (kPageBits - kRecordStepBits))) - 1;

    // mostPages below what the step allows: for tests of a table that runs out.
    explicit DsMapEntryNumbers(uint32_t mostPages = kMostPages, uint32_t stepBits = kBlockStepBits)
        : mostPagesAsked_(mostPages) {
        UseStep(stepBits);
    }
    ~DsMapEntryNumbers() { Clear(); }
    DsMapEntryNumbers(const DsMapEntryNumbers&) = delete;
    DsMapEntryNumbers& operator=(const DsMapEntryNumbers&) = delete;
    void Swap(DsMapEntryNumbers& other);

    // The entry's number, its page numbered first when new; 0 when the page
    // would be one more than the table may name (or the entry is not on a
    // step).
    uint32_t NumberOf(const void* entry);
    // The entry of a number this table gave.
    void* EntryOf(uint32_t number) const {
        return reinterpret_cast<void*>(pageStarts_[number >> placeBits_] + (uintptr_t{number} << stepBits_));
    }
    // Every page forgotten: numbers given before mean nothing now.
    void Clear();
    // Clear, then number entries on steps of 2^stepBits bytes.
    void UseStep(uint32_t stepBits);

    uint32_t PageCount() const { return pageCount_; }
    uint32_t MostPages() const { return mostPages_; }
    uint32_t MostPagesAsked() const { return mostPagesAsked_; }
    uint32_t StepBits() const { return stepBits_; }
    uint32_t PlaceBits() const { return placeBits_; }
    size_t Bytes() const;

private:
    struct PageSlot {
        uintptr_t page;  // the address shifted by kPageBits; the slot is empty when number is 0
        uint32_t number;
    };

    uint32_t NumberPage(uintptr_t page);
    uint32_t LookUpSlot(uintptr_t page) const;
    void GrowLookUp();
    void GrowStarts();

    uint32_t mostPagesAsked_;
    uint32_t mostPages_ = 0;
    uint32_t stepBits_ = kBlockStepBits;
    uint32_t placeBits_ = kPageBits - kBlockStepBits;
    uint32_t placeMask_ = 0;
    // By page number ([0] unused): the page's start less its number's shifted
    // into the place of the page bits, so that a number shifted by the step
    // and added gives the entry.
    uintptr_t* pageStarts_ = nullptr;
    uint32_t startsCapacity_ = 0;
    uint32_t pageCount_ = 0;
    PageSlot* lookUp_ = nullptr;  // open addressing, at most half full
    uint32_t lookUpMask_ = 0;
    // Entries are most often made one after another in one page.
    uintptr_t lastPage_ = 0;
    uint32_t lastNumber_ = 0;
};
