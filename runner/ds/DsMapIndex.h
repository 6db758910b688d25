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

    DsMapIndex() = default;
    ~DsMapIndex() { Free(); }
    DsMapIndex(const DsMapIndex&) = delete;
    DsMapIndex& operator=(const DsMapIndex&) = delete;

    bool Built() const { return slots_ != nullptr; }
    // Indexes every entry of the hash, bucket by bucket in walk order, so that
    // entries of one key are met in the order their bucket holds them.
    void Build(const Hash<KeyValuePair>& entries);
    void Free();

    // Among the entries whose hash is `hash`, the first (in bucket order) whose
    // key satisfies `matches`.
    template <class Matches>
    Entry* Find(uint32_t hash, Matches matches) const {
        for (uint32_t slot = HomeOf(hash);; slot = (slot + 1) & mask_) {
            const Slot& at = slots_[slot];
            if (at.entry == nullptr) return nullptr;
            if (at.hash == hash && matches(at.entry)) return at.entry;
        }
    }
    // The entry was just appended at the tail of its bucket, and the map holds
    // `entryCount` entries with it; a table that would be more than half full
    // doubles first.
    void Add(Entry* entry, int32_t entryCount);
    // The entry is leaving the map.
    void Remove(const Entry* entry);

private:
    struct Slot {
        Entry* entry;  // null: empty
        uint32_t hash;
    };

    // Fibonacci hashing: every bit of the CRC moves the slot, so keys whose
    // hashes differ only in their high bits do not pile up.
    uint32_t HomeOf(uint32_t hash) const { return static_cast<uint32_t>((hash * 0x9E3779B97F4A7C15ull) >> shift_); }
    void Allocate(uint32_t slotCount);
    void Place(Entry* entry, uint32_t hash);
    void Double();

    Slot* slots_ = nullptr;
    uint32_t mask_ = 0;
    uint32_t shift_ = 64;  // 64 - log2(slot count)
};
