// The lookup index's table by itself: entries given by the test, spreads
// chosen to collide, a model of what each spread must find. The index never
// reads an entry (only the test's matchers do), so entries may be any
// addresses on a step of 8 bytes, those of pages far apart included.
#include "ds/DsMap.h"
#include "ds/DsMapEntryNumbers.h"
#include "ds/DsMapIndex.h"

#include "gtest/gtest.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

using Entry = DsMapIndex::Entry;

// What the index must answer: for each spread its entries, oldest first.
class IndexModel {
public:
    void Add(Entry* entry, uint32_t spread) {
        bySpread_[spread].push_back(entry);
        spreadOf_[entry] = spread;
    }
    void Remove(Entry* entry) {
        auto& entries = bySpread_[spreadOf_.at(entry)];
        entries.erase(std::find(entries.begin(), entries.end(), entry));
        spreadOf_.erase(entry);
    }
    uint32_t SpreadOf(const Entry* entry) const { return spreadOf_.at(const_cast<Entry*>(entry)); }
    const std::map<uint32_t, std::vector<Entry*>>& BySpread() const { return bySpread_; }
    size_t Size() const { return spreadOf_.size(); }
    bool Holds(Entry* entry) const { return spreadOf_.count(entry) != 0; }

private:
    std::map<uint32_t, std::vector<Entry*>> bySpread_;
    std::map<Entry*, uint32_t> spreadOf_;
};

// Every spread finds its oldest entry first, each of its entries when asked
// for that one, and every spread that holds none finds nothing.
void ExpectIndexAsTheModel(const DsMapIndex& index, const IndexModel& model, const std::vector<uint32_t>& absent,
                           const char* when) {
    for (const auto& [spread, entries] : model.BySpread()) {
        Entry* first = index.Find(spread, [](const Entry*) { return true; });
        ASSERT_EQ(first, entries.empty() ? nullptr : entries.front()) << when << ", spread " << spread;
        for (Entry* entry : entries) {
            ASSERT_EQ(index.Find(spread, [entry](const Entry* at) { return at == entry; }), entry) << when;
        }
    }
    for (const uint32_t spread : absent) {
        int32_t reads = 0;
        EXPECT_EQ(index.Find(spread, [&reads](const Entry*) { return ++reads, true; }), nullptr) << when;
        EXPECT_EQ(reads, 0) << when << ": an entry of another spread was read";
    }
}

// Entries laid out as the map's records are: one block of 64 bytes each.
std::vector<Entry*> EntriesIn(std::vector<std::unique_ptr<char[]>>& blocks, int32_t count, uint32_t stride) {
    blocks.emplace_back(new char[size_t{static_cast<uint32_t>(count)} * stride + 64]);
    const auto start = (reinterpret_cast<uintptr_t>(blocks.back().get()) + 63) & ~uintptr_t{63};
    std::vector<Entry*> entries;
    for (int32_t i = 0; i < count; ++i) entries.push_back(reinterpret_cast<Entry*>(start + size_t{static_cast<uint32_t>(i)} * stride));
    return entries;
}

// Spreads of few kinds: many entries of one spread, spreads that differ only
// in bits above any home the table takes (so they share a home at every size
// but the largest), spreads that share their top and low bits (one home in a
// table of 2^17 slots, where whole numbers take runs), neighbouring whole
// numbers, and random ones.
uint32_t SpreadFor(int32_t i, std::mt19937& random) {
    switch (i % 5) {
        case 0: return 0x5A5A5A5Au;
        case 1: return 0x1234u + (static_cast<uint32_t>(i % 64) << 26);
        case 2: return 0x4321u + (static_cast<uint32_t>(i % 512) << 17);
        case 3: return DsMapIndex::SpreadOfWhole(i / 5);
        default: return static_cast<uint32_t>(random());
    }
}

// From the first table to past the size where whole numbers take runs (2^17
// slots), deleting a part of the entries between rounds of adds, half of them
// right after a find (its slot known) and half without.
TEST(DsMapIndexTable, GrowsAcrossDoublingsWithDeletesBetweenAndFindsAsTheModel) {
    std::vector<std::unique_ptr<char[]>> blocks;
    const std::vector<Entry*> entries = EntriesIn(blocks, 90000, 64);
    DsMapIndex index;
    IndexModel model;
    std::mt19937 random(62);
    // Absent spreads beside present ones: of one home with them in a table of
    // 2^17 slots (0x4321 + 512 << 17, + 1023 << 17) and of a neighbouring home.
    std::vector<uint32_t> absent = {0x5A5A5A5Bu, 0x1234u + (1u << 25), 0xDEADBEEFu, 0x4321u + (512u << 17),
                                    0x4321u + (1023u << 17), 0x4322u + (3u << 17)};
    size_t next = 0;
    uint32_t lastSlots = 0;
    int32_t doublings = 0;
    ASSERT_TRUE(index.Build(Hash<KeyValuePair>(1), [](const Entry*) { return 0u; }));
    for (const size_t roundEnd : {size_t{40}, size_t{200}, size_t{3000}, size_t{20000}, size_t{90000}}) {
        for (; next < roundEnd; ++next) {
            const uint32_t spread = SpreadFor(static_cast<int32_t>(next), random);
            ASSERT_TRUE(index.Add(entries[next], spread));
            model.Add(entries[next], spread);
            if (index.SlotCount() != lastSlots) ++doublings;
            lastSlots = index.SlotCount();
        }
        ExpectIndexAsTheModel(index, model, absent, "added");
        // Every third entry added so far goes.
        for (size_t i = next % 3; i < next; i += 3) {
            if (!model.Holds(entries[i])) continue;
            const uint32_t spread = model.SpreadOf(entries[i]);
            if (i % 2 == 0) {
                ASSERT_EQ(index.Find(spread, [&](const Entry* at) { return at == entries[i]; }), entries[i]);
            }
            index.Remove(entries[i], [&model](const Entry* entry) { return model.SpreadOf(entry); });
            model.Remove(entries[i]);
        }
        ExpectIndexAsTheModel(index, model, absent, "deleted");
    }
    EXPECT_GE(index.SlotCount(), 1u << 17);
    EXPECT_GE(doublings, 10);
    // Slots of 8 bytes, and a small table of the entries' pages.
    EXPECT_GE(index.Bytes(), size_t{index.SlotCount()} * 8);
    EXPECT_LT(index.Bytes(), size_t{index.SlotCount()} * 8 + 64 * 1024);
}

// Entries of a thousand pages far apart (as entries of a map below the
// records' size may lie); numbers turn back into exactly their entries.
TEST(DsMapIndexTable, NumbersNameEntriesOfManyPages) {
    DsMapEntryNumbers numbers;
    constexpr uintptr_t kPage = uintptr_t{1} << DsMapEntryNumbers::kPageBits;
    std::vector<uintptr_t> addresses;
    for (uintptr_t page = 0; page < 1000; ++page) {
        for (const uintptr_t place : {uintptr_t{0}, uintptr_t{8}, kPage - 8}) addresses.push_back((page * 7919 + 3) * kPage + place);
    }
    std::vector<uint32_t> given;
    for (const uintptr_t address : addresses) {
        const uint32_t number = numbers.NumberOf(reinterpret_cast<void*>(address));
        ASSERT_NE(number, 0u);
        given.push_back(number);
    }
    EXPECT_EQ(numbers.PageCount(), 1000u);
    for (size_t i = 0; i < addresses.size(); ++i) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(numbers.EntryOf(given[i])), addresses[i]);
        EXPECT_EQ(numbers.NumberOf(reinterpret_cast<void*>(addresses[i])), given[i]) << "a page numbered twice";
    }
    EXPECT_EQ(numbers.NumberOf(reinterpret_cast<void*>(addresses[0] + 4)), 0u) << "not on a step of 8 bytes";
}

// When the numbers run out the pages of the indexed entries are numbered
// anew; entries on more pages than numbers name are refused, and the index
// lets go rather than name an entry wrongly.
TEST(DsMapIndexTable, PagesRenumberedWhenNumbersRunOutAndRefusedPastThem) {
    constexpr uint32_t kPages = 4;
    constexpr uintptr_t kPage = uintptr_t{1} << DsMapEntryNumbers::kPageBits;
    std::unique_ptr<char[]> space(new char[(kPages * 3 + 1) * kPage]);
    const uintptr_t first = (reinterpret_cast<uintptr_t>(space.get()) + kPage - 1) & ~(kPage - 1);
    auto entryAt = [first](uintptr_t page, uintptr_t i) { return reinterpret_cast<Entry*>(first + page * kPage + i * 64); };
    DsMapIndex index(DsMapIndex::kLargestSlotCount, kPages);
    IndexModel model;
    ASSERT_TRUE(index.Build(Hash<KeyValuePair>(1), [](const Entry*) { return 0u; }));
    auto add = [&](uintptr_t page, uintptr_t i) {
        const uint32_t spread = static_cast<uint32_t>(page * 1000 + i % 7);
        const bool added = index.Add(entryAt(page, i), spread);
        if (added) model.Add(entryAt(page, i), spread);
        return added;
    };
    auto remove = [&](uintptr_t page, uintptr_t i) {
        index.Remove(entryAt(page, i), [&model](const Entry* entry) { return model.SpreadOf(entry); });
        model.Remove(entryAt(page, i));
    };
    for (uintptr_t page = 0; page < kPages; ++page) {
        for (uintptr_t i = 0; i < 20; ++i) ASSERT_TRUE(add(page, i));
    }
    // Pages 0 and 1 empty out; two new pages take their numbers' places.
    for (uintptr_t page = 0; page < 2; ++page) {
        for (uintptr_t i = 0; i < 20; ++i) remove(page, i);
    }
    for (uintptr_t page = kPages; page < kPages + 2; ++page) {
        for (uintptr_t i = 0; i < 20; ++i) ASSERT_TRUE(add(page, i)) << page;
    }
    ASSERT_TRUE(index.Built());
    ExpectIndexAsTheModel(index, model, {999999u}, "renumbered");
    // A fifth page in use: refused, the table freed.
    EXPECT_FALSE(add(kPages + 2, 0));
    EXPECT_FALSE(index.Built());
    EXPECT_TRUE(index.Refused());
    EXPECT_EQ(index.Bytes(), 0u);
    index.Free();
    EXPECT_FALSE(index.Refused());
}

// The largest table fills past half, to its last empty slot, and refuses the
// entry after; the slot counts a map asks for end in 0, never in a count that
// wrapped.
TEST(DsMapIndexTable, FullTableRefusesAndSlotCountsDoNotWrap) {
    constexpr uint32_t kLargest = 256;
    std::vector<std::unique_ptr<char[]>> blocks;
    const std::vector<Entry*> entries = EntriesIn(blocks, kLargest, 64);
    DsMapIndex index(kLargest);
    IndexModel model;
    ASSERT_TRUE(index.Build(Hash<KeyValuePair>(1), [](const Entry*) { return 0u; }));
    std::mt19937 random(7);
    for (uint32_t i = 0; i + 1 < kLargest; ++i) {
        const uint32_t spread = SpreadFor(static_cast<int32_t>(i), random);
        ASSERT_TRUE(index.Add(entries[i], spread)) << i;
        model.Add(entries[i], spread);
    }
    EXPECT_EQ(index.SlotCount(), kLargest);
    ExpectIndexAsTheModel(index, model, {}, "full");
    EXPECT_FALSE(index.Add(entries[kLargest - 1], 1));
    EXPECT_TRUE(index.Refused());

    EXPECT_EQ(DsMapIndex::SlotCountFor(0), DsMapIndex::kFirstSlotCount);
    EXPECT_EQ(DsMapIndex::SlotCountFor(1'000'000), 1u << 21);
    EXPECT_EQ(DsMapIndex::SlotCountFor((1 << 26) - 1), 1u << 27);
    EXPECT_EQ(DsMapIndex::SlotCountFor((1 << 27) - 1), 1u << 27);
    EXPECT_EQ(DsMapIndex::SlotCountFor(1 << 27), 0u);
    EXPECT_EQ(DsMapIndex::SlotCountFor(INT32_MAX), 0u);
    EXPECT_EQ(DsMapIndex::SlotCountFor(int64_t{1} << 40), 0u);
}

}  // namespace
