// The type tests and the array built-ins, called through the built-in table.
#include "code/internal/TypeAndArrayFunctions.h"
#include "code/BuiltinCallTestSupport.h"
#include "code/CompiledGameTestSupport.h"
#include "gtest/gtest.h"
#include "support/RegisteredRows.h"

#include <cmath>
#include <string>

namespace {

// Calls the type tests and array built-ins by name, with arguments gathered in an ArgList and the
// outcome handed back as a CallResult. The fixture registers the functions and owns one array
// value; the copies of it that tests pass share its rows, so a store made through an argument can
// be checked on the fixture's own value. An index that misses raises no error: it is noted in the
// global ArrayIndexError, which starts clear for each test and has to be cleared again between
// cases inside one. Raised errors are gathered separately in `errors`.
class TypeAndArrayFunctionsTest : public ::testing::Test {
protected:
    TypeAndArrayFunctionsTest() : table(&Math_RegisterTypeAndArrayFunctions) { ArrayIndexError = {}; }
    ~TypeAndArrayFunctionsTest() override { TaggedValue_Release(&array); }

    // array: row 0 holds 10, 11, 12; row 1 holds "one" at column 1.
    void MakeTwoRowArray() {
        // A flat index is row * kArrayRowStride + column, so 0 to 2 are the columns of row 0. The
        // first write also turns the zeroed value into an array.
        for (int32_t c = 0; c < 3; ++c) {
            CTaggedValue number = TaggedValue_Real(10 + c);
            TaggedValue_WriteIndexed(&array, &number, c);
        }
        CTaggedValue text{};
        TaggedValue_SetString(&text, "one");
        // Flat index 32001. Column 0 of row 1 is never written, yet the row's length becomes 2,
        // which the length and refusal tests count on.
        TaggedValue_WriteIndexed(&array, &text, kArrayRowStride + 1);
        TaggedValue_Release(&text);
    }
    // The cell as the array holds it now (real 0 when missing).
    double CellReal(int32_t flat) {
        CTaggedValue out{};
        TaggedValue_ReadIndexed(&out, &array, flat);
        // -999 marks a cell that holds something other than a real, so a text cannot be mistaken
        // for the 0 of a missing cell.
        const double real = out.kind == KIND_REAL ? out.real : -999;
        TaggedValue_Release(&out);
        return real;
    }

    // Declared before `table`, so it is constructed first and already in place while the functions
    // register.
    ErrorCapture errors;
    RegisteredBuiltins table;
    CTaggedValue array{};
};

constexpr double kPrepared = -4242;  // a result the built-in should leave alone

TEST_F(TypeAndArrayFunctionsTest, RegistersTwentyOneNamesInOrderWithTheirCounts) {
    // The number is the argument count. The 2D forms take one more than the flat ones because row
    // and column come separately: array_get has 2, array_get_2D has 3.
    const RegisteredRow expected[] = {
        {"is_real", 1},           {"is_string", 1},    {"is_array", 1},        {"is_undefined", 1},
        {"is_int32", 1},          {"is_int64", 1},     {"is_ptr", 1},          {"is_vec3", 1},
        {"is_vec4", 1},           {"is_matrix", 1},    {"array_length_1d", 1}, {"array_length_2d", 2},
        {"array_height_2d", 1},   {"array_get", 2},    {"array_set", 3},       {"array_set_pre", 3},
        {"array_set_post", 3},    {"array_get_2D", 3}, {"array_set_2D", 4},    {"array_set_2D_pre", 4},
        {"array_set_2D_post", 4},
    };
    ASSERT_EQ(std::size(expected), 21u);
    ExpectRegisteredRows(expected);
}

TEST_F(TypeAndArrayFunctionsTest, EachTypeTestAcceptsExactlyItsKindWord) {
    MakeTwoRowArray();
    const char* const tests[] = {"is_real",      "is_int64", "is_string", "is_array", "is_int32",
                                 "is_undefined", "is_ptr",   "is_vec3",   "is_vec4",  "is_matrix"};
    // The kind word each test accepts, in the order of `tests`.
    const uint32_t accepts[] = {KIND_REAL,      KIND_INT64,   KIND_STRING, KIND_ARRAY,  KIND_INT32,
                                KIND_UNDEFINED, KIND_POINTER, KIND_VECTOR, KIND_VECTOR, KIND_MATRIX};
    // Ten values against ten tests. The vector and matrix values carry a kind and no contents, so
    // a test may look at nothing but the kind.
    ArgList values;
    values.Real(1.5)
        .Int64(5)
        .Str("s")
        .Copy(array)
        .Int32(3)
        .Undefined()
        .Pointer(&values)
        .RawKind(KIND_VECTOR)
        .RawKind(KIND_MATRIX)
        .Str(nullptr);
    for (size_t which = 0; which < std::size(tests); ++which) {
        const char* test = tests[which];
        for (int32_t v = 0; v < values.count(); ++v) {
            ArgList one;
            one.Copy(values[static_cast<size_t>(v)]);
            const CallResult result = RegisteredBuiltins::Call(test, one);
            ASSERT_TRUE(result.IsReal()) << test;
            // The expected answer comes from the value's own kind word. is_vec3 and is_vec4 share
            // KIND_VECTOR, so both say 1 for the same value.
            EXPECT_EQ(result.Real(), values[static_cast<size_t>(v)].kind == accepts[which] ? 1.0 : 0.0)
                << test << " of value " << v;
        }
    }
}

TEST_F(TypeAndArrayFunctionsTest, TypeTestsCompareTheWholeKindWord) {
    ArgList flagged;
    flagged.Real(2);
    // The contents are still the real 2 and only a high bit of the kind differs; a test that
    // masked that bit away would answer 1.
    flagged[0].kind |= 0x01000000u;
    EXPECT_EQ(RegisteredBuiltins::Call("is_real", flagged).Real(), 0.0);
    ArgList none;
    EXPECT_EQ(RegisteredBuiltins::Call("is_undefined", none).Real(), 0.0);  // no argument is never read
}

TEST_F(TypeAndArrayFunctionsTest, LengthsAndHeightOfATwoRowArray) {
    MakeTwoRowArray();
    struct Case {
        const char* name;
        double row;  // NaN: one argument only
        double expected;
    };
    const double one = std::nan("");
    // Rows are truncated toward zero: 1.9 means row 1 with length 2, and -0.5 means row 0 with
    // length 3. A row of -1, one past the last, or one too large for an integer gives 0.
    const Case cases[] = {
        {"array_length_1d", one, 3}, {"array_height_2d", one, 2},   {"array_length_2d", 1.9, 2},
        {"array_length_2d", 0, 3},   {"array_length_2d", -0.5, 3},  {"array_length_2d", -1, 0},
        {"array_length_2d", 2, 0},   {"array_length_2d", 1e300, 0},
    };
    for (const Case& c : cases) {
        ArgList args;
        args.Copy(array);
        // NaN compares unequal even to itself, so the marker has to be found with isnan.
        if (!std::isnan(c.row)) args.Real(c.row);
        EXPECT_EQ(RegisteredBuiltins::Call(c.name, args).Real(), c.expected) << c.name << " " << c.row;
    }
}

TEST_F(TypeAndArrayFunctionsTest, LengthsOfWhatIsNoArrayAreZero) {
    MakeTwoRowArray();
    const char* const names[] = {"array_length_1d", "array_height_2d", "array_length_2d"};
    for (const char* name : names) {
        ArgList number;
        number.Real(3).Real(0);
        EXPECT_EQ(RegisteredBuiltins::Call(name, number).Real(), 0.0) << name;
        ArgList empty;
        EXPECT_EQ(RegisteredBuiltins::Call(name, empty).Real(), 0.0) << name;
    }
    ArgList textRow;
    // A text is not converted to a row number; read as row 1 it would give 2.
    textRow.Copy(array).Str("1");
    EXPECT_EQ(RegisteredBuiltins::Call("array_length_2d", textRow).Real(), 0.0);
    ArgList extra;
    // The array is valid and has height 2, so the 0 can only come from the extra argument.
    extra.Copy(array).Real(0);
    EXPECT_EQ(RegisteredBuiltins::Call("array_height_2d", extra).Real(), 0.0);  // count must be exactly one
    ArgList emptyArray;
    // The kind alone does not promise a shared array, so the pointer has to be checked before its
    // rows are read.
    emptyArray.RawKind(KIND_ARRAY);  // an array value without a shared array
    EXPECT_EQ(RegisteredBuiltins::Call("array_length_1d", emptyArray).Real(), 0.0);
}

TEST_F(TypeAndArrayFunctionsTest, GetCopiesTheCellAndAMissingCellIsZeroAndRecorded) {
    MakeTwoRowArray();
    ArgList text;
    text.Copy(array).Real(kArrayRowStride + 1.7);  // truncated: row 1, column 1
    const CallResult one = RegisteredBuiltins::Call("array_get", text);
    ASSERT_TRUE(one.Text().has_value());
    EXPECT_EQ(*one.Text(), "one");
    EXPECT_NE(one.v.str, array.arr->rows[1].cells[1].str);  // a copy, not the cell's text
    EXPECT_EQ(ArrayIndexError.failed, 0);

    ArgList missing;
    // Column 7 of row 0, whose length is 3: both numbers are recorded, while the script just gets
    // 0.
    missing.Copy(array).Real(7);
    const CallResult zero = RegisteredBuiltins::Call("array_get", missing);
    EXPECT_TRUE(zero.IsReal());
    EXPECT_EQ(zero.Real(), 0.0);
    EXPECT_EQ(ArrayIndexError.failed, 1);
    EXPECT_EQ(ArrayIndexError.column, 7);
    EXPECT_EQ(ArrayIndexError.rowLength, 3);
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

TEST_F(TypeAndArrayFunctionsTest, AnIndexTooLargeForTheFlatFormIsAFailedReadNotTheWholeArray) {
    MakeTwoRowArray();
    ArgList args;
    args.Copy(array).Real(1e20);  // converts to the whole-value mark
    const CallResult result = RegisteredBuiltins::Call("array_get", args);
    EXPECT_TRUE(result.IsReal());
    EXPECT_EQ(result.Real(), 0.0);
    EXPECT_EQ(ArrayIndexError.failed, 1);
}

TEST_F(TypeAndArrayFunctionsTest, GetWithAWrongCountOrKindLeavesTheResult) {
    MakeTwoRowArray();
    ArgList tooMany;
    tooMany.Copy(array).Real(0).Real(0);
    // The result starts as kPrepared, so getting it back shows that the built-in returned without
    // writing one.
    EXPECT_EQ(RegisteredBuiltins::Call("array_get", tooMany, TaggedValue_Real(kPrepared)).Real(), kPrepared);
    ArgList notArray;
    notArray.Real(3).Real(0);
    EXPECT_EQ(RegisteredBuiltins::Call("array_get", notArray, TaggedValue_Real(kPrepared)).Real(), kPrepared);
    // Enough arguments for array_get, but one short for the 2D form.
    ArgList flat2D;
    flat2D.Copy(array).Real(0);
    EXPECT_EQ(RegisteredBuiltins::Call("array_get_2D", flat2D, TaggedValue_Real(kPrepared)).Real(), kPrepared);
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

TEST_F(TypeAndArrayFunctionsTest, AnIndexOfTheWrongKindIsTheReadersError) {
    MakeTwoRowArray();
    ArgList args;
    args.Copy(array).Str("0");
    RegisteredBuiltins::Call("array_get", args);
    EXPECT_EQ(errors.Occurrences("array_get argument 2 incorrect type expecting a Number"), 1) << errors.Text();
}

TEST_F(TypeAndArrayFunctionsTest, SetWritesThroughTheSharedArrayAndGrowsIt) {
    MakeTwoRowArray();
    ArgList args;
    args.Copy(array).Real(kArrayRowStride).Real(99);
    const CallResult result = RegisteredBuiltins::Call("array_set", args, TaggedValue_Real(kPrepared));
    EXPECT_EQ(result.Real(), kPrepared);         // no result
    EXPECT_EQ(CellReal(kArrayRowStride), 99.0);  // row 1, column 0, seen by the caller's value

    ArgList grow;
    // Flat index 64004 is row 2, column 4. The array grows from two rows to three, and the new
    // row's length is the written column plus one.
    grow.Copy(array).Real(2 * kArrayRowStride + 4).Real(5);
    RegisteredBuiltins::Call("array_set", grow);
    EXPECT_EQ(array.arr->rowCount, 3);
    EXPECT_EQ(array.arr->rows[2].length, 5);
    EXPECT_EQ(CellReal(2 * kArrayRowStride + 4), 5.0);
}

TEST_F(TypeAndArrayFunctionsTest, SetStoresACopyOfAText) {
    MakeTwoRowArray();
    ArgList args;
    args.Copy(array).Real(0).Str("stored");
    RegisteredBuiltins::Call("array_set", args);
    const char* cell = array.arr->rows[0].cells[0].str;
    ASSERT_NE(cell, nullptr);
    EXPECT_STREQ(cell, "stored");
    EXPECT_NE(cell, args[2].str);
}

TEST_F(TypeAndArrayFunctionsTest, PreGivesTheStoredValueAndPostTheOldOne) {
    MakeTwoRowArray();
    ArgList pre;
    pre.Copy(array).Real(1).Real(50);
    EXPECT_EQ(RegisteredBuiltins::Call("array_set_pre", pre).Real(), 50.0);
    EXPECT_EQ(CellReal(1), 50.0);

    ArgList post;
    post.Copy(array).Real(1).Real(60);
    // The old value is the 50 stored by the pre form just above, so these two steps depend on
    // their order.
    EXPECT_EQ(RegisteredBuiltins::Call("array_set_post", post).Real(), 50.0);
    EXPECT_EQ(CellReal(1), 60.0);

    ArgList fresh;
    // Column 9 lies past the end of row 0, so there is no old value and the result is real 0, but
    // the store still happens.
    fresh.Copy(array).Real(9).Real(70);
    const CallResult old = RegisteredBuiltins::Call("array_set_post", fresh);
    EXPECT_TRUE(old.IsReal());
    EXPECT_EQ(old.Real(), 0.0);
    EXPECT_EQ(CellReal(9), 70.0);
}

TEST_F(TypeAndArrayFunctionsTest, NegativeIndicesStoreNothingAndAreRecorded) {
    MakeTwoRowArray();
    ArgList args;
    args.Copy(array).Real(-1).Real(5);
    RegisteredBuiltins::Call("array_set", args);
    EXPECT_EQ(ArrayIndexError.failed, 1);
    EXPECT_EQ(array.arr->rows[0].length, 3);
    EXPECT_EQ(array.arr->rowCount, 2);
}

TEST_F(TypeAndArrayFunctionsTest, PostOnAValueThatIsNoArrayRaisesTheReadErrorAndStoresNothing) {
    ArgList args;
    args.Real(3).Real(0).Real(8);
    const CallResult result = RegisteredBuiltins::Call("array_set_post", args);
    EXPECT_EQ(errors.Occurrences("trying to index a variable which is not an array"), 1) << errors.Text();
    // An indexed write could turn a plain value into an array, as it does for the fixture's own;
    // the argument staying real 3 shows that no write followed the failed read.
    EXPECT_EQ(args[0].kind, static_cast<uint32_t>(KIND_REAL));
    EXPECT_EQ(args[0].real, 3.0);
    ArgList short2D;
    short2D.Copy(array).Real(0).Real(0);  // three arguments: nothing to store, nothing read past them
    RegisteredBuiltins::Call("array_set_2D_post", short2D);
}

TEST_F(TypeAndArrayFunctionsTest, TwoDimensionalFormsUseRowTimes32000PlusColumn) {
    MakeTwoRowArray();
    ArgList get;
    get.Copy(array).Real(1).Real(1);
    EXPECT_EQ(RegisteredBuiltins::Call("array_get_2D", get).Text(), std::optional<std::string>("one"));

    ArgList set;
    set.Copy(array).Real(3).Real(2).Real(7);
    RegisteredBuiltins::Call("array_set_2D", set);
    EXPECT_EQ(CellReal(3 * kArrayRowStride + 2), 7.0);

    ArgList pre;
    pre.Copy(array).Real(3).Real(2).Real(8);
    EXPECT_EQ(RegisteredBuiltins::Call("array_set_2D_pre", pre).Real(), 8.0);
    ArgList post;
    post.Copy(array).Real(3).Real(2).Real(9);
    EXPECT_EQ(RegisteredBuiltins::Call("array_set_2D_post", post).Real(), 8.0);
    EXPECT_EQ(CellReal(3 * kArrayRowStride + 2), 9.0);
}

// Row and column are checked as given: no cell of a neighbouring row is touched
// and no flat index overflows.
TEST_F(TypeAndArrayFunctionsTest, TwoDimensionalCellsOutsideTheirRowAreRefused) {
    MakeTwoRowArray();
    struct Case {
        double row;
        double column;
    };
    // Combined unchecked, {1, -1} would be 31999, a column of row 0, and {0, 32000} would be row
    // 1, column 0. Row 100000 would give 3200000000, beyond a 32-bit integer.
    const Case cases[] = {{1, -1}, {0, kArrayRowStride}, {-1, 5}, {100000, 0}, {1e20, 0}};
    for (const Case& c : cases) {
        ArrayIndexError = {};
        ArgList set;
        set.Copy(array).Real(c.row).Real(c.column).Real(1);
        RegisteredBuiltins::Call("array_set_2D", set);
        EXPECT_EQ(ArrayIndexError.failed, 1) << c.row << "," << c.column;
        EXPECT_EQ(array.arr->rowCount, 2) << c.row << "," << c.column;
        EXPECT_EQ(array.arr->rows[0].length, 3) << c.row << "," << c.column;
        EXPECT_EQ(array.arr->rows[1].length, 2) << c.row << "," << c.column;

        // Cleared again so that the failure seen below belongs to the read and not to the refused
        // store.
        ArrayIndexError = {};
        ArgList get;
        get.Copy(array).Real(c.row).Real(c.column);
        const CallResult read = RegisteredBuiltins::Call("array_get_2D", get);
        EXPECT_TRUE(read.IsReal());
        EXPECT_EQ(read.Real(), 0.0);
        EXPECT_EQ(ArrayIndexError.failed, 1) << c.row << "," << c.column;
    }
    // Left by the last case's read, row 1e20 and column 0. The length is -1 because there is no
    // such row, unlike the 3 recorded for a missing column of row 0.
    EXPECT_EQ(ArrayIndexError.column, 0);
    EXPECT_EQ(ArrayIndexError.rowLength, -1);
}

}  // namespace
