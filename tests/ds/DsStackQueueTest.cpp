/*
 * Exercises the ds_stack and ds_queue script functions through Call, from adding and removing
 * values to copying, their hex text form and bad handles. A stack is a count over a block of
 * slots; a queue keeps a head and a tail index into its block and at times moves the live values
 * back to the start. That difference shows in the texts: a stack writes its live elements, a queue
 * its whole block, dequeued values included. Reports() restarts from zero once read, so a check
 * covers the calls since the last one.
 */
#include "ds/DsStackQueue.h"

#include "DsContainerTestSupport.h"

#include <string>

namespace {

std::string Repeat(const std::string& unit, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += unit;
    return text;
}

// Value records written by hand from the record layout.
const std::string kRecordZero = "00000000" "0000000000000000";  // the real 0
// The eight bytes of the double stand lowest first, so 1.0, which is 0x3FF0000000000000, ends in
// F03F.
const std::string kRecordOne = "00000000" "000000000000F03F";   // the real 1.0

class DsStackTest : public DsContainerFixture {
protected:
    CDS_Stack* StackOf(int32_t handle) { return DsStack_Table().Find(handle); }
};

class DsQueueTest : public DsContainerFixture {
protected:
    CDS_Queue* QueueOf(int32_t handle) { return DsQueue_Table().Find(handle); }
};

// ---------------------------------------------------------------- stack

TEST_F(DsStackTest, PushedValuesPopInReverseThenZero) {
    const int32_t s = Create("ds_stack_create");
    Call("ds_stack_push", {s, 1, 2, 3});
    EXPECT_TRUE(IsReal(Call("ds_stack_size", {s}), 3));
    EXPECT_TRUE(IsReal(Call("ds_stack_top", {s}), 3));
    // The fourth pop finds the stack empty and gives 0, which a caller cannot tell from a stored 0
    // without asking for the size.
    for (double expected : {3.0, 2.0, 1.0, 0.0}) EXPECT_TRUE(IsReal(Call("ds_stack_pop", {s}), expected));
    EXPECT_TRUE(IsReal(Call("ds_stack_top", {s}), 0));
    EXPECT_TRUE(IsReal(Call("ds_stack_empty", {s}), 1));
    EXPECT_EQ(Reports(), 0);
}

TEST_F(DsStackTest, ValuesKeepTheirTextsAndMarks) {
    const int32_t s = Create("ds_stack_create");
    // The mark sits in the kind word beside KIND_REAL and the handle in the real; push and pop
    // must carry both, or the value would come back as the plain number 4.
    Call("ds_stack_push", {s, "bottom", DsArg::Marked(4, kDsMarkMap)});
    HeldValue top = Call("ds_stack_pop", {s});
    EXPECT_EQ(top.v.kind, KIND_REAL | kDsMarkMap);
    EXPECT_EQ(top.v.real, 4.0);
    EXPECT_TRUE(IsText(Call("ds_stack_pop", {s}), "bottom"));
}

TEST_F(DsStackTest, PushTruncatesItsHandleAndNeedsAValue) {
    for (int i = 0; i < 4; ++i) Create("ds_stack_create");
    Call("ds_stack_push", {2.9, 5});  // names stack 2, where rounding would name 3
    EXPECT_EQ(StackOf(2)->Size(), 1);
    EXPECT_EQ(StackOf(3)->Size(), 0);
    // A push with no value is reported; the queue's enqueue with the handle alone is silent.
    Call("ds_stack_push", {2});
    EXPECT_EQ(Reports(), 1);
    EXPECT_EQ(StackOf(2)->Size(), 1);
}

TEST_F(DsStackTest, GrowsBySixteenSlots) {
    const int32_t s = Create("ds_stack_create");
    CDS_Stack* stack = StackOf(s);
    EXPECT_EQ(stack->Capacity(), 0);
    for (int i = 0; i < 16; ++i) Call("ds_stack_push", {s, i});
    EXPECT_EQ(stack->Capacity(), 16);
    Call("ds_stack_push", {s, 16});
    EXPECT_EQ(stack->Capacity(), 32);
    Call("ds_stack_clear", {s});
    EXPECT_EQ(stack->Size(), 0);
    EXPECT_EQ(stack->Capacity(), 0);
}

TEST_F(DsStackTest, CopyTakesCountAndElementsAndSelfCopyKeepsThem) {
    const int32_t a = Create("ds_stack_create");
    const int32_t b = Create("ds_stack_create");
    Call("ds_stack_push", {a, "x", 2, 3});
    // The pop leaves "x" and 2 live, while 3 is above the count; the copy must take the count of
    // two and not the slots used earlier.
    Call("ds_stack_pop", {a});
    for (int i = 0; i < 40; ++i) Call("ds_stack_push", {b, "old"});  // more slots than the source has
    Call("ds_stack_copy", {b, a});
    EXPECT_EQ(StackOf(b)->Size(), 2);
    EXPECT_EQ(StackOf(b)->Capacity(), 16);
    EXPECT_EQ(HeldValue(Call("ds_stack_write", {b})).Text(), HeldValue(Call("ds_stack_write", {a})).Text());
    EXPECT_TRUE(IsReal(Call("ds_stack_pop", {b}), 2));
    EXPECT_TRUE(IsText(Call("ds_stack_pop", {b}), "x"));

    Call("ds_stack_copy", {a, a});
    EXPECT_EQ(StackOf(a)->Size(), 2);
    EXPECT_TRUE(IsReal(Call("ds_stack_top", {a}), 2));
}

TEST_F(DsStackTest, WritesItsTextByteForByte) {
    const int32_t s = Create("ds_stack_create");
    EXPECT_EQ(Call("ds_stack_write", {s}).Text(), "6500000000000000");
    Call("ds_stack_push", {s, 3});
    EXPECT_EQ(Call("ds_stack_write", {s}).Text(), "6500000001000000000000000000000000000840");
    // A popped value stays in its slot but not in the text.
    Call("ds_stack_push", {s, "ab"});
    Call("ds_stack_pop", {s});
    EXPECT_EQ(Call("ds_stack_write", {s}).Text(), "6500000001000000000000000000000000000840");
}

TEST_F(DsStackTest, ReadsTextsAndLeavesOtherIdsAlone) {
    const int32_t s = Create("ds_stack_create");
    // count 2: "hi", then 1.0 on top.
    Call("ds_stack_read", {s, "65000000" "02000000" "01000000" "02000000" "6869" "00000000" "000000000000F03F"});
    EXPECT_EQ(StackOf(s)->Size(), 2);
    EXPECT_EQ(StackOf(s)->Capacity(), 2);
    EXPECT_TRUE(IsReal(Call("ds_stack_pop", {s}), 1));
    EXPECT_TRUE(IsText(Call("ds_stack_pop", {s}), "hi"));

    // A text that ends early reads its missing real as 0.
    Call("ds_stack_read", {s, "65000000" "01000000" "00000000"});
    // The kind word is present and its eight bytes are missing, which is accepted; a count of five
    // with one record, in the malformed test, is not.
    EXPECT_EQ(StackOf(s)->Size(), 1);
    EXPECT_TRUE(IsReal(StackOf(s)->Top(), 0));

    Call("ds_stack_push", {s, 9});
    const std::string before = Call("ds_stack_write", {s}).Text();
    Call("ds_stack_read", {s, "2D010000020000000000000000000000000000F03F010000000200000061"});  // a list text
    EXPECT_EQ(Call("ds_stack_write", {s}).Text(), before);
    EXPECT_EQ(Reports(), 0);
}

TEST_F(DsStackTest, MalformedTextsChangeNothing) {
    const int32_t s = Create("ds_stack_create");
    Call("ds_stack_push", {s, "keep"});
    const std::string before = Call("ds_stack_write", {s}).Text();
    // Each text has the right id but announces more than its bytes can back, and the old element
    // must survive, so nothing may be replaced before the text has been accepted. FFFFFF7F is the
    // length 2147483647 against two bytes present.
    const char* malformed[] = {
        "65000000" "05000000" "00000000" "0000000000000840",  // five records announced, one present
        "65000000" "FFFFFFFF",                                // a count no text can hold
        "65000000" "01000000" "01000000" "FFFFFF7F" "6162",   // a text length past the end
    };
    for (const char* text : malformed) {
        Call("ds_stack_read", {s, text});
        EXPECT_EQ(Call("ds_stack_write", {s}).Text(), before) << text;
    }
}

TEST_F(DsStackTest, ReadTruncatesTheHandleAndTakesTheLegacyFlag) {
    Create("ds_stack_create");
    const int32_t s = Create("ds_stack_create");
    Create("ds_stack_create");
    // Legacy record: kind word, real and text length always present.
    const char* legacy = "65000000" "01000000" "00000000" "0000000000000840" "00000000";
    // 1.9 is cut to 1, which is s; rounding would read into stack 2, checked to be empty below.
    // The flag 1 selects the legacy layout.
    Call("ds_stack_read", {1.9, legacy, 1});
    EXPECT_TRUE(IsReal(StackOf(s)->Top(), 3));
    EXPECT_EQ(StackOf(2)->Size(), 0);
    // Even a text carries the eight bytes of a real here, so its length stands 8 bytes further on
    // than in an ordinary record.
    const char* legacyText = "65000000" "01000000" "01000000" "0000000000000000" "02000000" "6869";
    Call("ds_stack_read", {s, legacyText, 1});
    EXPECT_TRUE(IsText(StackOf(s)->Top(), "hi"));
    // Without the flag (or with a flag of 0) the same bytes are ordinary records:
    // the text length is the first word of the legacy real, 0, an absent text.
    for (bool withFlag : {false, true}) {
        if (withFlag) {
            Call("ds_stack_read", {s, legacyText, 0});
        } else {
            Call("ds_stack_read", {s, legacyText});
        }
        const CTaggedValue* top = StackOf(s)->Top();
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->kind, static_cast<uint32_t>(KIND_STRING));
        // A text of length 0 comes back as a null pointer under KIND_STRING, so code that reads
        // str has to allow for null.
        EXPECT_EQ(top->str, nullptr);
    }
}

TEST_F(DsStackTest, ReadWithATextThatIsNoStringReadsNothing) {
    const int32_t s = Create("ds_stack_create");
    Call("ds_stack_push", {s, 4});
    Call("ds_stack_read", {s, 5});
    EXPECT_NE(ErrorConsoleText().find("ds_stack_read argument 2 incorrect type expecting a String"),
              std::string::npos);
    ForgetFatalError();
    EXPECT_EQ(StackOf(s)->Size(), 1);
}

TEST_F(DsStackTest, InvalidHandlesReportAndLeaveTheResult) {
    const int32_t s = Create("ds_stack_create");
    const char* readers[] = {"ds_stack_size", "ds_stack_empty", "ds_stack_pop", "ds_stack_top", "ds_stack_write"};
    // With one stack at handle 0, -1 lies before the table and 1 just past it, while 1e300 does
    // not fit an int32_t, where a plain C++ cast would be undefined.
    for (double handle : {-1.0, 1.0, 1e300}) {
        for (const char* name : readers) {
            // The result starts at 77 and must still be 77: a bad handle is reported and the
            // result is left unwritten.
            EXPECT_TRUE(IsReal(Call(name, {handle}, Received()), 77.0)) << name;
            EXPECT_EQ(Reports(), 1) << name << " " << handle;
        }
    }
    Call("ds_stack_copy", {s, 4});
    Call("ds_stack_copy", {4, s});
    EXPECT_EQ(Reports(), 2);
    Call("ds_stack_destroy", {s});
    EXPECT_EQ(Reports(), 0);
    Call("ds_stack_destroy", {s});  // the slot is empty now: still reported
    Call("ds_stack_clear", {s});
    EXPECT_EQ(Reports(), 2);
    EXPECT_EQ(Create("ds_stack_create"), s);  // the freed slot is reused
}

// ---------------------------------------------------------------- queue

TEST_F(DsQueueTest, ValuesLeaveInArrivalOrderThenZero) {
    const int32_t q = Create("ds_queue_create");
    Call("ds_queue_enqueue", {q, 1, "two", 3});
    EXPECT_TRUE(IsReal(Call("ds_queue_head", {q}), 1));
    EXPECT_TRUE(IsReal(Call("ds_queue_tail", {q}), 3));
    EXPECT_TRUE(IsReal(Call("ds_queue_size", {q}), 3));
    EXPECT_TRUE(IsReal(Call("ds_queue_dequeue", {q}), 1));
    EXPECT_TRUE(IsText(Call("ds_queue_dequeue", {q}), "two"));
    EXPECT_TRUE(IsReal(Call("ds_queue_dequeue", {q}), 3));
    for (const char* name : {"ds_queue_dequeue", "ds_queue_head", "ds_queue_tail"}) {
        EXPECT_TRUE(IsReal(Call(name, {q}), 0)) << name;
    }
    EXPECT_TRUE(IsReal(Call("ds_queue_empty", {q}), 1));
    EXPECT_EQ(Reports(), 0);
}

TEST_F(DsQueueTest, EnqueueWithTheHandleAloneDoesNothing) {
    const int32_t q = Create("ds_queue_create");
    Call("ds_queue_enqueue", {q});
    Call("ds_queue_enqueue", {q + 5});  // not even the handle is checked
    EXPECT_EQ(Reports(), 0);
    EXPECT_EQ(QueueOf(q)->Size(), 0);
    Call("ds_queue_enqueue", {q + 5, 1});
    EXPECT_EQ(Reports(), 1);
}

TEST_F(DsQueueTest, CompactsOnceTheHeadPassesHalfTheTail) {
    const int32_t q = Create("ds_queue_create");
    for (int i = 1; i <= 40; ++i) Call("ds_queue_enqueue", {q, i});
    CDS_Queue* queue = QueueOf(q);
    EXPECT_EQ(queue->Capacity(), 48);
    // Forty values take three steps of 16 slots. Dequeuing moves the head along and leaves the
    // tail at 40; at 20 the head is exactly half the tail, not past it, so nothing moves yet.
    for (int i = 1; i <= 20; ++i) {
        EXPECT_TRUE(IsReal(Call("ds_queue_dequeue", {q}), i));
        EXPECT_EQ(queue->HeadIndex(), i) << "no compaction while the head is " << i;
        EXPECT_EQ(queue->TailIndex(), 40);
    }
    EXPECT_TRUE(IsReal(Call("ds_queue_dequeue", {q}), 21));
    // The 21st dequeue puts the head at 21, past half of 40, so the 19 values left, 22 to 40, move
    // to slots 0 to 18. The block itself stays at 48 slots.
    EXPECT_EQ(queue->HeadIndex(), 0);
    EXPECT_EQ(queue->TailIndex(), 19);
    EXPECT_EQ(queue->Capacity(), 48);
    EXPECT_TRUE(IsReal(Call("ds_queue_head", {q}), 22));
    EXPECT_TRUE(IsReal(Call("ds_queue_tail", {q}), 40));
}

TEST_F(DsQueueTest, DequeuingTheLastElementAfterCompactionEmptiesIt) {
    const int32_t q = Create("ds_queue_create");
    for (int i = 1; i <= 17; ++i) Call("ds_queue_enqueue", {q, "v"});
    for (int i = 1; i <= 17; ++i) EXPECT_TRUE(IsText(Call("ds_queue_dequeue", {q}), "v"));
    // Both indexes return to 0 here, but a queue can be empty without that: one enqueue and one
    // dequeue leave them both at 1, as the next test shows. Emptiness is head equal to tail, and
    // passing half the tail is not the whole condition for compacting.
    EXPECT_EQ(QueueOf(q)->HeadIndex(), 0);
    EXPECT_EQ(QueueOf(q)->TailIndex(), 0);
    EXPECT_TRUE(IsReal(Call("ds_queue_dequeue", {q}), 0));
}

TEST_F(DsQueueTest, TextShowsTheWholeSlotBlock) {
    const int32_t q = Create("ds_queue_create");
    EXPECT_EQ(Call("ds_queue_write", {q}).Text(), "C9000000000000000000000000000000");
    Call("ds_queue_enqueue", {q, 1});
    // After this the head equals the tail, but the value 1 stays in slot 0 and is still written; a
    // popped stack value, by contrast, drops out of the stack's text.
    Call("ds_queue_dequeue", {q});
    // tail 1, head 1, capacity 16, then the dequeued value and 15 fresh slots.
    const std::string expected = "C9000000" "01000000" "01000000" "10000000" + kRecordOne + Repeat(kRecordZero, 15);
    EXPECT_EQ(Call("ds_queue_write", {q}).Text(), expected);
}

TEST_F(DsQueueTest, ReadsItsTextAndRefusesInconsistentWords) {
    const int32_t q = Create("ds_queue_create");
    // tail 2, head 1, capacity 2: slot 0 dequeued ("ab"), slot 1 the element 1.0.
    const std::string text = "C9000000" "02000000" "01000000" "02000000" "01000000" "02000000" "6162" + kRecordOne;
    Call("ds_queue_read", {q, text.c_str()});
    EXPECT_EQ(QueueOf(q)->Size(), 1);
    EXPECT_EQ(QueueOf(q)->Capacity(), 2);
    EXPECT_TRUE(IsReal(Call("ds_queue_head", {q}), 1));
    EXPECT_EQ(Call("ds_queue_write", {q}).Text(), text);

    const std::string malformed[] = {
        "C9000000" "01000000" "02000000" "02000000" + kRecordZero + kRecordZero,  // head past tail
        "C9000000" "03000000" "00000000" "02000000" + kRecordZero + kRecordZero,  // tail past capacity
        "C9000000" "00000000" "00000000" "07000000" + kRecordZero + kRecordZero,  // more slots than bytes
    };
    // The words must satisfy head <= tail <= capacity, and the records must be there to fill the
    // slots; each text breaks one of these and must leave the good queue untouched.
    for (const std::string& bad : malformed) {
        Call("ds_queue_read", {q, bad.c_str()});
        EXPECT_EQ(Call("ds_queue_write", {q}).Text(), text) << bad;
    }
    Call("ds_queue_read", {q, "6500000000000000"});  // a stack text
    EXPECT_EQ(Call("ds_queue_write", {q}).Text(), text);
}

TEST_F(DsQueueTest, CopyTakesEverySlotUpToTheCapacity) {
    const int32_t a = Create("ds_queue_create");
    const int32_t b = Create("ds_queue_create");
    for (int i = 1; i <= 16; ++i) Call("ds_queue_enqueue", {a, i});
    Call("ds_queue_dequeue", {a});
    // The block is full, so the last value, 16, sits in the final slot; a copy that stopped one
    // slot short would lose it. The head is 1, so the copy also has to keep the offset of the live
    // part.
    ASSERT_EQ(QueueOf(a)->TailIndex(), QueueOf(a)->Capacity());
    for (int i = 0; i < 50; ++i) Call("ds_queue_enqueue", {b, "old"});
    Call("ds_queue_copy", {b, a});
    EXPECT_EQ(Call("ds_queue_write", {b}).Text(), Call("ds_queue_write", {a}).Text());
    EXPECT_TRUE(IsReal(Call("ds_queue_tail", {b}), 16));
    EXPECT_TRUE(IsReal(Call("ds_queue_head", {b}), 2));
    Call("ds_queue_copy", {a, a});
    EXPECT_TRUE(IsReal(Call("ds_queue_size", {a}), 15));
    EXPECT_TRUE(IsReal(Call("ds_queue_head", {a}), 2));
}

TEST_F(DsQueueTest, ClearEmptiesAndInvalidHandlesReport) {
    const int32_t q = Create("ds_queue_create");
    Call("ds_queue_enqueue", {q, "a", "b"});
    Call("ds_queue_clear", {q});
    EXPECT_EQ(Call("ds_queue_write", {q}).Text(), "C9000000000000000000000000000000");
    for (const char* name : {"ds_queue_size", "ds_queue_dequeue", "ds_queue_head", "ds_queue_tail"}) {
        EXPECT_TRUE(IsReal(Call(name, {q + 1}, Received()), 77.0)) << name;
    }
    EXPECT_EQ(Reports(), 4);
    Call("ds_queue_destroy", {q});
    Call("ds_queue_destroy", {q});
    EXPECT_EQ(Reports(), 1);
}

TEST_F(DsQueueTest, TablesGiveTheirItems) {
    Create("ds_queue_create");
    const int32_t second = Create("ds_queue_create");
    Call("ds_queue_destroy", {0});
    int32_t count = -1;
    CDS_Queue** items = DsQueue_GetTable(&count);
    EXPECT_EQ(count, 2);
    // A destroyed queue leaves a null entry that is still counted, so code walking the table has
    // to skip nulls.
    EXPECT_EQ(items[0], nullptr);
    EXPECT_EQ(items[second], QueueOf(second));
    // Stacks have their own table, so the first stack gets handle 0 though queues have used it.
    EXPECT_EQ(DsStack_Create(), 0);
    EXPECT_NE(DsStack_GetTable(&count)[0], nullptr);
    EXPECT_EQ(count, 1);
}

}  // namespace
