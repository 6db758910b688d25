/*
 * Checks how tagged values are compared, combined, and turned into byte records and back. The
 * record tests either write values to a CDataStream and compare its hex text, or load hex text,
 * rewind to position 0 and read a value whose kind and payload are then checked. Malformed input
 * follows the same reading path and must be refused with a false return. The remaining tests cover
 * the helpers around the records: the id word that opens a framed text, the check that a count
 * fits the bytes left, and the mark bits that make a real name a nested map or list.
 */
#include "DsMapTestSupport.h"
#include "core/DataStream.h"
#include "ds/DsHandles.h"
#include "ds/DsValues.h"

#include "gtest/gtest.h"

#include <cmath>
#include <limits>
#include <string>

namespace {

using dstest::IsReal;
using dstest::IsText;
using dstest::Value;

class DsValuesTest : public dstest::DsFixture {};

// The hex text of the records of the given values, written one after another.
std::string RecordsText(std::initializer_list<const CTaggedValue*> values) {
    CDataStream stream;
    for (const CTaggedValue* value : values) DsValue_Write(&stream, value);
    char* text = DsText_FromStream(stream);
    // The characters are copied out first, because the block behind text belongs to the caller and
    // has to go back to the memory manager before returning.
    std::string out = text;
    MemoryManager_FreeBlock(text);
    return out;
}

// A stream holding the bytes of a hex text, at position 0.
void Load(CDataStream& stream, const char* hex) {
    stream.FromHex(hex);
    // Reads begin at the current position, so it is put back to the first byte whatever FromHex
    // leaves it at.
    stream.SetPosition(0);
}

// A record and what reading it gives: its kind, and the real (reals) or the
// text (texts) it holds; other kinds hold 0.
struct RecordCase {
    const char* hex;
    uint32_t kind;
    double real;
    const char* text;
};

// Reads the record into a value that held a text (released by the read).
void ExpectRecordReadsAs(const RecordCase& c, bool legacy) {
    CDataStream stream;
    Load(stream, c.hex);
    Value value = "previous";
    ASSERT_TRUE(DsValue_Read(&value.v, &stream, legacy)) << c.hex;
    EXPECT_EQ(value.v.kind, c.kind) << c.hex;
    // A non-null text selects the text check, so a case that expects an absent text can't be put
    // in these tables. For the remaining kinds the whole 64-bit payload is compared with 0, which
    // also shows that nothing of the old text pointer is left in it.
    if (c.text != nullptr) {
        EXPECT_TRUE(IsText(value.v, c.text)) << c.hex;
    } else if (c.kind == KIND_REAL) {
        EXPECT_EQ(value.v.real, c.real) << c.hex;
    } else {
        EXPECT_EQ(value.v.i64, 0) << c.hex;
    }
}

// The expected number is a's place against b: -1 below, 0 equal, 1 above. A 1 is also the answer
// for pairs that have no equality, such as two equal 64-bit integers, so swapping a and b does not
// turn every 1 into -1.
struct CompareCase {
    const char* name;
    Value a;
    Value b;
    int32_t expected;
};

TEST_F(DsValuesTest, CompareFollowsKindRulesAndSinglePrecision) {
    // The gap of 1e-8 in the first row disappears when both reals are rounded to float, whose step
    // just above 1 is about 1.2e-7. In the last row neither number fits a float, so at single
    // precision they become two infinities that must still come out in order.
    CompareCase cases[] = {
        {"reals within the precision", 1.0, 1.00000001, 0},
        {"reals apart", 1.0, 1.001, -1},
        {"reals apart, reversed", 1.001, 1.0, 1},
        {"real before text", 1.0, "1", -1},
        {"text after real", "1", 1.0, 1},
        {"texts by byte", "abc", "abd", -1},
        {"prefix is smaller", "ab", "abc", -1},
        {"equal texts", "abc", "abc", 0},
        {"bytes are unsigned", "\xC3", "a", 1},
        {"equal 64-bit integers are greater", Value::Int64(7), Value::Int64(7), 1},
        {"marked real is not a plain real", Value::Marked(1.0, kDsMarkMap), 1.0, 1},
        {"plain real below a marked one", 1.0, Value::Marked(1.0, kDsMarkList), -1},
        {"undefined is greater than everything", Value(), Value(), 1},
        {"absent text is greater", Value::Raw(CTaggedValue{{.str = nullptr}, 0, KIND_STRING}), "a", 1},
        {"infinite reals stay ordered", -1e300, 1e300, -1},
    };
    for (CompareCase& c : cases) EXPECT_EQ(DsValue_Compare(&c.a.v, &c.b.v), c.expected) << c.name;
}

TEST_F(DsValuesTest, PrecisionDecidesRealEquality) {
    Value one = 1.0;
    Value alsoOne = 1.0;
    Value near = 1.0005;
    DsPrecision_Set(0.0);
    EXPECT_EQ(DsValue_Compare(&one.v, &alsoOne.v), 1) << "a difference of 0 is not below a precision of 0";
    // A negative precision is stored as its absolute value. The result, 0.001, is wider than the
    // gap of 0.0005 between 1.0 and 1.0005, so the two count as equal.
    DsPrecision_Set(-0.001);
    EXPECT_EQ(g_DsPrecision, 0.001);
    EXPECT_EQ(DsValue_Compare(&one.v, &near.v), 0);
    // With 0.0001 the same gap of 0.0005 is too wide to ignore, and the pair is ordered again.
    DsPrecision_Set(0.0001);
    EXPECT_EQ(DsValue_Compare(&one.v, &near.v), -1);
}

TEST_F(DsValuesTest, RecordsAreWrittenByWholeKindWord) {
    Value one = 1.0;
    Value ab = "ab";
    Value three = 3.0;
    Value big = Value::Int64(99);
    Value marked = Value::Marked(5.0, kDsMarkMap);
    Value absent = Value::Raw(CTaggedValue{{.str = nullptr}, 0, KIND_STRING});
    // A plain real is the kind word 0 followed by the 8 bytes of the double, low byte first. A
    // plain text is the kind word 1, a 4-byte length (here 2) and the bytes, with no terminating
    // zero. Records follow each other without padding.
    EXPECT_EQ(RecordsText({&one.v, &ab.v}), "00000000000000000000F03F010000000200000061" "62");
    EXPECT_EQ(RecordsText({&three.v}), "000000000000000000000840");
    EXPECT_EQ(RecordsText({&big.v}), "03000000");
    // The mark makes the kind word 0x80000000, which is not the plain real kind, so the word is
    // written alone and the 5.0 is lost.
    EXPECT_EQ(RecordsText({&marked.v}), "00000080");
    // A null text is written as length 0 with no bytes.
    EXPECT_EQ(RecordsText({&absent.v}), "0100000000000000");
}

TEST_F(DsValuesTest, ArrayRecordHoldsRowsOfRecords) {
    Value array;
    Value two = 2.0;
    Value x = "x";
    // The value starts undefined; setting a cell turns it into an array, and the next index
    // lengthens row 0 to two cells.
    SharedArray_SetCell(&array.v, &two.v, 0);
    SharedArray_SetCell(&array.v, &x.v, 1);
    // In order: kind 2, one row, a row length of 2, then the cells as full records of their own,
    // the real 2.0 and the text "x" of length 1. Because cells are records, arrays can nest.
    const std::string expected = "02000000" "01000000" "02000000" "00000000" "0000000000000040" "01000000" "01000000" "78";
    EXPECT_EQ(RecordsText({&array.v}), expected);

    CDataStream stream;
    Load(stream, expected.c_str());
    Value back;
    ASSERT_TRUE(DsValue_Read(&back.v, &stream, false));
    ASSERT_EQ(back.v.kind, KIND_ARRAY);
    ASSERT_EQ(back.v.arr->rowCount, 1);
    ASSERT_EQ(back.v.arr->rows[0].length, 2);
    EXPECT_TRUE(IsReal(back.v.arr->rows[0].cells[0], 2.0));
    EXPECT_TRUE(IsText(back.v.arr->rows[0].cells[1], "x"));
}

// A row that has only held reals keeps them as plain doubles; its record is
// the one of the same numbers in tagged cells, and it reads back as they were.
TEST_F(DsValuesTest, ARowOfRealsWritesTheRecordOfItsNumbers) {
    Value reals;
    Value two = 2.0;
    Value three = 3.0;
    SharedArray_SetCell(&reals.v, &two.v, 0);
    SharedArray_SetCell(&reals.v, &three.v, 1);
    // This makes sure the row really is in its form of plain doubles; with tagged cells the test
    // would pass without reaching the case it is meant for.
    ASSERT_EQ(reals.v.arr->rows[0].holdsReals, 1u);
    const std::string expected = "02000000" "01000000" "02000000" "00000000" "0000000000000040" "00000000" "0000000000000840";
    EXPECT_EQ(RecordsText({&reals.v}), expected);

    CDataStream stream;
    Load(stream, expected.c_str());
    Value back;
    ASSERT_TRUE(DsValue_Read(&back.v, &stream, false));
    ASSERT_EQ(back.v.kind, KIND_ARRAY);
    ASSERT_EQ(back.v.arr->rows[0].length, 2);
    // ArrayRow_Cell is used in place of the cells pointer, so the check holds whichever form the
    // reader gives the row.
    EXPECT_TRUE(IsReal(ArrayRow_Cell(back.v.arr->rows[0], 0), 2.0));
    EXPECT_TRUE(IsReal(ArrayRow_Cell(back.v.arr->rows[0], 1), 3.0));
}

TEST_F(DsValuesTest, ReadingGivesBackWhatTheRecordHolds) {
    // Marked kind words have no payload behind them, as the writer leaves it out. Both high bits
    // are dropped on reading and a real 0 remains, so a handle held by a marked real does not
    // survive a write and a read.
    const RecordCase cases[] = {
        {"000000000000000000000840", KIND_REAL, 3.0, nullptr},
        {"010000000200000061" "62", KIND_STRING, 0, "ab"},
        {"0300000000000000", KIND_INT64, 0, nullptr},  // the payload is not written: 0
        {"00000080", KIND_REAL, 0, nullptr},           // a marked real loses its mark
        {"00000040", KIND_REAL, 0, nullptr},
        {"05000000", KIND_UNDEFINED, 0, nullptr},
        {"0000000000000000F0", KIND_REAL, 0, nullptr},  // a real cut short reads as 0
    };
    for (const RecordCase& c : cases) ExpectRecordReadsAs(c, false);
}

TEST_F(DsValuesTest, EmptyTextReadsAsAbsentText) {
    CDataStream stream;
    Load(stream, "0100000000000000");
    Value value;
    ASSERT_TRUE(DsValue_Read(&value.v, &stream, false));
    EXPECT_EQ(value.v.kind, KIND_STRING);
    // The kind says text while the pointer is null, so code using such a value has to test the
    // pointer before following it.
    EXPECT_EQ(value.v.str, nullptr);
}

TEST_F(DsValuesTest, CountsBeyondTheBytesAreRefused) {
    // A count is checked against the bytes still left. The second text claims 3 bytes where 2
    // remain. In the last one the row and cell counts are plausible and the error lies in a nested
    // cell, which must still fail the whole read.
    const char* malformed[] = {
        "01000000FFFFFFFF6162",               // text length past the end
        "0100000003000000" "6162",            // one byte short
        "02000000FFFFFF7F",                   // rows the text cannot hold
        "0200000001000000FFFFFF7F00000000",   // a row longer than the text
        "02000000" "01000000" "02000000" "0100000009000000" "6162",  // a cell's text past the end
    };
    for (const char* hex : malformed) {
        CDataStream stream;
        Load(stream, hex);
        Value value = "previous";
        EXPECT_FALSE(DsValue_Read(&value.v, &stream, false)) << hex;
        // A failed read leaves the value undefined, not with its earlier text or a partly filled
        // array.
        EXPECT_EQ(value.v.kind, KIND_UNDEFINED) << hex;
    }
}

TEST_F(DsValuesTest, ArraysNestedTooDeepAreRefused) {
    // Each level: an array of one row of one cell, the cell the next level.
    std::string deep;
    // A level costs 12 bytes: kind 2, one row, one cell. Depth is therefore cheap in input size,
    // and the counts alone would not stop it.
    for (int level = 0; level < 300; ++level) deep += "02000000" "01000000" "01000000";
    // The innermost cell is a complete real record, so the nesting depth is the one reason left
    // for the refusal. The limit lies between the 10 levels read below and these 300.
    deep += "000000000000000000000000";
    CDataStream stream;
    Load(stream, deep.c_str());
    Value value;
    EXPECT_FALSE(DsValue_Read(&value.v, &stream, false));

    std::string shallow;
    for (int level = 0; level < 10; ++level) shallow += "02000000" "01000000" "01000000";
    shallow += "000000000000000000000840";
    CDataStream ok;
    Load(ok, shallow.c_str());
    // The value has already been through the refused read, so this also shows that it can be read
    // into again.
    ASSERT_TRUE(DsValue_Read(&value.v, &ok, false));
    const CTaggedValue* cell = &value.v;
    for (int level = 0; level < 10; ++level) {
        // The kind is asserted before arr is followed, since the payload is an array pointer for
        // that kind alone.
        ASSERT_EQ(cell->kind, KIND_ARRAY);
        cell = &cell->arr->rows[0].cells[0];
    }
    EXPECT_TRUE(IsReal(*cell, 3.0));
}

TEST_F(DsValuesTest, LegacyRecordsCarryEveryField) {
    // kind word, real 2.5 (0x4004000000000000), text "hi"
    const RecordCase cases[] = {
        {"00000000" "0000000000000440" "02000000" "6869", KIND_REAL, 2.5, nullptr},
        {"01000000" "0000000000000440" "02000000" "6869", KIND_STRING, 0, "hi"},
        {"00000080" "0000000000000440" "00000000", KIND_REAL, 2.5, nullptr},  // the mark goes
        {"03000000" "0000000000000440" "02000000" "6869", KIND_INT64, 0, nullptr},
    };
    for (const RecordCase& c : cases) ExpectRecordReadsAs(c, true);
    CDataStream truncated;
    // The text claims 9 bytes and 2 are left, so the length check applies to this layout too.
    Load(truncated, "01000000" "0000000000000440" "09000000" "6869");
    Value value;
    EXPECT_FALSE(DsValue_Read(&value.v, &truncated, true));
}

TEST_F(DsValuesTest, CombineAddsMultipliesAndAssigns) {
    struct Case {
        const char* name;
        int32_t op;
        Value destination;
        Value source;
        Value expected;
    };
    // Add sums two reals and joins two texts; for a mixed pair it replaces the destination by the
    // source. Multiply leaves a text as it was, and an operation number outside the known ones
    // changes nothing.
    Case cases[] = {
        {"add reals", eDsCombine_Add, 2.0, 3.0, 5.0},
        {"add texts", eDsCombine_Add, "ab", "cd", "abcd"},
        {"add text to real assigns", eDsCombine_Add, 2.0, "cd", "cd"},
        {"add real to text assigns", eDsCombine_Add, "ab", 4.0, 4.0},
        {"multiply reals", eDsCombine_Multiply, 2.0, 3.0, 6.0},
        {"multiply text does nothing", eDsCombine_Multiply, "ab", 3.0, "ab"},
        {"assign text", eDsCombine_Assign, 1.0, "t", "t"},
        {"assign real", eDsCombine_Assign, "t", 7.0, 7.0},
        {"unknown operation", 4, 1.0, 2.0, 1.0},
        {"operation 0", 0, 1.0, 2.0, 1.0},
    };
    for (Case& c : cases) {
        TaggedValue_Combine(c.op, &c.destination.v, &c.source.v);
        if (c.expected.v.kind == KIND_STRING) {
            EXPECT_TRUE(IsText(c.destination.v, c.expected.v.str)) << c.name;
        } else {
            EXPECT_TRUE(IsReal(c.destination.v, c.expected.v.real)) << c.name;
        }
    }

    // The sum would have been 7.0; getting 4.0 shows that the mark takes the value out of the
    // arithmetic.
    Value marked = Value::Marked(3.0, kDsMarkList);
    Value plain = 4.0;
    TaggedValue_Combine(eDsCombine_Add, &marked.v, &plain.v);
    EXPECT_TRUE(IsReal(marked.v, 4.0)) << "a marked real is not a plain real: add assigns";
}

TEST_F(DsValuesTest, AddingTextsIsCutTo1023Bytes) {
    // The std::string is gone after this statement, so Value has to hold its own copy of the text.
    Value head = std::string(1000, 'a').c_str();
    Value tail = std::string(100, 'b').c_str();
    TaggedValue_Combine(eDsCombine_Add, &head.v, &tail.v);
    // The joined text would have 1100 bytes; all 1000 of the first part fit, and 23 of the second
    // fill it up to 1023.
    EXPECT_EQ(head.Text(), std::string(1000, 'a') + std::string(23, 'b'));

    Value self = "ab";
    // Destination and source are one value here, so the joined text has to be built before the old
    // one is released.
    TaggedValue_Combine(eDsCombine_Add, &self.v, &self.v);
    EXPECT_TRUE(IsText(self.v, "abab"));
}

TEST_F(DsValuesTest, TextFramingChecksTheId) {
    CDataStream written;
    written.WriteUInt32(kDsTextIdList);
    written.WriteUInt32(0);
    char* text = DsText_FromStream(written);
    // The id word comes first, low byte first, and the count of 0 follows.
    EXPECT_STREQ(text, "2D01000000000000");

    CDataStream asList;
    EXPECT_TRUE(DsText_OpenStream(&asList, text, kDsTextIdList));
    // Opening consumes the id, so the next read gives the count that follows it.
    EXPECT_EQ(asList.ReadUInt32(), 0u);
    CDataStream asStack;
    EXPECT_FALSE(DsText_OpenStream(&asStack, text, kDsTextIdStack));
    MemoryManager_FreeBlock(text);

    CDataStream empty;
    char* none = DsText_FromStream(empty);
    // An empty stream gives an empty text and not null, and its block is freed like the others.
    EXPECT_STREQ(none, "");
    MemoryManager_FreeBlock(none);
}

TEST_F(DsValuesTest, CountFitsWithoutOverflow) {
    CDataStream stream;
    Load(stream, "0000000000000000");  // 8 bytes
    EXPECT_TRUE(DsStream_CountFits(stream, 2, 4));
    EXPECT_FALSE(DsStream_CountFits(stream, 3, 4));
    EXPECT_FALSE(DsStream_CountFits(stream, UINT64_MAX, 4));
    // Multiplied in 64 bits, this count times 4 wraps round to exactly 8, the number of bytes
    // left, so a plain product test would accept it.
    EXPECT_FALSE(DsStream_CountFits(stream, 0x4000000000000002ull, 4));
    // The room is measured from the position and not from the stream's size: at the end a count of
    // 0 still fits and a single byte does not.
    stream.SetPosition(8);
    EXPECT_TRUE(DsStream_CountFits(stream, 0, 4));
    EXPECT_FALSE(DsStream_CountFits(stream, 1, 1));
}

TEST_F(DsValuesTest, NestedMarksNameHandles) {
    Value map = Value::Marked(3.9, kDsMarkMap);
    Value list = Value::Marked(2.0, kDsMarkList);
    Value both = Value::Marked(1.0, kDsMarkList | kDsMarkMap);
    Value markedText = Value::Raw(CTaggedValue{{.str = nullptr}, 0, KIND_STRING | kDsMarkMap});
    EXPECT_TRUE(DsValue_NamesMap(map.v));
    // The handle is the real cut to a whole number, so 3.9 names 3 and is not rounded up to 4.
    EXPECT_EQ(DsValue_NestedHandle(map.v), 3);
    EXPECT_TRUE(DsValue_NamesList(list.v));
    EXPECT_FALSE(DsValue_NamesMap(list.v));
    // When both marks are set the map mark wins, so a value does not count as a map and a list at
    // once.
    EXPECT_TRUE(DsValue_NamesMap(both.v));
    EXPECT_FALSE(DsValue_NamesList(both.v));
    // The mark counts on a real only; on a text there is no number to take as a handle.
    EXPECT_FALSE(DsValue_NamesMap(markedText.v));
}

}  // namespace
