// The lookup index of a map: an open-addressed table of the map's entries by
// their key hash, beside the fixed buckets. The buckets keep the walk order
// (and so the text form and everything else game code sees); the index only
// answers which entry holds a key, so a lookup costs the same however many
// entries share a bucket. A slot is 8 bytes, the entry's number
// (DsMapEntryNumbers.h) and its spread: a million entries take a table of
// 16 MB, which the processor's last cache can keep, and a probe reads one
// cache line of eight slots before it reads any entry.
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
    // A text that ends in a digit (a name and a counter, "enemy12") spreads
    // in runs by that digit, as a whole number does by its value.
    static constexpr uint32_t kWholeRunBits = 4;
    static constexpr uint32_t kRunMask = (1u << kWholeRunBits) - 1;
    static uint32_t SpreadOfHash(uint32_t hash) { return Mix(hash); }
    // A missing text spreads as the empty one; the key comparison tells them apart.
    static uint32_t SpreadOfText(const char* text);
    // The spread of the first text of the run after this text's, when the
    // text ends in a digit: the letters before that digit counted up by one
    // in decimal ("key129" for "key1289", "key130" for "key1299", "key10"
    // for "key99", "key1" for "key7") with a 0 after them. False for a text
    // that does not end in a digit, or whose letters are more than the
    // look-ahead takes.
    static bool SpreadOfNextRun(const char* text, uint32_t* spread);
    static uint32_t SpreadOfWhole(int32_t whole) {
        const auto bits = static_cast<uint32_t>(whole);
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
    // spreadOf(entry) gives each entry's spread. False (and Refused) when the
    // entries cannot be indexed.
    template <class SpreadOf>
    bool Build(const Hash<KeyValuePair>& entries, SpreadOf spreadOf) {
        Free();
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
    // key satisfies `matches`. Entries of another spread are passed over by the
    // slot alone, without reading them; `matches` checks the key hash where
    // one spread may hold keys of several.
    //
    // `onlyOne`: the caller knows that at most one entry satisfies `matches`,
    // so any entry that does is the answer. In a table that keeps runs, keys
    // used in order lie in neighbouring slots: when the spread follows that of
    // the last entry found, the slot after it is looked at first, and the
    // probe from the home slot (past the entries of runs that met there) is
    // spared; the line of slots after it is fetched ahead.
    template <class Matches>
    Entry* Find(uint32_t spread, Matches matches, bool onlyOne = false) const {
        if (onlyOne && KeepsRuns() && spread == lastSpread_ + 1) {
            const uint32_t next = (lastFound_ + 1) & mask_;
            const Slot at = slots_[next];
            if (at.number != kEmpty && at.spread == spread) {
                Entry* entry = EntryOf(at.number);
                if (matches(entry)) {
                    FetchLineAfter(next);
                    return Found(next, spread, entry);
                }
            }
        }
        for (uint32_t slot = HomeOf(spread);; slot = (slot + 1) & mask_) {
            const Slot at = slots_[slot];
            if (at.number == kEmpty) return nullptr;
            if (at.spread != spread) continue;
            Entry* entry = EntryOf(at.number);
            if (matches(entry)) return Found(slot, spread, entry);
        }
    }
    // Texts used in counter order ("key10", "key11", ...) come to a new run
    // every ten finds, and its block lies anywhere in the table, which no
    // cache holds once it keeps runs. When a find of a text follows the one
    // before into the second place of its run, the home of the next run is
    // fetched ahead, so that its miss overlaps the finds left in this run.
    // Only the processor's caches see it: nothing found changes.
    void FetchNextRunAhead(const char* text, uint32_t spread) const {
        if (FollowsIntoFetchPlace(spread)) FetchNextRunOf(text);
    }
    // Whole numbers used in order come to a new run every sixteen finds, and
    // the first find of a run waits for the page tables and then the slot's
    // line. When a find follows the one before into the second place of its
    // run, the home of the run two on is fetched, so that the miss is under
    // way a whole run before it is needed. Only the caches see it.
    void FetchWholeRunAhead(int32_t whole, uint32_t spread) const {
        if (FollowsIntoFetchPlace(spread)) FetchWholeRunOf(whole);
    }
    // The entry was just appended at the tail of its bucket; a table that
    // would be more than half full doubles first. False when the entry cannot
    // be indexed: the index is then freed and Refused.
    bool Add(const Entry* entry, uint32_t spread);
    // The entry is leaving the map. It is most often the one the last Find
    // gave, whose slot is known; else spreadOf(entry) says where it is. When
    // the entry after it moves up into its slot, the next Find of keys used in
    // order looks there.
    template <class SpreadOf>
    void Remove(const Entry* entry, SpreadOf spreadOf) {
        if (lastFound_ <= mask_ && slots_[lastFound_].number != kEmpty && EntryOf(slots_[lastFound_].number) == entry) {
            RemoveAt(lastFound_);
            if (slots_[lastFound_].number != kEmpty) lastFound_ = (lastFound_ - 1) & mask_;
        } else if (const uint32_t slot = SlotOf(entry, spreadOf(entry)); slot <= mask_) {
            RemoveAt(slot);
        }
    }

    uint32_t SlotCount() const { return slots_ != nullptr ? mask_ + 1 : 0; }
    // The bytes of the table and of the entries' numbers.
    size_t Bytes() const { return size_t{SlotCount()} * sizeof(Slot) + numbers_.Bytes(); }

private:
    struct Slot {
        uint32_t number;  // kEmpty: an empty slot
        uint32_t spread;
    };
    static_assert(sizeof(Slot) == 8);
    static constexpr uint32_t kEmpty = 0;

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
    Entry* Found(uint32_t slot, uint32_t spread, Entry* entry) const {
        lastFound_ = slot;
        lastSpread_ = spread;
        return entry;
    }
    bool KeepsRuns() const { return mask_ + 1 >= kRunsFromSlots; }
    // A find that follows the one before into the second place of its run:
    // the moment, once per run, to fetch a later run's home.
    bool FollowsIntoFetchPlace(uint32_t spread) const {
        return KeepsRuns() && (spread & kRunMask) == kFetchAheadPlace && spread == lastSpread_ + 1;
    }
    static constexpr uint32_t kFetchAheadPlace = 1;
    static constexpr uint32_t kWholeRunsAhead = 2;
    // Both out of line: written inline here, the whole numbers' fetch did not
    // appear in the compiled find.
    void FetchNextRunOf(const char* text) const;
    void FetchWholeRunOf(int32_t whole) const;
    // Keys used in order go on through the slots after this one: the cache
    // line eight slots on is fetched while this one is read.
    void FetchLineAfter(uint32_t slot) const { __builtin_prefetch(&slots_[(slot + kSlotsPerLine) & mask_]); }
    static constexpr uint32_t kSlotsPerLine = 8;
    uint32_t HomeOf(uint32_t spread) const { return (KeepsRuns() ? spread : Mix(spread)) & mask_; }
    Entry* EntryOf(uint32_t number) const { return static_cast<Entry*>(numbers_.EntryOf(number)); }
    void Allocate(uint32_t slotCount);
    bool Refuse();
    // False when the entry has no number even after the numbers are made anew
    // for the entries the table holds.
    bool Place(const Entry* entry, uint32_t spread);
    void PlaceSlot(const Slot& slot);
    bool Renumber();
    void Double();
    // The slot of an indexed entry, or a value past the mask.
    uint32_t SlotOf(const Entry* entry, uint32_t spread) const;
    void RemoveAt(uint32_t slot);

    uint32_t largestSlotCount_;
    Slot* slots_ = nullptr;
    uint32_t mask_ = 0;
    uint32_t count_ = 0;  // slots in use
    // The slot and spread of the entry found last; checked before use.
    mutable uint32_t lastFound_ = 0;
    mutable uint32_t lastSpread_ = 0;
    bool refused_ = false;
    DsMapEntryNumbers numbers_;
};
