// Walks of maps large enough to read ahead (DsMapWalk): every step gives what
// a plain walk of the buckets would give at that moment, while the map changes
// under the walk, from keys that are not the last one given, from deleted keys
// and from keys of another kind; and the text form stays what it was.
#include "DsMapTestSupport.h"
#include "core/Base64.h"
#include "core/Sha1.h"
#include "ds/DsMap.h"
#include "ds/DsMapWalk.h"
#include "ds/DsResultMaps.h"
#include "ds/DsValues.h"
#include "files/JsonFunctions.h"

#include "gtest/gtest.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using dstest::Value;

class DsMapWalkTest : public dstest::DsFixture {};

// Large enough to read ahead; 24,576 keys, whose text the digests below hold.
constexpr int32_t kLarge = 3 * DsMapWalk::kAheadFrom / 2;
static_assert(kLarge == 24576);

// Key i: every third a text, every seventh of the rest a fraction, else a
// whole number; values alternate between texts and reals.
Value KeyOf(int32_t i) {
    if (i % 3 == 0) return Value(("k" + std::to_string(i)).c_str());
    if (i % 7 == 0) return Value(i + 0.25);
    return Value(static_cast<double>(i));
}

Value ValueOf(int32_t i) {
    if (i % 2 == 0) return Value(("v" + std::to_string(i * 31)).c_str());
    return Value(i * 1.5);
}

void Fill(CDS_Dictionary& map, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const Value key = KeyOf(i);
        const Value value = ValueOf(i);
        map.Insert(&key.v, &value.v);
    }
}

Value CopyOf(const CTaggedValue& value) {
    Value copy;
    TaggedValue_Copy(&copy.v, &value);
    return copy;
}

// The order of a plain walk of the buckets, read from the buckets themselves.
std::vector<const KeyValuePair*> BucketOrder(const CDS_Dictionary& map) {
    std::vector<const KeyValuePair*> order;
    const Hash<KeyValuePair>& entries = map.Entries();
    for (uint32_t bucket = 0; bucket <= entries.Mask(); ++bucket) {
        for (const HashEntry<KeyValuePair>* entry = entries.Bucket(bucket).first; entry != nullptr; entry = entry->next) {
            order.push_back(entry->value);
        }
    }
    return order;
}

// find_first, then find_next with a copy of each key given, as game code walks.
std::vector<const KeyValuePair*> StepOrder(const CDS_Dictionary& map) {
    std::vector<const KeyValuePair*> order;
    for (const KeyValuePair* pair = map.FirstKey(); pair != nullptr;) {
        order.push_back(pair);
        const Value key = CopyOf(pair->key);
        pair = map.FindNextKey(&key.v);
    }
    return order;
}

// A new text key whose entry goes to the given bucket of a map of the default count.
Value NewKeyInBucket(uint32_t bucket, int32_t* made) {
    for (;;) {
        Value key(("b" + std::to_string((*made)++)).c_str());
        if ((DsMap_HashKey(&key.v) & (CDS_Dictionary::kDefaultBucketCount - 1)) == bucket) return key;
    }
}

uint32_t BucketOfKey(const CTaggedValue& key) {
    return DsMap_HashKey(&key) & (CDS_Dictionary::kDefaultBucketCount - 1);
}

TEST_F(DsMapWalkTest, StepsAndVisitsFollowTheBuckets) {
    for (const int32_t count : {100, DsMapWalk::kAheadFrom - 1, kLarge}) {
        CDS_Dictionary map;
        Fill(map, count);
        const std::vector<const KeyValuePair*> buckets = BucketOrder(map);
        ASSERT_EQ(buckets.size(), static_cast<size_t>(count));
        EXPECT_EQ(StepOrder(map), buckets) << count << " keys";
        std::vector<const KeyValuePair*> visited;
        map.ForEachPair([&](const KeyValuePair& pair) { visited.push_back(&pair); });
        EXPECT_EQ(visited, buckets) << count << " keys";
        EXPECT_EQ(StepOrder(map), buckets) << count << " keys, walked a second time";
    }
}

// At random steps the map changes near the walk (the entry just before the
// one given, the one after it, entries a little or far ahead, new keys, values
// replaced); each next step must be the entry after the current one in the
// buckets as they are then.
TEST_F(DsMapWalkTest, StepsFollowTheMapWhileItChanges) {
    CDS_Dictionary map;
    Fill(map, kLarge);
    std::mt19937 random(62);
    std::vector<const KeyValuePair*> order = BucketOrder(map);
    std::unordered_map<const KeyValuePair*, size_t> place;
    auto reread = [&] {
        order = BucketOrder(map);
        place.clear();
        for (size_t i = 0; i < order.size(); ++i) place[order[i]] = i;
    };
    reread();
    auto deleteAt = [&](size_t at) {
        const Value key = CopyOf(order[at]->key);
        ASSERT_TRUE(map.Delete(&key.v));
    };
    int32_t added = 0;
    int32_t changes = 0;
    size_t steps = 0;
    const char* lastChange = "none";
    for (const KeyValuePair* pair = map.FirstKey(); pair != nullptr; ++steps) {
        const Value key = CopyOf(pair->key);
        if (random() % 24 == 0) {
            const size_t at = place.at(pair);
            switch (random() % 9) {
                case 0:
                    lastChange = "delete the one before";
                    if (at > 0) deleteAt(at - 1);
                    break;
                case 1:
                    lastChange = "delete the next one";
                    if (at + 1 < order.size()) deleteAt(at + 1);
                    break;
                case 2:
                    lastChange = "delete one a little ahead";
                    if (at + 40 < order.size()) deleteAt(at + 1 + random() % 39);
                    break;
                case 3: {
                    lastChange = "delete one anywhere else";
                    const size_t other = random() % order.size();
                    if (other != at) deleteAt(other);
                    break;
                }
                case 4: {
                    lastChange = "add a text";
                    const Value text(("new" + std::to_string(added++)).c_str());
                    map.Insert(&text.v, &text.v);
                    break;
                }
                case 5: {
                    lastChange = "add a number";
                    const Value number(1e6 + added++);
                    map.Insert(&number.v, &number.v);
                    break;
                }
                case 6: {
                    lastChange = "add a key to the current bucket";
                    const Value text = NewKeyInBucket(BucketOfKey(pair->key), &added);
                    map.Insert(&text.v, &text.v);
                    break;
                }
                case 7: {
                    lastChange = "add a key to a bucket a little ahead";
                    const Value text = NewKeyInBucket((BucketOfKey(pair->key) + 1 + random() % 8) % 4096, &added);
                    map.Insert(&text.v, &text.v);
                    break;
                }
                default: {
                    lastChange = "replace the value";
                    const Value value("replaced");
                    map.Replace(&key.v, &value.v);
                    break;
                }
            }
            reread();
            ++changes;
        }
        const size_t at = place.at(pair);
        const KeyValuePair* expected = at + 1 < order.size() ? order[at + 1] : nullptr;
        pair = map.FindNextKey(&key.v);
        ASSERT_EQ(pair, expected) << "step " << steps << " after " << changes << " changes, last: " << lastChange;
    }
    EXPECT_GT(changes, 500);
}

TEST_F(DsMapWalkTest, StepsFromAKeyNotGivenLast) {
    CDS_Dictionary map;
    Fill(map, kLarge);
    const std::vector<const KeyValuePair*> order = BucketOrder(map);
    const KeyValuePair* pair = map.FirstKey();
    for (int step = 0; step < 300; ++step) {
        const Value key = CopyOf(pair->key);
        pair = map.FindNextKey(&key.v);
    }
    ASSERT_EQ(pair, order[300]);
    for (const size_t from : {size_t{50}, size_t{51}, size_t{5000}, size_t{299}, size_t{4999}, order.size() - 1}) {
        const Value key = CopyOf(order[from]->key);
        const KeyValuePair* expected = from + 1 < order.size() ? order[from + 1] : nullptr;
        EXPECT_EQ(map.FindNextKey(&key.v), expected) << "from " << from;
    }
    // find_previous and find_first in between: the next step follows the key given.
    const Value at7000 = CopyOf(order[7000]->key);
    EXPECT_EQ(map.FindPreviousKey(&at7000.v), order[6999]);
    EXPECT_EQ(map.FindNextKey(&at7000.v), order[7001]);
    EXPECT_EQ(map.FirstKey(), order[0]);
    const Value at7001 = CopyOf(order[7001]->key);
    EXPECT_EQ(map.FindNextKey(&at7001.v), order[7002]);
}

TEST_F(DsMapWalkTest, StepsFromDeletedKeys) {
    CDS_Dictionary map;
    Fill(map, kLarge);
    std::vector<const KeyValuePair*> order = BucketOrder(map);
    const KeyValuePair* pair = map.FirstKey();
    for (int step = 0; step < 1000; ++step) {
        const Value key = CopyOf(pair->key);
        pair = map.FindNextKey(&key.v);
    }
    const Value current = CopyOf(order[1000]->key);
    const Value before = CopyOf(order[999]->key);
    ASSERT_TRUE(map.Delete(&current.v));
    EXPECT_EQ(map.FindNextKey(&current.v), nullptr) << "the deleted key itself";
    EXPECT_EQ(map.FindNextKey(&before.v), order[1001]) << "the one before the deleted key";
    // The entry the walk lists next goes before it is given.
    const Value next = CopyOf(order[1002]->key);
    ASSERT_TRUE(map.Delete(&next.v));
    const Value at1001 = CopyOf(order[1001]->key);
    EXPECT_EQ(map.FindNextKey(&at1001.v), order[1003]);
    // The entry the walk holds goes, and a new key may be made in its record:
    // a step from the new key must not go on with the old walk.
    const Value held = CopyOf(order[1003]->key);
    ASSERT_TRUE(map.Delete(&held.v));
    const Value fresh("fresh");
    map.Insert(&fresh.v, &fresh.v);
    order = BucketOrder(map);
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i]->key.Kind() == KIND_STRING && std::string(order[i]->key.str) == "fresh") {
            EXPECT_EQ(map.FindNextKey(&fresh.v), i + 1 < order.size() ? order[i + 1] : nullptr);
        }
    }
}

// The pool makes a new entry in the lowest free record: a walk held on an
// entry that goes (or on a map cleared and filled with other keys, when the
// heap gives the cleared records back) must not go on from the new entry made
// where it was.
TEST_F(DsMapWalkTest, NewEntriesInTheRecordsOfAHeldWalkStartAfresh) {
    CDS_Dictionary map;
    Fill(map, kLarge);
    std::vector<const KeyValuePair*> order = BucketOrder(map);
    const KeyValuePair* pair = map.FirstKey();
    for (int step = 0; step < 3000; ++step) {
        const Value key = CopyOf(pair->key);
        pair = map.FindNextKey(&key.v);
    }
    const KeyValuePair* held = pair;
    const Value heldKey = CopyOf(held->key);
    ASSERT_TRUE(map.Delete(&heldKey.v));
    // New keys fill the free records lowest first: at most a chunk's worth
    // of them reaches the held one.
    const KeyValuePair* made = nullptr;
    Value fresh;
    for (int32_t i = 0; i < 4096 && made != held; ++i) {
        fresh = Value(("fresh" + std::to_string(i)).c_str());
        map.Insert(&fresh.v, &fresh.v);
        made = map.Find(&fresh.v);
    }
    ASSERT_EQ(made, held) << "a new entry takes the freed record";
    order = BucketOrder(map);
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        if (order[i] == made) {
            EXPECT_EQ(map.FindNextKey(&fresh.v), order[i + 1]);
        }
    }
    pair = map.FirstKey();

    for (int step = 0; step < 3000; ++step) {
        const Value key = CopyOf(pair->key);
        pair = map.FindNextKey(&key.v);
    }
    const KeyValuePair* beforeClear = pair;
    map.Clear();
    for (int32_t i = 0; i < kLarge; ++i) {
        const Value key = KeyOf(i + 11);
        map.Insert(&key.v, &key.v);
    }
    order = BucketOrder(map);
    // Whether a record of the cleared map holds a new entry is the heap's choice.
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        if (order[i] != beforeClear) continue;
        const Value key = CopyOf(order[i]->key);
        EXPECT_EQ(map.FindNextKey(&key.v), order[i + 1]);
    }
    EXPECT_EQ(StepOrder(map), order);
}

// A key equal to the one given last by value but of another kind, or a real
// within the epsilon, matches nothing exactly; the walk then goes on from
// the key of the right kind.
TEST_F(DsMapWalkTest, KeysOfAnotherKindDoNotGoOnWithTheWalk) {
    CDS_Dictionary map;
    for (int32_t i = 0; i < kLarge; ++i) {
        const Value key(static_cast<double>(i));
        map.Insert(&key.v, &key.v);
    }
    const Value text7("7");
    map.Insert(&text7.v, &text7.v);
    const std::vector<const KeyValuePair*> order = BucketOrder(map);
    size_t fiveAt = 0;
    size_t text7At = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i]->key.kind == KIND_REAL && order[i]->key.real == 5.0) fiveAt = i;
        if (order[i]->key.kind == KIND_STRING) text7At = i;
    }
    const Value five(5.0);
    ASSERT_NE(map.FindNextKey(&five.v), nullptr);  // the walk now holds the real 5
    const Value int5 = Value::Int64(5);
    const Value text5("5");
    const Value nearFive(5.0 + 1e-9);
    EXPECT_EQ(map.FindNextKey(&int5.v), nullptr);
    EXPECT_EQ(map.FindNextKey(&text5.v), nullptr);
    EXPECT_EQ(map.FindNextKey(&nearFive.v), nullptr) << "walk keys match reals by value exactly";
    const Value number7(7.0);
    size_t number7At = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i]->key.kind == KIND_REAL && order[i]->key.real == 7.0) number7At = i;
    }
    ASSERT_NE(map.FindNextKey(&number7.v), nullptr);
    EXPECT_EQ(map.FindNextKey(&text7.v), text7At + 1 < order.size() ? order[text7At + 1] : nullptr);
    EXPECT_EQ(map.FindNextKey(&number7.v), number7At + 1 < order.size() ? order[number7At + 1] : nullptr);
    EXPECT_EQ(map.FindNextKey(&five.v), order[fiveAt + 1]);
}

// Clear, a copy and a text read remake the entries: a walk held before goes on
// from the new entries only.
TEST_F(DsMapWalkTest, StepsAfterTheMapIsRemade) {
    CDS_Dictionary map;
    Fill(map, kLarge);
    const KeyValuePair* pair = map.FirstKey();
    for (int step = 0; step < 100; ++step) {
        const Value key = CopyOf(pair->key);
        pair = map.FindNextKey(&key.v);
    }
    const Value held = CopyOf(pair->key);
    CDS_Dictionary source;
    Fill(source, kLarge + 10);
    map.Assign(&source);
    std::vector<const KeyValuePair*> order = BucketOrder(map);
    EXPECT_EQ(StepOrder(map), order) << "after a copy";
    char* text = nullptr;
    source.WriteText(&text);
    map.ReadText(text);
    MemoryManager_FreeBlock(text);
    order = BucketOrder(map);
    EXPECT_EQ(StepOrder(map), order) << "after a text read";
    map.Clear();
    EXPECT_EQ(map.FindNextKey(&held.v), nullptr);
    Fill(map, kLarge);
    EXPECT_EQ(StepOrder(map), BucketOrder(map)) << "after clear and a new fill";
}

// The secure file kept in memory.
std::string g_File;

bool KeepFile(const char*, const void* data, int32_t size) {
    g_File.assign(static_cast<const char*>(data), static_cast<size_t>(size));
    return true;
}

uint8_t* GiveFile(const char*, int32_t* size) {
    *size = static_cast<int32_t>(g_File.size());
    auto* block = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint32_t>(g_File.size() + 1), true));
    std::memcpy(block, g_File.data(), g_File.size());
    return block;
}

std::string DigestOf(const char* text) {
    Sha1Context context{};
    Sha1_Reset(context);
    Sha1_Input(context, text, static_cast<uint32_t>(std::strlen(text)));
    Sha1_Result(context);
    char hex[41];
    Sha1_ToHex(context, hex);
    return hex;
}

// The text of maps of mixed keys and values as the format has always been
// written (its length and SHA-1), and read back into the same text.
TEST_F(DsMapWalkTest, TextFormOfLargeMapsIsUnchanged) {
    struct Case {
        int32_t keys;
        size_t length;
        const char* digest;
    };
    for (const Case& c : {Case{10000, 218601, "efe30c23f938e85690de55b5c6e7161c0149daef"},
                          Case{kLarge, 567265, "fde6e7d63d7b52804ffb022a8f1c31da4dc10983"}}) {
        CDS_Dictionary map;
        Fill(map, c.keys);
        char* text = nullptr;
        map.WriteText(&text);
        EXPECT_EQ(std::strlen(text), c.length) << c.keys << " keys";
        EXPECT_EQ(DigestOf(text), c.digest) << c.keys << " keys";
        CDS_Dictionary copy;
        copy.ReadText(text);
        char* again = nullptr;
        copy.WriteText(&again);
        EXPECT_STREQ(again, text) << c.keys << " keys, read back";
        MemoryManager_FreeBlock(again);
        MemoryManager_FreeBlock(text);
    }
}

// Keys whose JSON names cannot repeat (texts that spell no number beside
// whole numbers) with values of every plain kind: texts with escapes, reals
// with fractions that round, negative ones, a map and a list nested.
void FillForJson(CDS_Dictionary& map, int32_t count, const Value& nestedMap, const Value& nestedList) {
    for (int32_t i = 0; i < count; ++i) {
        const Value key = i % 3 == 0 ? Value(("k/" + std::to_string(i)).c_str()) : Value(i * 7.0 - 5000);
        Value value;
        switch (i % 5) {
            case 0: value = Value(("v\"" + std::to_string(i * 31) + "\n").c_str()); break;
            case 1: value = Value(i / 7.0); break;
            case 2: value = Value(-i * 1.0000005); break;
            case 3: value = Value(i * 1e12 + 0.0078125); break;
            default: value = CopyOf(i % 2 == 0 ? nestedMap.v : nestedList.v); break;
        }
        map.Insert(&key.v, &value.v);
    }
}

// The JSON text and the secure file of large maps as the encoder has always
// written them (the digests of json-c's text, taken before the map wrote its
// JSON itself), and the file read back into a map of the same walk.
TEST_F(DsMapWalkTest, JsonAndSecureFileOfLargeMapsAreUnchanged) {
    const int32_t innerHandle = DsMap_Create();
    const Value innerKey("inner");
    const Value innerValue(2.5);
    DsMap_Get(innerHandle)->Insert(&innerKey.v, &innerValue.v);
    Value nestedMap(static_cast<double>(innerHandle));
    nestedMap.v.kind |= kDsMarkMap;
    Value nestedList(12345.0);  // names no list: null
    nestedList.v.kind |= kDsMarkList;
    struct Case {
        int32_t keys;
        size_t length;
        const char* digest;
    };
    for (const Case& c : {Case{1000, 24124, "32ef71852d7519aea4ed128502bd3b06a9089779"},
                          Case{kLarge, 650984, "4acde234c61aec8d89b9eea1167c97ad76a4d244"}}) {
        const int32_t handle = DsMap_Create();
        CDS_Dictionary& map = *DsMap_Get(handle);
        FillForJson(map, c.keys, nestedMap, nestedList);
        char* json = Json_SecureMapEncode(&map);
        ASSERT_NE(json, nullptr);
        EXPECT_EQ(std::strlen(json), c.length) << c.keys << " keys";
        EXPECT_EQ(DigestOf(json), c.digest) << c.keys << " keys";

        const DsSecureMapServices inMemory = {Json_SecureMapEncode, Json_SecureMapDecode, KeepFile, GiveFile};
        DsSecureMap_SetServices(&inMemory);
        CTaggedValue args[2] = {TaggedValue_Real(handle), TaggedValue_Undefined()};
        TaggedValue_SetString(&args[1], "large.dat");
        CTaggedValue result = TaggedValue_Undefined();
        F_DsMapSecureSave(result, nullptr, nullptr, 2, args);
        char* tag = DsMap_SecureTag();
        EXPECT_EQ(g_File.substr(0, kDsSecureTagLength), tag);
        MemoryManager_FreeBlock(tag);
        std::string base64(static_cast<size_t>(Base64_EncodedSize(static_cast<int64_t>(std::strlen(json)))), '\0');
        Base64_Encode(json, static_cast<int32_t>(std::strlen(json)), base64.data());
        EXPECT_EQ(g_File.substr(kDsSecureTagLength), base64.c_str()) << c.keys << " keys";
        F_DsMapSecureLoad(result, nullptr, nullptr, 1, &args[1]);
        const CDS_Dictionary* back = DsMap_Get(static_cast<int32_t>(result.real));
        ASSERT_NE(back, nullptr);
        // Every member but the nulls (the missing list) comes back.
        int32_t nulls = 0;
        for (int32_t i = 0; i < c.keys; ++i) nulls += i % 5 == 4 && i % 2 != 0;
        EXPECT_EQ(back->Size(), c.keys - nulls) << c.keys << " keys, loaded";
        MemoryManager_FreeBlock(json);
        // A file cut short anywhere, or with its tag or body changed, loads nothing and leaves nothing.
        const std::string whole = g_File;
        const int32_t mapsBefore = DsMap_Table().count;
        int32_t live = 0;
        for (int32_t i = 0; i < mapsBefore; ++i) live += DsMap_Table().items[i] != nullptr;
        std::vector<std::string> damaged;
        // (The last few letters of base64 may be padding: a cut there leaves the JSON whole.)
        for (const size_t cut : {size_t{0}, size_t{79}, size_t{80}, size_t{81}, whole.size() / 2, whole.size() - 5}) {
            damaged.push_back(whole.substr(0, cut));
        }
        damaged.push_back(whole);
        damaged.back()[3] = damaged.back()[3] == 'a' ? 'b' : 'a';
        damaged.push_back(whole);
        damaged.back()[kDsSecureTagLength + 1] = '*';  // the body's base64 no longer spells "{ "
        for (const std::string& file : damaged) {
            g_File = file;
            F_DsMapSecureLoad(result, nullptr, nullptr, 1, &args[1]);
            EXPECT_TRUE(result.kind == KIND_REAL && result.real == -1.0) << file.size() << " bytes";
            int32_t liveNow = 0;
            for (int32_t i = 0; i < DsMap_Table().count; ++i) liveNow += DsMap_Table().items[i] != nullptr;
            EXPECT_EQ(liveNow, live) << file.size() << " bytes";
        }
        TaggedValue_Release(&args[1]);
        DsSecureMap_SetServices(nullptr);
        std::string().swap(g_File);
    }
}

// A text read may spell a key twice; the map looks once whether it did. A
// read without twins walks and writes its JSON as any map does, one with
// twins (the same text, the same real, 0 beside -0) steps from the first of
// them; churn after the read keeps the walk the buckets' order.
TEST_F(DsMapWalkTest, ReadMapsWithAndWithoutTwins) {
    CDS_Dictionary source;
    Fill(source, kLarge);
    char* text = nullptr;
    source.WriteText(&text);
    const std::string plain = text;
    MemoryManager_FreeBlock(text);
    struct Case {
        const char* what;
        std::string text;
        bool twins;
        const char* twinText;  // the key held twice, when a text
        double twinReal;       // else this real, when not 0
    };
    const Case cases[] = {
        {"no twins", plain, false, nullptr, 0},
        {"a text twice", plain + ",1:6B33:3FF0", true, "k3", 0},    // "k3", which Fill holds
        {"a real twice", plain + ",0:4000:3FF0", true, nullptr, 2},  // 2, which Fill holds
        {"0 and -0", "0::3FF0,0:80:4000," + plain, true, nullptr, 0},
        {"a small map", "1:61:3FF0,1:62:4000", false, nullptr, 0},
        {"a small map twice", "1:61:3FF0,1:61:4000", true, "a", 0},
    };
    for (const Case& c : cases) {
        CDS_Dictionary map;
        map.ReadText(c.text.c_str());
        EXPECT_EQ(map.ExactTwinsPossible(), c.twins) << c.what;
        if (!c.twins) {
            EXPECT_EQ(StepOrder(map), BucketOrder(map)) << c.what;
            continue;
        }
        if (c.twinText == nullptr && c.twinReal == 0) continue;
        // find_next from either twin steps from the first entry of its key.
        const Value twin = c.twinText != nullptr ? Value(c.twinText) : Value(c.twinReal);
        const std::vector<const KeyValuePair*> order = BucketOrder(map);
        std::vector<size_t> held;
        for (size_t i = 0; i < order.size(); ++i) {
            if (TaggedValue_Equals(&order[i]->key, &twin.v)) held.push_back(i);
        }
        ASSERT_EQ(held.size(), 2u) << c.what;
        const KeyValuePair* after = held[0] + 1 < order.size() ? order[held[0] + 1] : nullptr;
        for (const size_t at : held) {
            // The twin given last by a step (from a key held once), then a step from it.
            if (at > 0 && at - 1 != held[0]) {
                const Value before = CopyOf(order[at - 1]->key);
                EXPECT_EQ(map.FindNextKey(&before.v), order[at]) << c.what;
            }
            const Value key = CopyOf(order[at]->key);
            EXPECT_EQ(map.FindNextKey(&key.v), after) << c.what;
        }
    }
    // Churn after a read without twins.
    CDS_Dictionary map;
    map.ReadText(plain.c_str());
    EXPECT_FALSE(map.ExactTwinsPossible());
    int32_t made = 0;
    for (int32_t i = 0; i < kLarge; i += 5) {
        const Value gone = KeyOf(i);
        map.Delete(&gone.v);
        const Value key = NewKeyInBucket(static_cast<uint32_t>(i) % CDS_Dictionary::kDefaultBucketCount, &made);
        const Value value(1.0);
        map.Insert(&key.v, &value.v);
    }
    EXPECT_EQ(StepOrder(map), BucketOrder(map)) << "after churn";
    EXPECT_FALSE(map.ExactTwinsPossible());
}

}  // namespace
