// A walk of a large map's buckets in their order that reads ahead. A bucket's
// entries were made thousands of entries apart, so in a map too large for the
// caches each step of a plain walk waits for one record, and the next record's
// place is known only once that one has arrived: prefetching the next entry
// overlaps nothing. The buckets after the current one are independent chains,
// though, so the walk follows up to kLanes of them at once, a step of two of
// them per step of the walk, each step's record asked for a round of the lanes
// before it is read: their waits overlap, and by the time the walk reaches a
// bucket its entries are listed and near in the caches.
//
// The entries come out exactly as a plain walk gives them. The map tells the
// walk of every entry it appends or removes; a change the walk cannot follow
// (a new entry in a bucket it has passed over as empty or already listed, an
// entry leaving that it has listed but not given) stops it, and the map's next
// step starts a fresh one.
#pragma once

#include "core/Hash.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct KeyValuePair;

class DsMapWalk {
public:
    using Entry = HashEntry<KeyValuePair>;

    // Maps of fewer entries fit the caches: they walk plainly.
    static constexpr int32_t kAheadFrom = 16384;
    static constexpr uint32_t kLanes = 40;

    DsMapWalk() = default;
    DsMapWalk(const DsMapWalk&) = delete;
    DsMapWalk& operator=(const DsMapWalk&) = delete;

    // Next gives the first entry of the hash, then the ones after it.
    void StartAtBeginning(const Hash<KeyValuePair>& hash);
    // Next gives the entries after `from`, an entry of the hash.
    void StartAfter(const Hash<KeyValuePair>& hash, Entry* from);
    void Stop();
    bool Active() const { return m_hash != nullptr; }
    // The entry Next gave last (null at the start).
    const Entry* Current() const { return m_current; }
    // The entry after the current one in walk order; null at the end (the walk stops).
    Entry* Next();

    // The map appended the entry at the tail of its bucket.
    void EntryAppended(const Entry* entry);
    // The entry is leaving the map.
    void EntryLeaving(const Entry* entry);

private:
    struct Lane {
        uint32_t bucket = 0;
        Entry* cursor = nullptr;  // the bucket's next entry not yet listed
        std::vector<Entry*> listed;
        size_t given = 0;  // of the listed entries, how many the walk gave (the current lane's)
    };

    uint32_t BucketOf(const Entry* entry) const;
    // offset < kLanes; no division on the walk's path.
    Lane& LaneAt(uint32_t offset) {
        const uint32_t index = m_head + offset;
        return m_lanes[index < kLanes ? index : index - kLanes];
    }
    void OpenLane(uint32_t bucket);
    bool OpenNextLane();
    void AdvanceOneLane();
    bool MoveToNextLane();
    static void List(Lane& lane);
    bool GivenInCurrentLane(const Entry* entry) const;

    const Hash<KeyValuePair>* m_hash = nullptr;
    const Entry* m_current = nullptr;
    std::array<Lane, kLanes> m_lanes{};
    uint32_t m_head = 0;        // the current lane
    uint32_t m_open = 0;        // lanes open, the current one included
    uint32_t m_nextBucket = 0;  // the first bucket no lane has reached
    uint32_t m_turn = 0;        // the offset of the lane that took the last turn
};
