// The lookup index of a map: an open-addressed table of the map's entries by
// their key hash, beside the fixed buckets. The buckets keep the walk order
// (and so the text form and everything else game code sees); the index only
// answers which entry holds a key, so a lookup costs the same however many
// entries share a bucket.
#pragma once

#include "core/Hash.h"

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

    DsMapIndex() = default;
    ~DsMapIndex() { Free(); }
    DsMapIndex(const DsMapIndex&) = delete;
    DsMapIndex& operator=(const DsMapIndex&) = delete;

    bool Built() const { return slots_ != nullptr; }
    // Indexes every entry of the hash, bucket by bucket in walk order, so that
    // entries of one key are met in the order their bucket holds them;
    // spreadOf(entry) gives each entry's spread.
    template <class SpreadOf>
    void Build(const Hash<KeyValuePair>& entries, SpreadOf spreadOf) {
        Allocate(SlotCountFor(entries.Count()));
        for (uint32_t bucket = 0; bucket <= entries.Mask(); ++bucket) {
            for (Entry* entry = entries.Bucket(bucket).first; entry != nullptr; entry = entry->next) {
                Place({entry, spreadOf(entry)});
            }
        }
    }
    void Free();

    // Among the entries of the given spread, the first (in bucket order) whose
    // key satisfies `matches`. Entries of another spread are passed over by the
    // slot alone, without reading them; `matches` checks the key hash where
    // one spread may hold keys of several.
    template <class Matches>
    Entry* Find(uint32_t spread, Matches matches) const {
        for (uint32_t slot = HomeOf(spread);; slot = (slot + 1) & mask_) {
            const Slot& at = slots_[slot];
            if (at.entry == nullptr) return nullptr;
            if (at.spread == spread && matches(at.entry)) {
                lastFound_ = slot;
                return at.entry;
            }
        }
    }
    // The entry was just appended at the tail of its bucket, and the map holds
    // `entryCount` entries with it; a table that would be more than half full
    // doubles first.
    void Add(Entry* entry, uint32_t spread, int32_t entryCount);
    // The entry is leaving the map. It is most often the one the last Find
    // gave, whose slot is known; else spreadOf(entry) says where it is.
    template <class SpreadOf>
    void Remove(const Entry* entry, SpreadOf spreadOf) {
        if (lastFound_ <= mask_ && slots_[lastFound_].entry == entry) {
            RemoveAt(lastFound_);
        } else if (const uint32_t slot = SlotOf(entry, spreadOf(entry)); slot <= mask_) {
            RemoveAt(slot);
        }
    }

private:
    struct Slot {
        Entry* entry;  // null: empty
        uint32_t spread;
    };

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
    // From this table size on (2 MB of slots) a slot is the spread masked.
    static constexpr uint32_t kRunsFromSlots = 1u << 17;
    uint32_t HomeOf(uint32_t spread) const { return (mask_ + 1 >= kRunsFromSlots ? spread : Mix(spread)) & mask_; }
    static uint32_t SlotCountFor(int32_t entryCount);
    void Allocate(uint32_t slotCount);
    void Place(const Slot& slot);
    void Double();
    // The slot of an indexed entry, or a value past the mask.
    uint32_t SlotOf(const Entry* entry, uint32_t spread) const;
    void RemoveAt(uint32_t slot);

    Slot* slots_ = nullptr;
    uint32_t mask_ = 0;
    mutable uint32_t lastFound_ = 0;  // checked against the entry before use
};
