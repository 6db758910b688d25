// The lookup index of a map: an open-addressed table of the map's entries by
// their key hash, beside the fixed buckets. The buckets keep the walk order
// (and so the text form and everything else game code sees); the index only
// answers which entry holds a key, so a lookup costs the same however many
// entries share a bucket. A slot is 4 bytes: the entry's number
// (DsMapEntryNumbers.h) in as few bits as the pages numbered so far need,
// then as many bits of its spread as are left (a tag), then its distance from
// its home slot (exact below 31). A million entries take a table of 8 MB,
// which the processor's last cache keeps beside the entries a run of lookups
// streams through it, and a probe reads one cache line of sixteen slots
// before it reads any entry: a slot whose distance says its home is another,
// or whose tag is another, is passed over by the slot alone. The whole spread
// is kept in the entry itself (a word of its own), where a probe reads it
// before it asks whether the key does, and where a doubling reads it to place
// the entry again; a deletion reads it only for an entry 31 or more slots
// from its home.
#pragma once

#include "core/Hash.h"
#include "ds/DsMapEntryNumbers.h"

#include <cstddef>
#include <cstdint>

struct KeyValuePair;
struct CTaggedValue;

class DsMapIndex {
public:
    using Entry = HashEntry<KeyValuePair>;

    // Where an entry lives in the table follows from its spread. Most keys
    // spread by their hash, mixed so that every bit of it moves the slot. A
    // whole number spreads by its value: in a table too large for the
    // processor's caches runs of neighbouring numbers take neighbouring slots
    // (keys used in order then read the table in order), and only the blocks
    // of them are scattered, so that numbers far apart (multiples of the table
    // size, say) do not pile up. In a smaller table the spread is mixed once
    // more, since runs that meet there cost long probes and save no misses.
    //
    // A text key (kind word exactly that of a text) spreads by a hash of its
    // letters of its own, cheaper than the key hash: two texts are equal only
    // when their letters are, so a probe need not compute the key hash (which
    // is needed only to place a new entry in its bucket), and every entry's
    // key hash is that of its key, so equal texts have equal key hashes too.
    static constexpr uint32_t kWholeRunBits = 4;
    static uint32_t SpreadOfHash(uint32_t hash) { return Mix(hash); }
    // A missing text spreads as the empty one; the key comparison tells them apart.
    static uint32_t SpreadOfText(const char* text);
    static uint32_t SpreadOfWhole(int32_t whole) {
        const auto bits = static_cast<uint32_t>(whole);
        constexpr uint32_t kRunMask = (1u << kWholeRunBits) - 1;
        return (Mix(bits >> kWholeRunBits) << kWholeRunBits) | (bits & kRunMask);
    }

    // The largest table: the memory manager's blocks stay below 2 GiB. Past
    // half of it the table fills up to its last empty slot.
    static constexpr uint32_t kLargestSlotCount = 1u << 27;
    static constexpr uint32_t kFirstSlotCount = 128;
    // The slots for a map of this many entries (at most half full), or 0 when
    // even the largest table cannot hold them.
    static uint32_t SlotCountFor(int64_t entryCount, uint32_t largestSlotCount = kLargestSlotCount);

    // The limits below the defaults are for tests of a full table and of
    // entries spread over more pages than numbers can name.
    explicit DsMapIndex(uint32_t largestSlotCount = kLargestSlotCount,
                        uint32_t mostPages = DsMapEntryNumbers::kMostPages)
        : largestSlotCount_(largestSlotCount), numbers_(mostPages) {}
    ~DsMapIndex() { Free(); }
    DsMapIndex(const DsMapIndex&) = delete;
    DsMapIndex& operator=(const DsMapIndex&) = delete;

    bool Built() const { return slots_ != nullptr; }
    // Set when the index could not hold the map's entries (more than the
    // largest table holds, or entries spread over more pages than numbers
    // name): the map then finds its keys by walking its buckets, until it is
    // cleared (Free) and may be indexed again.
    bool Refused() const { return refused_; }
    // Indexes every entry of the hash, bucket by bucket in walk order, so that
    // entries of one key are met in the order their bucket holds them;
    // spreadOf(entry) gives each entry's spread. Entries lie on steps of
    // 2^stepBits bytes (DsMapEntryNumbers). False (and Refused) when the
    // entries cannot be indexed.
    template <class SpreadOf>
    bool Build(const Hash<KeyValuePair>& entries, SpreadOf spreadOf,
               uint32_t stepBits = DsMapEntryNumbers::kBlockStepBits) {
        Free();
        numbers_.UseStep(stepBits);
        SetNumberBits(numbers_.PlaceBits() + 1);
        const uint32_t slotCount = SlotCountFor(entries.Count(), largestSlotCount_);
        if (slotCount == 0) return Refuse();
        Allocate(slotCount);
        for (uint32_t bucket = 0; bucket <= entries.Mask(); ++bucket) {
            for (Entry* entry = entries.Bucket(bucket).first; entry != nullptr; entry = entry->next) {
                if (!Place(entry, spreadOf(entry))) return Refuse();
            }
        }
        return true;
    }
    // The table and the numbers go; a refusal is forgotten.
    void Free();

    // Among the entries of the given spread, the first (in bucket order) whose
    // key satisfies `matches`. Entries of another tag are passed over by the
    // slot alone, without reading them, those of another spread by the spread
    // they keep, and `matches` is asked only of entries of the spread; it
    // checks the key hash where one spread may hold keys of several.
    template <class Matches>
    Entry* Find(uint32_t spread, Matches matches) const {
        const uint32_t lowMask = LowMask();
        // The low bits an entry of the spread has at this slot: the tag and
        // the distance so far.
        uint32_t expected = TagOf(spread);
        for (uint32_t slot = HomeOf(spread);; slot = (slot + 1) & mask_, expected += NotFar(expected)) {
            const Slot at = slots_[slot];
            if (at == kEmpty) return nullptr;
            if ((at & lowMask) != expected) continue;
            Entry* entry = EntryOf(at);
            if (entry->ownerWord != spread) continue;
            if (matches(entry)) {
                lastFound_ = slot;
                return entry;
            }
        }
    }
    // The entry was just appended at the tail of its bucket; a table that
    // would be more than half full doubles first. False when the entry cannot
    // be indexed: the index is then freed and Refused.
    bool Add(Entry* entry, uint32_t spread);
    // The entry is leaving the map. It is most often the one the last Find
    // gave, whose slot is known; else spreadOf(entry) says where it is.
    template <class SpreadOf>
    void Remove(const Entry* entry, SpreadOf spreadOf) {
        if (lastFound_ <= mask_ && slots_[lastFound_] != kEmpty && EntryOf(slots_[lastFound_]) == entry) {
            RemoveAt(lastFound_);
        } else if (const uint32_t slot = SlotOf(entry, spreadOf(entry)); slot <= mask_) {
            RemoveAt(slot);
        }
    }

    uint32_t SlotCount() const { return slots_ != nullptr ? mask_ + 1 : 0; }
    // The bytes of the table and of the entries' numbers.
    size_t Bytes() const { return size_t{SlotCount()} * sizeof(Slot) + numbers_.Bytes(); }

private:
    // The entry's number above the tag and the distance; kEmpty (number 0):
    // an empty slot. The number takes numberBits_ (the entries' place in a
    // page and the pages numbered so far; DsMapEntryNumbers gives fewer than
    // 2^27 numbers) and the tag what is left above the distance.
    using Slot = uint32_t;
    static constexpr Slot kEmpty = 0;
    static constexpr uint32_t kDistanceBits = 5;
    static constexpr uint32_t kDistanceMask = (1u << kDistanceBits) - 1;
    static constexpr uint32_t kFar = kDistanceMask;  // 31 slots or more
    static_assert(DsMapEntryNumbers::kNumberBits + kDistanceBits <= 32);
    uint32_t LowBits() const { return lowBits_; }
    uint32_t LowMask() const { return lowMask_; }
    void SetNumberBits(uint32_t bits) {
        numberBits_ = bits;
        lowBits_ = 32 - bits;
        lowMask_ = (1u << lowBits_) - 1;
        tagDrop_ = 32 - (lowBits_ - kDistanceBits);
    }
    // Above the distance, the top bits of the spread with its lowest four
    // folded onto them. No table takes the top bits for the home slot (the
    // largest one takes the low 27), so entries of one home differ in them;
    // whole numbers of one run (DsMapIndex::SpreadOfWhole), put past other
    // runs' blocks far from their homes, differ in their lowest bits. A tag
    // of fewer bits is the same one without its last bits, so the number may
    // widen without reading the entries.
    uint32_t TagOf(uint32_t spread) const {
        const uint32_t folded = spread ^ spread << 28;
        return static_cast<uint32_t>(uint64_t{folded} >> tagDrop_) << kDistanceBits;
    }
    static uint32_t Nearest(uint32_t distance) { return distance < kFar ? distance : kFar; }
    static uint32_t NotFar(Slot low) { return (low & kDistanceMask) != kFar ? 1 : 0; }
    Slot SlotFor(uint32_t number, uint32_t spread) const { return number << LowBits() | TagOf(spread); }

    // The finalizer of MurmurHash3: every input bit moves every output bit,
    // the low ones (which pick the slot) included.
    static uint32_t Mix(uint32_t bits) {
        bits ^= bits >> 16;
        bits *= 0x85EBCA6Bu;
        bits ^= bits >> 13;
        bits *= 0xC2B2AE35u;
        bits ^= bits >> 16;
        return bits;
    }
    // From this table size on (1 MB of slots, a core's second-level cache) a
    // slot is the spread masked.
    static constexpr uint32_t kRunsFromSlots = 1u << 17;
    uint32_t HomeOf(uint32_t spread) const { return (mask_ + 1 >= kRunsFromSlots ? spread : Mix(spread)) & mask_; }
    Entry* EntryOf(Slot slot) const { return static_cast<Entry*>(numbers_.EntryOf(slot >> LowBits())); }
    void Allocate(uint32_t slotCount);
    bool Refuse();
    // False when the entry has no number even after the numbers are made anew
    // for the entries the table holds.
    bool Place(Entry* entry, uint32_t spread);
    // slot: the number and tag; the distance is added where it lands.
    void PlaceSlot(Slot slot, uint32_t spread);
    bool Renumber();
    // One bit more for the numbers, one less for the tags.
    void WidenNumbers();
    void Double();
    // The slot of an indexed entry, or a value past the mask.
    uint32_t SlotOf(const Entry* entry, uint32_t spread) const;
    void RemoveAt(uint32_t slot);

    uint32_t largestSlotCount_;
    Slot* slots_ = nullptr;
    uint32_t mask_ = 0;
    uint32_t numberBits_ = 0;
    uint32_t lowBits_ = 32;
    uint32_t lowMask_ = ~0u;
    uint32_t tagDrop_ = 32;  // the spread's bits below the tag (32 when there is none)
    uint32_t count_ = 0;  // slots in use
    mutable uint32_t lastFound_ = 0;  // checked against the entry before use
    bool refused_ = false;
    DsMapEntryNumbers numbers_;
};
