/*
 * Exercises the ds_map built-ins by calling the registered routines with prepared argument values,
 * then checking the returned value, the captured error console and the map's hex text. That text
 * lists the pairs in walk order, so one string comparison covers keys, values and bucket order
 * together. The walk and text tests rest on known key hashes, which fix the bucket each key falls
 * in. Some tests look straight into the map and list tables for what the built-ins do not show,
 * such as nesting marks and bucket counts. The secure save and load tests swap file access and
 * JSON for in-memory fakes, which must be installed before a call and removed afterwards.
 */
#include "DsMapTestSupport.h"
#include "code/ArgReaders.h"
#include "core/Base64.h"
#include "ds/DsList.h"
#include "ds/DsMap.h"
#include "ds/DsValues.h"

#include "gtest/gtest.h"

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

using dstest::IsReal;
using dstest::IsText;
using dstest::IsUndefined;
using dstest::Call;
using dstest::Value;

class DsMapTest : public dstest::DsFixture {
protected:
    // The keys of the map in walk order, through find_first / find_next.
    static std::vector<std::string> WalkKeys(int32_t map) {
        // The loop ends at the first key that is not a text. That is normally the undefined value
        // after the last key, but a real or 64-bit key would end it too, so this suits maps with
        // text keys only.
        std::vector<std::string> keys;
        Value key = Call(F_DsMapFindFirst, Args(map));
        while (key.v.kind == KIND_STRING) {
            keys.push_back(key.Text());
            // Value cannot be copied, so the key is moved into the argument list. Its text has to
            // be saved before this point, because the move leaves key undefined until the next
            // result is assigned.
            Value current = std::move(key);
            key = Call(F_DsMapFindNext, Args(map, std::move(current)));
        }
        return keys;
    }

    // Values follow the position in the list: {"a", "b", "c", "x", "z"} stores 1, 2, 3, 4 and 5.
    // Later expectations such as "z" being 5 depend on this.
    static void AddAll(int32_t map, std::initializer_list<const char*> keys) {
        double value = 1.0;
        for (const char* key : keys) Call(F_DsMapAdd, Args(map, key, value++));
    }
};

// Key hashes (CRC-32 from all ones, no final inversion) and their buckets:
// "a" 0x174841BC (4096: 444, 16: 12), "b" 0x8E411006 (6, 6), "c" 0xF9462090
// (144, 0), "x" 0x7323E97C (2428, 12), "z" 0x9D2D8850 (2128, 0).

TEST_F(DsMapTest, AddKeepsReplaceChangesSetKeepsItsPlace) {
    const int32_t map = NewMap();
    EXPECT_TRUE(IsReal(Call(F_DsMapAdd, Args(map, "a", 1.0)).v, 1.0));
    // The result starts as a text, so a 0 here proves the routine wrote it rather than left it
    // alone.
    EXPECT_TRUE(IsReal(Call(F_DsMapAdd, Args(map, "a", 2.0), Value("old")).v, 0.0));
    EXPECT_TRUE(IsReal(Call(F_DsMapFindValue, Args(map, "a")).v, 1.0));
    EXPECT_TRUE(IsReal(Call(F_DsMapReplace, Args(map, "a", 3.0)).v, 1.0));
    EXPECT_TRUE(IsReal(Call(F_DsMapFindValue, Args(map, "a")).v, 3.0));
    EXPECT_TRUE(IsReal(Call(F_DsMapReplace, Args(map, "b", 2.0)).v, 0.0)) << "replace of an absent key adds";
    Call(F_DsMapAdd, Args(map, "c", "v"));
    // Walk order is by bucket, b (6), c (144), a (444), not by insertion. The leading digit gives
    // the kinds: 1 is a text key with a real value, 3 is text for both. Reals are written as
    // big-endian bytes without trailing zero bytes, so 2.0 becomes 40 and 3.0 becomes 4008.
    EXPECT_EQ(MapText(map), "1:62:40,3:63:76,1:61:4008");

    Call(F_DsMapSet, Args(map, "b", "w"));
    // Only the pair for "b" changes: its kind digit goes from 1 to 3 because the value is now a
    // text, and 77 is "w".
    EXPECT_EQ(MapText(map), "3:62:77,3:63:76,1:61:4008");
    EXPECT_TRUE(IsReal(Call(F_DsMapSize, Args(map)).v, 3.0));
    EXPECT_TRUE(IsReal(Call(F_DsMapEmpty, Args(map)).v, 0.0));
    EXPECT_TRUE(NoErrors());
}

TEST_F(DsMapTest, SetPreAndSetPostHandBackValues) {
    const int32_t map = NewMap();
    EXPECT_TRUE(IsText(Call(F_DsMapSetPost, Args(map, "k", "new")).v, "new")) << "absent: the new value";
    EXPECT_TRUE(IsText(Call(F_DsMapSetPost, Args(map, "k", "newer")).v, "new")) << "present: the old value";
    EXPECT_TRUE(IsReal(Call(F_DsMapSetPre, Args(map, "k", 5.0)).v, 5.0));
    EXPECT_TRUE(IsReal(Call(F_DsMapFindValue, Args(map, "k")).v, 5.0));
    EXPECT_TRUE(IsReal(Call(F_DsMapSize, Args(map)).v, 1.0));

    // No map has handle 9. The pre form still hands back the new value, while the post form leaves
    // the result as it was; each reports the missing map once.
    EXPECT_TRUE(IsReal(Call(F_DsMapSetPre, Args(9.0, "k", 7.0)).v, 7.0)) << "copied before the handle check";
    EXPECT_TRUE(IsText(Call(F_DsMapSetPost, Args(9.0, "k", 7.0), Value("as given")).v, "as given"));
    EXPECT_EQ(ErrorCount(kMissing), 2);
}

// A real 1 and the text "1" are separate keys, and so are 0.0 and -0.0, although C++ compares
// those two as equal. NaN differs even from itself, so each add with it makes another pair that no
// lookup by key can reach. That gives six pairs from six adds.
TEST_F(DsMapTest, KeysMatchByKindAndExactPayload) {
    const int32_t map = NewMap();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(IsReal(Call(F_DsMapAdd, Args(map, 1.0, "real")).v, 1.0));
    EXPECT_TRUE(IsReal(Call(F_DsMapAdd, Args(map, "1", "text")).v, 1.0));
    EXPECT_TRUE(IsReal(Call(F_DsMapAdd, Args(map, 0.0, "zero")).v, 1.0));
    EXPECT_TRUE(IsReal(Call(F_DsMapAdd, Args(map, -0.0, "minus zero")).v, 1.0));
    EXPECT_TRUE(IsReal(Call(F_DsMapAdd, Args(map, nan, "n1")).v, 1.0));
    EXPECT_TRUE(IsReal(Call(F_DsMapAdd, Args(map, nan, "n2")).v, 1.0)) << "a NaN key never matches";
    EXPECT_TRUE(IsReal(Call(F_DsMapSize, Args(map)).v, 6.0));
    EXPECT_TRUE(IsReal(Call(F_DsMapExists, Args(map, nan)).v, 0.0));
    EXPECT_TRUE(IsText(Call(F_DsMapFindValue, Args(map, 1.0)).v, "real"));
    EXPECT_TRUE(IsText(Call(F_DsMapFindValue, Args(map, "1")).v, "text"));
    EXPECT_TRUE(IsText(Call(F_DsMapFindValue, Args(map, -0.0)).v, "minus zero"));
    // An absent key overwrites the result with undefined; the initial 4.0 must not survive.
    EXPECT_TRUE(IsUndefined(Call(F_DsMapFindValue, Args(map, "absent"), Value(4.0)).v));

    // Deleting 0.0 must leave -0.0 in place, and deleting an absent key changes nothing, so five
    // of the six pairs remain.
    Call(F_DsMapDelete, Args(map, 0.0));
    EXPECT_TRUE(IsReal(Call(F_DsMapExists, Args(map, 0.0)).v, 0.0));
    EXPECT_TRUE(IsReal(Call(F_DsMapExists, Args(map, -0.0)).v, 1.0));
    Call(F_DsMapDelete, Args(map, "absent"));
    EXPECT_TRUE(IsReal(Call(F_DsMapSize, Args(map)).v, 5.0));
}

TEST_F(DsMapTest, WalkOrderFollowsBucketsThenInsertion) {
    const int32_t small = NewMap(16.0);
    AddAll(small, {"a", "b", "c", "x", "z"});
    // With 16 buckets, c and z share bucket 0 and a and x share bucket 12. Inside a bucket the
    // earlier insertion comes first, which puts c before z and a before x.
    EXPECT_EQ(WalkKeys(small), (std::vector<std::string>{"c", "z", "b", "a", "x"}));

    const int32_t large = NewMap();
    AddAll(large, {"a", "b", "c", "x", "z"});
    // With 4096 buckets each of the five keys has its own bucket, so the order is 6, 144, 444,
    // 2128, 2428 and insertion order no longer matters.
    EXPECT_EQ(WalkKeys(large), (std::vector<std::string>{"b", "c", "a", "z", "x"}));

    EXPECT_TRUE(IsText(Call(F_DsMapFindLast, Args(small)).v, "x"));
    EXPECT_TRUE(IsUndefined(Call(F_DsMapFindPrevious, Args(small, "c")).v)) << "before the first";
    // Stepping back from bucket 6 must land on the last entry of bucket 0, which is z, not on its
    // first entry c.
    EXPECT_TRUE(IsText(Call(F_DsMapFindPrevious, Args(small, "b")).v, "z"));
    EXPECT_TRUE(IsUndefined(Call(F_DsMapFindNext, Args(small, "x")).v)) << "after the last";
    EXPECT_TRUE(IsUndefined(Call(F_DsMapFindNext, Args(small, "q")).v)) << "absent key";

    // A walk stops once its current key has been deleted.
    Call(F_DsMapDelete, Args(small, "b"));
    EXPECT_TRUE(IsUndefined(Call(F_DsMapFindNext, Args(small, "b")).v));
    // Deletion only breaks a walk standing on that key; a fresh walk still reaches the other four
    // in their old order.
    EXPECT_EQ(WalkKeys(small), (std::vector<std::string>{"c", "z", "a", "x"}));

    const int32_t empty = NewMap();
    // On an empty map both ends write undefined over the given result, unlike a missing map, which
    // leaves the result untouched.
    EXPECT_TRUE(IsUndefined(Call(F_DsMapFindFirst, Args(empty), Value(1.0)).v));
    EXPECT_TRUE(IsUndefined(Call(F_DsMapFindLast, Args(empty), Value(1.0)).v));
    EXPECT_TRUE(IsReal(Call(F_DsMapEmpty, Args(empty)).v, 1.0));
}

TEST_F(DsMapTest, WalkMatchesKeysExactly) {
    // Buckets of 16: "c" 0, the 64-bit 5 (0xD23D2EF2) 2, the real 1 (0x3807EC16) 6.
    const int32_t map = NewMap(16.0);
    // The pairs are added in the reverse of their walk order, so an answer based on insertion
    // order would fail the checks below.
    Call(F_DsMapAdd, Args(map, 1.0, "one"));
    Call(F_DsMapAdd, Args(map, Value::Int64(5), "five"));
    Call(F_DsMapAdd, Args(map, "c", "cee"));
    EXPECT_TRUE(IsText(Call(F_DsMapFindFirst, Args(map)).v, "c"));
    Value afterC = Call(F_DsMapFindNext, Args(map, "c"));
    EXPECT_EQ(afterC.v.kind, KIND_INT64);
    EXPECT_EQ(afterC.v.i64, 5);
    EXPECT_TRUE(IsReal(Call(F_DsMapFindNext, Args(map, Value::Int64(5))).v, 1.0));
    EXPECT_TRUE(IsUndefined(Call(F_DsMapFindNext, Args(map, 1.0)).v));
    EXPECT_TRUE(IsText(Call(F_DsMapFindPrevious, Args(map, Value::Int64(5))).v, "c"));
    EXPECT_EQ(Call(F_DsMapFindPrevious, Args(map, 1.0)).v.kind, KIND_INT64);
    EXPECT_TRUE(IsReal(Call(F_DsMapFindLast, Args(map)).v, 1.0));

    // The number equals the stored real key 1, but the kind differs, so the lookup must fail. Zero
    // initialisation keeps the rest of the payload defined.
    CTaggedValue int32Key{};
    int32Key.kind = KIND_INT32;
    int32Key.i32 = 1;
    EXPECT_TRUE(IsUndefined(Call(F_DsMapFindNext, Args(map, Value::Raw(int32Key))).v)) << "other kinds never match";
    EXPECT_TRUE(IsUndefined(Call(F_DsMapFindNext, Args(map, 1.0000001)).v)) << "reals by value, exactly";
    EXPECT_TRUE(IsUndefined(Call(F_DsMapFindPrevious, Args(map, Value::Int64(6))).v));
}

TEST_F(DsMapTest, TextFormExamples) {
    struct Case {
        Value key;
        Value value;
        const char* text;
    };
    // In the kind digit, 1 stands for a text key and 2 for a text value, and they add up to 3. The
    // real 0.1 has no trailing zero byte and keeps all 16 digits, while 0.0 is all zero bytes and
    // leaves its field empty. A 64-bit integer is written like a real, and a nesting mark is not
    // written, so the marked 3.0 looks like a plain one.
    Case cases[] = {
        {"a", 1.0, "1:61:3FF0"},
        {2.0, "hi", "2:40:6869"},
        {"k", "v", "3:6B:76"},
        {"a", 0.1, "1:61:3FB999999999999A"},
        {"a", 0.0, "1:61:"},
        {0.0, "", "2::"},
        {"a", Value::Int64(258), "1:61:0000000000000102"},
        {"a", Value::Marked(3.0, kDsMarkMap), "1:61:4008"},
    };
    // The loop variable is not const because each key and value is moved out of the table into the
    // call.
    for (Case& c : cases) {
        const int32_t map = NewMap();
        Call(F_DsMapAdd, Args(map, std::move(c.key), std::move(c.value)));
        EXPECT_EQ(MapText(map), c.text);
    }
    EXPECT_EQ(MapText(NewMap()), "");
}

TEST_F(DsMapTest, TextReadsBackIntoAnyBucketCount) {
    const int32_t small = NewMap(16.0);
    AddAll(small, {"a", "b", "c", "x", "z"});
    const std::string text = MapText(small);
    // The values show where each pair came from: c is 3 (4008), z is 5 (4014), b is 2 (40), a is 1
    // (3FF0) and x is 4 (4010).
    EXPECT_EQ(text, "1:63:4008,1:7A:4014,1:62:40,1:61:3FF0,1:78:4010");

    const int32_t same = NewMap(16.0);
    Call(F_DsMapRead, Args(same, text.c_str()));
    EXPECT_EQ(MapText(same), text);

    const int32_t other = NewMap();
    // Reading replaces the contents instead of merging, so this pair must be gone afterwards.
    Call(F_DsMapAdd, Args(other, "gone", 1.0));
    Call(F_DsMapRead, Args(other, text.c_str(), 1.0));
    // The same five pairs come out in the order of 4096 buckets: the text carries no bucket count,
    // and the receiving map keeps its own.
    EXPECT_EQ(MapText(other), "1:62:40,1:63:4008,1:61:3FF0,1:7A:4014,1:78:4010");
    EXPECT_TRUE(IsReal(Call(F_DsMapExists, Args(other, "gone")).v, 0.0));
    EXPECT_TRUE(IsReal(Call(F_DsMapFindValue, Args(other, "z")).v, 5.0));
    EXPECT_TRUE(NoErrors());
}

TEST_F(DsMapTest, TextValuesComeBackAsPlainReals) {
    const int32_t nested = NewMap();
    const int32_t map = NewMap();
    // The text has no code for a 64-bit integer, so 258 is written as its eight raw bytes and read
    // back as a real with those same bits. As a number that real is a tiny fraction, not 258,
    // hence the check through i64.
    Call(F_DsMapAdd, Args(map, "n", Value::Int64(258)));
    Call(F_DsMapAddMap, Args(map, "m", nested));
    const std::string text = MapText(map);

    const int32_t copy = NewMap();
    Call(F_DsMapRead, Args(copy, text.c_str()));
    Value n = Call(F_DsMapFindValue, Args(copy, "n"));
    ASSERT_EQ(n.v.kind, KIND_REAL);
    EXPECT_EQ(n.v.i64, 258) << "the same 64-bit pattern";

    // The mark did not travel: clearing the copy leaves the nested map alone.
    Call(F_DsMapClear, Args(copy));
    EXPECT_TRUE(DsMap_Exists(nested));
}

TEST_F(DsMapTest, MalformedTextsStillReadSafely) {
    struct Case {
        const char* text;
        const char* written;
    };
    // Each text is read into a new map and written out again, so the second column shows how it
    // was understood. A field that is missing or holds only half a byte reads as empty: an empty
    // text for a text key, 0 for a real.
    const Case cases[] = {
        {"1:61:3FF000000000000011", "1:61:3FF0"},  // digits after the eighth byte ignored
        {"1:616:40", "1:61:40"},                   // a trailing odd digit ignored
        {"1:61:40,", "1:61:40"},
        {"1:61:40,,", "0::,1:61:40"},  // an empty pair: the real 0 (bucket 150) before "a" (444)
        {"1", "1::"},
        {"3:6", "3::"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const int32_t map = NewMap();
        Call(F_DsMapRead, Args(map, c.text));
        EXPECT_EQ(MapText(map), c.written) << c.text;
    }
}

TEST_F(DsMapTest, ReadingARealHandleWithAWrongTextKindReadsNothing) {
    const int32_t map = NewMap();
    Call(F_DsMapAdd, Args(map, "a", 1.0));
    // The text argument is checked before the old contents are dropped, so the pair for "a" is
    // still there after the error.
    Call(F_DsMapRead, Args(map, 5.0));
    EXPECT_NE(ErrorText().find("argument 2 incorrect type expecting a String"), std::string::npos) << ErrorText();
    EXPECT_EQ(MapText(map), "1:61:3FF0");
    Code_Error_ResetState();  // the argument error is fatal: later reports would be dropped
    ForgetErrors();
    Call(F_DsMapRead, Args(7.0, "1:61:40"));
    EXPECT_EQ(ErrorCount(kMissing), 1);
}

TEST_F(DsMapTest, ClearDestroysNestedContainersDeleteDoesNot) {
    const int32_t outer = NewMap();
    const int32_t nestedMap = NewMap();
    const int32_t keptMap = NewMap();
    const int32_t nestedList = NewList();
    EXPECT_TRUE(IsReal(Call(F_DsMapAddMap, Args(outer, "m", nestedMap)).v, 1.0));
    EXPECT_TRUE(IsReal(Call(F_DsMapAddList, Args(outer, "l", nestedList)).v, 1.0));
    EXPECT_TRUE(IsReal(Call(F_DsMapAddMap, Args(outer, "kept", keptMap)).v, 1.0));
    // Deleting the pair removes the only value naming keptMap without touching that map, so the
    // clear that follows has nothing left that leads to it.
    Call(F_DsMapDelete, Args(outer, "kept"));
    Call(F_DsMapClear, Args(outer));
    EXPECT_FALSE(DsMap_Exists(nestedMap));
    EXPECT_FALSE(DsList_Exists(nestedList));
    EXPECT_TRUE(DsMap_Exists(keptMap));
    EXPECT_TRUE(DsMap_Exists(outer));
    EXPECT_TRUE(IsReal(Call(F_DsMapSize, Args(outer)).v, 0.0));

    // A replaced marked value does not destroy what it named either.
    const int32_t replaced = NewMap();
    Call(F_DsMapAddMap, Args(outer, "r", replaced));
    // The plain 0.0 takes the place of the marked value, so destroying outer no longer reaches the
    // replaced map.
    Call(F_DsMapReplace, Args(outer, "r", 0.0));
    Call(F_DsMapDestroy, Args(outer));
    EXPECT_TRUE(DsMap_Exists(replaced));
    EXPECT_FALSE(DsMap_Exists(outer));
    EXPECT_TRUE(NoErrors()) << ErrorText();
}

TEST_F(DsMapTest, NestedValuesMustNameExistingContainers) {
    const int32_t map = NewMap();
    const int32_t list = NewList();
    struct Case {
        BuiltinFn routine;
        Value value;
        const char* message;
    };
    // The value has to be a plain real that names a container. A text is refused, a real that
    // already carries a mark is refused, and so are numbers with no list or map behind them,
    // including negative ones.
    Case cases[] = {
        {F_DsMapAddList, "0", "Invalid list index for value"},
        {F_DsMapAddList, 5.0, "Invalid list index for value"},
        {F_DsMapAddList, Value::Marked(0.0, kDsMarkList), "Invalid list index for value"},
        {F_DsMapReplaceList, -1.0, "Invalid list index for value"},
        {F_DsMapAddMap, 3.0, "Invalid map index for value"},
        {F_DsMapReplaceMap, "0", "Invalid map index for value"},
    };
    for (Case& c : cases) {
        ForgetErrors();
        // Every refused call must turn the given text result into 0 and report once; the size
        // check after the loop shows that none of them added "k".
        EXPECT_TRUE(IsReal(Call(c.routine, Args(map, "k", std::move(c.value)), Value("x")).v, 0.0));
        EXPECT_EQ(ErrorCount(c.message), 1) << c.message;
    }
    EXPECT_TRUE(IsReal(Call(F_DsMapSize, Args(map)).v, 0.0));

    ForgetErrors();
    // Truncation applies to the existence check only. The stored value keeps its fraction, as the
    // lookup below shows.
    EXPECT_TRUE(IsReal(Call(F_DsMapAddList, Args(map, "k", list + 0.9)).v, 1.0)) << "truncated toward zero";
    EXPECT_TRUE(IsReal(Call(F_DsMapAddList, Args(map, "k", list)).v, 0.0)) << "key present";
    Value found = Call(F_DsMapFindValue, Args(map, "k"));
    EXPECT_TRUE(IsReal(found.v, list + 0.9)) << "the marks stay in the map";
    // Replace returns 1 when the key was present and 0 when it was not, but it stores the value
    // either way. From here on the map names itself, which the clean-up after the test has to cope
    // with.
    EXPECT_TRUE(IsReal(Call(F_DsMapReplaceMap, Args(map, "k", map)).v, 1.0));
    EXPECT_TRUE(IsReal(Call(F_DsMapReplaceMap, Args(map, "new", map)).v, 0.0));
    EXPECT_TRUE(IsReal(Call(F_DsMapReplaceList, Args(map, "l", list)).v, 0.0));
    EXPECT_TRUE(IsReal(Call(F_DsMapReplaceList, Args(map, "l", list)).v, 1.0));
    EXPECT_TRUE(NoErrors()) << ErrorText();
    const Value newKey = "new";
    // ds_map_find_value hands back a plain real, so the mark can only be seen by reading the entry
    // through the table.
    EXPECT_EQ(DsMap_Table().Find(map)->Find(&newKey.v)->value.kind, KIND_REAL | kDsMarkMap);
}

TEST_F(DsMapTest, CopySharesNestedContainersAndKeepsBuckets) {
    const int32_t source = NewMap();
    const int32_t nested = NewMap();
    AddAll(source, {"a", "b", "c", "x", "z"});
    Call(F_DsMapAddMap, Args(source, "m", nested));
    // The destination has 16 buckets and the source 4096, so the text order after the copy tells
    // whose bucket count was kept.
    const int32_t destination = NewMap(16.0);
    Call(F_DsMapAdd, Args(destination, "old", 1.0));
    Call(F_DsMapCopy, Args(destination, source));
    EXPECT_EQ(WalkKeys(destination).size(), 6u);
    // rfind with position 0 tests for a prefix. Only the pairs of buckets 0 and 6 are compared: c
    // and z, then b. The rest is left open.
    EXPECT_EQ(MapText(destination).rfind("1:63:4008,1:7A:4014,1:62:40,", 0), 0u) << MapText(destination);
    EXPECT_TRUE(IsReal(Call(F_DsMapExists, Args(destination, "old")).v, 0.0));

    // The mark is copied along with the handle, so destroying either map destroys the nested one.
    // The source then still holds a handle that names nothing.
    Call(F_DsMapDestroy, Args(destination));
    EXPECT_FALSE(DsMap_Exists(nested)) << "the copy named the same nested map";

    const std::string before = MapText(source);
    // Copying drops the old contents of the destination, so a map copied onto itself would lose
    // its pairs without special care.
    Call(F_DsMapCopy, Args(source, source));
    EXPECT_EQ(MapText(source), before) << "a self-copy keeps the pairs";

    // A missing map on either side is reported once, and the existing one keeps its pairs.
    Call(F_DsMapCopy, Args(source, 40.0));
    Call(F_DsMapCopy, Args(40.0, source));
    EXPECT_EQ(ErrorCount(kMissing), 2);
    EXPECT_EQ(MapText(source), before);
}

TEST_F(DsMapTest, InvalidHandlesReportAndLeaveTheResult) {
    const int32_t map = NewMap();
    Call(F_DsMapDestroy, Args(map));
    struct Case {
        BuiltinFn routine;
        std::vector<Value> args;
        // True for the add and replace routines, which write 0 even when the map is missing. The
        // others leave the result as given.
        bool zeroResult;
    };
    // Filled by push_back because Value can only be moved, and an initializer list would have to
    // copy its elements.
    std::vector<Case> cases;
    cases.push_back({F_DsMapClear, Args(map), false});
    cases.push_back({F_DsMapSize, Args(map), false});
    cases.push_back({F_DsMapEmpty, Args(-1.0), false});
    cases.push_back({F_DsMapAdd, Args(map, "k", 1.0), true});
    cases.push_back({F_DsMapReplace, Args(map, "k", 1.0), true});
    cases.push_back({F_DsMapAddList, Args(map, "k", 0.0), true});
    cases.push_back({F_DsMapAddMap, Args(map, "k", 0.0), true});
    cases.push_back({F_DsMapSet, Args(map, "k", 1.0), false});
    cases.push_back({F_DsMapDelete, Args(map, "k"), false});
    cases.push_back({F_DsMapExists, Args(map, "k"), false});
    cases.push_back({F_DsMapFindValue, Args(map, "k"), false});
    cases.push_back({F_DsMapFindFirst, Args(map), false});
    cases.push_back({F_DsMapFindLast, Args(map), false});
    cases.push_back({F_DsMapFindNext, Args(map, "k"), false});
    cases.push_back({F_DsMapFindPrevious, Args(map, "k"), false});
    cases.push_back({F_DsMapWrite, Args(map), false});
    cases.push_back({F_DsMapRead, Args(map, "1:61:40"), false});
    cases.push_back({F_DsMapAdd, Args(map), true});  // short of arguments
    for (Case& c : cases) {
        ForgetErrors();
        Value result = Call(c.routine, std::move(c.args), Value("as given"));
        EXPECT_EQ(ErrorCount(kMissing), 1) << ErrorText();
        if (c.zeroResult) {
            EXPECT_TRUE(IsReal(result.v, 0.0));
        } else {
            EXPECT_TRUE(IsText(result.v, "as given"));
        }
    }
}

TEST_F(DsMapTest, DestroyOfAnEmptiedSlotIsQuiet) {
    const int32_t first = NewMap();
    const int32_t second = NewMap();
    // The second map is still there, so the table keeps its length and the first slot lies inside
    // it, merely empty. That is why destroying it again is quiet, while second + 1 is outside and
    // gets reported.
    Call(F_DsMapDestroy, Args(first));
    EXPECT_FALSE(DsMap_Exists(first));
    Call(F_DsMapDestroy, Args(first));
    EXPECT_TRUE(NoErrors()) << "a slot inside the table that is already empty";
    Call(F_DsMapDestroy, Args(second + 1.0));
    Call(F_DsMapDestroy, Args(-1.0));
    EXPECT_EQ(ErrorCount(kMissing), 2) << "outside the table";
    EXPECT_EQ(NewMap(), first) << "the freed slot is used first";
}

TEST_F(DsMapTest, BucketCountOfCreate) {
    struct Case {
        double argument;
        uint32_t buckets;
    };
    // A fraction is cut off, so 16.9 gives 16. Zero and negative counts fall back to 4096, and
    // counts that are not powers of two, such as 3, are kept. With one bucket all five keys share
    // a chain and must still be found.
    const Case cases[] = {{16.0, 16}, {16.9, 16}, {3.0, 3}, {1.0, 1}, {0.0, 4096}, {-5.0, 4096}};
    for (const Case& c : cases) {
        const int32_t map = NewMap(c.argument);
        EXPECT_EQ(DsMap_Table().Find(map)->BucketCount(), c.buckets) << c.argument;
        AddAll(map, {"a", "b", "c", "x", "z"});
        EXPECT_TRUE(IsReal(Call(F_DsMapFindValue, Args(map, "z")).v, 5.0)) << c.argument;
    }
    EXPECT_EQ(DsMap_Table().Find(NewMap())->BucketCount(), 4096u);
    Value twoArgs = Call(F_DsMapCreate, Args(16.0, 1.0));
    EXPECT_EQ(DsMap_Table().Find(DoubleToInt32(twoArgs.v.real))->BucketCount(), 4096u)
        << "only exactly one argument sets the size";
}

// Keys chosen for their hashes: k1 and k2 both hash to 0x12345ABC, k3 to
// 0x92345ABC; all three share bucket 2748 of 4096.
constexpr const char* kCollideFirst = "\x6B\x31\x30\xDB\x76\x20\x62";
constexpr const char* kCollideSecond = "\x6B\x32\x30\x18\x25\x0D\x49";
constexpr const char* kHashTwin = "\x6B\x33\x30\x8A\x9B\x23\x0B";

// Two keys with the same full hash can only be told apart by comparing their text. The twin
// differs in the top hash bit alone, so it shares the bucket but not the hash.
TEST_F(DsMapTest, CollidingKeysStayApart) {
    const Value first = kCollideFirst;
    const Value second = kCollideSecond;
    const Value twin = kHashTwin;
    // The rest of the test means nothing unless the hashes really collide, so a mismatch stops it
    // here.
    ASSERT_EQ(DsMap_HashKey(&first.v), 0x12345ABCu);
    ASSERT_EQ(DsMap_HashKey(&second.v), 0x12345ABCu);
    ASSERT_EQ(DsMap_HashKey(&twin.v), 0x92345ABCu);

    const int32_t map = NewMap();
    Call(F_DsMapAdd, Args(map, kCollideFirst, 1.0));
    Call(F_DsMapAdd, Args(map, kHashTwin, 3.0));
    Call(F_DsMapAdd, Args(map, kCollideSecond, 2.0));
    EXPECT_TRUE(IsReal(Call(F_DsMapFindValue, Args(map, kCollideSecond)).v, 2.0));

    // The second key is last in the chain. Removing it must not take the first key, which has the
    // same hash, nor the twin between them.
    Call(F_DsMapDelete, Args(map, kCollideSecond));
    EXPECT_TRUE(IsReal(Call(F_DsMapExists, Args(map, kCollideSecond)).v, 0.0));
    EXPECT_TRUE(IsReal(Call(F_DsMapFindValue, Args(map, kCollideFirst)).v, 1.0));
    EXPECT_TRUE(IsReal(Call(F_DsMapFindValue, Args(map, kHashTwin)).v, 3.0));
    EXPECT_EQ(WalkKeys(map), (std::vector<std::string>{kCollideFirst, kHashTwin}));

    Call(F_DsMapAdd, Args(map, kCollideSecond, 2.0));
    // Now the head of the chain goes. The key added again went to the end, so the twin comes first
    // in the walk.
    Call(F_DsMapDelete, Args(map, kCollideFirst));
    EXPECT_EQ(WalkKeys(map), (std::vector<std::string>{kHashTwin, kCollideSecond}));
    EXPECT_TRUE(IsReal(Call(F_DsMapFindValue, Args(map, kCollideSecond)).v, 2.0));
    EXPECT_TRUE(IsReal(Call(F_DsMapFindValue, Args(map, kHashTwin)).v, 3.0));
}

// Clearing and destroying follow the nesting marks, so a cycle would lead back to a map already
// being taken down. Each container must go once, without a missing-handle report, and a cleared
// map must survive even when its own contents name it.
TEST_F(DsMapTest, MapsThatNameThemselvesGoOnce) {
    const int32_t self = NewMap();
    Call(F_DsMapAdd, Args(self, "a", 1.0));
    Call(F_DsMapAddMap, Args(self, "me", self));
    Call(F_DsMapClear, Args(self));
    EXPECT_TRUE(DsMap_Exists(self)) << "a clear does not destroy the map being cleared";
    EXPECT_TRUE(IsReal(Call(F_DsMapSize, Args(self)).v, 0.0));
    Call(F_DsMapAddMap, Args(self, "me", self));
    Call(F_DsMapDestroy, Args(self));
    EXPECT_FALSE(DsMap_Exists(self));

    // A map and a list naming each other.
    const int32_t map = NewMap();
    const int32_t list = NewList();
    Call(F_DsMapAddList, Args(map, "l", list));
    // A real holding the map's handle and the map mark, added straight to the list to close the
    // cycle. It serves both rounds, because the clear in between leaves the map alive under the
    // same handle.
    const CTaggedValue back = [&] {
        CTaggedValue value = TaggedValue_Real(map);
        value.kind |= kDsMarkMap;
        return value;
    }();
    DsList_Table().Find(list)->Add(&back);
    Call(F_DsMapClear, Args(map));
    EXPECT_TRUE(DsMap_Exists(map));
    EXPECT_FALSE(DsList_Exists(list));

    const int32_t list2 = NewList();
    Call(F_DsMapAddList, Args(map, "l", list2));
    DsList_Table().Find(list2)->Add(&back);
    Call(F_DsMapDestroy, Args(map));
    EXPECT_FALSE(DsMap_Exists(map));
    EXPECT_FALSE(DsList_Exists(list2));
    EXPECT_TRUE(NoErrors()) << ErrorText();
}

// Secure files.

const char* const kTestMachineId = "0123456789abcdef0123456789abcdef";
// Derived by hand from the rule: position 'f' % 32 = 6 (even), '6' ^ 0x5B =
// 109, SHA-1 of "0123451096789abcdef0123456789abcdef" and of "109".
const char* const kTestMachineTag =
    "4a7c1471a1422e6a1c48af7b168630cda1e20c42d214ac5e6cef77b731ca01ae731936901bee8d92";

// The 80 digits are two SHA-1 digests of 40 hex digits each. The tag comes back in a block that
// the caller must free.
TEST_F(DsMapTest, MachineTagIsEightyHexDigits) {
    char* tag = DsMap_SecureTagFor(kTestMachineId);
    EXPECT_STREQ(tag, kTestMachineTag);
    MemoryManager_FreeBlock(tag);

    // Without a machine id the tag is a fixed one, so it can be compared as a constant too.
    char* unsupported = DsMap_SecureTagFor(nullptr);
    EXPECT_STREQ(unsupported,
                 "3f14469ceadc1dd8d168630dfc279583586e5c3fd55527005f14643fae5d248e6d07bf3b3fa123bd");
    MemoryManager_FreeBlock(unsupported);

    char* mine = DsMap_SecureTag();
    char* again = DsMap_SecureTag();
    // The length is asserted because the code below changes digit 79, the last one, which must
    // exist.
    ASSERT_EQ(std::strlen(mine), 80u);
    EXPECT_STREQ(mine, again) << "stable on one machine";
    EXPECT_EQ(std::string(mine).find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_TRUE(DsMap_SecureTagMatches(mine));
    std::string edited = mine;
    // Picks a digit that differs from the present one, so the edited tag can never equal the real
    // one by chance.
    edited[79] = edited[79] == '0' ? '1' : '0';
    EXPECT_FALSE(DsMap_SecureTagMatches(edited.c_str()));
    EXPECT_FALSE(DsMap_SecureTagMatches(std::string(mine, 40).c_str()));
    EXPECT_FALSE(DsMap_SecureTagMatches(nullptr));
    MemoryManager_FreeBlock(mine);
    MemoryManager_FreeBlock(again);
}

// Files in memory and a JSON stand-in that knows one map shape: {"a":1}.
std::map<std::string, std::string> g_Files;
// Every text handed to the decoder, in order. It shows which loads got past the tag check, even
// when decoding then failed.
std::vector<std::string> g_DecodedTexts;

// Looks only at the number of pairs, so any map with one pair encodes as {"a":1}.
char* FakeEncode(CDS_Dictionary* map) {
    return VM_CopyString(map->Size() == 1 ? "{\"a\":1}" : "{}");
}

// Records the text before judging it, so refused texts are seen as well. The result is the handle
// of a new map, or -1 with no map made.
int32_t FakeDecode(const char* json) {
    g_DecodedTexts.emplace_back(json);
    if (std::strcmp(json, "{\"a\":1}") != 0) return -1;
    auto* map = new CDS_Dictionary();
    map->AddRealOrString("a", 1.0, nullptr);
    return DsMap_Table().Add(map);
}

// Takes exactly size bytes, so the data needs no terminator. A second save under the same name
// replaces the first.
bool FakeSave(const char* name, const void* data, int32_t size) {
    g_Files[name] = std::string(static_cast<const char*>(data), static_cast<size_t>(size));
    return true;
}

// A missing file gives null and leaves size untouched. The block is one byte longer than the
// reported size, so even an empty file asks for a block of at least one byte.
uint8_t* FakeLoad(const char* name, int32_t* size) {
    const auto found = g_Files.find(name);
    if (found == g_Files.end()) return nullptr;
    *size = static_cast<int32_t>(found->second.size());
    auto* block = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint32_t>(found->second.size() + 1), true));
    std::memcpy(block, found->second.data(), found->second.size());
    return block;
}

// The entries are matched by position: encode, decode, save, load.
const DsSecureMapServices kFakeServices = {FakeEncode, FakeDecode, FakeSave, FakeLoad};

// Puts the fakes in place for each test and keeps this machine's own tag, so the expected file
// contents hold on whatever machine runs the tests.
class DsSecureMapTest : public DsMapTest {
protected:
    void SetUp() override {
        DsMapTest::SetUp();
        g_Files.clear();
        g_DecodedTexts.clear();
        DsSecureMap_SetServices(&kFakeServices);
        char* tag = DsMap_SecureTag();
        m_tag = tag;
        MemoryManager_FreeBlock(tag);
    }
    // Undoes the set-up in reverse, with the base class last because it compares the number of
    // live blocks. Swapping with an empty temporary gives back the storage, which clear() would
    // keep.
    void TearDown() override {
        DsSecureMap_SetServices(nullptr);
        g_Files.clear();
        std::vector<std::string>().swap(g_DecodedTexts);
        std::string().swap(m_tag);
        DsMapTest::TearDown();
    }
    std::string m_tag;
};

TEST_F(DsSecureMapTest, SavedFileIsTagThenBase64OfTheJson) {
    const int32_t map = NewMap();
    Call(F_DsMapAdd, Args(map, "a", 1.0));
    // Save returns 0 even when it succeeds, so success has to be read from the file itself.
    EXPECT_TRUE(IsReal(Call(F_DsMapSecureSave, Args(map, "save.dat"), Value("x")).v, 0.0));
    ASSERT_EQ(g_Files.count("save.dat"), 1u);
    // The JSON has 7 bytes, which Base64 turns into 12 characters with two padding signs, making
    // 92 characters with the tag.
    EXPECT_EQ(g_Files["save.dat"], m_tag + "eyJhIjoxfQ==");

    Value loaded = Call(F_DsMapSecureLoad, Args("save.dat"));
    ASSERT_EQ(loaded.v.kind, KIND_REAL);
    ASSERT_TRUE(DsMap_Exists(DoubleToInt32(loaded.v.real)));
    EXPECT_EQ(MapText(DoubleToInt32(loaded.v.real)), "1:61:3FF0");
    EXPECT_TRUE(NoErrors()) << ErrorText();
}

TEST_F(DsSecureMapTest, ForeignEditedShortOrMissingFilesDoNotLoad) {
    char* foreign = DsMap_SecureTagFor(kTestMachineId);
    g_Files["foreign"] = std::string(foreign) + "eyJhIjoxfQ==";
    MemoryManager_FreeBlock(foreign);
    std::string edited = m_tag + "eyJhIjoxfQ==";
    // Changes one digit inside the tag and leaves the payload intact, so only the tag check can
    // refuse this file.
    edited[10] = edited[10] == 'a' ? 'b' : 'a';
    g_Files["edited"] = edited;
    g_Files["short"] = m_tag.substr(0, 79);
    g_Files["not json"] = m_tag + "bm90IGpzb24=";  // "not json"
    g_Files["tag only"] = m_tag;

    for (const char* name : {"foreign", "edited", "short", "missing", "not json", "tag only"}) {
        EXPECT_TRUE(IsReal(Call(F_DsMapSecureLoad, Args(name)).v, -1.0)) << name;
    }
    // Only the two files with a correct full tag reach the decoder. A file that ends right after
    // the tag is decoded as an empty text, which the fake refuses.
    EXPECT_EQ(g_DecodedTexts, (std::vector<std::string>{"not json", ""}));
    // This test creates no maps itself, so a count of 0 shows that no failed load left one behind.
    EXPECT_EQ(DsMap_Table().count, 0);
}

TEST_F(DsSecureMapTest, BadArgumentsWriteNothing) {
    const int32_t map = NewMap();
    // A missing map, a file name that is not a text and an empty name must each stop the save
    // before anything is written.
    Call(F_DsMapSecureSave, Args(map + 1.0, "save.dat"));
    EXPECT_EQ(ErrorCount(kMissing), 1);
    Call(F_DsMapSecureSave, Args(map, 3.0));
    Call(F_DsMapSecureSave, Args(map, ""));
    EXPECT_TRUE(g_Files.empty());
    EXPECT_TRUE(IsReal(Call(F_DsMapSecureLoad, Args(3.0)).v, -1.0));
}

TEST_F(DsSecureMapTest, WithoutJsonTheSecurePairSaysSoAndFails) {
    DsSecureMap_SetServices(nullptr);
    // The notice goes to the normal console, not the error console that the fixture captures, so
    // it needs its own capture.
    CapturingConsole normal(g_NormalConsole);
    const int32_t map = NewMap();
    // Save returns 0 here just as it does on success; only the console line tells the two apart.
    // Load fails with -1.
    EXPECT_TRUE(IsReal(Call(F_DsMapSecureSave, Args(map, "save.dat")).v, 0.0));
    EXPECT_TRUE(IsReal(Call(F_DsMapSecureLoad, Args("save.dat")).v, -1.0));
    EXPECT_EQ(normal.text,
              "ds_map_secure_save: JSON is not available yet\n"
              "ds_map_secure_load: JSON is not available yet\n");
    EXPECT_TRUE(g_Files.empty());
}

}  // namespace
