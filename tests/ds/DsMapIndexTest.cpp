// What game code sees of a map that holds many keys: the walk order (bucket by
// bucket, each bucket in the order its entries came), which entry a key finds
// when several hold it, the text form and the secure file. A model written
// from those rules alone (buckets of hash & mask, entries appended at the
// tail, the first matching entry found and deleted) is driven side by side
// with the map through long runs of adds, sets, replaces, deletes and text
// reads, in maps of 1, 16 and 4096 buckets.
#include "DsMapTestSupport.h"
#include "core/Base64.h"
#include "core/MemoryManager.h"
#include "ds/DsMap.h"
#include "ds/DsResultMaps.h"
#include "files/JsonFunctions.h"

#include "gtest/gtest.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// One entry of the model: its own copy of the key, and the value as a number.
struct ModelEntry {
    uint32_t hash;
    CTaggedValue key;
    double value;
};

class MapModel {
public:
    explicit MapModel(uint32_t bucketCount) : m_buckets(bucketCount) {}
    ~MapModel() {
        for (auto& bucket : m_buckets) {
            for (ModelEntry& entry : bucket) TaggedValue_Release(&entry.key);
        }
    }
    MapModel(const MapModel&) = delete;
    MapModel& operator=(const MapModel&) = delete;

    ModelEntry* Find(const CTaggedValue& key) {
        const uint32_t hash = DsMap_HashKey(&key);
        for (ModelEntry& entry : BucketOf(hash)) {
            if (entry.hash == hash && TaggedValue_Equals(&entry.key, &key)) return &entry;
        }
        return nullptr;
    }
    void Append(const CTaggedValue& key, double value) {
        ModelEntry entry{DsMap_HashKey(&key), TaggedValue_Undefined(), value};
        TaggedValue_Copy(&entry.key, &key);
        BucketOf(entry.hash).push_back(entry);
    }
    bool Insert(const CTaggedValue& key, double value) {
        if (Find(key) != nullptr) return false;
        Append(key, value);
        return true;
    }
    void Set(const CTaggedValue& key, double value) {
        if (ModelEntry* entry = Find(key)) {
            TaggedValue_Copy(&entry->key, &key);
            entry->value = value;
        } else {
            Append(key, value);
        }
    }
    bool Replace(const CTaggedValue& key, double value) {
        if (ModelEntry* entry = Find(key)) {
            entry->value = value;
            return true;
        }
        Append(key, value);
        return false;
    }
    bool Delete(const CTaggedValue& key) {
        ModelEntry* entry = Find(key);
        if (entry == nullptr) return false;
        auto& bucket = BucketOf(entry->hash);
        TaggedValue_Release(&entry->key);
        bucket.erase(bucket.begin() + (entry - bucket.data()));
        return true;
    }
    // Every entry once more, in walk order (what reading a text that holds
    // the map's text twice appends).
    void AppendWalkAgain() {
        std::vector<std::pair<CTaggedValue, double>> walk;
        for (auto& bucket : m_buckets) {
            for (ModelEntry& entry : bucket) walk.emplace_back(entry.key, entry.value);
        }
        for (auto& [key, value] : walk) Append(key, value);
    }
    // The walk as text: one line per entry.
    std::string Walk() const {
        std::string text;
        for (const auto& bucket : m_buckets) {
            for (const ModelEntry& entry : bucket) text += Describe(entry.key, entry.value);
        }
        return text;
    }
    // The walk's neighbour (+1 after, -1 before) of the first entry whose key
    // equals `key` exactly (the given kind word against the stored kind; reals
    // by value, 64-bit integers by bits, texts by bytes); the text of it, or
    // "none".
    std::string Neighbour(const CTaggedValue& key, int direction) const {
        std::vector<const ModelEntry*> walk;
        for (const auto& bucket : m_buckets) {
            for (const ModelEntry& entry : bucket) walk.push_back(&entry);
        }
        for (size_t i = 0; i < walk.size(); ++i) {
            if (!Exactly(walk[i]->key, key)) continue;
            const int64_t at = static_cast<int64_t>(i) + direction;
            if (at < 0 || at >= static_cast<int64_t>(walk.size())) return "none";
            return Describe(walk[static_cast<size_t>(at)]->key, walk[static_cast<size_t>(at)]->value);
        }
        return "none";
    }
    // The walk as find_first and find_next give it: a key whose kind word
    // carries marks matches nothing, so the walk ends after it.
    std::string WalkByFindNext() const {
        std::string text;
        for (const auto& bucket : m_buckets) {
            for (const ModelEntry& entry : bucket) {
                text += Describe(entry.key, entry.value);
                if (entry.key.kind != static_cast<uint32_t>(entry.key.Kind())) return text;
            }
        }
        return text;
    }
    std::string Last() const {
        for (auto bucket = m_buckets.rbegin(); bucket != m_buckets.rend(); ++bucket) {
            if (!bucket->empty()) return Describe(bucket->back().key, bucket->back().value);
        }
        return "none";
    }
    static bool Exactly(const CTaggedValue& stored, const CTaggedValue& key) {
        if (key.kind != static_cast<uint32_t>(stored.Kind())) return false;
        switch (stored.Kind()) {
            case KIND_REAL: return stored.real == key.real;
            case KIND_INT64: return stored.i64 == key.i64;
            case KIND_STRING:
                return std::strcmp(stored.str != nullptr ? stored.str : "", key.str != nullptr ? key.str : "") == 0;
            default: return false;
        }
    }
    size_t Size() const {
        size_t size = 0;
        for (const auto& bucket : m_buckets) size += bucket.size();
        return size;
    }

    static std::string Describe(const CTaggedValue& key, double value) {
        std::string text;
        if (key.Kind() == KIND_STRING) {
            text = "t:" + std::to_string(key.kind) + ":" + (key.str != nullptr ? key.str : "");
        } else {
            uint64_t bits;
            std::memcpy(&bits, &key.i64, sizeof bits);
            text = "r:" + std::to_string(key.kind) + ":" + std::to_string(bits);
        }
        return text + "=" + std::to_string(value) + "\n";
    }

private:
    std::vector<ModelEntry>& BucketOf(uint32_t hash) { return m_buckets[hash & (m_buckets.size() - 1)]; }

    std::vector<std::vector<ModelEntry>> m_buckets;
};

std::string DescribePair(const KeyValuePair* pair) {
    return pair != nullptr ? MapModel::Describe(pair->key, pair->value.real) : "none";
}

std::string WalkOf(const CDS_Dictionary& map) {
    std::string text;
    map.ForEachPair([&](const KeyValuePair& pair) { text += MapModel::Describe(pair.key, pair.value.real); });
    return text;
}

// Every key is found with the model's value, or missing where the model has
// none, and the walk is the model's.
void ExpectFindsAndWalkAsTheModel(const CDS_Dictionary& map, MapModel& model,
                                  const std::vector<dstest::Value>& keys, const std::string& when) {
    for (const dstest::Value& key : keys) {
        const KeyValuePair* found = map.Find(&key.v);
        const ModelEntry* expected = model.Find(key.v);
        ASSERT_EQ(found != nullptr, expected != nullptr) << when << ": " << MapModel::Describe(key.v, 0);
        if (found != nullptr) { ASSERT_EQ(found->value.real, expected->value) << when << ": " << MapModel::Describe(key.v, 0); }
    }
    ASSERT_EQ(WalkOf(map), model.Walk()) << when;
}

void ExpectSizeFindsAndWalkAsTheModel(const CDS_Dictionary& map, MapModel& model,
                                      const std::vector<dstest::Value>& keys, const std::string& when) {
    ASSERT_EQ(static_cast<size_t>(map.Size()), model.Size()) << when;
    ExpectFindsAndWalkAsTheModel(map, model, keys, when);
}

// Keys of both kinds, with the reals whose matching is special: 0 and -0 are
// two keys, a NaN key never matches, not even itself.
class KeyUniverse {
public:
    explicit KeyUniverse(int32_t perKind) {
        for (int32_t i = 0; i < perKind; ++i) {
            CTaggedValue text = TaggedValue_Undefined();
            TaggedValue_SetString(&text, ("k" + std::to_string(i)).c_str());
            keys.push_back(text);
            keys.push_back(TaggedValue_Real(i * 0.5 + 1.0));
        }
        keys.push_back(TaggedValue_Real(0.0));
        keys.push_back(TaggedValue_Real(-0.0));
        keys.push_back(TaggedValue_Real(std::numeric_limits<double>::quiet_NaN()));
    }
    ~KeyUniverse() {
        for (CTaggedValue& key : keys) TaggedValue_Release(&key);
    }
    KeyUniverse(const KeyUniverse&) = delete;
    KeyUniverse& operator=(const KeyUniverse&) = delete;

    std::vector<CTaggedValue> keys;
};

class DsMapIndexTest : public dstest::DsFixture {};

// The map and the model take the same operations; every so often and at the
// end their walks, sizes and the entry each key finds must agree.
void RunSideBySide(uint32_t bucketCount, int32_t keysPerKind, int32_t steps, uint32_t seed) {
    const KeyUniverse universe(keysPerKind);
    CDS_Dictionary map(bucketCount);
    MapModel model(bucketCount);
    std::mt19937 random(seed);
    std::uniform_int_distribution<size_t> pickKey(0, universe.keys.size() - 1);
    std::uniform_int_distribution<int> pickOperation(0, 99);
    bool readTwice = false;
    for (int32_t step = 1; step <= steps; ++step) {
        const CTaggedValue& key = universe.keys[pickKey(random)];
        const double number = step;
        const CTaggedValue value = TaggedValue_Real(number);
        const int operation = pickOperation(random);
        // Grow first, so that the map spends most of the run well past the size
        // from which it looks keys up through its index.
        const bool growing = step < steps / 3;
        if (operation < (growing ? 70 : 30)) {
            ASSERT_EQ(map.Insert(&key, &value), model.Insert(key, number)) << "buckets " << bucketCount << ", step " << step;
        } else if (operation < (growing ? 80 : 45)) {
            map.Set(&key, &value);
            model.Set(key, number);
        } else if (operation < (growing ? 90 : 60)) {
            ASSERT_EQ(map.Replace(&key, &value), model.Replace(key, number)) << "buckets " << bucketCount << ", step " << step;
        } else if (operation < 98) {
            ASSERT_EQ(map.Delete(&key), model.Delete(key)) << "buckets " << bucketCount << ", step " << step;
        } else if (!readTwice && step > steps / 2) {
            // Reading a text that spells every pair twice: each key held by two
            // entries, the older one first in its bucket.
            readTwice = true;
            char* text = nullptr;
            map.WriteText(&text);
            const std::string twice = std::string(text) + "," + text;
            MemoryManager_FreeBlock(text);
            map.ReadText(twice.c_str());
            model.AppendWalkAgain();
        } else {
            KeyValuePair* found = map.Find(&key);
            ModelEntry* expected = model.Find(key);
            ASSERT_EQ(found != nullptr, expected != nullptr) << "buckets " << bucketCount << ", step " << step;
            if (found != nullptr) { ASSERT_EQ(found->value.real, expected->value) << "buckets " << bucketCount << ", step " << step; }
            // The walk's neighbours of the key, as find_next and find_previous give them.
            ASSERT_EQ(DescribePair(map.FindNextKey(&key)), model.Neighbour(key, 1)) << "step " << step;
            ASSERT_EQ(DescribePair(map.FindPreviousKey(&key)), model.Neighbour(key, -1)) << "step " << step;
            ASSERT_EQ(DescribePair(map.LastKey()), model.Last()) << "step " << step;
        }
        if (step % 2000 == 0 || step == steps) {
            ASSERT_EQ(static_cast<size_t>(map.Size()), model.Size()) << "buckets " << bucketCount << ", step " << step;
            ASSERT_EQ(WalkOf(map), model.Walk()) << "buckets " << bucketCount << ", step " << step;
        }
    }
    ASSERT_TRUE(readTwice);
    for (const CTaggedValue& key : universe.keys) {
        KeyValuePair* found = map.Find(&key);
        ModelEntry* expected = model.Find(key);
        ASSERT_EQ(found != nullptr, expected != nullptr);
        if (found != nullptr) { EXPECT_EQ(found->value.real, expected->value); }
    }
    // Deleting every key until none is left removes the entries of each key
    // oldest first and leaves the others in their places; only the NaN keys,
    // which nothing finds, stay.
    for (const CTaggedValue& key : universe.keys) {
        while (model.Delete(key)) ASSERT_TRUE(map.Delete(&key));
        ASSERT_FALSE(map.Delete(&key));
        if (key.kind == KIND_STRING && key.str[1] == '1') { ASSERT_EQ(WalkOf(map), model.Walk()); }
    }
    EXPECT_EQ(static_cast<size_t>(map.Size()), model.Size());
    EXPECT_EQ(WalkOf(map), model.Walk());
    map.ForEachPair([](const KeyValuePair& pair) { EXPECT_TRUE(std::isnan(pair.key.real)); });
}

TEST_F(DsMapIndexTest, ManyKeysWalkFindAndDeleteAsTheBucketsSay) {
    RunSideBySide(CDS_Dictionary::kDefaultBucketCount, 3000, 40000, 1);
    RunSideBySide(16, 1500, 30000, 2);
    RunSideBySide(1, 400, 8000, 3);
}

// A walk with find_first / find_next over a map of many keys visits the
// entries in walk order (stopping after a key that carries marks, which matches
// nothing); probes that carry marks, 0 and -0, 64-bit integers and a text key
// without text are matched by the exact test as a walk from the start would.
TEST_F(DsMapIndexTest, FindNextWalksEveryEntryAndMatchesKeysExactly) {
    CDS_Dictionary map(64);
    MapModel model(64);
    std::vector<dstest::Value> keys;
    for (int32_t i = 0; i < 3000; ++i) keys.emplace_back(("w" + std::to_string(i)).c_str());
    keys.push_back(dstest::Value::Marked(7.0, 0x80000000u));  // a marked real key
    // -0 only: with 0 beside it, find_next of the later of the two would lead
    // back to the entry after the earlier one, and the walk would never end.
    keys.push_back(dstest::Value(-0.0));
    keys.push_back(dstest::Value::Int64(42));
    CTaggedValue markedText = TaggedValue_Undefined();
    TaggedValue_SetString(&markedText, "marked");
    markedText.kind |= 0x40000000u;
    keys.push_back(dstest::Value::Raw(markedText));
    CTaggedValue noText{};
    noText.kind = KIND_STRING;
    noText.str = nullptr;
    keys.push_back(dstest::Value::Raw(noText));
    double number = 0;
    for (const dstest::Value& key : keys) {
        const CTaggedValue value = TaggedValue_Real(++number);
        map.Insert(&key.v, &value);
        model.Insert(key.v, number);
    }
    ASSERT_EQ(WalkOf(map), model.Walk());
    auto walkByFindNext = [&map] {
        std::string walked;
        for (const KeyValuePair* pair = map.FirstKey(); pair != nullptr; pair = map.FindNextKey(&pair->key)) {
            walked += DescribePair(pair);
        }
        return walked;
    };
    EXPECT_EQ(walkByFindNext(), model.WalkByFindNext());
    std::vector<dstest::Value> probes;
    probes.push_back(dstest::Value(7.0));  // the plain real finds the marked key
    probes.push_back(dstest::Value::Marked(7.0, 0x80000000u));  // a marked probe finds nothing
    probes.push_back(dstest::Value(0.0));
    probes.push_back(dstest::Value(-0.0));  // -0 equals 0 by value: the first of the two
    probes.push_back(dstest::Value::Int64(42));
    probes.push_back(dstest::Value("marked"));
    probes.push_back(dstest::Value(""));
    probes.push_back(dstest::Value("w2999"));
    probes.push_back(dstest::Value("absent"));
    for (const dstest::Value& probe : probes) {
        EXPECT_EQ(DescribePair(map.FindNextKey(&probe.v)), model.Neighbour(probe.v, 1));
        EXPECT_EQ(DescribePair(map.FindPreviousKey(&probe.v)), model.Neighbour(probe.v, -1));
    }
    EXPECT_EQ(DescribePair(map.LastKey()), model.Last());
    // Without the marked keys every entry is walked, and the texts are found
    // through the index.
    for (const size_t marked : {keys.size() - 2, size_t{3000}}) {
        ASSERT_TRUE(map.Delete(&keys[marked].v));
        ASSERT_TRUE(model.Delete(keys[marked].v));
    }
    EXPECT_EQ(walkByFindNext(), model.Walk());
    for (const dstest::Value& probe : probes) {
        EXPECT_EQ(DescribePair(map.FindNextKey(&probe.v)), model.Neighbour(probe.v, 1));
        EXPECT_EQ(DescribePair(map.FindPreviousKey(&probe.v)), model.Neighbour(probe.v, -1));
    }
}

TEST_F(DsMapIndexTest, NanKeysAddAnEntryEveryTimeAndAreNeverFound) {
    CDS_Dictionary map;
    const CTaggedValue nan = TaggedValue_Real(std::numeric_limits<double>::quiet_NaN());
    for (int32_t i = 0; i < 3 * CDS_Dictionary::kIndexedFrom; ++i) EXPECT_TRUE(map.Insert(&nan, &nan));
    EXPECT_EQ(map.Size(), 3 * CDS_Dictionary::kIndexedFrom);
    EXPECT_EQ(map.Find(&nan), nullptr);
    EXPECT_FALSE(map.Delete(&nan));
    const CTaggedValue zero = TaggedValue_Real(0.0), minusZero = TaggedValue_Real(-0.0);
    EXPECT_TRUE(map.Insert(&zero, &zero));
    EXPECT_TRUE(map.Insert(&minusZero, &minusZero));
    EXPECT_FALSE(map.Insert(&zero, &minusZero));
    EXPECT_TRUE(std::signbit(map.Find(&minusZero)->key.real));
    EXPECT_FALSE(std::signbit(map.Find(&zero)->key.real));
}

// A map of many keys written, read back into a map of the same bucket count
// and written again gives the same text; copying keeps it too.
TEST_F(DsMapIndexTest, TextFormOfManyKeysRoundTripsAndCopies) {
    CDS_Dictionary map;
    MapModel model(CDS_Dictionary::kDefaultBucketCount);
    for (int32_t i = 0; i < 20000; ++i) {
        dstest::Value key(("entry" + std::to_string(i)).c_str());
        dstest::Value value(static_cast<double>(i));
        map.Insert(&key.v, &value.v);
        model.Insert(key.v, i);
        if (i % 3 == 0) {
            dstest::Value old(("entry" + std::to_string(i / 2)).c_str());
            EXPECT_EQ(map.Delete(&old.v), model.Delete(old.v));
        }
    }
    ASSERT_EQ(WalkOf(map), model.Walk());
    char* text = nullptr;
    map.WriteText(&text);
    CDS_Dictionary read;
    read.ReadText(text);
    char* again = nullptr;
    read.WriteText(&again);
    EXPECT_STREQ(text, again);
    CDS_Dictionary copy;
    copy.Assign(&map);
    char* copied = nullptr;
    copy.WriteText(&copied);
    EXPECT_STREQ(text, copied);
    dstest::Value probe("entry19999");
    ASSERT_NE(read.Find(&probe.v), nullptr);
    EXPECT_EQ(read.Find(&probe.v)->value.real, 19999.0);
    MemoryManager_FreeBlock(text);
    MemoryManager_FreeBlock(again);
    MemoryManager_FreeBlock(copied);
}

// The bits of a real whose key hash is `target`, found among the patterns
// that differ from `base` only in the given bit positions: the hash of eight
// bytes is affine over GF(2), so this is a linear system. Null when none.
std::optional<uint64_t> BitsWithHash(uint64_t base, const std::vector<int>& freeBits, uint32_t target) {
    auto hashOf = [](uint64_t bits) {
        CTaggedValue value = TaggedValue_Real(0.0);
        std::memcpy(&value.i64, &bits, sizeof bits);
        return DsMap_HashKey(&value);
    };
    // basis[b]: a hash difference whose highest set bit is b, and the free
    // bits that give it.
    std::vector<std::pair<uint32_t, uint64_t>> basis(32, {0, 0});
    for (const int bit : freeBits) {
        uint32_t difference = hashOf(base ^ (uint64_t{1} << bit)) ^ hashOf(base);
        uint64_t flips = uint64_t{1} << bit;
        for (int b = 31; b >= 0 && difference != 0; --b) {
            if ((difference >> b & 1) == 0) continue;
            if (basis[b].first == 0) {
                basis[b] = {difference, flips};
                break;
            }
            difference ^= basis[b].first;
            flips ^= basis[b].second;
        }
    }
    uint32_t left = target ^ hashOf(base);
    uint64_t flips = 0;
    for (int b = 31; b >= 0; --b) {
        if ((left >> b & 1) == 0) continue;
        if (basis[b].first == 0) return std::nullopt;
        left ^= basis[b].first;
        flips ^= basis[b].second;
    }
    return base ^ flips;
}

uint32_t HashOfReal(double real) {
    const CTaggedValue key = TaggedValue_Real(real);
    return DsMap_HashKey(&key);
}

uint64_t BitsOf(double real) {
    uint64_t bits;
    std::memcpy(&bits, &real, sizeof bits);
    return bits;
}

double RealOf(uint64_t bits) {
    double real;
    std::memcpy(&real, &bits, sizeof real);
    return real;
}

// A whole number and a fraction below it, within `epsilon`, whose key hashes
// are equal: the fraction keeps the whole number's high bits and takes the
// 32 bits below its units.
std::pair<double, double> WholeAndFractionOfOneHash(double epsilon) {
    std::vector<int> fractionBits;
    for (int bit = 0; bit < 32; ++bit) fractionBits.push_back(bit);
    for (double whole = 1048577.0;; ++whole) {  // 2^20 + 1 on: bit 32 is the units
        const std::optional<uint64_t> bits = BitsWithHash(BitsOf(whole - 1.0), fractionBits, HashOfReal(whole));
        if (bits && whole - RealOf(*bits) < epsilon && RealOf(*bits) != whole - 1.0) return {whole, RealOf(*bits)};
    }
}

// Game code cannot tell how the index keeps its keys: a probe finds an entry
// of its hash that equals it within the epsilon whether the two are whole
// numbers, fractions or one of each, the oldest such entry of the bucket
// first, and a key replaced in place by one of the other sort is found again.
TEST_F(DsMapIndexTest, RealsOfOneHashWithinTheEpsilonMatchWholeOrNot) {
    const double savedEpsilon = g_MathEpsilon;
    g_MathEpsilon = 0.99;
    const auto [whole, fraction] = WholeAndFractionOfOneHash(g_MathEpsilon);
    const CTaggedValue wholeKey = TaggedValue_Real(whole), fractionKey = TaggedValue_Real(fraction);
    ASSERT_EQ(DsMap_HashKey(&wholeKey), DsMap_HashKey(&fractionKey));
    ASSERT_NE(whole, fraction);
    // Many keys around them, so that the map finds keys through its index.
    auto fillAround = [](CDS_Dictionary& map) {
        for (int32_t i = 0; i < 4 * CDS_Dictionary::kIndexedFrom; ++i) {
            const CTaggedValue key = TaggedValue_Real(i * 7.0), fractionOfKey = TaggedValue_Real(i * 7.0 + 3.5);
            map.Insert(&key, &key);
            map.Insert(&fractionOfKey, &fractionOfKey);
        }
    };
    for (const bool wholeStored : {true, false}) {
        CDS_Dictionary map;
        fillAround(map);
        const CTaggedValue& stored = wholeStored ? wholeKey : fractionKey;
        const CTaggedValue& other = wholeStored ? fractionKey : wholeKey;
        ASSERT_TRUE(map.Insert(&stored, &stored));
        ASSERT_NE(map.Find(&other), nullptr) << "whole stored: " << wholeStored;
        EXPECT_EQ(map.Find(&other)->key.real, stored.real);
        EXPECT_FALSE(map.Insert(&other, &other));
        // Set puts the probe's key into the entry: now the other sort.
        map.Set(&other, &other);
        ASSERT_NE(map.Find(&stored), nullptr);
        EXPECT_EQ(map.Find(&stored)->key.real, other.real);
        EXPECT_TRUE(map.Delete(&stored));
        EXPECT_EQ(map.Find(&other), nullptr);
        EXPECT_EQ(map.Find(&stored), nullptr);
    }
    // Both in one map (a text read): the older entry of the bucket is found and
    // deleted first, whichever sort the probe is.
    for (const bool wholeFirst : {true, false}) {
        CDS_Dictionary first, second, both;
        fillAround(first);
        const CTaggedValue& older = wholeFirst ? wholeKey : fractionKey;
        const CTaggedValue& newer = wholeFirst ? fractionKey : wholeKey;
        first.Insert(&older, &older);
        second.Insert(&newer, &newer);
        char* firstText = nullptr;
        char* secondText = nullptr;
        first.WriteText(&firstText);
        second.WriteText(&secondText);
        both.ReadText((std::string(firstText) + "," + secondText).c_str());
        MemoryManager_FreeBlock(firstText);
        MemoryManager_FreeBlock(secondText);
        for (const CTaggedValue* probe : {&wholeKey, &fractionKey}) {
            ASSERT_NE(both.Find(probe), nullptr);
            EXPECT_EQ(both.Find(probe)->key.real, older.real) << "whole first: " << wholeFirst;
        }
        EXPECT_TRUE(both.Delete(&newer));
        ASSERT_NE(both.Find(&older), nullptr);
        EXPECT_EQ(both.Find(&older)->key.real, newer.real);
        EXPECT_TRUE(both.Delete(&older));
        EXPECT_EQ(both.Find(&older), nullptr);
    }
    g_MathEpsilon = savedEpsilon;
}

// With an epsilon above 1 two whole numbers can be equal; when their hashes
// collide (a positive and a negative number here) a probe of one finds the
// other, as the bucket walk does.
TEST_F(DsMapIndexTest, WholeNumbersOfOneHashMatchUnderALargeEpsilon) {
    const double savedEpsilon = g_MathEpsilon;
    // Below -2^30 the units are bit 22, so the mantissa bits above it spell
    // the whole numbers down to -2^31.
    std::vector<int> integerBits;
    for (int bit = 22; bit < 52; ++bit) integerBits.push_back(bit);
    // The hash difference a sign and exponent make is fixed, and lies in what
    // those 30 bits can change for some exponents only: a power of two is
    // tried for each.
    double stored = 0, probe = 0;
    for (int exponent = 0; exponent < 31 && probe == 0; ++exponent) {
        const double whole = std::ldexp(1.0, exponent);
        const std::optional<uint64_t> bits = BitsWithHash(BitsOf(-1073741824.0), integerBits, HashOfReal(whole));
        if (!bits) continue;
        stored = whole;
        probe = RealOf(*bits);
    }
    ASSERT_LT(probe, 0.0);
    g_MathEpsilon = stored - probe + 1.0;
    CDS_Dictionary map;
    for (int32_t i = 0; i < 4 * CDS_Dictionary::kIndexedFrom; ++i) {
        dstest::Value key(("text" + std::to_string(i)).c_str());
        map.Insert(&key.v, &key.v);
    }
    const CTaggedValue storedKey = TaggedValue_Real(stored), probeKey = TaggedValue_Real(probe);
    ASSERT_EQ(DsMap_HashKey(&storedKey), DsMap_HashKey(&probeKey));
    ASSERT_TRUE(map.Insert(&storedKey, &storedKey));
    ASSERT_NE(map.Find(&probeKey), nullptr);
    EXPECT_EQ(map.Find(&probeKey)->key.real, stored);
    EXPECT_FALSE(map.Insert(&probeKey, &probeKey));
    EXPECT_TRUE(map.Delete(&probeKey));
    EXPECT_EQ(map.Size(), 4 * CDS_Dictionary::kIndexedFrom);
    g_MathEpsilon = savedEpsilon;
}

// `count` steps of find_next from find_first, against the rule they follow:
// the step from an entry goes to the entry after the first one of the walk
// whose key equals its key exactly, so after the later of two entries of one
// key the walk goes back to the entry after the earlier.
void ExpectFindNextStepsFollowTheWalk(const CDS_Dictionary& map, size_t count, const char* what) {
    std::vector<const KeyValuePair*> walk;
    map.ForEachPair([&](const KeyValuePair& pair) { walk.push_back(&pair); });
    auto expectedAfter = [&](const KeyValuePair* pair) -> const KeyValuePair* {
        for (size_t i = 0; i < walk.size(); ++i) {
            if (MapModel::Exactly(walk[i]->key, pair->key)) return i + 1 < walk.size() ? walk[i + 1] : nullptr;
        }
        return nullptr;
    };
    const KeyValuePair* pair = map.FirstKey();
    for (size_t step = 0; step < count && pair != nullptr; ++step) {
        const KeyValuePair* expected = expectedAfter(pair);
        const KeyValuePair* next = map.FindNextKey(&pair->key);
        ASSERT_EQ(next, expected) << what << ", step " << step;
        pair = next;
    }
}

// The walk's steps keep to that rule however two entries came to hold one key.
TEST_F(DsMapIndexTest, FindNextStepsFromTheFirstEntryOfAKeyHeldTwice) {
    const double savedEpsilon = g_MathEpsilon;
    auto fill = [](CDS_Dictionary& map) {
        for (int32_t i = 0; i < 4 * CDS_Dictionary::kIndexedFrom; ++i) {
            const CTaggedValue key = TaggedValue_Real(i + 0.25);
            map.Insert(&key, &key);
        }
    };
    const CTaggedValue five = TaggedValue_Real(5.0);
    {
        // Without a positive epsilon a real equals nothing, itself included.
        CDS_Dictionary map;
        fill(map);
        g_MathEpsilon = 0.0;
        map.Insert(&five, &five);
        map.Insert(&five, &five);
        g_MathEpsilon = savedEpsilon;
        ASSERT_EQ(map.Size(), 4 * CDS_Dictionary::kIndexedFrom + 2);
        ExpectFindNextStepsFollowTheWalk(map, 3 * map.Size(), "no epsilon");
        CDS_Dictionary copy;
        copy.Assign(&map);
        ExpectFindNextStepsFollowTheWalk(copy, 3 * copy.Size(), "copy");
    }
    {
        // A text that spells the pairs twice.
        CDS_Dictionary map;
        fill(map);
        char* text = nullptr;
        map.WriteText(&text);
        map.ReadText((std::string(text) + "," + text).c_str());
        MemoryManager_FreeBlock(text);
        ExpectFindNextStepsFollowTheWalk(map, 3 * map.Size(), "text read");
    }
    {
        // A key set in place to the value of a later entry of its bucket.
        g_MathEpsilon = 0.99;
        const auto [whole, fraction] = WholeAndFractionOfOneHash(g_MathEpsilon);
        const CTaggedValue wholeKey = TaggedValue_Real(whole), fractionKey = TaggedValue_Real(fraction);
        CDS_Dictionary map;
        fill(map);
        g_MathEpsilon = 1e-9;
        map.Insert(&fractionKey, &fractionKey);
        map.Insert(&wholeKey, &wholeKey);
        g_MathEpsilon = 0.99;
        map.Set(&wholeKey, &wholeKey);
        g_MathEpsilon = savedEpsilon;
        ASSERT_EQ(map.Size(), 4 * CDS_Dictionary::kIndexedFrom + 2);
        ExpectFindNextStepsFollowTheWalk(map, 3 * map.Size(), "set in place");
    }
    g_MathEpsilon = savedEpsilon;
}

// A map large enough for the index to keep whole numbers in runs: adds,
// deletes, a text read that doubles every pair, and more deletes find and
// walk as the buckets say.
TEST_F(DsMapIndexTest, RunsOfWholeNumbersInALargeIndexFindAndDeleteAsTheBucketsSay) {
    CDS_Dictionary map;
    MapModel model(CDS_Dictionary::kDefaultBucketCount);
    auto key = [](int32_t i) { return TaggedValue_Real(i % 5 == 4 ? i * 16.0 : i - 20000.0); };
    constexpr int32_t kKeys = 40000;
    for (int32_t i = 0; i < kKeys; ++i) {
        const CTaggedValue k = key(i);
        ASSERT_EQ(map.Insert(&k, &k), model.Insert(k, k.real));
    }
    for (int32_t i = 0; i < kKeys; i += 3) {
        const CTaggedValue k = key(i);
        ASSERT_EQ(map.Delete(&k), model.Delete(k)) << i;
    }
    char* text = nullptr;
    map.WriteText(&text);
    map.ReadText((std::string(text) + "," + text).c_str());
    MemoryManager_FreeBlock(text);
    model.AppendWalkAgain();
    ASSERT_EQ(WalkOf(map), model.Walk());
    for (int32_t i = 0; i < kKeys; i += 2) {
        const CTaggedValue k = key(i);
        ASSERT_EQ(map.Delete(&k), model.Delete(k)) << i;
    }
    for (int32_t i = 0; i < kKeys; ++i) {
        const CTaggedValue k = key(i);
        const KeyValuePair* found = map.Find(&k);
        const ModelEntry* expected = model.Find(k);
        ASSERT_EQ(found != nullptr, expected != nullptr) << i;
        const CTaggedValue replacement = TaggedValue_Real(i + 0.5);
        ASSERT_EQ(map.Replace(&k, &replacement), model.Replace(k, replacement.real)) << i;
    }
    EXPECT_EQ(WalkOf(map), model.Walk());
}

// Keys of every kind whose payloads hold the same bits: a real, a 64-bit
// integer, a 32-bit integer, a pointer and undefined, beside texts and whole
// numbers of the same bits' values. Entries of one key hash share a spread and
// a bucket, and only the kinds tell them apart; a map of them, past the sizes
// of the index and of the records, adds, finds, replaces and deletes as the
// model of its buckets does.
TEST_F(DsMapIndexTest, KeysOfEveryKindAndOneBitPatternAreToldApart) {
    std::vector<dstest::Value> keys;
    for (int32_t i = 0; i < 700; ++i) {
        const double real = i % 2 == 0 ? i : i + 0.5;
        CTaggedValue asReal = TaggedValue_Real(real);
        uint64_t bits;
        std::memcpy(&bits, &real, sizeof bits);
        keys.push_back(dstest::Value::Raw(asReal));
        keys.push_back(dstest::Value::Int64(static_cast<int64_t>(bits)));
        CTaggedValue raw{};
        raw.kind = KIND_INT32;
        raw.i64 = static_cast<int64_t>(bits);
        keys.push_back(dstest::Value::Raw(raw));
        raw.kind = KIND_POINTER;
        keys.push_back(dstest::Value::Raw(raw));
        keys.push_back(dstest::Value::Int64(i + 1));
        keys.emplace_back(std::to_string(i).c_str());
    }
    CTaggedValue undefined{};
    undefined.kind = KIND_UNDEFINED;
    keys.push_back(dstest::Value::Raw(undefined));

    CDS_Dictionary map;
    MapModel model(CDS_Dictionary::kDefaultBucketCount);
    double number = 0;
    for (const dstest::Value& key : keys) {
        const CTaggedValue value = TaggedValue_Real(++number);
        ASSERT_EQ(map.Insert(&key.v, &value), model.Insert(key.v, number)) << number;
        ASSERT_FALSE(map.Insert(&key.v, &value)) << number;
    }
    ASSERT_EQ(static_cast<size_t>(map.Size()), model.Size());
    ASSERT_EQ(model.Size(), keys.size());
    auto expectAsTheModel = [&](const char* when) { ExpectFindsAndWalkAsTheModel(map, model, keys, when); };
    expectAsTheModel("filled");
    for (size_t i = 0; i < keys.size(); i += 2) {
        const CTaggedValue value = TaggedValue_Real(-static_cast<double>(i));
        ASSERT_EQ(map.Replace(&keys[i].v, &value), model.Replace(keys[i].v, -static_cast<double>(i)));
    }
    expectAsTheModel("replaced");
    for (size_t i = 0; i < keys.size(); i += 3) ASSERT_EQ(map.Delete(&keys[i].v), model.Delete(keys[i].v)) << i;
    expectAsTheModel("deleted");
}

std::string g_SavedFile;

bool KeepFile(const char*, const void* data, int32_t size) {
    g_SavedFile.assign(static_cast<const char*>(data), static_cast<size_t>(size));
    return true;
}

uint8_t* GiveFile(const char*, int32_t* size) {
    *size = static_cast<int32_t>(g_SavedFile.size());
    auto* block = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint32_t>(g_SavedFile.size() + 1), true));
    std::memcpy(block, g_SavedFile.data(), g_SavedFile.size());
    return block;
}

const DsSecureMapServices kJsonInMemory = {Json_SecureMapEncode, Json_SecureMapDecode, KeepFile, GiveFile};

// The secure file of a map of many keys: the tag, then the base64 of its JSON,
// whose members come in the walk order; loading it gives the same walk.
TEST_F(DsMapIndexTest, SecureFileOfManyKeysFollowsTheWalk) {
    DsSecureMap_SetServices(&kJsonInMemory);
    const int32_t handle = NewMap();
    CDS_Dictionary& map = *DsMap_Get(handle);
    MapModel model(CDS_Dictionary::kDefaultBucketCount);
    for (int32_t i = 0; i < 6000; ++i) {
        dstest::Value key(("s" + std::to_string(i * 7 % 6000)).c_str());
        dstest::Value value(static_cast<double>(i));
        map.Insert(&key.v, &value.v);
        model.Insert(key.v, i);
        if (i % 4 == 1) {
            dstest::Value old(("s" + std::to_string(i * 3 % 6000)).c_str());
            EXPECT_EQ(map.Delete(&old.v), model.Delete(old.v));
        }
    }
    dstest::Call(F_DsMapSecureSave, Args(handle, "many.dat"));
    char* tag = DsMap_SecureTag();
    ASSERT_GT(g_SavedFile.size(), size_t{kDsSecureTagLength});
    EXPECT_EQ(g_SavedFile.substr(0, kDsSecureTagLength), tag);
    MemoryManager_FreeBlock(tag);
    char* json = Json_SecureMapEncode(&map);
    const int64_t jsonLength = static_cast<int64_t>(std::strlen(json));
    std::string base64(static_cast<size_t>(Base64_EncodedSize(jsonLength)), '\0');
    Base64_Encode(json, static_cast<int32_t>(jsonLength), base64.data());
    EXPECT_EQ(g_SavedFile.substr(kDsSecureTagLength), base64.c_str());
    // The members' order in the JSON text is the model's walk.
    std::string order, expected;
    for (const char* at = std::strstr(json, "\"s"); at != nullptr; at = std::strstr(at + 1, "\"s")) {
        order += std::string(at + 1, std::strchr(at + 1, '"')) + "\n";
    }
    map.ForEachPair([&](const KeyValuePair& pair) { expected += std::string(pair.key.str) + "\n"; });
    EXPECT_EQ(WalkOf(map), model.Walk());
    EXPECT_EQ(order, expected);
    MemoryManager_FreeBlock(json);

    dstest::Value loaded = dstest::Call(F_DsMapSecureLoad, Args("many.dat"));
    ASSERT_EQ(loaded.v.kind, KIND_REAL);
    const CDS_Dictionary* back = DsMap_Get(static_cast<int32_t>(loaded.v.real));
    ASSERT_NE(back, nullptr);
    std::string backOrder;
    back->ForEachPair([&](const KeyValuePair& pair) { backOrder += std::string(pair.key.str) + "\n"; });
    EXPECT_EQ(backOrder, expected);
    DsSecureMap_SetServices(nullptr);
    std::string().swap(g_SavedFile);
}

// The texts every part of the letters' hash reads: none, fewer than four
// letters, four to seven, eight to sixteen, longer and far longer; bytes above
// 127; texts that differ from another in one letter at the start, the middle
// or the end, or only by a letter more; the missing text beside the empty
// one; and a text key whose kind word carries a mark beside the plain text of
// its letters. A map of them (past the sizes of the index and of the records)
// finds, replaces, deletes and walks as the model of its buckets does.
TEST_F(DsMapIndexTest, TextKeysOfEveryLengthAndByteAreFoundByTheirLetters) {
    std::vector<std::string> texts;
    for (const size_t length : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 24, 31, 32, 33, 100, 1000}) {
        std::string base;
        for (size_t i = 0; i < length; ++i) base += static_cast<char>('a' + (i * 7 + length) % 26);
        texts.push_back(base);
        texts.push_back(base + "x");
        if (length == 0) continue;
        for (const size_t at : {size_t{0}, length / 2, length - 1}) {
            std::string changed = base;
            changed[at] = static_cast<char>(changed[at] == 'Q' ? 'R' : 'Q');
            texts.push_back(changed);
            changed[at] = static_cast<char>(0xC3);
            texts.push_back(changed);
            changed[at] = static_cast<char>(0xFF);
            texts.push_back(changed);
        }
    }
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    std::vector<dstest::Value> keys;
    for (const std::string& text : texts) keys.emplace_back(text.c_str());
    for (int32_t i = 0; i < 1200; ++i) keys.emplace_back(("filler" + std::to_string(i)).c_str());
    CTaggedValue noText{};
    noText.kind = KIND_STRING;
    noText.str = nullptr;
    keys.push_back(dstest::Value::Raw(noText));
    CTaggedValue markedText = TaggedValue_Undefined();
    TaggedValue_SetString(&markedText, "abc");
    markedText.kind |= 0x40000000u;
    keys.push_back(dstest::Value::Raw(markedText));
    keys.emplace_back("abc");

    CDS_Dictionary map;
    MapModel model(CDS_Dictionary::kDefaultBucketCount);
    double number = 0;
    for (const dstest::Value& key : keys) {
        const CTaggedValue value = TaggedValue_Real(++number);
        ASSERT_EQ(map.Insert(&key.v, &value), model.Insert(key.v, number)) << number;
    }
    // Probes: every key, every key with a letter more, and other copies of the
    // texts (a probe holds its own block, never the entry's).
    std::vector<dstest::Value> probes;
    for (const dstest::Value& key : keys) {
        if (key.v.kind != KIND_STRING) continue;
        const std::string text = key.v.str != nullptr ? key.v.str : "";
        probes.emplace_back(text.c_str());
        probes.emplace_back((text + "?").c_str());
    }
    probes.push_back(dstest::Value::Raw(noText));
    auto expectAsTheModel = [&](const char* when) {
        for (const dstest::Value& probe : probes) {
            const KeyValuePair* found = map.Find(&probe.v);
            const ModelEntry* expected = model.Find(probe.v);
            ASSERT_EQ(found != nullptr, expected != nullptr) << when << ": " << DescribePair(found);
            if (found != nullptr) { ASSERT_EQ(found->value.real, expected->value) << when; }
        }
        ASSERT_EQ(WalkOf(map), model.Walk()) << when;
    };
    expectAsTheModel("filled");
    for (size_t i = 0; i < probes.size(); i += 7) {
        EXPECT_EQ(DescribePair(map.FindNextKey(&probes[i].v)), model.Neighbour(probes[i].v, 1));
        EXPECT_EQ(DescribePair(map.FindPreviousKey(&probes[i].v)), model.Neighbour(probes[i].v, -1));
    }
    for (size_t i = 0; i < probes.size(); i += 3) {
        const CTaggedValue value = TaggedValue_Real(-static_cast<double>(i));
        ASSERT_EQ(map.Replace(&probes[i].v, &value), model.Replace(probes[i].v, -static_cast<double>(i)));
    }
    expectAsTheModel("replaced");
    for (size_t i = 1; i < probes.size(); i += 2) ASSERT_EQ(map.Delete(&probes[i].v), model.Delete(probes[i].v));
    expectAsTheModel("deleted");
    for (size_t i = 1; i < probes.size(); i += 4) {
        const CTaggedValue value = TaggedValue_Real(0.5);
        map.Set(&probes[i].v, &value);
        model.Set(probes[i].v, 0.5);
    }
    expectAsTheModel("set again");
}

// Keys the index keeps at one spread: texts whose letters' hash is the same,
// and texts beside the whole numbers their spread is that of. Only the keys'
// comparison tells them apart, and each is found, deleted and walked as the
// model of the buckets has it.
TEST_F(DsMapIndexTest, KeysOfOneSpreadAreToldApartByTheirComparison) {
    // Texts that end in a letter spread by the hash of all their letters,
    // texts that end in a digit by the letters before it and the digit: both
    // sorts are looked for.
    std::vector<std::pair<std::string, std::string>> twinTexts;
    for (const char* end : {"x", ""}) {
        std::unordered_map<uint32_t, std::string> textOfSpread;
        const size_t enough = twinTexts.size() + 6;
        for (int32_t i = 0; i < 400000 && twinTexts.size() < enough; ++i) {
            std::string text = "c" + std::to_string(i) + end;
            const auto [at, added] = textOfSpread.emplace(DsMapIndex::SpreadOfText(text.c_str()), text);
            if (!added) twinTexts.emplace_back(at->second, text);
        }
    }
    std::unordered_map<uint32_t, int32_t> wholeOfSpread;
    for (int32_t whole = 0; whole < 400000; ++whole) wholeOfSpread.emplace(DsMapIndex::SpreadOfWhole(whole), whole);
    std::vector<std::pair<std::string, int32_t>> textBesideWhole;
    for (const char* end : {"x", ""}) {
        const size_t enough = textBesideWhole.size() + 6;
        for (int32_t i = 0; i < 1000000 && textBesideWhole.size() < enough; ++i) {
            std::string text = "n" + std::to_string(i) + end;
            const auto at = wholeOfSpread.find(DsMapIndex::SpreadOfText(text.c_str()));
            if (at != wholeOfSpread.end()) textBesideWhole.emplace_back(text, at->second);
        }
    }
    ASSERT_GE(twinTexts.size(), 4u);
    ASSERT_GE(textBesideWhole.size(), 4u);

    for (const int32_t filler : {40, 1500}) {
        CDS_Dictionary map;
        MapModel model(CDS_Dictionary::kDefaultBucketCount);
        for (int32_t i = 0; i < filler; ++i) {
            dstest::Value key(("f" + std::to_string(i)).c_str());
            map.Insert(&key.v, &key.v);
            model.Insert(key.v, 0);
        }
        std::vector<std::pair<dstest::Value, dstest::Value>> pairs;
        for (const auto& [first, second] : twinTexts) pairs.emplace_back(dstest::Value(first.c_str()), dstest::Value(second.c_str()));
        for (const auto& [text, whole] : textBesideWhole) pairs.emplace_back(dstest::Value(text.c_str()), dstest::Value(whole));
        double number = 0;
        for (auto& [first, second] : pairs) {
            const CTaggedValue value = TaggedValue_Real(++number);
            ASSERT_TRUE(map.Insert(&first.v, &value));
            model.Insert(first.v, number);
            // The other key of the spread is not there yet.
            ASSERT_EQ(map.Find(&second.v), nullptr) << DescribePair(map.Find(&second.v));
            ASSERT_FALSE(map.Delete(&second.v));
        }
        for (auto& [first, second] : pairs) {
            const CTaggedValue value = TaggedValue_Real(++number);
            ASSERT_TRUE(map.Insert(&second.v, &value));
            model.Insert(second.v, number);
        }
        ASSERT_EQ(WalkOf(map), model.Walk());
        for (auto& [first, second] : pairs) {
            for (const dstest::Value* key : {&first, &second}) {
                ASSERT_NE(map.Find(&key->v), nullptr);
                EXPECT_EQ(map.Find(&key->v)->value.real, model.Find(key->v)->value);
                EXPECT_EQ(DescribePair(map.FindNextKey(&key->v)), model.Neighbour(key->v, 1));
            }
        }
        // The first of each spread goes; the second is still found, the first not.
        for (auto& [first, second] : pairs) {
            ASSERT_TRUE(map.Delete(&first.v));
            model.Delete(first.v);
            ASSERT_EQ(map.Find(&first.v), nullptr);
            ASSERT_NE(map.Find(&second.v), nullptr);
            EXPECT_EQ(map.Find(&second.v)->value.real, model.Find(second.v)->value);
        }
        EXPECT_EQ(WalkOf(map), model.Walk());
    }
}

// A map grown past the size where its index keeps whole numbers in runs
// (2^17 slots), with deletes between every doubling: whole and
// fractional reals, 64-bit integers of the reals' own bits (one key hash and
// bucket, another kind), short texts and long ones that differ only past a
// shared prefix of 200 letters. After each round and after a churn that
// deletes half the keys and adds them again, every key finds its own entry
// (or none) and the walk is the buckets' order, as the model says.
TEST_F(DsMapIndexTest, GrowsPastTheRunsWithDeletesBetweenAndWalksAsTheBuckets) {
    const std::string prefix(200, 'p');
    auto makeKey = [&prefix](int32_t i) {
        const double real = i % 5 == 1 ? i + 0.25 : i;
        uint64_t bits;
        std::memcpy(&bits, &real, sizeof bits);
        switch (i % 5) {
            case 0:
            case 1: return dstest::Value(real);
            case 2: return dstest::Value::Int64(static_cast<int64_t>(bits));
            case 3: return dstest::Value(("k" + std::to_string(i)).c_str());
            default: return dstest::Value((prefix + std::to_string(i)).c_str());
        }
    };
    std::vector<dstest::Value> keys;
    CDS_Dictionary map;
    MapModel model(CDS_Dictionary::kDefaultBucketCount);
    auto expectAsTheModel = [&](const std::string& when) { ExpectSizeFindsAndWalkAsTheModel(map, model, keys, when); };
    double number = 0;
    int32_t round = 0;
    for (const int32_t roundEnd : {40, 1100, 9000, 30000, 70000}) {
        for (auto i = static_cast<int32_t>(keys.size()); i < roundEnd; ++i) {
            keys.push_back(makeKey(i));
            const CTaggedValue value = TaggedValue_Real(++number);
            ASSERT_EQ(map.Insert(&keys.back().v, &value), model.Insert(keys.back().v, number)) << i;
        }
        for (size_t i = static_cast<size_t>(round % 3); i < keys.size(); i += 3) {
            ASSERT_EQ(map.Delete(&keys[i].v), model.Delete(keys[i].v)) << i;
        }
        expectAsTheModel("round " + std::to_string(++round));
    }
    ASSERT_GE(map.IndexBytes(), size_t{1} << 19);  // 2^17 slots or more
    for (size_t i = 0; i < keys.size(); i += 2) ASSERT_EQ(map.Delete(&keys[i].v), model.Delete(keys[i].v)) << i;
    for (size_t i = 0; i < keys.size(); i += 4) {
        const CTaggedValue value = TaggedValue_Real(++number);
        ASSERT_EQ(map.Insert(&keys[i].v, &value), model.Insert(keys[i].v, number)) << i;
    }
    for (size_t i = 1; i < keys.size(); i += 6) {
        const CTaggedValue value = TaggedValue_Real(-static_cast<double>(i));
        ASSERT_EQ(map.Replace(&keys[i].v, &value), model.Replace(keys[i].v, -static_cast<double>(i))) << i;
    }
    expectAsTheModel("churned");
}

// A text that ends in a digit spreads by the letters before it and that
// digit: the ten texts of one name that differ in their last digit take ten
// neighbouring spreads, and a missing text spreads as the empty one.
TEST_F(DsMapIndexTest, TextsOfANameAndACounterSpreadInRunsOfTheirLastDigit) {
    for (const std::string name : {"enemy1", "", "key00", "12345678901234567890123"}) {
        const uint32_t first = DsMapIndex::SpreadOfText((name + "0").c_str());
        for (int32_t digit = 1; digit <= 9; ++digit) {
            EXPECT_EQ(DsMapIndex::SpreadOfText((name + std::to_string(digit)).c_str()), first + static_cast<uint32_t>(digit))
                << name;
        }
    }
    EXPECT_EQ(DsMapIndex::SpreadOfText(nullptr), DsMapIndex::SpreadOfText(""));
    EXPECT_NE(DsMapIndex::SpreadOfText("key10") >> DsMapIndex::kWholeRunBits,
              DsMapIndex::SpreadOfText("key20") >> DsMapIndex::kWholeRunBits);
}

// The run after a text's (which a find in counter order fetches ahead) is
// that of the letters before its last digit counted up by one in decimal:
// 9s carry, a counter of 9s alone or no counter at all gains a digit, leading
// zeros keep their width, and a digit before a letter is not the counter's.
// Texts that do not end in a digit have no next run, nor do those whose
// letters before the last digit are more than 62.
TEST_F(DsMapIndexTest, TheRunAfterATextsRunIsThatOfItsCounterCountedUp) {
    const std::string nines(39, '9');
    const std::string longest(62, '9');
    const std::pair<std::string, std::string> nextRuns[] = {
        {"key1234", "key124"},      {"key1299", "key130"},  {"key0", "key1"},
        {"key9", "key1"},           {"key99", "key10"},     {"key999", "key100"},
        {"key09", "key1"},          {"key0095", "key010"},  {"9", "1"},
        {"0", "1"},                 {"123", "13"},          {"99", "10"},
        {"a9b9", "a9b1"},           {"9z95", "9z10"},       {"enemy_12", "enemy_2"},
        {"1" + nines, "2" + std::string(38, '0')},          {nines + "7", "1" + std::string(39, '0')},
        {longest + "3", "1" + std::string(62, '0')},
    };
    for (const auto& [text, next] : nextRuns) {
        uint32_t spread = 0;
        ASSERT_TRUE(DsMapIndex::SpreadOfNextRun(text.c_str(), &spread)) << text;
        EXPECT_EQ(spread, DsMapIndex::SpreadOfText((next + "0").c_str())) << text << " -> " << next;
    }
    for (const std::string& text : std::vector<std::string>{"", "key", "key9x", "9 ", longest + "93"}) {
        uint32_t spread = 0;
        EXPECT_FALSE(DsMapIndex::SpreadOfNextRun(text.c_str(), &spread)) << text;
    }
    uint32_t spread = 0;
    EXPECT_FALSE(DsMapIndex::SpreadOfNextRun(nullptr, &spread));
}

// Texts of a name and a counter in a map large enough for the index to keep
// runs (2^17 slots and more), used in counter order as game code does: the
// same counters with leading zeros, texts of digits only, counters past 32
// bits and past 64, beside texts that end in a letter, whole numbers, the
// empty text and the missing one. Finds, replaces and deletes in order (and
// finds after deletes in order, where later entries have moved up), a text
// read that holds every pair twice (each key then found at its older entry)
// and deletes after it go as the model of the buckets says.
TEST_F(DsMapIndexTest, CountedTextsInALargeIndexFindAndDeleteInOrderAsTheBucketsSay) {
    const std::string longDigits(40, '7');
    auto makeKey = [&longDigits](int32_t i) {
        const int32_t n = i / 9;
        switch (i % 9) {
            case 0: return dstest::Value(("enemy" + std::to_string(n)).c_str());
            case 1: return dstest::Value(("enemy0" + std::to_string(n)).c_str());
            case 2: return dstest::Value(("enemy00" + std::to_string(n)).c_str());
            case 3: return dstest::Value(std::to_string(n).c_str());
            case 4: return dstest::Value(("big" + std::to_string(4294967290ll + n)).c_str());
            case 5: return dstest::Value(("id" + longDigits + std::to_string(n)).c_str());
            case 6: return dstest::Value(("enemy" + std::to_string(n) + "x").c_str());
            case 7: return dstest::Value(static_cast<double>(n));
            default: return dstest::Value(("0" + std::to_string(n)).c_str());
        }
    };
    constexpr int32_t kKeys = 80000;
    std::vector<dstest::Value> keys;
    for (int32_t i = 0; i < kKeys; ++i) keys.push_back(makeKey(i));
    keys.emplace_back("");
    CTaggedValue noText{};
    noText.kind = KIND_STRING;
    noText.str = nullptr;
    keys.push_back(dstest::Value::Raw(noText));
    CDS_Dictionary map;
    MapModel model(CDS_Dictionary::kDefaultBucketCount);
    auto expectAsTheModel = [&](const std::string& when) { ExpectSizeFindsAndWalkAsTheModel(map, model, keys, when); };
    double number = 0;
    for (const dstest::Value& key : keys) {
        const CTaggedValue value = TaggedValue_Real(++number);
        ASSERT_EQ(map.Insert(&key.v, &value), model.Insert(key.v, number)) << MapModel::Describe(key.v, 0);
    }
    ASSERT_GE(map.IndexBytes(), size_t{1} << 20);  // 2^17 slots or more
    expectAsTheModel("filled");
    for (size_t i = 0; i < keys.size(); i += 2) {
        const CTaggedValue value = TaggedValue_Real(-static_cast<double>(i));
        ASSERT_EQ(map.Replace(&keys[i].v, &value), model.Replace(keys[i].v, -static_cast<double>(i))) << i;
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i % 9 < 3 || i % 7 == 0) { ASSERT_EQ(map.Delete(&keys[i].v), model.Delete(keys[i].v)) << i; }
    }
    expectAsTheModel("deleted in order");
    char* text = nullptr;
    map.WriteText(&text);
    map.ReadText((std::string(text) + "," + text).c_str());
    MemoryManager_FreeBlock(text);
    model.AppendWalkAgain();
    expectAsTheModel("read twice");
    for (size_t i = 0; i < keys.size(); i += 3) ASSERT_EQ(map.Delete(&keys[i].v), model.Delete(keys[i].v)) << i;
    expectAsTheModel("older entries deleted");
    for (size_t i = 0; i < keys.size(); ++i) {
        while (model.Delete(keys[i].v)) ASSERT_TRUE(map.Delete(&keys[i].v)) << i;
        ASSERT_FALSE(map.Delete(&keys[i].v)) << i;
        if (i % 5000 == 0) { ASSERT_EQ(WalkOf(map), model.Walk()) << i; }
    }
    EXPECT_EQ(map.Size(), 0);
}

// The text of one pair, as a map writes it.
std::string PairText(const CTaggedValue& key, double value) {
    CDS_Dictionary one;
    const CTaggedValue v = TaggedValue_Real(value);
    one.Insert(&key, &v);
    char* text = nullptr;
    one.WriteText(&text);
    std::string pair = text;
    MemoryManager_FreeBlock(text);
    return pair;
}

// A map of one bucket read from a text that spells keys twice, large enough
// for the index to keep runs. Three neighbouring keys a, b, c of one run are
// spelled a, a, c, b, c: the second a is pushed into b's home, b after the
// first c, and the second c lands in the slot after b. Found in order, each
// key still gives its first entry (the first c), though the slot after the
// one found last holds a c too.
TEST_F(DsMapIndexTest, KeysHeldTwiceAndFoundInOrderGiveTheirFirstEntry) {
    auto expectFirstEntries = [](const std::vector<dstest::Value>& fillers, const dstest::Value (&abc)[3]) {
        std::string text;
        {
            CDS_Dictionary filled;
            for (const dstest::Value& filler : fillers) filled.Insert(&filler.v, &filler.v);
            char* written = nullptr;
            filled.WriteText(&written);
            text = written;
            MemoryManager_FreeBlock(written);
        }
        const auto& [a, b, c] = abc;
        for (const auto& [key, value] : {std::pair{&a, 1.0}, {&a, 2.0}, {&c, 3.0}, {&b, 4.0}, {&c, 5.0}}) {
            text += "," + PairText(key->v, value);
        }
        CDS_Dictionary map(1);
        map.ReadText(text.c_str());
        ASSERT_GE(map.IndexBytes(), size_t{1} << 20);  // 2^17 slots or more
        for (int32_t round = 0; round < 2; ++round) {
            ASSERT_NE(map.Find(&a.v), nullptr);
            EXPECT_EQ(map.Find(&a.v)->value.real, 1.0);
            ASSERT_NE(map.Find(&b.v), nullptr);
            EXPECT_EQ(map.Find(&b.v)->value.real, 4.0);
            ASSERT_NE(map.Find(&c.v), nullptr);
            EXPECT_EQ(map.Find(&c.v)->value.real, 3.0);
            // The same finds once each, in order.
            ASSERT_EQ(map.Find(&a.v)->value.real, 1.0);
            ASSERT_EQ(map.Find(&b.v)->value.real, 4.0);
            ASSERT_EQ(map.Find(&c.v)->value.real, 3.0);
            // Asking whether keys are held twice looks, and finds them twice.
            EXPECT_TRUE(map.ExactTwinsPossible());
        }
        ASSERT_TRUE(map.Delete(&c.v));
        ASSERT_EQ(map.Find(&a.v)->value.real, 1.0);
        ASSERT_EQ(map.Find(&b.v)->value.real, 4.0);
        ASSERT_EQ(map.Find(&c.v)->value.real, 5.0);
    };
    std::vector<dstest::Value> wholes;
    for (int32_t i = 0; i < 70000; ++i) wholes.emplace_back(static_cast<double>(i));
    const dstest::Value wholeRun[3] = {dstest::Value(100004.0), dstest::Value(100005.0), dstest::Value(100006.0)};
    expectFirstEntries(wholes, wholeRun);
    std::vector<dstest::Value> texts;
    for (int32_t i = 0; i < 70000; ++i) texts.emplace_back(("t" + std::to_string(i)).c_str());
    const dstest::Value textRun[3] = {dstest::Value("t100004"), dstest::Value("t100005"), dstest::Value("t100006")};
    expectFirstEntries(texts, textRun);
}

}  // namespace
