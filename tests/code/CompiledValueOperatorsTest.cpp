// The value operators of compiled code: the arithmetic forms with their type
// errors, the release of temporaries and the array element reads.
#include "code/CompiledValueOperators.h"
#include "code/ErrorState.h"
#include "code/CompiledGameTestSupport.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "core/ValueTestSupport.h"
#include "gtest/gtest.h"

#include <cmath>
#include <limits>

namespace {

using Value = ScopedValue;

struct UndefinedValue : Value {
    // Only the kind is set, since an undefined value has no payload that the operators would use.
    UndefinedValue() { v.kind = KIND_UNDEFINED; }
};

class CompiledValueOperatorsTest : public ::testing::Test {
protected:
    // Built anew for each test, so each starts with a clean error state and an empty console text,
    // and a fatal report is recorded instead of ending the process.
    ErrorCapture errors;
};

// Arithmetic on numbers: the result is a real computed from both operands.
TEST_F(CompiledValueOperatorsTest, NumberFormsComputeReals) {
    // The operands and results are exact in binary floating point, so the checks can compare for
    // equality without a tolerance.
    Value a(1.5), b(2.0), seven(7.0);
    const double twoPayload = 2.0;
    // One destination serves all the calls in turn. Each result is a real and owns no memory, so
    // nothing has to be released in between.
    CTaggedValue d{};
    EXPECT_EQ(TaggedValue_Add(&d, &a.v, &b.v)->real, 3.5);
    EXPECT_EQ(d.Kind(), KIND_REAL);
    EXPECT_EQ(TaggedValue_AddReal(&d, &a.v, 1.0)->real, 2.5);
    EXPECT_EQ(TaggedValue_AddInt(&d, &a.v, 3)->real, 4.5);
    EXPECT_EQ(Real_AddTaggedValue(&d, 0.25, &b.v)->real, 2.25);
    EXPECT_EQ(TaggedValue_Sub(&d, &seven.v, &b.v)->real, 5.0);
    // The integer is on the right here, 1.5 - 2 = -0.5, and on the left in the next check, 10 -
    // 1.5 = 8.5, so swapped operands would show in either form.
    EXPECT_EQ(TaggedValue_SubInt(&d, &a.v, 2)->real, -0.5);
    EXPECT_EQ(Int_SubTaggedValue(&d, 10, &a.v)->real, 8.5);
    EXPECT_EQ(TaggedValue_MulRealRef(&d, &a.v, &twoPayload)->real, 3.0);
    EXPECT_EQ(TaggedValue_MulReal(&d, &seven.v, 0.5)->real, 3.5);
    EXPECT_EQ(Real_MulTaggedValue(&d, 3.0, &a.v)->real, 4.5);
    EXPECT_EQ(Int_MulTaggedValue(&d, -2, &a.v)->real, -3.0);
    EXPECT_EQ(TaggedValue_DivRealRef(&d, &seven.v, &twoPayload)->real, 3.5);
    EXPECT_EQ(TaggedValue_DivReal(&d, &seven.v, 4.0)->real, 1.75);
    EXPECT_EQ(d.Kind(), KIND_REAL);
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

TEST_F(CompiledValueOperatorsTest, FormsReturnTheirDestination) {
    Value a(1.0), b(2.0);
    const double payload = 3.0;
    CTaggedValue d{};
    // Returning the destination is what lets a caller read the result in the same expression, as
    // the checks with ->real in the test above do.
    EXPECT_EQ(TaggedValue_Add(&d, &a.v, &b.v), &d);
    EXPECT_EQ(TaggedValue_AddReal(&d, &a.v, 1), &d);
    EXPECT_EQ(TaggedValue_AddInt(&d, &a.v, 1), &d);
    EXPECT_EQ(Real_AddTaggedValue(&d, 1, &b.v), &d);
    EXPECT_EQ(TaggedValue_Sub(&d, &a.v, &b.v), &d);
    EXPECT_EQ(TaggedValue_SubInt(&d, &a.v, 1), &d);
    EXPECT_EQ(Int_SubTaggedValue(&d, 1, &b.v), &d);
    EXPECT_EQ(TaggedValue_MulRealRef(&d, &a.v, &payload), &d);
    EXPECT_EQ(TaggedValue_MulReal(&d, &a.v, 2), &d);
    EXPECT_EQ(Real_MulTaggedValue(&d, 2, &b.v), &d);
    EXPECT_EQ(Int_MulTaggedValue(&d, 2, &b.v), &d);
    EXPECT_EQ(TaggedValue_DivRealRef(&d, &a.v, &payload), &d);
    EXPECT_EQ(TaggedValue_DivReal(&d, &a.v, 2), &d);
}

// Plain arithmetic: the epsilon of comparisons plays no part.
TEST_F(CompiledValueOperatorsTest, ArithmeticIgnoresTheComparisonEpsilon) {
    // The epsilon is a global shared with every other test in the process, so it is saved here and
    // put back at the end.
    const double savedEpsilon = g_MathEpsilon;
    g_MathEpsilon = 0.5;
    // The operands differ by about 0.0000001, far less than the epsilon of 0.5. A subtraction that
    // took the epsilon into account would see them as equal and give 0.
    Value a(3.0), b(2.9999999);
    CTaggedValue d{};
    TaggedValue_Sub(&d, &a.v, &b.v);
    EXPECT_EQ(d.real, 3.0 - 2.9999999);
    Value tenth(0.1);
    TaggedValue_AddReal(&d, &tenth.v, 0.2);
    // The expected value is computed with the same double addition, rounding included; the literal
    // 0.3 would not be equal to it.
    EXPECT_EQ(d.real, 0.1 + 0.2);
    g_MathEpsilon = savedEpsilon;
}

TEST_F(CompiledValueOperatorsTest, DivisionByZeroIsNotReported) {
    Value one(1.0), zero(0.0);
    CTaggedValue d{};
    // Division follows the IEEE rules: 1 / 0 is positive infinity and 0 / 0 is not a number. The
    // second result is tested with isnan because a NaN compares unequal even to itself.
    EXPECT_EQ(TaggedValue_DivReal(&d, &one.v, 0.0)->real, std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(TaggedValue_DivRealRef(&d, &zero.v, &zero.v.real)->real));
    EXPECT_TRUE(errors.Quiet());
}

TEST_F(CompiledValueOperatorsTest, AddOfTwoStringsConcatenatesIntoANewText) {
    Value a("left "), b("right");
    CTaggedValue d{};
    TaggedValue_Add(&d, &a.v, &b.v);
    ASSERT_EQ(d.Kind(), KIND_STRING);
    EXPECT_STREQ(d.str, "left right");
    // The result must have a text of its own. If it shared one with an operand, releasing the
    // result would leave that operand with a dangling pointer.
    EXPECT_NE(d.str, a.v.str);
    EXPECT_NE(d.str, b.v.str);
    EXPECT_TRUE(MemoryManager_IsManaged(d.str));
    EXPECT_STREQ(a.v.str, "left ");
    EXPECT_TRUE(errors.Quiet());
    // The destination is a plain CTaggedValue and not a ScopedValue, so the test has to release
    // its text by hand.
    TaggedValue_Release(&d);
}

// A string with a number added keeps its text and the error is reported.
TEST_F(CompiledValueOperatorsTest, AddingANumberToAStringReportsAndCopies) {
    Value text("abc"), one(1.0);
    // The lambdas bring operators with different parameter lists to one signature. They capture
    // nothing, so they convert to plain function pointers; the third parameter matters only to the
    // form that takes two tagged values.
    struct Case {
        const char* name;
        CTaggedValue* (*run)(CTaggedValue*, CTaggedValue*, CTaggedValue*);
    };
    const Case cases[] = {
        {"AddReal", [](CTaggedValue* d, CTaggedValue* a, CTaggedValue*) { return TaggedValue_AddReal(d, a, 1.0); }},
        {"AddInt", [](CTaggedValue* d, CTaggedValue* a, CTaggedValue*) { return TaggedValue_AddInt(d, a, 1); }},
        {"Add", [](CTaggedValue* d, CTaggedValue* a, CTaggedValue* b) { return TaggedValue_Add(d, a, b); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the text and the error state left by the previous case. Without it the text would
        // pile up and the count of 1 would fail, and a fatal report would hold back the ones after
        // it.
        errors.Reset();
        CTaggedValue d{};
        c.run(&d, &text.v, &one.v);
        ASSERT_EQ(d.Kind(), KIND_STRING);
        EXPECT_STREQ(d.str, "abc");
        // The destination holds a copy with its own memory, so it can be released while the
        // operand lives on.
        EXPECT_NE(d.str, text.v.str);
        EXPECT_EQ(errors.Occurrences("unable to add a number to string"), 1) << errors.Text();
        TaggedValue_Release(&d);
    }
}

TEST_F(CompiledValueOperatorsTest, SubtractionWithAStringCopiesTheLeftOperandSilently) {
    Value text("abc"), five(5.0);
    CTaggedValue d{};
    // Where addition reports an error, subtraction just gives the left operand: "abc" - 5 is a
    // fresh copy of "abc".
    TaggedValue_Sub(&d, &text.v, &five.v);
    ASSERT_EQ(d.Kind(), KIND_STRING);
    EXPECT_STREQ(d.str, "abc");
    EXPECT_NE(d.str, text.v.str);
    TaggedValue_Release(&d);

    // With the string on the right the left operand is still the one that is kept, so 5 - "abc" is
    // 5 and the string is ignored.
    TaggedValue_Sub(&d, &five.v, &text.v);
    EXPECT_EQ(d.Kind(), KIND_REAL);
    EXPECT_EQ(d.real, 5.0);

    TaggedValue_SubInt(&d, &text.v, 2);
    EXPECT_STREQ(d.str, "abc");
    TaggedValue_Release(&d);

    // The integer on the left becomes a real even though nothing is subtracted from it: 10 - "abc"
    // gives 10.0.
    EXPECT_EQ(Int_SubTaggedValue(&d, 10, &text.v)->real, 10.0);
    EXPECT_EQ(d.Kind(), KIND_REAL);
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

// Multiplying or dividing anything but a number reports and copies the operand.
TEST_F(CompiledValueOperatorsTest, MultiplyAndDivideOfNonNumbersReport) {
    const double two = 2.0;
    struct Case {
        const char* name;
        CTaggedValue* (*run)(CTaggedValue*, CTaggedValue*, const double*);
        // The text names the assigning operator, "*=" or "/=", although these calls write to a
        // separate destination.
        const char* message;
    };
    const Case cases[] = {
        {"MulReal", [](CTaggedValue* d, CTaggedValue* a, const double* b) { return TaggedValue_MulReal(d, a, *b); },
         "invalid type for *="},
        {"MulRealRef", [](CTaggedValue* d, CTaggedValue* a, const double* b) { return TaggedValue_MulRealRef(d, a, b); },
         "invalid type for *="},
        {"DivReal", [](CTaggedValue* d, CTaggedValue* a, const double* b) { return TaggedValue_DivReal(d, a, *b); },
         "invalid type for /="},
        {"DivRealRef", [](CTaggedValue* d, CTaggedValue* a, const double* b) { return TaggedValue_DivRealRef(d, a, b); },
         "invalid type for /="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.Reset();
        UndefinedValue undefined;
        // Starts as the real 42, so finding the undefined kind afterwards proves that the operator
        // wrote the destination even though it reported an error.
        CTaggedValue d = TaggedValue_Real(42.0);
        c.run(&d, &undefined.v, &two);
        EXPECT_EQ(d.Kind(), KIND_UNDEFINED);
        EXPECT_EQ(errors.Occurrences(c.message), 1) << errors.Text();

        // The same form runs a second time, now with a string. The reset lets this operand's
        // report be counted by itself, and the expected count is again exactly 1.
        errors.Reset();
        Value text("xy");
        c.run(&d, &text.v, &two);
        // The destination was left undefined by the first run, so the string kind and text must
        // come from this call.
        ASSERT_EQ(d.Kind(), KIND_STRING);
        EXPECT_STREQ(d.str, "xy");
        EXPECT_NE(d.str, text.v.str);
        EXPECT_EQ(errors.Occurrences(c.message), 1) << errors.Text();
        TaggedValue_Release(&d);
    }
}

TEST_F(CompiledValueOperatorsTest, OtherKindsOnTheLeftAreCopied) {
    CTaggedValue i32{};
    i32.kind = KIND_INT32;
    i32.i32 = 12;
    CTaggedValue d{};
    Value one(1.0);
    // An int32 on the left is not converted or added to: 12 + 1.0 leaves an int32 holding 12, not
    // a real holding 13.
    TaggedValue_Add(&d, &i32, &one.v);
    EXPECT_EQ(d.Kind(), KIND_INT32);
    EXPECT_EQ(d.i32, 12);

    CTaggedValue pointer{};
    pointer.kind = KIND_POINTER;
    // The address is never dereferenced, only compared. It needs more than 32 bits, so a copy that
    // kept just the lower half would be noticed.
    pointer.ptr = reinterpret_cast<void*>(uintptr_t{0x7FEE12345678});
    TaggedValue_AddReal(&d, &pointer, 1.0);
    EXPECT_EQ(d.Kind(), KIND_POINTER);
    EXPECT_EQ(d.ptr, pointer.ptr);

    Value array;
    Value cell(3.0);
    // Setting a cell on a value that is not yet an array gives it one, with this value holding the
    // only reference.
    SharedArray_SetCell(&array.v, &cell.v, 0);
    TaggedValue_Sub(&d, &array.v, &one.v);
    ASSERT_EQ(d.Kind(), KIND_ARRAY);
    // Unlike a string, an array is not duplicated: the destination points to the same array and
    // the reference count rises to 2. Releasing the destination takes it back to 1, so the
    // original keeps its cells.
    EXPECT_EQ(d.arr, array.v.arr);
    EXPECT_EQ(array.v.arr->refCount, 2);
    TaggedValue_Release(&d);
    EXPECT_EQ(array.v.arr->refCount, 1);
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

// While errors are caught, nothing is shown and the destination still holds a
// copy of the left operand.
TEST_F(CompiledValueOperatorsTest, CaughtErrorsOnlySetTheFlag) {
    VM_CatchErrors = true;
    Value text("caught");
    CTaggedValue d{};
    TaggedValue_MulReal(&d, &text.v, 2.0);
    // The flag is how a caller learns of the error in this mode, since the returned value looks
    // like an ordinary copy.
    EXPECT_TRUE(Code_ErrorFlag);
    EXPECT_TRUE(errors.Quiet());
    ASSERT_EQ(d.Kind(), KIND_STRING);
    EXPECT_STREQ(d.str, "caught");
    TaggedValue_Release(&d);
}

TEST_F(CompiledValueOperatorsTest, FreeOfAStringFreesTheTextAndKeepsTheKind) {
    const int64_t blocksBefore = MemoryManager_LiveBlocks();
    CTaggedValue text{};
    TaggedValue_SetString(&text, "temporary");
    TaggedValue_Free(&text);
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore);
    EXPECT_EQ(text.Kind(), KIND_STRING);
    // The null pointer left behind is what makes the second release below harmless; the kind alone
    // still says string.
    EXPECT_EQ(text.str, nullptr);
    TaggedValue_Free(&text);  // a second release has nothing left to free
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore);

    // A number owns nothing, so freeing it changes neither its kind nor its value.
    CTaggedValue number = TaggedValue_Real(2.5);
    TaggedValue_Free(&number);
    EXPECT_EQ(number.Kind(), KIND_REAL);
    EXPECT_EQ(number.real, 2.5);
}

// Two values sharing an array: the first release leaves it alive with one
// reference, the second destroys it with its string cells and nested arrays.
TEST_F(CompiledValueOperatorsTest, FreeOfASharedArrayDestroysItWithTheLastReference) {
    const int64_t blocksBefore = MemoryManager_LiveBlocks();
    CTaggedValue first{};
    Value text("cell text"), number(4.0);
    SharedArray_SetCell(&first, &text.v, 0);
    // A cell index packs row and column as row * kArrayRowStride + column, so this one is row 1,
    // column 2.
    SharedArray_SetCell(&first, &number.v, 1 * kArrayRowStride + 2);
    CTaggedValue nested{};
    SharedArray_SetCell(&nested, &text.v, 3);
    SharedArray_SetCell(&first, &nested, 1);
    // After this release the cell in the outer array is the only holder of the nested one.
    // Destroying the outer array must therefore destroy the nested one and its text as well, or
    // the block count at the end will be too high.
    TaggedValue_Release(&nested);

    CTaggedValue second{};
    TaggedValue_Copy(&second, &first);
    // The pointer is kept separately, so the array can still be inspected after the first value
    // has let go of it.
    CSharedArray* array = first.arr;
    ASSERT_EQ(array->refCount, 2);
    // The owner is the value that created the array; the copy adds a reference but does not take
    // over ownership.
    ASSERT_EQ(array->owner, &first);

    TaggedValue_Free(&first);
    EXPECT_EQ(array->refCount, 1);
    // Freeing the owner clears the owner field and does not pass it on to the remaining holder.
    EXPECT_EQ(array->owner, nullptr);
    EXPECT_EQ(second.arr, array);
    EXPECT_STREQ(array->rows[0].cells[0].str, "cell text");
    // As with strings, the kind stays after the free and only the reference is given up.
    EXPECT_EQ(first.Kind(), KIND_ARRAY);

    TaggedValue_Free(&second);
    EXPECT_EQ(second.Kind(), KIND_ARRAY);
    EXPECT_EQ(second.arr, nullptr);
    // Only the test's own text remains.
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore + 1);
}

TEST_F(CompiledValueOperatorsTest, ArrayElementAddressesRowAndColumn) {
    Value array;
    Value a(1.0), b(2.0);
    SharedArray_SetCell(&array.v, &a.v, 0);
    // Row 1 is never written but is counted all the same, so the array has three rows: the highest
    // row used plus one.
    SharedArray_SetCell(&array.v, &b.v, 2 * kArrayRowStride + 5);
    CTaggedValue* cell = TaggedValue_ArrayElement(&array.v, 2 * kArrayRowStride + 5);
    // The answer must be the cell's own address and not a copy, because compiled code also writes
    // through it.
    EXPECT_EQ(cell, &array.v.arr->rows[2].cells[5]);
    EXPECT_EQ(cell->real, 2.0);
    EXPECT_EQ(TaggedValue_ArrayElement(&array.v, 0)->real, 1.0);
    EXPECT_EQ(array.v.arr->rowCount, 3);  // reading never grows the array
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

// Compiled code holds a pointer to the cell: a row that has only held reals
// (plain doubles) turns into tagged cells holding the same reals, the other
// rows stay as they are, and a write through the pointer is seen.
TEST_F(CompiledValueOperatorsTest, ArrayElementOfARowOfRealsTurnsThatRowTagged) {
    Value array;
    for (int32_t c = 0; c < 5; ++c) {
        // Both rows receive 0, 1.5, 3, 4.5 and 6. Row 1 is never asked for an element, so it
        // serves as the control that must keep its plain doubles.
        Value number(c * 1.5);
        SharedArray_SetCell(&array.v, &number.v, c);
        SharedArray_SetCell(&array.v, &number.v, kArrayRowStride + c);
    }
    ASSERT_EQ(array.v.arr->rows[0].holdsReals, 1u);
    CTaggedValue* cell = TaggedValue_ArrayElement(&array.v, 3);
    EXPECT_EQ(array.v.arr->rows[0].holdsReals, 0u);
    EXPECT_EQ(array.v.arr->rows[1].holdsReals, 1u);
    EXPECT_EQ(cell, &array.v.arr->rows[0].cells[3]);
    // The tag has to be written during the change, since a row of plain doubles has no tags of its
    // own. The payload at column 3 must still be 3 * 1.5 = 4.5.
    EXPECT_EQ(cell->kind, static_cast<uint32_t>(KIND_REAL));
    EXPECT_EQ(cell->real, 4.5);
    cell->real = -2.0;
    for (int32_t c = 0; c < 5; ++c) {
        Value out;
        // Reading by index has to work on the converted row too and see the write: the cells now
        // give 0, 1.5, 3, -2 and 6.
        ASSERT_TRUE(TaggedValue_ReadIndexed(&out.v, &array.v, c));
        EXPECT_EQ(out.v.real, c == 3 ? -2.0 : c * 1.5) << c;
    }
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

TEST_F(CompiledValueOperatorsTest, ArrayElementReportsIndexErrors) {
    Value array;
    Value a(1.0);
    SharedArray_SetCell(&array.v, &a.v, 2 * kArrayRowStride + 1);  // rows 0 and 1 are empty
    // An index is split by division that truncates toward zero, so a negative one can fail on
    // either part. Index -1 is row 0, column -1 and is reported as a bad second index, while minus
    // one whole stride is row -1, column 0 and is reported as a bad first index.
    struct Case {
        int32_t index;
        const char* message;
    };
    const Case cases[] = {
        {-1, "second index out of bounds request 0,-1 maximum size is 3"},
        {2 * kArrayRowStride + 2, "second index out of bounds request 2,2 maximum size is 3"},
        {1 * kArrayRowStride, "second index out of bounds request 1,0 maximum size is 3"},
        {3 * kArrayRowStride, "first index out of bounds request 3 maximum size is 3"},
        {-kArrayRowStride, "first index out of bounds request -1 maximum size is 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        errors.Reset();
        const CTaggedValue* cell = TaggedValue_ArrayElement(&array.v, c.index);
        // Even after an error the answer is a readable cell of undefined kind and not null, so
        // compiled code can go on to use the pointer.
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->Kind(), KIND_UNDEFINED);
        EXPECT_EQ(errors.Occurrences(c.message), 1) << errors.Text();
    }
    // The failed requests, the one for row 3 included, have added no rows.
    EXPECT_EQ(array.v.arr->rowCount, 3);
}

TEST_F(CompiledValueOperatorsTest, ArrayElementOfANonArrayAnswersTheValueItself) {
    Value number(9.0);
    // The error is reported and the value's own address comes back, so the caller again has a
    // pointer it can read through.
    EXPECT_EQ(TaggedValue_ArrayElement(&number.v, 0), &number.v);
    EXPECT_EQ(errors.Occurrences("trying to index variable that is not an array"), 1) << errors.Text();

    errors.Reset();
    // The kind says array but the array pointer is null. Such a value is treated like a non-array,
    // with the same message and the same answer.
    CTaggedValue emptyArray{};
    emptyArray.kind = KIND_ARRAY;
    EXPECT_EQ(TaggedValue_ArrayElement(&emptyArray, 0), &emptyArray);
    EXPECT_EQ(errors.Occurrences("trying to index variable that is not an array"), 1) << errors.Text();
}

}  // namespace
