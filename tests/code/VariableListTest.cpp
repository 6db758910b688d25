/*
 * Exercises a list of variables keyed by integer id: plain and indexed access, copying, debug
 * text, and the stored record that is written and read back. The base fixture resets the global
 * names and error flags, fills the entry pool and then counts live memory blocks, so that the
 * count at teardown exposes leaked values. Record tests build bytes by hand or write them from a
 * list, read them into another list and compare contents or dumps. A second fixture warms a much
 * larger pool before running the base setup, for a test with thousands of entries.
 */
#include "code/VariableList.h"

#include "code/BuiltinVariableTable.h"
#include "code/VariableNames.h"
#include "code/VariableOptions.h"
#include "core/MemoryManager.h"
#include "core/ValueTestSupport.h"
#include "ds/Buffer.h"
#include "gtest/gtest.h"

#include <string>
#include <vector>

namespace {

class VariableListTest : public ::testing::Test {
protected:
    void SetUp() override {
        Code_Variable_ResetForTests();
        g_UnsetVariablesAreErrors = false;
        ArrayIndexError = {};
        // The pool has to be filled before the blocks are counted; entries allocated later would
        // otherwise look like leaks.
        WarmUpEntryPool();
        m_liveBlocksAtStart = MemoryManager_LiveBlocks();
    }
    void TearDown() override {
        g_UnsetVariablesAreErrors = false;
        // The names are reset before counting, as in SetUp, so both counts are taken in the same
        // state and names added by the test do not disturb the comparison.
        Code_Variable_ResetForTests();
        EXPECT_EQ(MemoryManager_LiveBlocks(), m_liveBlocksAtStart) << "blocks leaked";
    }

    // Entries are recycled, never freed: once the pool holds enough, a test's
    // lists take no new blocks for entries and the leak check sees only values.
    static void WarmUpEntryPool() {
        // All 256 entries are alive at once, which forces the pool to own that many; they go back
        // to it when the list is destroyed.
        CVariableList list;
        for (int32_t id = 0; id < 256; ++id) list.Declare(id);
    }

    static std::string Dump(const CVariableList& list) {
        CapturingConsole console;
        list.DumpToConsole(&console);
        return console.text;
    }

private:
    int64_t m_liveBlocksAtStart = 0;
};

// Points straight into the array's storage and checks no bounds, so a test must first establish
// that the row and column exist.
CTaggedValue* Cell(CTaggedValue* arrayValue, int32_t row, int32_t column) {
    return &ArrayRow_TaggedCells(&arrayValue->arr->rows[row])[column];
}

TEST_F(VariableListTest, AMissingVariableReadsAsZeroUnlessUnsetVariablesAreErrors) {
    CVariableList list;
    ScopedValue out("old");
    // Both flags start out set to show that a successful read clears what an earlier failure left
    // behind.
    Variable_InstanceNotFound = 1;
    ArrayIndexError.failed = 1;
    EXPECT_TRUE(list.Get(100000, kNoIndex, out.get()));
    EXPECT_EQ(out->kind, static_cast<uint32_t>(KIND_REAL));
    EXPECT_EQ(out->real, 0.0);
    EXPECT_EQ(Variable_InstanceNotFound, 0);
    EXPECT_EQ(ArrayIndexError.failed, 0);

    g_UnsetVariablesAreErrors = true;
    EXPECT_FALSE(list.Get(100000, kNoIndex, out.get()));
    // A failed read still overwrites the output, here with 12345678.9, so callers must go by the
    // return value. Reading does not create the variable either, as the count of 0 below confirms.
    EXPECT_EQ(out->real, 12345678.9);
    EXPECT_FALSE(list.Contains(100000));
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(VariableListTest, SetStoresAndGetReadsBack) {
    CVariableList list;
    ScopedValue text("hello"), out;
    list.Set(100003, kNoIndex, text.get());
    EXPECT_TRUE(list.Contains(100003));
    EXPECT_TRUE(list.Get(100003, kNoIndex, out.get()));
    EXPECT_STREQ(out->str, "hello");
    // The caller's text, the stored value and the value read back are three separate strings, so
    // releasing one does not affect the others.
    EXPECT_NE(out->str, text->str);
    EXPECT_NE(list.Find(100003)->value.str, text->str);
}

TEST_F(VariableListTest, SetWithAnIndexOnAMissingIdMakesAnArray) {
    CVariableList list;
    ScopedValue four(4.0);
    ArrayIndexError.failed = 1;
    // An index packs row and column as row * 32000 + column, so 32001 is row 1, column 1. Writing
    // there also creates row 0 with length 0 and fills the skipped cell (1, 0) with real 0.
    list.Set(100000, 32001, four.get());
    EXPECT_EQ(ArrayIndexError.failed, 0);
    ASSERT_EQ(list.Count(), 1);
    CTaggedValue* value = &list.Find(100000)->value;
    ASSERT_EQ(value->Kind(), KIND_ARRAY);
    ASSERT_EQ(value->arr->rowCount, 2);
    EXPECT_EQ(value->arr->rows[0].length, 0);
    ASSERT_EQ(value->arr->rows[1].length, 2);
    EXPECT_EQ(Cell(value, 1, 0)->real, 0.0);
    EXPECT_EQ(Cell(value, 1, 1)->real, 4.0);

    ScopedValue out;
    EXPECT_TRUE(list.Get(100000, 32001, out.get()));
    EXPECT_EQ(out->real, 4.0);
    // Index 2 means row 0, column 2. Row 0 exists but is empty, so the read fails and reports a
    // row length of 0.
    EXPECT_FALSE(list.Get(100000, 2, out.get()));
    EXPECT_EQ(ArrayIndexError.failed, 1);
    EXPECT_EQ(ArrayIndexError.rowLength, 0);
}

TEST_F(VariableListTest, DeclareAddsZeroOnlyWhenMissing) {
    CVariableList list;
    ScopedValue five(5.0);
    list.Set(100001, kNoIndex, five.get());
    // This id already holds 5, and declaring it again must neither reset the value nor add a
    // second entry.
    list.Declare(100001);
    list.Declare(100002);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Find(100001)->value.real, 5.0);
    EXPECT_EQ(list.Find(100002)->value.kind, static_cast<uint32_t>(KIND_REAL));
    EXPECT_EQ(list.Find(100002)->value.real, 0.0);
}

TEST_F(VariableListTest, IdsFiveAndSixtyNineShareABucket) {
    CVariableList list;
    ScopedValue a(1.0), b(2.0);
    list.Set(5, kNoIndex, a.get());
    list.Set(69, kNoIndex, b.get());
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Find(5)->value.real, 1.0);
    EXPECT_EQ(list.Find(69)->value.real, 2.0);
    // The bucket is the id modulo 64, so 5, 69 and 133 all fall into bucket 5. The absent 133 must
    // still miss, which requires comparing the full id and not just the bucket.
    EXPECT_EQ(list.Find(133), nullptr);
    EXPECT_EQ(list.Find(69)->nextInBucket, list.Find(5));  // newest at the head
    std::vector<int32_t> order;
    list.ForEachInBucketOrder([&order](const CVariableEntry* e) { order.push_back(e->id); });
    EXPECT_EQ(order, (std::vector<int32_t>{69, 5}));
}

TEST_F(VariableListTest, ClearRecyclesEntries) {
    const int32_t pooled = CVariableList_FreeEntryCount();
    {
        CVariableList list;
        ScopedValue text("released with the entry");
        for (int32_t id = 100000; id < 100010; ++id) list.Set(id, kNoIndex, text.get());
        // Ten new ids draw ten entries from the pool; the clear below hands them back, so the pool
        // returns to its starting count.
        EXPECT_EQ(CVariableList_FreeEntryCount(), pooled - 10);
        list.Clear();
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(list.First(), nullptr);
        EXPECT_FALSE(list.Contains(100000));
        EXPECT_EQ(CVariableList_FreeEntryCount(), pooled);
        list.Declare(100000);  // reused entries come back holding real 0
        EXPECT_EQ(list.Find(100000)->value.kind, static_cast<uint32_t>(KIND_REAL));
        EXPECT_EQ(list.Find(100000)->value.real, 0.0);
    }
    // The entry declared after the clear is returned by the list's destructor.
    EXPECT_EQ(CVariableList_FreeEntryCount(), pooled);
}

TEST_F(VariableListTest, CopyFromDuplicatesArraysOneLevel) {
    CVariableList source;
    ScopedValue inner, one(1.0), text("s");
    // Makes inner an array whose cell 0 is 1.0. It is then stored as cell 1 of the source's array,
    // giving one nested level to copy.
    TaggedValue_WriteIndexed(inner.get(), one.get(), 0);
    source.Set(100000, 0, one.get());
    source.Set(100000, 1, inner.get());
    source.Set(100001, kNoIndex, text.get());

    CVariableList copy;
    copy.Declare(100009);  // replaced by the copy
    copy.CopyFrom(&source);
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_FALSE(copy.Contains(100009));
    CTaggedValue* original = &source.Find(100000)->value;
    CTaggedValue* duplicate = &copy.Find(100000)->value;
    ASSERT_NE(duplicate->arr, original->arr);
    // The owner must point at the value in the copied list, not at the original it was duplicated
    // from.
    EXPECT_EQ(duplicate->arr->owner, duplicate);
    EXPECT_EQ(Cell(duplicate, 0, 1)->arr, inner->arr);  // nested arrays stay shared
    EXPECT_NE(copy.Find(100001)->value.str, source.Find(100001)->value.str);
    EXPECT_STREQ(copy.Find(100001)->value.str, "s");

    // Writes go both ways to prove the outer arrays are independent: the 9 put in the copy leaves
    // 1 in the source, and the later write to the source is not what the copy reads.
    ScopedValue nine(9.0), out;
    copy.Set(100000, 0, nine.get());
    EXPECT_TRUE(source.Get(100000, 0, out.get()));
    EXPECT_EQ(out->real, 1.0);
    source.Set(100000, 0, nine.get());
    EXPECT_TRUE(copy.Get(100000, 0, out.get()));
    EXPECT_EQ(out->real, 9.0);

    // Emptying the target before reading the source would lose everything here, since both are the
    // same list.
    copy.CopyFrom(&copy);  // copying itself keeps what it has
    EXPECT_EQ(copy.Count(), 2);
    copy.CopyFrom(nullptr);
    EXPECT_EQ(copy.Count(), 0);
}

TEST_F(VariableListTest, DumpPrintsNameIdAndDebugText) {
    const int32_t score = Code_Variable_Add("score");
    const int32_t name = Code_Variable_Add("name");
    CVariableList list;
    ScopedValue three(3.0), bob("bob");
    list.Set(name, kNoIndex, bob.get());
    list.Set(score, kNoIndex, three.get());
    list.Set(score + 64, kNoIndex, three.get());  // same bucket as score, unknown name
    // Ids 100000 and 100064 share bucket 32, where the newer one comes first; 100001 is in bucket
    // 33 and comes last although it was set first. Strings are printed in quotes.
    EXPECT_EQ(Dump(list), "<unknown variable>(100064) = 3\nscore(100000) = 3\nname(100001) = \"bob\"\n");
}

TEST_F(VariableListTest, RecordBytesAreTheStoredFormat) {
    const int32_t a = Code_Variable_Add("a");
    CVariableList list;
    ScopedValue one(1.0);
    list.Set(a, kNoIndex, one.get());
    Buffer_Standard buffer;
    list.WriteToBuffer(&buffer);
    std::vector<uint8_t> bytes(buffer.Data(), buffer.Data() + buffer.UsedSize());
    // The record is a 32-bit entry count, then for each entry its name, a 32-bit kind (0 for real)
    // and the value, here an 8-byte double. Names are stored instead of ids, so loading has to
    // look them up.
    EXPECT_EQ(bytes, RecordBytes().I32(1).Text("a").I32(0).F64(1.0).bytes);
}

TEST_F(VariableListTest, RecordRoundTripReplacesTheContents) {
    const int32_t score = Code_Variable_Add("score");
    const int32_t grid = Code_Variable_Add("grid");
    const int32_t title = Code_Variable_Add("title");
    const int32_t stale = Code_Variable_Add("stale");
    CVariableList saved;
    ScopedValue half(0.5), text("level 1"), nested;
    TaggedValue_WriteIndexed(nested.get(), text.get(), 32002);
    saved.Set(score, kNoIndex, half.get());
    saved.Set(grid, 0, half.get());
    // Row 3, column 1 leaves rows 1 and 2 empty, so the round trip covers gaps as well as a nested
    // array.
    saved.Set(grid, 32000 * 3 + 1, nested.get());
    saved.Set(title, kNoIndex, text.get());

    Buffer_Standard buffer;
    saved.WriteToBuffer(&buffer);
    buffer.Seek(0, 0);

    CVariableList loaded;
    loaded.Set(stale, kNoIndex, half.get());
    ASSERT_TRUE(loaded.ReadFromBuffer(&buffer));
    // The reader must consume exactly the bytes written, or whatever follows the record would be
    // read from the wrong place.
    EXPECT_EQ(buffer.Position(), buffer.UsedSize());
    EXPECT_FALSE(loaded.Contains(stale));
    EXPECT_EQ(loaded.Count(), 3);
    EXPECT_EQ(Dump(loaded), Dump(saved));
    CTaggedValue* gridValue = &loaded.Find(grid)->value;
    // The owner must be the entry's final value, not some temporary the array was read into.
    EXPECT_EQ(gridValue->arr->owner, gridValue);
}

TEST_F(VariableListTest, UnknownNamesAreReportedAndSkipped) {
    const int32_t score = Code_Variable_Add("score");
    const int32_t lives = Code_Variable_Add("lives");
    // The unknown name carries an array (kind 2) of one row with one cell, a string (kind 1). Its
    // value has to be parsed in full even though it is dropped, because only then does the reader
    // stand at the start of "lives".
    std::vector<uint8_t> record = RecordBytes()
                                      .I32(3)
                                      .Text("score").I32(0).F64(10)
                                      .Text("gone").I32(2).I32(1).I32(1).I32(1).Text("dropped")
                                      .Text("lives").I32(0).F64(3)
                                      .bytes;
    BytesBuffer source(record);
    CVariableList list;
    {
        CapturingConsole normal(g_NormalConsole);
        ASSERT_TRUE(list.ReadFromBuffer(&source.buffer));
        EXPECT_EQ(normal.text, "WARNING: Load game failed to find variable \"gone\"\n");
    }
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Find(score)->value.real, 10.0);
    EXPECT_EQ(list.Find(lives)->value.real, 3.0);
}

TEST_F(VariableListTest, ARepeatedNameKeepsOneEntryWithTheLastValue) {
    const int32_t score = Code_Variable_Add("score");
    // The first value is a string and the second a real, so the replaced string must be released
    // for the leak check to pass.
    BytesBuffer source(RecordBytes().I32(2).Text("score").I32(1).Text("first").Text("score").I32(0).F64(2).bytes);
    CVariableList list;
    ASSERT_TRUE(list.ReadFromBuffer(&source.buffer));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Find(score)->value.real, 2.0);
}

// Zero and negative counts are valid empty records: the read succeeds and drops the variable
// declared beforehand.
TEST_F(VariableListTest, ACountBelowOneEmptiesTheList) {
    for (int32_t count : {0, -5}) {
        CVariableList list;
        list.Declare(100000);
        BytesBuffer source(RecordBytes().I32(count).bytes);
        EXPECT_TRUE(list.ReadFromBuffer(&source.buffer));
        EXPECT_EQ(list.Count(), 0) << count;
    }
}

// A failed read has to be all or nothing. Several cases begin with a good "score" entry, so a
// reader that stored entries as it went would already have replaced the kept value before meeting
// the error.
TEST_F(VariableListTest, MalformedRecordsLeaveTheListUnchanged) {
    Code_Variable_Add("score");
    // Counts are tested against what the bytes can hold: 0x7FFFFFFF entries with one present, or
    // 0x40000000 rows with eight bytes left. The cut-short real has four of its eight bytes, and
    // the unknown name's array announces nine rows and then ends.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"nothing", {}},
        {"largest count", RecordBytes().I32(0x7FFFFFFF).Text("score").I32(0).F64(1).bytes},
        {"count above the entries", RecordBytes().I32(2).Text("score").I32(0).F64(1).bytes},
        {"name without terminator", RecordBytes().I32(1).Text("score", false).bytes},
        {"value cut short", RecordBytes().I32(1).Text("score").I32(0).I32(0).bytes},
        {"bad value of an unknown name", RecordBytes().I32(2).Text("score").I32(0).F64(1).Text("gone").I32(2).I32(9).bytes},
        {"huge row count", RecordBytes().I32(1).Text("score").I32(2).I32(0x40000000).I32(0).I32(0).bytes},
    };
    CVariableList list;
    ScopedValue kept("kept"), seven(7.0);
    list.Set(100000, kNoIndex, kept.get());
    list.Set(100001, 3, seven.get());
    const std::string before = Dump(list);
    for (const Case& c : cases) {
        BytesBuffer source(c.bytes);
        // Counted after the source is built, so its own memory is in the baseline and only blocks
        // left behind by the failed read show up.
        const int64_t blocks = MemoryManager_LiveBlocks();
        {
            CapturingConsole normal(g_NormalConsole);  // the unknown name's warning
            EXPECT_FALSE(list.ReadFromBuffer(&source.buffer)) << c.what;
        }
        EXPECT_EQ(MemoryManager_LiveBlocks(), blocks) << c.what;
        EXPECT_EQ(list.Count(), 2) << c.what;
        EXPECT_EQ(Dump(list), before) << c.what;
    }
}

}  // namespace

namespace {

// Lists larger than the entry pool of the base fixture: the pool is filled
// first, so the leak check still sees only what the test keeps.
class LargeVariableListTest : public VariableListTest {
protected:
    static constexpr int32_t kEntries = 5000;

    void SetUp() override {
        {
            CVariableList warm;
            // Twice kEntries because the test holds a full list and a full copy at the same time,
            // 10000 entries in all. The inner scope returns them to the pool before the base setup
            // takes its block count.
            for (int32_t id = 0; id < 2 * kEntries; ++id) warm.Declare(id);
        }
        VariableListTest::SetUp();
    }

    // The order of the 64 buckets: by id modulo 64, newest first within one.
    static std::vector<int32_t> BucketOrderOf(const std::vector<int32_t>& insertedIds) {
        std::vector<int32_t> order;
        for (int32_t bucket = 0; bucket < CVariableList::kBucketCount; ++bucket) {
            // Walks the ids backwards because a new entry goes to the head of its bucket, so the
            // last one inserted is visited first.
            for (auto id = insertedIds.rbegin(); id != insertedIds.rend(); ++id) {
                if ((*id & (CVariableList::kBucketCount - 1)) == bucket) order.push_back(*id);
            }
        }
        return order;
    }
};

TEST_F(LargeVariableListTest, EveryEntryIsFoundAsTheTableGrowsAndTheBucketOrderStays) {
    CVariableList list;
    std::vector<int32_t> ids;
    // Ids with shared low bits and far-apart values, so buckets and slots collide.
    for (int32_t i = 0; i < kEntries; ++i) ids.push_back(i % 2 == 0 ? i * 64 : 1000003 + i * 7);
    // Even steps give multiples of 128, which all land in bucket 0, and odd steps give ids above
    // 1000003. The two ranges never meet, so every id is distinct and the final count must equal
    // kEntries.
    for (size_t i = 0; i < ids.size(); ++i) {
        ScopedValue value(static_cast<double>(i));
        list.Set(ids[i], kNoIndex, value.get());
        // Each step of growth keeps the earlier entries reachable.
        ASSERT_NE(list.Find(ids[i / 2]), nullptr) << "after " << i + 1 << " entries";
    }
    ASSERT_EQ(list.Count(), kEntries);
    for (size_t i = 0; i < ids.size(); ++i) {
        ASSERT_NE(list.Find(ids[i]), nullptr) << ids[i];
        EXPECT_EQ(list.Find(ids[i])->value.real, static_cast<double>(i));
    }
    // These lie next to stored ids or follow their pattern: 1000003 + 2 * 7 would belong to step
    // 2, but even steps use the other formula, so it was never added.
    for (int32_t absent : {1, 63, 65, 1000002, 1000003 + 2 * 7}) EXPECT_FALSE(list.Contains(absent)) << absent;

    std::vector<int32_t> order;
    list.ForEachInBucketOrder([&order](const CVariableEntry* e) { order.push_back(e->id); });
    // Growing the lookup table must not reorder the buckets, since dumps follow this order.
    EXPECT_EQ(order, BucketOrderOf(ids));

    // A copy and a cleared list find what they hold, and nothing else.
    CVariableList copy;
    copy.CopyFrom(&list);
    EXPECT_EQ(copy.Find(ids.back())->value.real, static_cast<double>(kEntries - 1));
    // After clearing, one id is declared again while another stays absent, which shows that no
    // lookup slot from the earlier contents survives.
    list.Clear();
    EXPECT_FALSE(list.Contains(ids.front()));
    list.Declare(ids.back());
    EXPECT_TRUE(list.Contains(ids.back()));
    EXPECT_FALSE(list.Contains(ids.front()));
}

}  // namespace
