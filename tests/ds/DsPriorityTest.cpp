/*
 * Drives the ds_priority script functions through Call and checks values, order, growth, text form
 * and error reports. The tests hold queues by handle, and where a script result cannot show enough
 * they reach the CDS_Priority object through its table. A queue behaves as two parallel arrays,
 * values and priorities, in which a removal fills the gap with the last pair, so index order
 * matters for ties. Reports() starts again from zero once read, so its place among the calls
 * decides what it counts.
 */
#include "ds/DsPriority.h"

#include "DsContainerTestSupport.h"

#include <string>

namespace {

class DsPriorityTest : public DsContainerFixture {
protected:
    CDS_Priority* QueueOf(int32_t handle) { return DsPriority_Table().Find(handle); }

    // Pairs are added in the order listed, so a pair's place in the list is its index in the
    // queue; the tie tests depend on this. Each pair is value first, then priority.
    int32_t NewQueue(std::initializer_list<std::pair<DsArg, DsArg>> pairs) {
        const int32_t handle = Create("ds_priority_create");
        for (const auto& [value, priority] : pairs) Call("ds_priority_add", {handle, value, priority});
        return handle;
    }
};

TEST_F(DsPriorityTest, SmallestAndLargestPriorities) {
    const int32_t q = NewQueue({{"a", 5}, {"b", 1}, {"c", 3}});
    EXPECT_TRUE(IsText(Call("ds_priority_find_min", {q}), "b"));
    EXPECT_TRUE(IsText(Call("ds_priority_find_max", {q}), "a"));
    EXPECT_TRUE(IsReal(Call("ds_priority_size", {q}), 3));
    for (const char* expected : {"b", "c", "a"}) EXPECT_TRUE(IsText(Call("ds_priority_delete_min", {q}), expected));
    EXPECT_TRUE(IsReal(Call("ds_priority_delete_min", {q}), 0));
    EXPECT_TRUE(IsReal(Call("ds_priority_empty", {q}), 1));

    const int32_t r = NewQueue({{"a", 5}, {"b", 1}, {"c", 3}});
    for (const char* expected : {"a", "c", "b"}) EXPECT_TRUE(IsText(Call("ds_priority_delete_max", {r}), expected));
    EXPECT_TRUE(IsReal(Call("ds_priority_delete_max", {r}), 0));
    EXPECT_EQ(Reports(), 0);
}

TEST_F(DsPriorityTest, TiesGoToTheLowestIndexAfterTheLastPairMoves) {
    const int32_t q = NewQueue({{"a", 1}, {"b", 1}, {"c", 1}});
    // "a" leaves from index 0 and the last pair, "c", moves into its place, so the order becomes
    // c, b and "c" now wins the tie. Shifting the pairs down instead would give a, b, c.
    for (const char* expected : {"a", "c", "b"}) EXPECT_TRUE(IsText(Call("ds_priority_delete_min", {q}), expected));

    const int32_t r = NewQueue({{"a", 1}, {"b", 1}, {"c", 1}});
    for (const char* expected : {"a", "c", "b"}) EXPECT_TRUE(IsText(Call("ds_priority_delete_max", {r}), expected));

    // Priorities equal within the precision tie as well.
    const int32_t s = NewQueue({{"first", 2.0}, {"second", 2.0 + 1e-10}, {"low", 1.0}});
    EXPECT_TRUE(IsText(Call("ds_priority_find_max", {s}), "first"));
}

TEST_F(DsPriorityTest, TextPrioritiesRankAboveEveryReal) {
    const int32_t q = NewQueue({{"real", 100}, {"text", "1"}, {"other", DsArg::Raw(KIND_INT64, 1)}});
    // A 64-bit integer compares greater than everything when it stands on the
    // left, so it wins the largest; without it the text does.
    EXPECT_TRUE(IsText(Call("ds_priority_find_max", {q}), "other"));
    EXPECT_TRUE(IsText(Call("ds_priority_find_min", {q}), "real"));
    // With the 64-bit integer gone, the text "1" still beats the real 100, so the text is not
    // compared by its numeric value.
    Call("ds_priority_delete_value", {q, "other"});
    EXPECT_TRUE(IsText(Call("ds_priority_find_max", {q}), "text"));
}

TEST_F(DsPriorityTest, ChangeFindAndDeleteByValue) {
    const int32_t q = NewQueue({{"d", 1}, {"e", 2}, {"d", 3}});
    Call("ds_priority_change_priority", {q, "absent", 9});
    // Value "d" is held twice, with 1 at index 0 and 3 at index 2; the lookup stops at the first.
    EXPECT_TRUE(IsReal(Call("ds_priority_find_priority", {q, "d"}), 1));
    EXPECT_TRUE(IsReal(Call("ds_priority_find_priority", {q, "e"}), 2));
    EXPECT_TRUE(Call("ds_priority_find_priority", {q, "absent"}, Received()).IsUndefined());

    Call("ds_priority_delete_value", {q, "d"});  // only the first "d"; the last pair moves in
    EXPECT_TRUE(IsReal(Call("ds_priority_size", {q}), 2));
    EXPECT_TRUE(IsReal(Call("ds_priority_find_priority", {q, "d"}), 3));
    Call("ds_priority_delete_value", {q, "absent"});
    EXPECT_TRUE(IsReal(Call("ds_priority_size", {q}), 2));

    Call("ds_priority_change_priority", {q, "e", "top"});
    EXPECT_TRUE(IsText(Call("ds_priority_find_priority", {q, "e"}), "top"));
    EXPECT_TRUE(IsText(Call("ds_priority_find_max", {q}), "e"));
}

TEST_F(DsPriorityTest, EmptyQueueFindsGiveZeroButFindPriorityUndefined) {
    const int32_t q = Create("ds_priority_create");
    for (const char* name : {"ds_priority_find_min", "ds_priority_find_max", "ds_priority_delete_min",
                             "ds_priority_delete_max"}) {
        // Received() starts the result at 77, so a 0 here was written by the call and is not a
        // leftover.
        EXPECT_TRUE(IsReal(Call(name, {q}, Received()), 0)) << name;
    }
    EXPECT_TRUE(Call("ds_priority_find_priority", {q, 1}, Received()).IsUndefined());
    EXPECT_EQ(Reports(), 0);
}

TEST_F(DsPriorityTest, InvalidHandlesReportAndLeaveTheResult) {
    const int32_t q = Create("ds_priority_create");
    for (const char* name : {"ds_priority_find_min", "ds_priority_delete_max", "ds_priority_size",
                             "ds_priority_write"}) {
        EXPECT_TRUE(IsReal(Call(name, {q + 1}, Received()), 77)) << name;
    }
    EXPECT_TRUE(IsReal(Call("ds_priority_find_priority", {q - 1, 1}, Received()), 77));
    Call("ds_priority_add", {q + 1, "v", 1});
    // Four calls in the loop, one lookup at q - 1 and one add make six. Reading the count resets
    // it, so the check after the two destroys sees just the second one, on the emptied slot.
    EXPECT_EQ(Reports(), 6);
    Call("ds_priority_destroy", {q});
    Call("ds_priority_destroy", {q});
    EXPECT_EQ(Reports(), 1);
}

TEST_F(DsPriorityTest, ArraysGrowTogetherAndClearFreesThem) {
    const int32_t q = Create("ds_priority_create");
    CDS_Priority* queue = QueueOf(q);
    for (int i = 0; i < 17; ++i) Call("ds_priority_add", {q, i, -i});
    EXPECT_EQ(queue->ValueCapacity(), 32);
    EXPECT_EQ(queue->PriorityCapacity(), 32);
    EXPECT_TRUE(IsReal(Call("ds_priority_find_min", {q}), 16));
    Call("ds_priority_clear", {q});
    EXPECT_EQ(queue->Size(), 0);
    EXPECT_EQ(queue->ValueCapacity(), 0);
    EXPECT_EQ(queue->PriorityCapacity(), 0);
    EXPECT_EQ(Call("ds_priority_write", {q}).Text(), "F501000000000000");
}

TEST_F(DsPriorityTest, CopiesArePairForPairAndSelfCopyKeepsThem) {
    const int32_t a = NewQueue({{"x", 2}, {"y", "p"}});
    const int32_t b = Create("ds_priority_create");
    // Forty pairs need more than the source's 16 slots, so the capacity check below shows that the
    // copy takes the source's capacity and does not keep the larger block.
    for (int i = 0; i < 40; ++i) Call("ds_priority_add", {b, "old", "old"});
    Call("ds_priority_copy", {b, a});
    EXPECT_EQ(Call("ds_priority_write", {b}).Text(), Call("ds_priority_write", {a}).Text());
    EXPECT_EQ(QueueOf(b)->ValueCapacity(), 16);
    Call("ds_priority_delete_max", {b});
    EXPECT_TRUE(IsReal(Call("ds_priority_size", {a}), 2));
    // A copy onto itself would lose the pairs if the destination were emptied before the source
    // was read.
    Call("ds_priority_copy", {a, a});
    EXPECT_TRUE(IsText(Call("ds_priority_find_max", {a}), "y"));
    EXPECT_TRUE(IsText(Call("ds_priority_find_min", {a}), "x"));
}

TEST_F(DsPriorityTest, WritesAndReadsItsText) {
    const int32_t q = NewQueue({{"x", 2.0}});
    // Id word, count 1, priority record (kind 0, real 2.0), then value record (kind 1, length 1,
    // 78 for "x"): the priority comes before the value.
    const char* text = "F501000001000000000000000000000000000040010000000100000078";
    EXPECT_EQ(Call("ds_priority_write", {q}).Text(), text);

    const int32_t r = Create("ds_priority_create");
    // Two pairs: priorities 1.0 and "hi", then values "a" and 3.0.
    Call("ds_priority_read", {r, "F5010000" "02000000"
                                 "00000000" "000000000000F03F" "01000000" "02000000" "6869"
                                 "01000000" "01000000" "61" "00000000" "0000000000000840"});
    EXPECT_TRUE(IsReal(Call("ds_priority_size", {r}), 2));
    EXPECT_TRUE(IsText(Call("ds_priority_find_min", {r}), "a"));
    EXPECT_TRUE(IsReal(Call("ds_priority_find_max", {r}), 3));
    EXPECT_TRUE(IsText(Call("ds_priority_find_priority", {r, 3}), "hi"));
    // Reading sizes the arrays to the count, 2, with no rounding up to 16.
    EXPECT_EQ(QueueOf(r)->ValueCapacity(), 2);

    const std::string before = Call("ds_priority_write", {r}).Text();
    // Each refused text must leave the old pairs in place. The list text announces a count of 0,
    // so taking it for a queue would empty this one.
    const char* refused[] = {
        "2D01000000000000",                                         // a list text
        "F5010000" "03000000" "00000000" "0000000000000840" "01000000",  // three pairs announced, bytes for two
        "F5010000" "01000000" "00000000" "0000000000000040" "01000000" "05000000" "78",  // text past the end
    };
    for (const char* bad : refused) {
        Call("ds_priority_read", {r, bad});
        EXPECT_EQ(Call("ds_priority_write", {r}).Text(), before) << bad;
    }
}

TEST_F(DsPriorityTest, ReadsLegacyRecordsWithTheFlag) {
    const int32_t q = Create("ds_priority_create");
    const char* legacy = "F5010000" "01000000"
                         "00000000" "0000000000001440" "00000000"       // priority 5.0
                         "01000000" "0000000000000000" "01000000" "76";  // value "v"
    // A legacy record carries the real and the text length whatever the kind, so its fields fall
    // at other offsets; the flag 2 selects that layout.
    Call("ds_priority_read", {q, legacy, 2});
    EXPECT_TRUE(IsText(Call("ds_priority_find_min", {q}), "v"));
    EXPECT_TRUE(IsReal(Call("ds_priority_find_priority", {q, "v"}), 5));
}

TEST_F(DsPriorityTest, TableGivesItsItems) {
    const int32_t q = Create("ds_priority_create");
    int32_t count = 0;
    CDS_Priority** items = DsPriority_GetTable(&count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(items[q], QueueOf(q));
}

}  // namespace
