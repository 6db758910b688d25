/*
 * Checks the C++ entry points that build maps and lists natively: maps made from key, real and
 * text triples, typed adds and inserts by handle, and lists attached to maps. The tests call these
 * functions directly and mostly read back through the script lookup in Find, so both ways in meet
 * on the same tables. Ownership goes with a mark on the stored handle: clearing or destroying a
 * container also destroys the children attached that way. Functions differ in how they treat a bad
 * handle: some report it, others just return null or false.
 */
#include "DsMapTestSupport.h"
#include "ds/DsList.h"
#include "ds/DsResultMaps.h"
#include "ds/DsValues.h"

#include "gtest/gtest.h"

#include <string>

namespace {

using dstest::Call;
using dstest::IsReal;
using dstest::IsText;
using dstest::IsUndefined;
using dstest::Value;

class DsResultMapsTest : public dstest::DsFixture {
protected:
    static Value Find(int32_t map, const char* key) { return Call(F_DsMapFindValue, Args(map, key)); }
};

TEST_F(DsResultMapsTest, PairsBecomeTextsOrRealsInTheProducersOrder) {
    // Walk order by bucket of 4096: "http_status" 548, "filename" 1690, "id" 2223, "status" 2787.
    const int32_t map = DsMap_CreateFromPairs(4, "filename", 0.0, "a.png", "id", 3.0, nullptr, "http_status", 200.0,
                                              nullptr, "status", 0.0, nullptr);
    ASSERT_TRUE(DsMap_Exists(map));
    // Each entry is 1 for a real or 3 for a text, then the key's bytes in hex, then the value:
    // 200.0 shows as 4069, the leading bytes of its double with the zeros cut, and 0.0 as nothing.
    // The buckets set the order, so "filename", given first, comes second.
    EXPECT_EQ(MapText(map),
              "1:687474705F737461747573:4069,3:66696C656E616D65:612E706E67,1:6964:4008,1:737461747573:");
    EXPECT_EQ(DsMap_Get(map)->BucketCount(), 4096u);
}

TEST_F(DsResultMapsTest, CreateFromPairsEdgeCases) {
    const int32_t empty = DsMap_CreateFromPairs(0);
    ASSERT_TRUE(DsMap_Exists(empty));
    EXPECT_EQ(DsMap_Get(empty)->Size(), 0);
    const int32_t negative = DsMap_CreateFromPairs(-3);
    ASSERT_TRUE(DsMap_Exists(negative));
    EXPECT_EQ(DsMap_Get(negative)->Size(), 0);

    // Where a text is given it wins over the real, even an empty one, so "text" holds "" and not
    // 9.0; a null text means the real is stored. The second "id" is dropped, leaving two entries.
    const int32_t twice = DsMap_CreateFromPairs(3, "id", 1.0, nullptr, "id", 2.0, nullptr, "text", 9.0, "");
    EXPECT_EQ(DsMap_Get(twice)->Size(), 2);
    EXPECT_TRUE(IsReal(Find(twice, "id").v, 1.0)) << "the first value of a key given twice";
    EXPECT_TRUE(IsText(Find(twice, "text").v, "")) << "an empty text is a text";

    const DsMapPairEntry entries[] = {{"a", 1.0, nullptr}, {"b", 0.0, "bee"}};
    const int32_t listed = DsMap_CreateFromPairList(entries, 2);
    EXPECT_EQ(MapText(listed), "3:62:626565,1:61:3FF0");
}

TEST_F(DsResultMapsTest, CreateFromPairsTakesTheFirstEmptySlot) {
    const int32_t first = DsMap_Create();
    const int32_t second = DsMap_Create();
    const int32_t third = DsMap_CreateIndex();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(third, 2);
    DsMap_DestroyIndex(second);
    // Destroying handle 1 leaves a hole that the next create fills, so the table stays at three
    // slots. A destroyed map's handle can thus come to name a new map.
    EXPECT_EQ(DsMap_CreateFromPairs(1, "id", 4.0, nullptr), second);
    EXPECT_EQ(DsMap_Table().count, 3);
    EXPECT_TRUE(NoErrors());
}

TEST_F(DsResultMapsTest, LookupClearAndDestroyByHandle) {
    const int32_t map = DsMap_CreateFromPairs(1, "id", 4.0, nullptr);
    EXPECT_NE(DsMap_Get(map), nullptr);
    EXPECT_EQ(DsMap_Get(map + 1), nullptr);
    EXPECT_EQ(DsMap_Get(-1), nullptr);
    EXPECT_TRUE(NoErrors()) << "DsMap_Get never reports";

    const int32_t nested = DsMap_Create();
    // This add makes the outer map own the nested one, so clearing the outer map destroys it.
    Call(F_DsMapAddMap, Args(map, "m", nested));
    DsMap_ClearIndex(map);
    EXPECT_EQ(DsMap_Get(map)->Size(), 0);
    EXPECT_FALSE(DsMap_Exists(nested));
    DsMap_ClearIndex(17);
    EXPECT_EQ(ErrorCount(kMissing), 1);

    ForgetErrors();
    DsMap_DestroyIndex(map);
    EXPECT_FALSE(DsMap_Exists(map));
    DsMap_DestroyIndex(map);
    EXPECT_TRUE(NoErrors()) << "an emptied slot inside the table";
    DsMap_DestroyIndex(40);
    EXPECT_EQ(ErrorCount(kMissing), 1);
}

TEST_F(DsResultMapsTest, TypedAddsBehaveAsMapAdd) {
    const int32_t map = DsMap_Create();
    DsMapIndex_AddInt(map, "int", 7);
    DsMapIndex_AddDouble(map, "double", 2.5);
    DsMapIndex_AddInt64(map, "int64", int64_t{1} << 40);
    DsMapIndex_AddString(map, "text", "value");
    EXPECT_TRUE(IsReal(Find(map, "int").v, 7.0));
    EXPECT_TRUE(IsReal(Find(map, "double").v, 2.5));
    // Ints are stored as reals, but a 64-bit value keeps its own kind, so it is checked on i64 and
    // not through IsReal.
    Value big = Find(map, "int64");
    EXPECT_EQ(big.v.kind, KIND_INT64);
    EXPECT_EQ(big.v.i64, int64_t{1} << 40);
    EXPECT_TRUE(IsText(Find(map, "text").v, "value"));

    DsMapIndex_AddDouble(map, "int", 99.0);
    DsMapIndex_AddString(map, "text", "other");
    EXPECT_TRUE(IsReal(Find(map, "int").v, 7.0)) << "a present key keeps its value";
    EXPECT_TRUE(IsText(Find(map, "text").v, "value"));
    EXPECT_TRUE(NoErrors());

    // The adds report a handle with no live map, while the insert functions tested further down
    // return false without a report.
    DsMapIndex_AddInt(map + 5, "int", 1);
    DsMapIndex_AddString(-1, "text", "x");
    EXPECT_EQ(ErrorCount(kMissing), 2);
}

TEST_F(DsResultMapsTest, AttachedListMarkedAndChecked) {
    const int32_t map = DsMap_Create();
    const int32_t list = DsList_Create();
    DsMapIndex_AddList(map, "results", list);
    const Value key = "results";
    const KeyValuePair* pair = DsMap_Get(map)->Find(&key.v);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->value.kind, KIND_REAL | kDsMarkList);
    EXPECT_EQ(pair->value.real, list);

    // A handle with no live list is reported, and the lookup of its key then gives undefined.
    DsMapIndex_AddList(map, "missing", list + 3);
    EXPECT_EQ(ErrorCount("Invalid list index for value"), 1);
    EXPECT_TRUE(IsUndefined(Find(map, "missing").v));
}

TEST_F(DsResultMapsTest, InsertsGoStraightIntoLiveMaps) {
    const int32_t map = DsMap_CreateFromPairs(0);
    EXPECT_TRUE(DsMapIndex_InsertDouble(map, "x", 1.5));
    EXPECT_FALSE(DsMapIndex_InsertDouble(map, "x", 2.5));
    EXPECT_TRUE(DsMapIndex_InsertString(map, "y", "why"));
    EXPECT_FALSE(DsMapIndex_InsertString(map, "y", "not"));
    EXPECT_TRUE(IsReal(Find(map, "x").v, 1.5));
    EXPECT_TRUE(IsText(Find(map, "y").v, "why"));

    EXPECT_FALSE(DsMapIndex_InsertDouble(map + 1, "x", 1.0)) << "no live map: nothing inserted";
    EXPECT_FALSE(DsMapIndex_InsertString(-2, "x", "y"));
    EXPECT_TRUE(NoErrors());

    CDS_Dictionary* dictionary = DsMap_Get(map);
    EXPECT_TRUE(dictionary->AddRealOrString("z", 3.0, nullptr));
    // The text "four" would win over the real on a new key, but "z" is present, so nothing changes
    // and the result is false.
    EXPECT_FALSE(dictionary->AddRealOrString("z", 4.0, "four")) << "inserts only";
    EXPECT_TRUE(IsReal(Find(map, "z").v, 3.0));
}

TEST_F(DsResultMapsTest, ListEntryPoints) {
    const int32_t list = DsList_Create();
    EXPECT_EQ(DsList_CreateIndex(), list + 1);
    DsListIndex_AddInt64(list, -5);
    const int32_t map = DsMap_Create();
    DsListIndex_AddMap(list, map);
    // The pointer is still used after DsList_ClearIndex, which empties the list but keeps the
    // object; destroying the list would end its use.
    CDS_List* values = DsList_Get(list);
    ASSERT_EQ(values->Size(), 2);
    EXPECT_EQ(values->At(0)->kind, KIND_INT64);
    EXPECT_EQ(values->At(0)->i64, -5);
    EXPECT_EQ(values->At(1)->kind, KIND_REAL | kDsMarkMap);
    EXPECT_EQ(values->At(1)->real, map);
    EXPECT_TRUE(NoErrors());

    DsListIndex_AddInt64(list + 7, 1);
    DsListIndex_AddMap(list + 7, map);
    DsList_ClearIndex(-1);
    EXPECT_EQ(ErrorCount(kMissing), 3);

    DsList_ClearIndex(list);
    EXPECT_EQ(values->Size(), 0);
    EXPECT_FALSE(DsMap_Exists(map)) << "the list owned the map";
}

TEST_F(DsResultMapsTest, DestroyingAResultMapTakesItsListsAndTheirMaps) {
    const int32_t result = DsMap_CreateFromPairs(2, "id", 1.0, nullptr, "status", 0.0, nullptr);
    const int32_t list = DsList_Create();
    DsMapIndex_AddList(result, "entries", list);
    const int32_t first = DsMap_CreateFromPairs(1, "name", 0.0, "one");
    const int32_t second = DsMap_CreateFromPairs(1, "name", 0.0, "two");
    DsListIndex_AddMap(list, first);
    DsListIndex_AddMap(list, second);

    // One destroy reaches three levels: the map takes its marked list, and the list takes both
    // marked maps.
    DsMap_DestroyIndex(result);
    EXPECT_FALSE(DsMap_Exists(result));
    EXPECT_FALSE(DsList_Exists(list));
    EXPECT_FALSE(DsMap_Exists(first));
    EXPECT_FALSE(DsMap_Exists(second));
    EXPECT_TRUE(NoErrors()) << ErrorText();
}

}  // namespace
