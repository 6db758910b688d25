/*
 * Exercises tagged values: a kind word, a flags word and a payload that may own a text or share a
 * reference-counted array of rows. Cells are reached by a flat index, row times 32000 plus column.
 * A write through an array's owner or sole holder happens in place, while another holder first
 * gets a duplicate. Rows filled with reals keep bare doubles until another kind is stored or a
 * cell pointer is asked for. The later tests cover equality, texts and byte records. The fixture
 * compares live block counts around a test, which is how releases are checked.
 */
#include "code/ErrorState.h"
#include "core/TaggedValue.h"

#include "core/MemoryManager.h"
#include "core/ValueTestSupport.h"
#include "ds/Buffer.h"
#include "ds/RecordReader.h"
#include "ds/TaggedValueRecord.h"
#include "gtest/gtest.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Every test must give back every block it took.
class TaggedValueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The error record is a global that keeps its last failure, so it is cleared before the
        // test body, which may expect no failure at all.
        ArrayIndexError = {};
        m_liveBlocksAtStart = MemoryManager_LiveBlocks();
    }
    void TearDown() override {
        // An error report keeps its text for error_last; that is not a leak of the value code.
        Code_Error_ResetState();
        // The test body's local values are already destroyed when this runs, so whatever they
        // owned should have been given back by now.
        EXPECT_EQ(MemoryManager_LiveBlocks(), m_liveBlocksAtStart) << "blocks leaked";
    }

private:
    int64_t m_liveBlocksAtStart = 0;
};

CTaggedValue* Cell(CTaggedValue* arrayValue, int32_t row, int32_t column) {
    // ArrayRow_TaggedCells turns a row of reals into tagged cells, so calling this changes the
    // row's form. A test that cares about the form must ask HoldsReals first. The row and column
    // must exist, as nothing is checked here.
    return &ArrayRow_TaggedCells(&arrayValue->arr->rows[row])[column];
}

// (SCOPED_TRACE is not used here: its trace stack keeps a block, which the
// leak check would count.)
void ExpectIndexError(int32_t row, int32_t column, int32_t rowCount, int32_t rowLength, int32_t index = 0) {
    // The index only labels the failure message, so that a table-driven test shows which case went
    // wrong.
    EXPECT_EQ(ArrayIndexError.failed, 1) << "index " << index;
    EXPECT_EQ(ArrayIndexError.row, row) << "index " << index;
    EXPECT_EQ(ArrayIndexError.column, column) << "index " << index;
    EXPECT_EQ(ArrayIndexError.rowCount, rowCount) << "index " << index;
    EXPECT_EQ(ArrayIndexError.rowLength, rowLength) << "index " << index;
}

// Fills row 0 of `arrayValue` with the reals 1..count.
void FillRow(CTaggedValue* arrayValue, int32_t count) {
    // The first write turns a target that is not yet an array into one owned by that target, and
    // later writes extend row 0. With a count of 3 the cells hold 1, 2, 3; with 0 nothing is
    // written and the target keeps its kind.
    for (int32_t i = 0; i < count; ++i) {
        CTaggedValue number = TaggedValue_Real(i + 1);
        TaggedValue_WriteIndexed(arrayValue, &number, i);
    }
}

// ---------------------------------------------------------------- texts

TEST_F(TaggedValueTest, CopyAndConcatenateTexts) {
    // A null text stays null and takes no block.
    EXPECT_EQ(VM_CopyString(nullptr), nullptr);
    // The second letter takes two bytes in UTF-8, so the copy has to carry bytes above 127
    // unchanged.
    const char original[] = "h\xC3\xA9llo";
    char* copy = VM_CopyString(original);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_STREQ(copy, original);
    EXPECT_TRUE(MemoryManager_IsManaged(copy));
    // The copy belongs to the caller, and no ScopedValue holds it, so it has to be freed by hand
    // or the fixture would count it.
    MemoryManager_FreeBlock(copy);

    EXPECT_EQ(VM_ConcatStrings(nullptr, nullptr), nullptr);
    struct Case {
        const char* a;
        const char* b;
        const char* joined;
    } cases[] = {{"ab", "cd", "abcd"}, {nullptr, "cd", "cd"}, {"ab", nullptr, "ab"}, {"", "", ""}};
    // One null side counts as an empty text, and two empty texts still give a real, empty block;
    // the result is null only when both sides are. The result is a fresh block even if one side
    // adds nothing, so freeing it leaves the inputs alone.
    for (const Case& c : cases) {
        char* joined = VM_ConcatStrings(c.a, c.b);
        ASSERT_NE(joined, nullptr);
        EXPECT_STREQ(joined, c.joined);
        EXPECT_NE(joined, c.a);
        EXPECT_NE(joined, c.b);
        MemoryManager_FreeBlock(joined);
    }
}

TEST_F(TaggedValueTest, BoundedStrLenStopsAtTheBound) {
    const char bytes[] = {'a', 'b', 'c', 0, 'd'};
    // The zero byte sits at offset 3. A bound of 5 stops at it, a bound of 2 stops earlier, and
    // with a bound of 3 the count is complete without the zero being needed.
    EXPECT_EQ(BoundedStrLen(bytes, 5), 3);
    EXPECT_EQ(BoundedStrLen(bytes, 2), 2);
    EXPECT_EQ(BoundedStrLen(bytes, 3), 3);
    EXPECT_EQ(BoundedStrLen(bytes, 0), 0);
}

TEST_F(TaggedValueTest, TextBufferDoublesOrGrowsToFit) {
    // Position, buffer and capacity are passed by address because an append that grows the text
    // may replace the block, after which all three must describe the new one.
    int32_t capacity = 4;
    char* buffer = static_cast<char*>(MM_ALLOC(4, true));
    char* position = buffer;
    TextBuffer_Append(&position, &buffer, &capacity, "abc");  // 1 + 3 fits in 4
    EXPECT_EQ(capacity, 4);
    EXPECT_EQ(position - buffer, 3);
    TextBuffer_Append(&position, &buffer, &capacity, "defgh");  // needs 9: doubling to 8 is short
    // Eight characters and the terminator need 9 bytes. Twice 4 is only 8, so the size comes from
    // the need, and the test pins it at 10.
    EXPECT_EQ(capacity, 10);
    TextBuffer_Append(&position, &buffer, &capacity, "ij");  // needs 11: doubles to 20
    EXPECT_EQ(capacity, 20);
    EXPECT_STREQ(buffer, "abcdefghij");
    EXPECT_EQ(position - buffer, 10);
    // The position rests on the terminator, so the next append overwrites it and the texts join
    // without a gap.
    EXPECT_EQ(*position, '\0');
    MemoryManager_FreeBlock(buffer);
}

// ---------------------------------------------------------------- arrays

TEST_F(TaggedValueTest, FlatIndexSplitsByTruncatingDivision) {
    // The row is index / 32000 and the column the remainder, so 32005 is row 1, column 5. C++
    // division truncates toward zero, which leaves -1 in row 0 with column -1, and only from
    // -32000 on does the row itself turn negative.
    struct Case {
        int32_t index, row, column;
    } cases[] = {{0, 0, 0}, {5, 0, 5}, {32005, 1, 5}, {64001, 2, 1}, {-1, 0, -1}, {-32000, -1, 0}, {-32001, -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(ArrayIndex_Row(c.index), c.row) << c.index;
        EXPECT_EQ(ArrayIndex_Column(c.index), c.column) << c.index;
    }
}

// A row and a column form a flat index exactly, negative columns and columns
// of 32000 and more reaching into the rows beside; a row or column holding the
// no-index mark, or an index beyond 32 bits, gives the mark instead of a
// wrapped index of another cell.
TEST_F(TaggedValueTest, APairFormsItsFlatIndexOrTheNoIndexMark) {
    // The index is row * 32000 + column: 67108 * 32000 + 27647 is exactly INT32_MAX, and one
    // column more gives the mark. For 67109 and -32000 the sum would fit, but the product
    // 2147488000 already does not, so the mark is expected there too.
    struct Case {
        int32_t row, column, index;
    } cases[] = {{0, 0, 0},
                 {1, 5, 32005},
                 {1, -1, 31999},
                 {0, 32000, 32000},
                 {-1, 0, -32000},
                 {67108, 27647, INT32_MAX},
                 {-67108, -27647, -INT32_MAX},
                 {67108, 27648, kNoIndex},
                 {67109, -32000, kNoIndex},  // the row alone passes 32 bits
                 {134218, 1, kNoIndex},      // would wrap to 8705
                 {-67109, 0, kNoIndex},
                 {kNoIndex, 1, kNoIndex},    // would wrap to 1
                 {kNoIndex, 0, kNoIndex},
                 {1, kNoIndex, kNoIndex},
                 {-1, kNoIndex, kNoIndex},   // would wrap to 2147451648
                 {0, kNoIndex, kNoIndex}};
    for (const Case& c : cases) EXPECT_EQ(ArrayIndex_OfPair(c.row, c.column), c.index) << c.row << ", " << c.column;
    // The mark survives a product by 0 or 1 and a sum with 0.
    EXPECT_EQ(ArrayIndex_Product(kNoIndex, 0), kNoIndex);
    EXPECT_EQ(ArrayIndex_Product(1, kNoIndex), kNoIndex);
    EXPECT_EQ(ArrayIndex_Sum(0, kNoIndex), kNoIndex);
    // An overflowing sum gives the mark instead of wrapping to a negative index, while an ordinary
    // negative result, as on the next line, passes through.
    EXPECT_EQ(ArrayIndex_Sum(INT32_MAX, 1), kNoIndex);
    EXPECT_EQ(ArrayIndex_Sum(-5, 3), -2);
}

TEST_F(TaggedValueTest, WritingCell32005IntoUndefinedMakesTwoRows) {
    ScopedValue target;
    target.v = TaggedValue_Undefined();
    ScopedValue seven(7.0);
    // Index 32005 is row 1, column 5, so the write has to make the array, an empty row 0 and a row
    // 1 of six cells.
    TaggedValue_WriteIndexed(target.get(), seven.get(), 32005);

    ASSERT_EQ(target->Kind(), KIND_ARRAY);
    CSharedArray* array = target->arr;
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->refCount, 1);
    EXPECT_EQ(array->owner, target.get());
    ASSERT_EQ(array->rowCount, 2);
    // A row that was only passed over has no cells block at all, so code walking the rows must
    // look at the length before touching the cells.
    EXPECT_EQ(array->rows[0].length, 0);
    EXPECT_EQ(array->rows[0].cells, nullptr);
    ASSERT_EQ(array->rows[1].length, 6);
    // The cells before the written one are filled with real zeros, not with undefined.
    for (int32_t c = 0; c < 5; ++c) {
        EXPECT_EQ(Cell(target.get(), 1, c)->kind, static_cast<uint32_t>(KIND_REAL));
        EXPECT_EQ(Cell(target.get(), 1, c)->real, 0.0);
    }
    EXPECT_EQ(Cell(target.get(), 1, 5)->real, 7.0);
    EXPECT_EQ(ArrayIndexError.failed, 0);
}

TEST_F(TaggedValueTest, WritingAnIndexIntoAStringReleasesTheText) {
    ScopedValue target("text");
    ScopedValue one(1.0);
    // The target changes from text to array. The old text's block has to be freed on the way,
    // which the fixture's block count checks.
    TaggedValue_WriteIndexed(target.get(), one.get(), 1);
    ASSERT_EQ(target->Kind(), KIND_ARRAY);
    ASSERT_EQ(target->arr->rowCount, 1);
    EXPECT_EQ(target->arr->rows[0].length, 2);
    EXPECT_EQ(Cell(target.get(), 0, 1)->real, 1.0);
}

TEST_F(TaggedValueTest, OutOfRangeReadsFillTheErrorRecord) {
    ScopedValue array;
    FillRow(array.get(), 3);
    // A row length of -1 means that the row itself does not exist, as for index 32000 with one
    // row. Index -1 falls into the existing row 0, so its real length 3 is reported along with
    // column -1.
    struct Case {
        int32_t index, row, column, rowCount, rowLength;
    } cases[] = {{5, 0, 5, 1, 3}, {32000, 1, 0, 1, -1}, {-1, 0, -1, 1, 3}, {-32000, -1, 0, 1, -1}};
    for (const Case& c : cases) {
        // Without this the record of the previous case could satisfy the checks of the next one.
        ArrayIndexError = {};
        // Starting from a text shows that a failed read still replaces the old value, with the
        // real 0, and releases what it owned.
        ScopedValue out("previous");
        EXPECT_FALSE(TaggedValue_ReadIndexed(out.get(), array.get(), c.index)) << c.index;
        EXPECT_EQ(out->kind, static_cast<uint32_t>(KIND_REAL)) << c.index;
        EXPECT_EQ(out->real, 0.0) << c.index;
        ExpectIndexError(c.row, c.column, c.rowCount, c.rowLength, c.index);
    }
    ScopedValue out;
    EXPECT_TRUE(TaggedValue_ReadIndexed(out.get(), array.get(), 2));
    EXPECT_EQ(out->real, 3.0);
}

TEST_F(TaggedValueTest, ReadingAnArrayWithoutRowsFails) {
    ScopedValue empty;
    empty->kind = KIND_ARRAY;  // an array value that has no array yet
    ScopedValue out;
    EXPECT_FALSE(TaggedValue_ReadIndexed(out.get(), empty.get(), 0));
    // With no array the record gives zero rows and a missing row, the same form as for a row out
    // of range.
    ExpectIndexError(0, 0, 0, -1);
}

TEST_F(TaggedValueTest, WriteThroughACopyTakesItsOwnArray) {
    ScopedValue a, b;
    FillRow(a.get(), 2);
    CSharedArray* shared = a->arr;
    ASSERT_EQ(shared->owner, a.get());

    // The no-index mark means the whole value is assigned. Both values then hold the same array,
    // counted twice, and the owner is still a.
    TaggedValue_WriteIndexed(b.get(), a.get(), kNoIndex);  // b = a
    ASSERT_EQ(b->arr, shared);
    EXPECT_EQ(shared->refCount, 2);

    ScopedValue nine(9.0);
    // b is not the owner and the count is 2, so the array is duplicated before the write. The old
    // one drops back to a count of 1 and keeps the real 1, while the duplicate belongs to b and
    // holds 9 and 2.
    TaggedValue_WriteIndexed(b.get(), nine.get(), 0);
    ASSERT_NE(b->arr, shared);
    EXPECT_EQ(shared->refCount, 1);
    EXPECT_EQ(b->arr->refCount, 1);
    EXPECT_EQ(b->arr->owner, b.get());
    EXPECT_EQ(Cell(a.get(), 0, 0)->real, 1.0);
    EXPECT_EQ(Cell(b.get(), 0, 0)->real, 9.0);
    EXPECT_EQ(Cell(b.get(), 0, 1)->real, 2.0);
}

TEST_F(TaggedValueTest, WriteThroughTheOwnerIsSeenByEveryHolder) {
    ScopedValue a, b;
    FillRow(a.get(), 2);
    TaggedValue_Copy(b.get(), a.get());
    ScopedValue nine(9.0);
    // The writer is the owner, so no duplicate is made even though two values hold the array. The
    // change is therefore visible through b as well.
    TaggedValue_WriteIndexed(a.get(), nine.get(), 1);
    ASSERT_EQ(a->arr, b->arr);
    EXPECT_EQ(a->arr->refCount, 2);
    ScopedValue seen;
    EXPECT_TRUE(TaggedValue_ReadIndexed(seen.get(), b.get(), 1));
    EXPECT_EQ(seen->real, 9.0);
}

TEST_F(TaggedValueTest, TheOnlyHolderWritesInPlace) {
    ScopedValue a, b;
    FillRow(a.get(), 2);
    TaggedValue_Copy(b.get(), a.get());
    CSharedArray* shared = a->arr;
    TaggedValue_Release(a.get());  // the owner lets go: b holds the only reference
    // Releasing the owner clears the owner field, so the array does not keep the address of a
    // value that no longer holds it.
    EXPECT_EQ(shared->owner, nullptr);
    EXPECT_EQ(shared->refCount, 1);
    EXPECT_EQ(a->kind, static_cast<uint32_t>(KIND_UNDEFINED));

    ScopedValue nine(9.0);
    TaggedValue_WriteIndexed(b.get(), nine.get(), 0);
    // With a count of 1 there is nobody to protect from the write, so b keeps the same array
    // although it was not the owner.
    EXPECT_EQ(b->arr, shared);
    EXPECT_EQ(shared->owner, nine.get());  // an unowned array takes the written value as owner
    EXPECT_EQ(Cell(b.get(), 0, 0)->real, 9.0);
}

TEST_F(TaggedValueTest, ReadingAnUnownedArrayMakesTheReaderItsOwner) {
    ScopedValue source;
    source->kind = KIND_ARRAY;
    // Made without an owner and with a count of 1; the read below adds the second reference.
    source->arr = SharedArray_Create(nullptr);
    ScopedValue out;
    EXPECT_TRUE(TaggedValue_ReadIndexed(out.get(), source.get(), kNoIndex));
    // The owner becomes the value that was read from, not the one that received the result.
    EXPECT_EQ(source->arr->owner, source.get());
    EXPECT_EQ(out->arr, source->arr);
    EXPECT_EQ(source->arr->refCount, 2);
}

TEST_F(TaggedValueTest, AssigningAnUnownedArrayOverAnArrayMakesTheSourceTheOwner) {
    ScopedValue target, source;
    // Gives the target an array of its own first, so the assignment has to drop one array while
    // taking up the other.
    FillRow(target.get(), 1);
    source->kind = KIND_ARRAY;
    source->arr = SharedArray_Create(nullptr);
    TaggedValue_WriteIndexed(target.get(), source.get(), kNoIndex);
    EXPECT_EQ(source->arr->owner, source.get());
    EXPECT_EQ(target->arr, source->arr);
}

TEST_F(TaggedValueTest, IndexingANonArrayRaisesTheErrorAndStillCopies) {
    // The hook counts the exit calls that the error makes, and the console gathers the error's
    // text. The read goes on after the error, so both can be checked together with the copied
    // value.
    ScopedExitHook exitHook;
    CapturingConsole errors(g_ErrorConsole);
    ScopedValue source(5.0);
    ScopedValue out;
    EXPECT_TRUE(TaggedValue_ReadIndexed(out.get(), source.get(), 3));
    EXPECT_EQ(ScopedExitHook::exitCalls, 1);
    EXPECT_NE(errors.text.find("trying to index a variable which is not an array"), std::string::npos);
    EXPECT_EQ(out->real, 5.0);

    // Cleared so that the emptiness check below speaks of the second read alone. With the no-index
    // mark, reading a value that is not an array is an ordinary copy and raises nothing.
    errors.text.clear();
    EXPECT_TRUE(TaggedValue_ReadIndexed(out.get(), source.get(), kNoIndex));
    EXPECT_EQ(ScopedExitHook::exitCalls, 1);
    EXPECT_TRUE(errors.text.empty());
}

TEST_F(TaggedValueTest, SetCellGrowsAndRefusesNegativeIndices) {
    ScopedValue array;
    array->kind = KIND_ARRAY;
    array->arr = SharedArray_Create(array.get());
    ScopedValue text("cell");

    SharedArray_SetCell(array.get(), text.get(), -1);  // row 0 is made, column -1 refused
    // The row is made before the column is looked at, so even a refused write leaves one empty row
    // behind, and the record shows one row of length 0.
    ExpectIndexError(0, -1, 1, 0);
    EXPECT_EQ(array->arr->rowCount, 1);
    EXPECT_EQ(array->arr->rows[0].length, 0);

    ArrayIndexError = {};
    // Index -32000 is row -1, so no row is made: the row count stays 1 and the length is reported
    // as -1.
    SharedArray_SetCell(array.get(), text.get(), -32000);
    ExpectIndexError(-1, 0, 1, -1);

    ArrayIndexError = {};
    // 64001 is row 2, column 1: row 1 is made empty and row 2 gets two cells.
    SharedArray_SetCell(array.get(), text.get(), 64001);
    EXPECT_EQ(ArrayIndexError.failed, 0);
    ASSERT_EQ(array->arr->rowCount, 3);
    EXPECT_EQ(array->arr->rows[1].length, 0);
    ASSERT_EQ(array->arr->rows[2].length, 2);
    EXPECT_STREQ(Cell(array.get(), 2, 1)->str, "cell");
    // The cell holds its own copy of the text, so the cell and the source can be released
    // independently.
    EXPECT_NE(Cell(array.get(), 2, 1)->str, text->str);
}

TEST_F(TaggedValueTest, CellForWriteMakesArraysAndCopiesShared) {
    ScopedValue value(3.0);
    // The real 3 is replaced by an array, and the pointer leads straight to row 1, column 1 inside
    // it. Such a pointer is good only while the row stays where it is; a later write that grows
    // the row may move the cells.
    CTaggedValue* cell = SharedArray_CellForWrite(value.get(), 32001);
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(value->Kind(), KIND_ARRAY);
    EXPECT_EQ(value->arr->owner, value.get());
    EXPECT_EQ(value->arr->rowCount, 2);
    EXPECT_EQ(cell, Cell(value.get(), 1, 1));
    *cell = TaggedValue_Real(4.0);

    // A negative column gives null, so a caller has to check the pointer before writing through
    // it.
    EXPECT_EQ(SharedArray_CellForWrite(value.get(), -1), nullptr);
    EXPECT_EQ(ArrayIndexError.failed, 0);  // no error record for this path

    ScopedValue sharer;
    TaggedValue_Copy(sharer.get(), value.get());
    // The sharer is not the owner, so it gets its own duplicate before the pointer is handed out.
    // Otherwise a write through the pointer would change the other holder's array unnoticed.
    CTaggedValue* own = SharedArray_CellForWrite(sharer.get(), 32001);
    ASSERT_NE(sharer->arr, value->arr);
    EXPECT_EQ(own->real, 4.0);
    *own = TaggedValue_Real(8.0);
    EXPECT_EQ(Cell(value.get(), 1, 1)->real, 4.0);
    // Taking the duplicate gave back the sharer's reference to the first array.
    EXPECT_EQ(value->arr->refCount, 1);
}

TEST_F(TaggedValueTest, StoringACellOfTheSameArrayIsSafe) {
    // The source cell moves when its row grows; the store must not read it afterwards.
    ScopedValue array;
    ScopedValue text("first");
    TaggedValue_WriteIndexed(array.get(), text.get(), 0);
    // Row 0 goes from 1 cell to 5001 while the value being stored sits in that same row.
    TaggedValue_WriteIndexed(array.get(), Cell(array.get(), 0, 0), 5000);
    EXPECT_STREQ(Cell(array.get(), 0, 5000)->str, "first");
    SharedArray_SetCell(array.get(), Cell(array.get(), 0, 0), 9000);
    EXPECT_STREQ(Cell(array.get(), 0, 9000)->str, "first");
    TaggedValue_Copy(array.get(), Cell(array.get(), 0, 0));  // the array is dropped by this copy
    ASSERT_EQ(array->Kind(), KIND_STRING);
    EXPECT_STREQ(array->str, "first");
}

TEST_F(TaggedValueTest, DuplicateCopiesStringsAndSharesNestedArrays) {
    ScopedValue outer, inner, text("t");
    FillRow(inner.get(), 1);
    TaggedValue_WriteIndexed(outer.get(), text.get(), 0);
    TaggedValue_WriteIndexed(outer.get(), inner.get(), 1);
    TaggedValue_WriteIndexed(outer.get(), text.get(), 32000 + 3);  // row 1: three empty cells, then "t"
    // One reference is held by inner itself and one by the cell of outer.
    EXPECT_EQ(inner->arr->refCount, 2);

    ScopedValue copy;
    copy->kind = KIND_ARRAY;
    // The duplicate has its own rows, and its texts are new blocks. A nested array gains a
    // reference instead, which takes the count of inner's array from 2 to 3. Writing into a nested
    // array therefore still goes by the rules for shared arrays.
    copy->arr = SharedArray_Duplicate(outer->arr, copy.get());
    EXPECT_EQ(outer->arr->refCount, 1);
    ASSERT_EQ(copy->arr->rowCount, 2);
    EXPECT_EQ(copy->arr->owner, copy.get());
    EXPECT_STREQ(Cell(copy.get(), 0, 0)->str, "t");
    EXPECT_NE(Cell(copy.get(), 0, 0)->str, Cell(outer.get(), 0, 0)->str);
    EXPECT_EQ(Cell(copy.get(), 0, 1)->arr, inner->arr);
    EXPECT_EQ(inner->arr->refCount, 3);
    // Index 32003 is row 1, column 3, so the row has four cells, and the duplicate must keep the
    // three filler cells as well.
    EXPECT_EQ(copy->arr->rows[1].length, 4);
    // Duplicating no array gives no array, with nothing allocated.
    EXPECT_EQ(SharedArray_Duplicate(nullptr, copy.get()), nullptr);
}

TEST_F(TaggedValueTest, ReleasingTheLastHolderFreesNestedArrays) {
    ScopedValue outer;
    {
        // These two end with the inner braces, which leaves the cell in outer as the sole holder
        // of the nested array.
        ScopedValue inner, text("nested text");
        TaggedValue_WriteIndexed(inner.get(), text.get(), 0);
        TaggedValue_WriteIndexed(outer.get(), inner.get(), 32000);
    }
    ASSERT_EQ(Cell(outer.get(), 1, 0)->arr->refCount, 1);
    // Dropping the last reference has to free the outer rows, the nested array and the text inside
    // it. The checks below see only the outer value; the fixture's block count covers the rest.
    TaggedValue_Release(outer.get());
    EXPECT_EQ(outer->kind, static_cast<uint32_t>(KIND_UNDEFINED));
    // The payload is cleared too, so no pointer to the freed array remains in the value.
    EXPECT_EQ(outer->i64, 0);
}

// A freed array looks over its rows of numbers in one pass: a text or an
// array in any cell (the first, inside the pass's groups, the last of an odd
// length) is still released, and the other holders of a shared one keep it.
TEST_F(TaggedValueTest, FreeingAnArrayReleasesWhatAnyOfItsCellsOwns) {
    for (const int32_t length : {1, 4, 7, 31}) {
        for (int32_t at = 0; at < length; ++at) {
            for (const bool holdsArray : {false, true}) {
                // Made before the blocks are counted, because it has to outlive the array under
                // test.
                ScopedValue shared;
                if (holdsArray) {
                    ScopedValue one(1.0);
                    TaggedValue_WriteIndexed(shared.get(), one.get(), 0);
                }
                const int64_t blocksBefore = MemoryManager_LiveBlocks();
                {
                    ScopedValue array;
                    ScopedValue number(2.0), text("owned text");
                    // The row is first filled with reals and then gets one owning cell at the
                    // position under test, so that value is the only thing in the row to release.
                    for (int32_t c = 0; c < length; ++c) TaggedValue_WriteIndexed(array.get(), number.get(), c);
                    TaggedValue_WriteIndexed(array.get(), holdsArray ? shared.get() : text.get(), at);
                }
                EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore) << "length " << length << ", cell " << at;
                // The count goes to 2 while the cell holds the array and must come back to 1, not
                // to 0, when the cell is released.
                if (holdsArray) { EXPECT_EQ(shared->arr->refCount, 1) << "length " << length << ", cell " << at; }
            }
        }
    }
}

// ---------------------------------------------------------------- rows of reals

// Row `row` of `arrayValue` filled with the reals 0, 2, 4, ... (count of them).
void FillRowOfReals(CTaggedValue* arrayValue, int32_t count, int32_t row = 0) {
    for (int32_t c = 0; c < count; ++c) {
        CTaggedValue number = TaggedValue_Real(c * 2.0);
        // The flat index puts the cell into the wanted row: row 2, cell 1 is index 64001. A row
        // made this way from nothing holds bare doubles.
        TaggedValue_WriteIndexed(arrayValue, &number, row * kArrayRowStride + c);
    }
}

// Tells which form a row has: bare doubles or tagged cells. Call it before Cell, which would turn
// the row tagged and so change the answer.
bool HoldsReals(const CTaggedValue* arrayValue, int32_t row) { return arrayValue->arr->rows[row].holdsReals != 0; }

// The display text of the cell at a flat index, read as game code reads it.
std::string CellText(CTaggedValue* arrayValue, int32_t flatIndex) {
    ScopedValue out;
    // Reading by value leaves the row's form alone, unlike Cell, so a test can look at texts and
    // still check the form afterwards.
    EXPECT_TRUE(TaggedValue_ReadIndexed(out.get(), arrayValue, flatIndex));
    return DisplayText(out.get());
}

TEST_F(TaggedValueTest, ARowOfRealsKeepsEightByteCells) {
    ScopedValue array;
    FillRowOfReals(array.get(), 1000);
    ASSERT_TRUE(HoldsReals(array.get(), 0));
    const CArrayRow& row = array->arr->rows[0];
    EXPECT_EQ(row.length, 1000);
    // Starting at 4 and doubling, 1024 is the first size that holds 1000 cells, so the block may
    // take 8192 bytes at most.
    EXPECT_LE(MemoryManager_BlockSize(row.reals), 1024 * sizeof(double));  // doubled from 4: room for 1024
    for (int32_t c = 0; c < 1000; ++c) {
        // Returned by value: a row of reals stores no kind or flags, so the cell is put together
        // from the double with the kind real and flags 0.
        const CTaggedValue cell = ArrayRow_Cell(row, c);
        EXPECT_EQ(cell.kind, static_cast<uint32_t>(KIND_REAL)) << c;
        EXPECT_EQ(cell.flags, 0u) << c;
        EXPECT_EQ(cell.real, c * 2.0) << c;
    }
    ScopedValue out;
    out->flags = 0x55;
    ASSERT_TRUE(TaggedValue_ReadIndexed(out.get(), array.get(), 7));
    EXPECT_EQ(out->kind, static_cast<uint32_t>(KIND_REAL));
    EXPECT_EQ(out->real, 14.0);
    EXPECT_EQ(out->flags, 0x55u);  // the reader's flags stay
    // Out of range reads fail as for any row.
    EXPECT_FALSE(TaggedValue_ReadIndexed(out.get(), array.get(), 1000));
    ExpectIndexError(0, 1000, 1, 1000);
}

// Any value but a plain real turns the row into tagged cells in place, at its
// start, in its middle, at its end and beyond it; every other cell keeps its
// real, and what was stored reads back as it was.
TEST_F(TaggedValueTest, AnotherKindTurnsARowOfRealsIntoTaggedCells) {
    ScopedValue text("word"), inner, undefined;
    undefined->kind = KIND_UNDEFINED;
    FillRowOfReals(inner.get(), 2);
    // These hold no block, so they can be plain structs that nothing releases. The pointer's
    // target does not matter; only its address is carried.
    CTaggedValue int32{}, int64{}, pointer{}, marked = TaggedValue_Real(1.0);
    int32.kind = KIND_INT32;
    int32.i32 = 1;  // a comparison's result
    int64.kind = KIND_INT64;
    int64.i64 = int64_t{1} << 40;
    pointer.kind = KIND_POINTER;
    pointer.ptr = &pointer;
    marked.kind |= 0x40000000u;  // a real with a mark above its kind
    // The expected text of an array, undefined or pointer value is taken from the value before it
    // is stored, so the test compares what went in with what comes out.
    struct Case {
        const char* what;
        const CTaggedValue* value;
        std::string shown;
    } cases[] = {
        {"text", text.get(), "word"},
        {"array", inner.get(), DisplayText(inner.get())},
        {"undefined", undefined.get(), DisplayText(undefined.get())},
        {"32-bit integer", &int32, "1"},
        {"64-bit integer", &int64, DisplayText(&int64)},
        {"pointer", &pointer, DisplayText(&pointer)},
        {"marked real", &marked, DisplayText(&marked)},
    };
    for (const Case& c : cases) {
        // Positions 0, 5 and 9 replace a cell, while 10 adds one, which is why the expected length
        // is 11 there. In that last case the row has to grow and change its form in a single
        // write.
        for (const int32_t at : {0, 5, 9, 10}) {
            ScopedValue array;
            FillRowOfReals(array.get(), 10);
            ASSERT_TRUE(HoldsReals(array.get(), 0));
            TaggedValue_WriteIndexed(array.get(), c.value, at);
            EXPECT_FALSE(HoldsReals(array.get(), 0)) << c.what << " at " << at;
            EXPECT_EQ(array->arr->rows[0].length, at == 10 ? 11 : 10) << c.what << " at " << at;
            // Read by value before Cell is used, although the row is already tagged at this point.
            EXPECT_EQ(CellText(array.get(), at), c.shown) << c.what << " at " << at;
            EXPECT_EQ(Cell(array.get(), 0, at)->kind, c.value->kind) << c.what << " at " << at;
            // The cells that were not written must have been rebuilt from their doubles: cell 4
            // still reads 8 whatever was stored beside it.
            for (int32_t other = 0; other < 10; ++other) {
                if (other == at) continue;
                EXPECT_EQ(Cell(array.get(), 0, other)->kind, static_cast<uint32_t>(KIND_REAL)) << c.what << " at " << at;
                EXPECT_EQ(Cell(array.get(), 0, other)->real, other * 2.0) << c.what << " at " << at;
            }
            // A real stored after it stays in the tagged row.
            CTaggedValue four = TaggedValue_Real(4.0);
            // The change of form goes one way: storing a real does not turn the row back into bare
            // doubles.
            SharedArray_SetCell(array.get(), &four, 3);
            EXPECT_FALSE(HoldsReals(array.get(), 0));
            EXPECT_EQ(CellText(array.get(), 3), "4");
        }
    }
    // The arrays of the loop held inner's array for a while, and each must have given its
    // reference back.
    EXPECT_EQ(inner->arr->refCount, 1);
}

// Code that needs a pointer to a cell gets one into tagged cells; writing
// through it is seen by every reader.
TEST_F(TaggedValueTest, APointerToACellOfARowOfRealsTurnsTheRowTagged) {
    ScopedValue array;
    FillRowOfReals(array.get(), 6);
    FillRowOfReals(array.get(), 3, 1);
    // A row of reals has no tagged cell to point at, so row 0 has to change its form before the
    // address can be given out. The real 8 in cell 4 must survive the change.
    CTaggedValue* cell = SharedArray_CellForWrite(array.get(), 4);
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(HoldsReals(array.get(), 0));
    EXPECT_TRUE(HoldsReals(array.get(), 1));  // only the row asked for
    EXPECT_EQ(cell->kind, static_cast<uint32_t>(KIND_REAL));
    EXPECT_EQ(cell->real, 8.0);
    TaggedValue_SetString(cell, "through the pointer");
    EXPECT_EQ(CellText(array.get(), 4), "through the pointer");
    EXPECT_EQ(CellText(array.get(), 5), "10");
    EXPECT_EQ(CellText(array.get(), kArrayRowStride + 2), "4");

    // A real written through the array's own routine keeps a row of reals.
    ASSERT_TRUE(SharedArray_WriteReal(array.get(), kArrayRowStride + 7, 1.5));
    EXPECT_TRUE(HoldsReals(array.get(), 1));
    EXPECT_EQ(CellText(array.get(), kArrayRowStride + 7), "1.50");
    EXPECT_EQ(CellText(array.get(), kArrayRowStride + 5), "0");
    // A negative index is refused with false, and the rows stay as they were.
    EXPECT_FALSE(SharedArray_WriteReal(array.get(), -1, 1.5));
    EXPECT_EQ(array->arr->rows[0].length, 6);
}

// A copy taken on write keeps its rows of reals; another kind written through
// either holder turns only that holder's row tagged.
TEST_F(TaggedValueTest, CopyOnWriteOfARowOfRealsThenAnotherKind) {
    ScopedValue array, text("t");
    FillRowOfReals(array.get(), 8);
    ScopedValue sharer;
    TaggedValue_Copy(sharer.get(), array.get());
    ASSERT_EQ(sharer->arr, array->arr);
    // Two things happen in this write: the sharer is not the owner and gets a duplicate, and then
    // the text turns row 0 of that duplicate tagged. The original keeps both its numbers and its
    // form.
    TaggedValue_WriteIndexed(sharer.get(), text.get(), 2);
    ASSERT_NE(sharer->arr, array->arr);
    EXPECT_TRUE(HoldsReals(array.get(), 0));
    EXPECT_FALSE(HoldsReals(sharer.get(), 0));
    EXPECT_EQ(CellText(array.get(), 2), "4");
    EXPECT_EQ(CellText(sharer.get(), 2), "t");
    EXPECT_EQ(CellText(sharer.get(), 7), "14");

    ScopedValue second;
    TaggedValue_Copy(second.get(), array.get());
    // Writing a plain real follows the same ownership rule, but nothing forces the duplicate out
    // of its row of doubles.
    ASSERT_TRUE(SharedArray_WriteReal(second.get(), 3, -1.0));  // copied on write too
    ASSERT_NE(second->arr, array->arr);
    EXPECT_TRUE(HoldsReals(second.get(), 0));
    EXPECT_EQ(CellText(second.get(), 3), "-1");
    EXPECT_EQ(CellText(array.get(), 3), "6");

    ScopedValue deep;
    // Besides the form, the deep copy must have its own block of doubles, or a write to one value
    // would show in the other.
    TaggedValue_CopyDeep(deep.get(), array.get());
    EXPECT_TRUE(HoldsReals(deep.get(), 0));
    EXPECT_NE(deep->arr->rows[0].reals, array->arr->rows[0].reals);
    EXPECT_EQ(DisplayText(deep.get()), DisplayText(array.get()));
}

// A row of reals grows by doubling as tagged rows do, keeps its reals, and
// turns tagged at any length.
TEST_F(TaggedValueTest, ARowOfRealsGrowsAcrossManySizes) {
    // The lengths sit around the doubling steps, such as 31, 32 and 33. 31999 is the largest that
    // works here: the text below goes to index 31999, the last column of row 0, and one more would
    // fall into row 1.
    for (const int32_t length : {1, 3, 4, 5, 31, 32, 33, 1000, 4097, 31999}) {
        ScopedValue array;
        for (int32_t c = 0; c < length; ++c) ASSERT_TRUE(SharedArray_WriteReal(array.get(), c, c + 0.5));
        ASSERT_TRUE(HoldsReals(array.get(), 0)) << length;
        const CArrayRow& row = array->arr->rows[0];
        const uint32_t bytes = MemoryManager_BlockSize(row.reals);
        EXPECT_GE(bytes, length * sizeof(double)) << length;
        // Doubling leaves at most twice the used room, with a floor of four cells: a length of 33
        // may take 64 cells, which is within the 66 allowed.
        EXPECT_LE(bytes, std::max<int32_t>(4, 2 * length) * sizeof(double)) << length;
        bool same = true;
        // The comparisons are gathered in one flag and reported once for the whole row. The same
        // flag is used again after the change of form, so it covers the cells before and after.
        for (int32_t c = 0; c < length; ++c) same = same && ArrayRow_Cell(row, c).real == c + 0.5;
        EXPECT_TRUE(same) << length;

        ScopedValue text("end");
        TaggedValue_WriteIndexed(array.get(), text.get(), length);
        ASSERT_FALSE(HoldsReals(array.get(), 0)) << length;
        for (int32_t c = 0; c < length; ++c) same = same && Cell(array.get(), 0, c)->real == c + 0.5;
        EXPECT_TRUE(same) << length;
        EXPECT_EQ(CellText(array.get(), length), "end");
    }
}

// Rows of two dimensions take their forms one by one; empty rows between stay empty.
TEST_F(TaggedValueTest, TwoDimensionalArraysMixRowsOfRealsAndTaggedRows) {
    ScopedValue array, text("x");
    FillRowOfReals(array.get(), 3, 0);
    // Filling row 2 makes row 1 as well, but empty, and an empty row takes part in the display
    // text as a bare pair of braces.
    FillRowOfReals(array.get(), 2, 2);
    TaggedValue_WriteIndexed(array.get(), text.get(), 2 * kArrayRowStride + 1);
    FillRowOfReals(array.get(), 2, 3);
    ASSERT_EQ(array->arr->rowCount, 4);
    EXPECT_TRUE(HoldsReals(array.get(), 0));
    EXPECT_EQ(array->arr->rows[1].length, 0);
    EXPECT_FALSE(HoldsReals(array.get(), 2));
    EXPECT_TRUE(HoldsReals(array.get(), 3));
    EXPECT_EQ(DisplayText(array.get()), "{ { 0,2,4 }, {  }, { 0,x }, { 0,2 },  }");
    // A row made by a text first is tagged and stays so.
    ScopedValue other;
    TaggedValue_WriteIndexed(other.get(), text.get(), kArrayRowStride);
    // The text made this row tagged, and overwriting all its cells with reals does not change
    // that. The form depends on how the row came about, so no reader may take it as a sign of what
    // the cells hold.
    FillRowOfReals(other.get(), 3, 1);
    EXPECT_FALSE(HoldsReals(other.get(), 1));
    EXPECT_EQ(DisplayText(other.get()), "{ {  }, { 0,2,4 },  }");
}

// A row of reals and a tagged row holding the same numbers are the same to
// every reader: cell equality, display and debug texts, value records.
TEST_F(TaggedValueTest, ARowOfRealsAndATaggedRowOfTheSameNumbersAreAlike) {
    ScopedValue reals, tagged;
    FillRowOfReals(reals.get(), 40);
    FillRowOfReals(reals.get(), 3, 1);
    FillRowOfReals(tagged.get(), 40);
    FillRowOfReals(tagged.get(), 3, 1);
    // Called only for its effect: the cells are converted in place, which leaves the same numbers
    // in the other form.
    ArrayRow_TaggedCells(&tagged->arr->rows[0]);
    ArrayRow_TaggedCells(&tagged->arr->rows[1]);
    ASSERT_TRUE(HoldsReals(reals.get(), 0));
    ASSERT_FALSE(HoldsReals(tagged.get(), 0));
    for (int32_t c = 0; c < 40; ++c) {
        ScopedValue a, b;
        TaggedValue_ReadIndexed(a.get(), reals.get(), c);
        TaggedValue_ReadIndexed(b.get(), tagged.get(), c);
        EXPECT_TRUE(TaggedValue_Equals(a.get(), b.get())) << c;
    }
    EXPECT_EQ(DisplayText(reals.get()), DisplayText(tagged.get()));
    EXPECT_EQ(DebugText(reals.get()), DebugText(tagged.get()));
    Buffer_Standard fromReals, fromTagged;
    TaggedValue_WriteToBuffer(reals.get(), &fromReals);
    TaggedValue_WriteToBuffer(tagged.get(), &fromTagged);
    // The records must match byte for byte, so a reader of a record cannot tell which form the row
    // had.
    EXPECT_EQ(std::vector<uint8_t>(fromReals.Data(), fromReals.Data() + fromReals.UsedSize()),
              std::vector<uint8_t>(fromTagged.Data(), fromTagged.Data() + fromTagged.UsedSize()));

    // Copied either way round, the numbers are the same.
    ScopedValue copy;
    TaggedValue_CopyDeep(copy.get(), tagged.get());
    // The second copy goes over an array whose rows are tagged. The result takes the form of its
    // source and not of what it replaced.
    TaggedValue_CopyDeep(copy.get(), reals.get());
    EXPECT_TRUE(HoldsReals(copy.get(), 0));
    EXPECT_EQ(DisplayText(copy.get()), DisplayText(tagged.get()));
}

TEST_F(TaggedValueTest, CopyKeepsTheFlagsAndCarriesTheWholeKindWord) {
    CTaggedValue source = TaggedValue_Real(2.0);
    // A bit above the kind itself. Kind() masks such bits off, but a copy must carry them over.
    source.kind = KIND_REAL | 0x80000000u;
    source.flags = 0x11;
    // The destination starts as a text, whose block the copy must free, and with its own flags,
    // which the copy must leave in place.
    ScopedValue destination("old text");
    destination->flags = 0x55;
    TaggedValue_Copy(destination.get(), &source);
    EXPECT_EQ(destination->kind, KIND_REAL | 0x80000000u);
    EXPECT_EQ(destination->flags, 0x55u);
    EXPECT_EQ(destination->real, 2.0);

    CTaggedValue pointer{};
    pointer.kind = KIND_POINTER;
    pointer.ptr = &source;
    // A copy that moved only four bytes of the payload would cut the address short.
    TaggedValue_Copy(destination.get(), &pointer);
    EXPECT_EQ(destination->ptr, &source);  // all eight bytes of the pointer
}

// A plain real copied over each kind of value: what the old value owned is
// given back (the fixture counts the blocks), its flags word stays.
TEST_F(TaggedValueTest, APlainRealCopiedOverAnyValueReleasesItAndKeepsTheFlags) {
    ScopedValue shared;
    FillRow(shared.get(), 3);
    ScopedValue text("old text"), array, real(7.0), undefined;
    undefined->kind = KIND_UNDEFINED;
    TaggedValue_Copy(array.get(), shared.get());
    ASSERT_EQ(shared->arr->refCount, 2);
    const CTaggedValue source = TaggedValue_Real(-2.5);
    // The four destinations cover an owned text, a shared array, a plain real and undefined, so
    // both the releasing and the non-releasing way are taken.
    for (ScopedValue* destination : {&text, &array, &real, &undefined}) {
        (*destination)->flags = 0x33;
        TaggedValue_Copy(destination->get(), &source);
        EXPECT_EQ((*destination)->kind, KIND_REAL);
        EXPECT_EQ((*destination)->real, -2.5);
        EXPECT_EQ((*destination)->flags, 0x33u);
    }
    // Copying over the array value gave back one reference, so the shared array lives on with its
    // first holder.
    EXPECT_EQ(shared->arr->refCount, 1);
    // Copying a value onto itself must keep it; here the real is still -2.5 afterwards.
    TaggedValue_Copy(real.get(), real.get());
    EXPECT_EQ(real->real, -2.5);
}

TEST_F(TaggedValueTest, CopyDeepReusesAStringBlockThatIsLargeEnough) {
    ScopedValue destination("abcdef");
    char* block = destination->str;
    ScopedValue shorter("xyz"), longer("a much longer text");
    // "xyz" needs 4 bytes and the block was made for the 7 of "abcdef", so the text is written
    // into the same block. The longer text after it does not fit and needs more room.
    TaggedValue_CopyDeep(destination.get(), shorter.get());
    EXPECT_EQ(destination->str, block);
    EXPECT_STREQ(destination->str, "xyz");
    TaggedValue_CopyDeep(destination.get(), longer.get());
    EXPECT_STREQ(destination->str, "a much longer text");
    ScopedValue nullText;
    // The kind is text but the pointer is null. The copy must stay a text with a null pointer and
    // free the block it held.
    nullText->kind = KIND_STRING;
    TaggedValue_CopyDeep(destination.get(), nullText.get());
    EXPECT_EQ(destination->Kind(), KIND_STRING);
    EXPECT_EQ(destination->str, nullptr);
}

TEST_F(TaggedValueTest, CopyDeepGivesTheDestinationItsOwnArray) {
    ScopedValue source, inner;
    FillRow(inner.get(), 1);
    FillRow(source.get(), 2);
    TaggedValue_WriteIndexed(source.get(), inner.get(), 32000);
    ScopedValue destination;
    TaggedValue_CopyDeep(destination.get(), source.get());
    ASSERT_NE(destination->arr, source->arr);
    EXPECT_EQ(destination->arr->owner, destination.get());
    EXPECT_EQ(source->arr->refCount, 1);
    // The nested array is shared and not copied. In contrast, the outer array's reference count
    // stays at 1, because the deep copy did not take a reference to it.
    EXPECT_EQ(Cell(destination.get(), 1, 0)->arr, inner->arr);  // one level only

    ScopedValue nine(9.0);
    // The destination owns its array, so this write goes in place and must not reach the source.
    TaggedValue_WriteIndexed(destination.get(), nine.get(), 0);
    EXPECT_EQ(Cell(source.get(), 0, 0)->real, 1.0);
}

// ---------------------------------------------------------------- equality

TEST_F(TaggedValueTest, Equality) {
    ScopedValue text1("same"), text2("same"), upper("SAME"), nullText, empty("");
    // Null and empty are different texts to the comparison, though two null texts are equal.
    nullText->kind = KIND_STRING;
    ScopedValue nullText2;
    nullText2->kind = KIND_STRING;
    ScopedValue array;
    FillRow(array.get(), 1);
    CTaggedValue int32a{}, int32b{}, int64a{}, int64b{}, undefinedA = TaggedValue_Undefined(),
                                                      undefinedB = TaggedValue_Undefined();
    int32a.kind = int32b.kind = KIND_INT32;
    int32a.i32 = int32b.i32 = -4;
    int64a.kind = int64b.kind = KIND_INT64;
    int64a.i64 = int64b.i64 = int64_t{1} << 40;
    CTaggedValue marked = TaggedValue_Real(1.0);
    marked.kind |= 0x40000000u;
    CTaggedValue vectorA{}, vectorB{};
    vectorA.kind = vectorB.kind = KIND_VECTOR;
    // 0.1 + 0.2 differs from 0.3 by about 5.6e-17, which still counts as equal. Differences of
    // 1e-9 and 1e-10 from 1 count as different.
    CTaggedValue sum = TaggedValue_Real(0.1 + 0.2), third = TaggedValue_Real(0.3);
    CTaggedValue one = TaggedValue_Real(1.0), nearOne = TaggedValue_Real(1.0 + 1e-9);
    CTaggedValue epsilonApart = TaggedValue_Real(1.0 + 1e-10);

    struct Case {
        const char* what;
        const CTaggedValue* a;
        const CTaggedValue* b;
        bool equal;
    } cases[] = {
        {"same text, two blocks", text1.get(), text2.get(), true},
        {"letter case differs", text1.get(), upper.get(), false},
        {"both null texts", nullText.get(), nullText2.get(), true},
        {"null against empty", nullText.get(), empty.get(), false},
        {"array with itself", array.get(), array.get(), false},
        {"0.1 + 0.2 and 0.3", &sum, &third, true},
        {"1 and 1 + 1e-9", &one, &nearOne, false},
        {"exactly the epsilon apart", &one, &epsilonApart, false},
        {"real and text", &one, text1.get(), false},
        {"32-bit integers", &int32a, &int32b, true},
        {"64-bit integers", &int64a, &int64b, true},
        {"undefined", &undefinedA, &undefinedB, true},
        {"top bits are masked", &one, &marked, true},
        {"vectors are never equal", &vectorA, &vectorB, false},
    };
    for (const Case& c : cases) EXPECT_EQ(TaggedValue_Equals(c.a, c.b), c.equal) << c.what;
    // 2^40 and 2^40 + 1 must differ: the integers are compared as whole 64-bit numbers with no
    // tolerance.
    int64b.i64 += 1;
    EXPECT_FALSE(TaggedValue_Equals(&int64a, &int64b));
}

// ---------------------------------------------------------------- texts of values

TEST_F(TaggedValueTest, DisplayText) {
    CTaggedValue int64{}, int32{}, vector{};
    int64.kind = KIND_INT64;
    int64.i64 = -9000000000;
    int32.kind = KIND_INT32;
    int32.i32 = 42;
    vector.kind = KIND_VECTOR;
    ScopedValue text("abc"), nullText;
    nullText->kind = KIND_STRING;
    CTaggedValue undefined = TaggedValue_Undefined();
    CTaggedValue three = TaggedValue_Real(3), twoAndAHalf = TaggedValue_Real(2.5),
                 notANumber = TaggedValue_Real(std::nan("")), third = TaggedValue_Real(1.0 / 3.0),
                 big = TaggedValue_Real(1e15), minusZero = TaggedValue_Real(-0.0);
    // A whole real is shown without decimals, even at 1e15, and any other finite one here with
    // two, so 2.5 becomes 2.50. Minus zero loses its sign, a null text shows as nothing, and so
    // does a vector.
    struct Case {
        const CTaggedValue* value;
        const char* text;
    } cases[] = {{&three, "3"},          {&twoAndAHalf, "2.50"},     {&notANumber, "NaN"},
                 {&third, "0.33"},       {&big, "1000000000000000"}, {&minusZero, "0"},
                 {text.get(), "abc"},    {nullText.get(), ""},       {&int64, "-9000000000"},
                 {&int32, "42"},         {&undefined, "undefined"},  {&vector, ""}};
    for (const auto& c : cases) EXPECT_EQ(DisplayText(c.value), c.text);
}

TEST_F(TaggedValueTest, DisplayTextOfArrays) {
    ScopedValue array, one(1.0), a("a");
    TaggedValue_WriteIndexed(array.get(), one.get(), 0);
    TaggedValue_WriteIndexed(array.get(), a.get(), 1);
    // Cells are joined by a bare comma, and a row is followed by a comma and a space, the last one
    // included. That gives the two spaces before the closing brace.
    EXPECT_EQ(DisplayText(array.get()), "{ { 1,a },  }");
    TaggedValue_WriteIndexed(array.get(), one.get(), 32000);
    EXPECT_EQ(DisplayText(array.get()), "{ { 1,a }, { 1 },  }");
    ScopedValue noArray;
    // An array value whose array is missing is shown as having no rows; the display must not
    // follow the null pointer.
    noArray->kind = KIND_ARRAY;
    EXPECT_EQ(DisplayText(noArray.get()), "{  }");
}

TEST_F(TaggedValueTest, DebugTextOfScalars) {
    CTaggedValue int64{}, int32{};
    int64.kind = KIND_INT64;
    int64.i64 = std::numeric_limits<int64_t>::min();
    int32.kind = KIND_INT32;
    int32.i32 = -7;
    ScopedValue text("abc");
    CTaggedValue marked = TaggedValue_Real(3.0);
    // The debug text goes by the whole kind word: the marked real matches no known kind and gives
    // an empty text.
    marked.kind |= 0x01000000u;
    CTaggedValue undefined = TaggedValue_Undefined();
    CTaggedValue three = TaggedValue_Real(3), twoAndAHalf = TaggedValue_Real(2.5), big = TaggedValue_Real(3e9);
    // The debug form differs from the display form: six decimals instead of two, and quotes around
    // a text. 3 is written as a whole number, but 3e9, which is above the 32-bit range, gets
    // decimals.
    struct Case {
        const CTaggedValue* value;
        const char* text;
    } cases[] = {{&three, "3"},
                 {&twoAndAHalf, "2.500000"},
                 {&big, "3000000000.000000"},
                 {text.get(), "\"abc\""},
                 {&int64, "-9223372036854775808"},
                 {&int32, "-7"},
                 {&undefined, "undefined"},
                 {&marked, ""}};
    for (const auto& c : cases) EXPECT_EQ(DebugText(c.value), c.text);
}

TEST_F(TaggedValueTest, DebugTextShowsThirtyCellsAndThirtyRows) {
    ScopedValue wide;
    for (int32_t c = 0; c < 40; ++c) {
        CTaggedValue number = TaggedValue_Real(c);
        TaggedValue_WriteIndexed(wide.get(), &number, c);
    }
    std::string expected = "{ { ";
    // Forty cells are stored and thirty expected, 0 to 29, with the dots standing for the rest.
    // The separator is a space and a comma here, unlike in the display text.
    for (int32_t c = 0; c < 30; ++c) expected += (c > 0 ? " ," : "") + std::to_string(c);
    expected += " ... },   }";
    EXPECT_EQ(DebugText(wide.get()), expected);

    ScopedValue tall;
    // One row more than the limit, each with a single cell, so the last row must be replaced by
    // the dots.
    for (int32_t r = 0; r < 31; ++r) {
        CTaggedValue number = TaggedValue_Real(r);
        TaggedValue_WriteIndexed(tall.get(), &number, r * kArrayRowStride);
    }
    std::string expectedRows = "{ ";
    for (int32_t r = 0; r < 30; ++r) expectedRows += "{ " + std::to_string(r) + "},  ";
    expectedRows += " ...  }";
    EXPECT_EQ(DebugText(tall.get()), expectedRows);
}

// ---------------------------------------------------------------- value records

struct RoundTrip {
    explicit RoundTrip(const CTaggedValue* value) {
        TaggedValue_WriteToBuffer(value, &buffer);
        // Writing leaves the position behind the record, so it goes back to the start for the test
        // to read from.
        buffer.Seek(0, 0);
    }
    // Taken up to the used size and not the position, which is back at 0 by now.
    std::vector<uint8_t> Bytes() const { return {buffer.Data(), buffer.Data() + buffer.UsedSize()}; }
    Buffer_Standard buffer;
};

TEST_F(TaggedValueTest, RecordBytesAreTheStoredFormat) {
    ScopedValue real(2.5), text("ab"), nullText, array, one(1.0);
    nullText->kind = KIND_STRING;
    TaggedValue_WriteIndexed(array.get(), one.get(), 0);
    CTaggedValue int64{};
    int64.kind = KIND_INT64;
    int64.i64 = 77;
    // A record is a kind word followed by its payload: a double, a text with its terminator, or,
    // for an array, the row count and then each row's length and its cells, which are records
    // themselves. The array { 1 } is 2, 1, 1, 0, 1.0. A null text is stored as the single
    // character 4, and a 64-bit integer as its kind alone.
    struct Case {
        const char* what;
        CTaggedValue* value;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"real", real.get(), RecordBytes().I32(0).F64(2.5).bytes},
        {"text", text.get(), RecordBytes().I32(1).Text("ab").bytes},
        {"null text", nullText.get(), RecordBytes().I32(1).Text("\x04").bytes},
        {"array", array.get(), RecordBytes().I32(2).I32(1).I32(1).I32(0).F64(1.0).bytes},
        {"64-bit integer", &int64, RecordBytes().I32(3).bytes},
    };
    for (const Case& c : cases) {
        RoundTrip trip(c.value);
        EXPECT_EQ(trip.Bytes(), c.bytes) << c.what;
    }
}

TEST_F(TaggedValueTest, RecordsReadBackTheSameValues) {
    ScopedValue array, inner, text("two"), one(1.0), minusThree(-3.0);
    TaggedValue_WriteIndexed(inner.get(), minusThree.get(), 0);
    TaggedValue_WriteIndexed(array.get(), one.get(), 0);
    TaggedValue_WriteIndexed(array.get(), text.get(), 1);
    TaggedValue_WriteIndexed(array.get(), inner.get(), 2);
    // Writing to row 2 leaves an empty row between, whose record is a length of 0 with no cells
    // after it.
    TaggedValue_WriteIndexed(array.get(), one.get(), 2 * kArrayRowStride);  // row 1 stays empty
    ScopedValue nullText;
    nullText->kind = KIND_STRING;

    for (CTaggedValue* value : {minusThree.get(), text.get(), nullText.get(), array.get()}) {
        RoundTrip trip(value);
        ScopedValue back;
        // The flags are not part of the record, so the reader's own must be left as they were.
        back->flags = 0x99;
        ASSERT_TRUE(TaggedValue_ReadFromBuffer(back.get(), &trip.buffer));
        EXPECT_EQ(back->kind, value->kind);
        EXPECT_EQ(back->flags, 0x99u);
        EXPECT_EQ(DisplayText(back.get()), DisplayText(value));
        EXPECT_EQ(DebugText(back.get()), DebugText(value));
    }
    // Read a second time to look at the structure, which equal texts do not prove: owners,
    // reference counts and the empty row.
    RoundTrip trip(array.get());
    ScopedValue back;
    ASSERT_TRUE(TaggedValue_ReadFromBuffer(back.get(), &trip.buffer));
    EXPECT_EQ(back->arr->owner, back.get());
    EXPECT_EQ(back->arr->refCount, 1);
    EXPECT_EQ(back->arr->rows[1].length, 0);
    // An array inside an array belongs to the cell that holds it, so a later write through that
    // cell happens in place.
    EXPECT_EQ(Cell(back.get(), 0, 2)->arr->owner, Cell(back.get(), 0, 2));
    // The reader has used up the record exactly, which matters when another one follows in the
    // same buffer.
    EXPECT_EQ(trip.buffer.Position(), trip.buffer.UsedSize());
}

TEST_F(TaggedValueTest, RowsOfRealsMakeTheSameRecordsAndReadBack) {
    ScopedValue array;
    FillRowOfReals(array.get(), 5);
    FillRowOfReals(array.get(), 2, 2);
    ASSERT_TRUE(HoldsReals(array.get(), 0));
    RoundTrip trip(array.get());
    // Although the row holds bare doubles, a kind word of 0 is written before each of them. The
    // counts read: 3 rows, the first of 5 cells, the second of 0, the third of 2.
    EXPECT_EQ(trip.Bytes(), RecordBytes()
                                .I32(2).I32(3)
                                .I32(5).I32(0).F64(0).I32(0).F64(2).I32(0).F64(4).I32(0).F64(6).I32(0).F64(8)
                                .I32(0)
                                .I32(2).I32(0).F64(0).I32(0).F64(2)
                                .bytes);
    ScopedValue back;
    ASSERT_TRUE(TaggedValue_ReadFromBuffer(back.get(), &trip.buffer));
    EXPECT_EQ(DisplayText(back.get()), "{ { 0,2,4,6,8 }, {  }, { 0,2 },  }");
}

TEST_F(TaggedValueTest, RecordOfAnIntegerComesBackWithItsKindButAZeroPayload) {
    CTaggedValue int64{};
    int64.kind = KIND_INT64;
    int64.i64 = 123456789012;
    CTaggedValue markedReal = TaggedValue_Real(4.0);
    markedReal.kind |= 0x80000000u;  // the whole kind word decides: no payload stored
    // For both values the record is the kind word alone, so the number is lost and the reader has
    // to supply a zero payload itself.
    for (const CTaggedValue* value : {&int64, &markedReal}) {
        RoundTrip trip(value);
        ScopedValue back(7.5);  // stale bits that must not survive
        ASSERT_TRUE(TaggedValue_ReadFromBuffer(back.get(), &trip.buffer));
        EXPECT_EQ(back->kind, value->kind);
        EXPECT_EQ(back->i64, 0);
    }
}

TEST_F(TaggedValueTest, ArrayValueWithoutRowsStaysInStepWithTheRecord) {
    ScopedValue noArray, after(6.0);
    noArray->kind = KIND_ARRAY;
    Buffer_Standard buffer;
    TaggedValue_WriteToBuffer(noArray.get(), &buffer);
    // The second record shows whether the first was read to its proper end: one byte too many or
    // too few and 6 would not come back.
    TaggedValue_WriteToBuffer(after.get(), &buffer);
    buffer.Seek(0, 0);
    ScopedValue first, second;
    ASSERT_TRUE(TaggedValue_ReadFromBuffer(first.get(), &buffer));
    ASSERT_TRUE(TaggedValue_ReadFromBuffer(second.get(), &buffer));
    ASSERT_EQ(first->Kind(), KIND_ARRAY);
    // The value that was written had no array at all, but the one read back has an array with zero
    // rows.
    EXPECT_EQ(first->arr->rowCount, 0);
    EXPECT_EQ(second->real, 6.0);
}

TEST_F(TaggedValueTest, RecordsFollowTheBufferAlignment) {
    // With an alignment of 8 the buffer pads between the items, so writer and reader must go
    // through the same items in the same order. The text of odd length followed by a double would
    // show a reader that is out of step.
    Buffer_Standard buffer(1, eBuffer_Grow, 8);
    ScopedValue array, text("odd"), real(1.25);
    TaggedValue_WriteIndexed(array.get(), text.get(), 0);
    TaggedValue_WriteIndexed(array.get(), real.get(), 1);
    TaggedValue_WriteToBuffer(array.get(), &buffer);
    TaggedValue_WriteToBuffer(real.get(), &buffer);
    buffer.Seek(0, 0);
    ScopedValue first, second;
    ASSERT_TRUE(TaggedValue_ReadFromBuffer(first.get(), &buffer));
    ASSERT_TRUE(TaggedValue_ReadFromBuffer(second.get(), &buffer));
    EXPECT_EQ(DisplayText(first.get()), "{ { odd,1.25 },  }");
    EXPECT_EQ(second->real, 1.25);
}

std::vector<uint8_t> NestedArrays(int32_t depth) {
    RecordBytes record;
    // A level is an array of one row with one cell, and that cell is the next level. A depth of 2
    // gives 2, 1, 1, 2, 1, 1 and then the innermost real.
    for (int32_t i = 0; i < depth; ++i) record.I32(2).I32(1).I32(1);
    record.I32(0).F64(1.0);
    return record.bytes;
}

TEST_F(TaggedValueTest, MalformedRecordsLeaveTheTargetUnchanged) {
    // The records end too early, claim counts that are negative or far larger than their bytes
    // could fill, or nest one level deeper than allowed. In the case with good cells first, the
    // text "ok" has already been read when the second cell fails, so it has to be released again.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"nothing", {}},
        {"half a kind word", {0, 0}},
        {"real without payload (the buffer would read -3)", RecordBytes().I32(0).bytes},
        {"real with half its payload", RecordBytes().I32(0).I32(0).bytes},
        {"text without terminator", RecordBytes().I32(1).Text("abc", false).bytes},
        {"text missing", RecordBytes().I32(1).bytes},
        {"huge row count", RecordBytes().I32(2).I32(0x40000000).I32(0).bytes},
        {"largest row count", RecordBytes().I32(2).I32(0x7FFFFFFF).bytes},
        {"negative row count", RecordBytes().I32(2).I32(-1).bytes},
        {"huge row length", RecordBytes().I32(2).I32(1).I32(0x7FFFFFFF).I32(0).bytes},
        {"negative row length", RecordBytes().I32(2).I32(1).I32(-2).bytes},
        {"second row missing", RecordBytes().I32(2).I32(2).I32(1).I32(0).F64(1).bytes},
        {"bad cell after good ones", RecordBytes().I32(2).I32(1).I32(2).I32(1).Text("ok").I32(1).Text("x", false).bytes},
        {"nested too deep", NestedArrays(CRecordReader::kMaxArrayNesting + 1)},
    };
    for (const Case& c : cases) {
        ScopedValue target("keep");
        // The pointer is kept as well as the text: the same block must still be there, not a new
        // one with the same characters.
        char* text = target->str;
        BytesBuffer source(c.bytes);
        // Counted after the target and the source are made, so a difference can only come from the
        // read itself.
        const int64_t blocks = MemoryManager_LiveBlocks();
        EXPECT_FALSE(TaggedValue_ReadFromBuffer(target.get(), &source.buffer)) << c.what;
        EXPECT_EQ(MemoryManager_LiveBlocks(), blocks) << c.what;
        EXPECT_EQ(target->Kind(), KIND_STRING) << c.what;
        EXPECT_EQ(target->str, text) << c.what;
        EXPECT_STREQ(target->str, "keep") << c.what;
    }
}

TEST_F(TaggedValueTest, DeepButAllowedNestingReadsBack) {
    // The deepest nesting that is still accepted, one level less than the malformed case above.
    BytesBuffer source(NestedArrays(CRecordReader::kMaxArrayNesting));
    ScopedValue target;
    ASSERT_TRUE(TaggedValue_ReadFromBuffer(target.get(), &source.buffer));
    const CTaggedValue* value = target.get();
    int32_t depth = 0;
    // A step goes down one array, so the count equals the number of arrays; the loop ends at the
    // real that NestedArrays put innermost.
    while (value->Kind() == KIND_ARRAY) {
        value = &value->arr->rows[0].cells[0];
        ++depth;
    }
    EXPECT_EQ(depth, CRecordReader::kMaxArrayNesting);
    EXPECT_EQ(value->real, 1.0);
}

TEST_F(TaggedValueTest, AFastBufferCannotCarryRecords) {
    // The bytes form a complete record of the real 1, so the refusal comes from the type of the
    // buffer and not from its contents.
    std::vector<uint8_t> bytes = RecordBytes().I32(0).F64(1.0).bytes;
    Buffer_Fast fast(bytes.data(), static_cast<int32_t>(bytes.size()), eBuffer_Fast, 1, false);
    ScopedValue target(2.0);
    EXPECT_FALSE(TaggedValue_ReadFromBuffer(target.get(), &fast));
    // As with a malformed record, a refused read must leave the target's old value in place.
    EXPECT_EQ(target->real, 2.0);
}

}  // namespace
