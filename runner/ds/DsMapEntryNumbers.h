// Numbers of 32 bits for the entries a map's lookup index points at, so that
// a slot of the index (number and spread) takes 8 bytes instead of 16. An
// entry's number is that of the 128 KiB page of memory holding it (pages are
// numbered from 1 in the order they are first met) above its place in the page
// in steps of 8 bytes (entries hold pointers, so they lie on such steps).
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
    static constexpr uint32_t kStepBits = 3;
    static constexpr uint32_t kPlaceBits = kPageBits - kStepBits;
    static constexpr uint32_t kPlaceMask = (1u << kPlaceBits) - 1;
    // The most pages numbers of 32 bits can name (page 0 is not one).
    static constexpr uint32_t kMostPages = (1u << (32 - kPlaceBits)) - 1;

    // mostPages below kMostPages: for tests of a table that runs out.
    explicit DsMapEntryNumbers(uint32_t mostPages = kMostPages) : mostPages_(mostPages) {}
    ~DsMapEntryNumbers() { Clear(); }
    DsMapEntryNumbers(const DsMapEntryNumbers&) = delete;
    DsMapEntryNumbers& operator=(const DsMapEntryNumbers&) = delete;
    void Swap(DsMapEntryNumbers& other);

    // The entry's number, its page numbered first when new; 0 when the page
    // would be one more than the table may name (or the entry is not on a
    // step of 8 bytes).
    uint32_t NumberOf(const void* entry);
    // The entry of a number this table gave.
    void* EntryOf(uint32_t number) const {
        return reinterpret_cast<void*>(pageStarts_[number >> kPlaceBits] + (uintptr_t{number & kPlaceMask} << kStepBits));
    }
    // Every page forgotten: numbers given before mean nothing now.
    void Clear();

    uint32_t PageCount() const { return pageCount_; }
    uint32_t MostPages() const { return mostPages_; }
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

    uint32_t mostPages_;
    uintptr_t* pageStarts_ = nullptr;  // by page number; [0] unused
    uint32_t startsCapacity_ = 0;
    uint32_t pageCount_ = 0;
    PageSlot* lookUp_ = nullptr;  // open addressing, at most half full
    uint32_t lookUpMask_ = 0;
    // Entries are most often made one after another in one page.
    uintptr_t lastPage_ = 0;
    uint32_t lastNumber_ = 0;
};
