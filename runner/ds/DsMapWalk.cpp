#include "ds/DsMapWalk.h"

#include "ds/DsMap.h"

namespace {

// How far ahead of the entry given the walk asks for listed records (read when
// listed, so near, though not in the first cache) and, once such a record is
// in, for its letters.
constexpr size_t kRecordAhead = 32;
constexpr size_t kLettersAhead = 16;
constexpr uint32_t kTurnsPerStep = 2;

// The helpers are inlined by force: a function whose only effect is a
// prefetch counts as having none for the compiler (GCC 12), which then drops
// its calls, and the letters were never asked for.
[[gnu::always_inline]] inline void Prefetch(const void* address) {
    if (address != nullptr) __builtin_prefetch(address);
}

// A text's letters are a block of their own.
[[gnu::always_inline]] inline void PrefetchLetters(const CTaggedValue& value) {
    if (value.Kind() == KIND_STRING) Prefetch(value.str);
}

// The entry's record is in the caches: its pair's letters are asked for.
[[gnu::always_inline]] inline void PrefetchPairLetters(const HashEntry<KeyValuePair>* entry) {
    PrefetchLetters(entry->value->key);
    PrefetchLetters(entry->value->value);
}

}  // namespace

uint32_t DsMapWalk::BucketOf(const Entry* entry) const { return static_cast<uint32_t>(entry->key) & m_hash->Mask(); }

void DsMapWalk::Stop() {
    for (Lane& lane : m_lanes) {
        lane.cursor = nullptr;
        lane.listed.clear();
        lane.given = 0;
    }
    m_hash = nullptr;
    m_current = nullptr;
    m_head = 0;
    m_open = 0;
    m_nextBucket = 0;
    m_turn = 0;
}

void DsMapWalk::StartAtBeginning(const Hash<KeyValuePair>& hash) {
    Stop();
    m_hash = &hash;
    OpenNextLane();
}

void DsMapWalk::StartAfter(const Hash<KeyValuePair>& hash, Entry* from) {
    Stop();
    m_hash = &hash;
    const uint32_t bucket = BucketOf(from);
    OpenLane(bucket);
    Lane& lane = LaneAt(0);
    lane.cursor = from->next;
    Prefetch(lane.cursor);
    lane.listed.push_back(from);
    lane.given = 1;
    m_current = from;
}

void DsMapWalk::OpenLane(uint32_t bucket) {
    Lane& lane = LaneAt(m_open++);
    lane.bucket = bucket;
    lane.cursor = m_hash->Bucket(bucket).first;
    lane.listed.clear();
    lane.given = 0;
    Prefetch(lane.cursor);
    m_nextBucket = bucket + 1;
}

bool DsMapWalk::OpenNextLane() {
    for (uint32_t bucket = m_nextBucket; bucket <= m_hash->Mask(); ++bucket) {
        if (m_hash->Bucket(bucket).first != nullptr) {
            OpenLane(bucket);
            return true;
        }
    }
    m_nextBucket = m_hash->Mask() + 1;
    return false;
}

// The lane's next entry joins its list; the one after it is asked for, and
// read a round of the lanes later.
void DsMapWalk::List(Lane& lane) {
    Entry* entry = lane.cursor;
    lane.listed.push_back(entry);
    lane.cursor = entry->next;
    Prefetch(lane.cursor);
    PrefetchPairLetters(entry);
}

// One lane at most opens, and the lanes after the current one take
// kTurnsPerStep turns in strict rotation, each listing one entry when its
// bucket has more: a lane's record asked for at one turn is read at its next,
// (kLanes - 1) / kTurnsPerStep steps later, by when it has arrived. A lane
// lists its bucket in about half the time it waits to become current.
void DsMapWalk::AdvanceOneLane() {
    if (m_open < kLanes && m_nextBucket <= m_hash->Mask()) OpenNextLane();
    if (m_open < 2) return;
    for (uint32_t turn = 0; turn < kTurnsPerStep; ++turn) {
        if (++m_turn >= m_open) m_turn = 1;
        Lane& lane = LaneAt(m_turn);
        if (lane.cursor != nullptr) List(lane);
    }
}

// The current lane is done: the one after it becomes current.
bool DsMapWalk::MoveToNextLane() {
    Lane& done = LaneAt(0);
    done.listed.clear();
    done.given = 0;
    done.cursor = nullptr;
    m_head = m_head + 1 < kLanes ? m_head + 1 : 0;
    --m_open;
    return m_open > 0 || OpenNextLane();
}

DsMapWalk::Entry* DsMapWalk::Next() {
    if (m_hash == nullptr) return nullptr;
    AdvanceOneLane();
    while (m_open > 0) {
        Lane& lane = LaneAt(0);
        if (lane.given < lane.listed.size()) {
            Entry* entry = lane.listed[lane.given++];
            if (lane.given + kRecordAhead < lane.listed.size()) Prefetch(lane.listed[lane.given + kRecordAhead]);
            if (lane.given + kLettersAhead < lane.listed.size()) PrefetchPairLetters(lane.listed[lane.given + kLettersAhead]);
            m_current = entry;
            return entry;
        }
        if (lane.cursor != nullptr) {
            List(lane);
        } else if (!MoveToNextLane()) {
            break;
        }
    }
    Stop();
    return nullptr;
}

// A bucket the walk has not reached yet is read as it is when reached; a
// lane still listing reaches the new tail itself; a lane done listing takes
// it at the end. A bucket between lanes was empty when passed over.
void DsMapWalk::EntryAppended(const Entry* entry) {
    if (!Active()) return;
    if (m_open == 0) {
        Stop();
        return;
    }
    const uint32_t bucket = BucketOf(entry);
    if (bucket < LaneAt(0).bucket || bucket >= m_nextBucket) return;
    for (uint32_t offset = 0; offset < m_open; ++offset) {
        Lane& lane = LaneAt(offset);
        if (lane.bucket != bucket) continue;
        if (lane.cursor == nullptr) lane.listed.push_back(const_cast<Entry*>(entry));
        return;
    }
    Stop();
}

// Entries the walk has given may go (a walk that deletes the key before the
// one it holds); the current one, or one listed or still to be listed, stops it.
void DsMapWalk::EntryLeaving(const Entry* entry) {
    if (!Active()) return;
    if (entry == m_current) {
        Stop();
        return;
    }
    const uint32_t bucket = BucketOf(entry);
    const uint32_t current = LaneAt(0).bucket;
    if (bucket < current || bucket >= m_nextBucket) return;
    if (bucket == current && GivenInCurrentLane(entry)) return;
    Stop();
}

bool DsMapWalk::GivenInCurrentLane(const Entry* entry) const {
    const Lane& lane = m_lanes[m_head];
    for (size_t index = lane.given; index-- > 0;) {
        if (lane.listed[index] == entry) return true;
    }
    return false;
}
