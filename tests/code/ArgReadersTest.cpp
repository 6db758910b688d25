// The argument readers: accepted kinds and their conversions, and the uniform
// type error naming the built-in being called and the argument's number.
#include "code/ArgReaders.h"
#include "code/ErrorState.h"
#include "code/BuiltinCallTestSupport.h"
#include "code/CompiledGameTestSupport.h"
#include "gtest/gtest.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Feeds hand-built argument lists to the argument readers and checks both the converted value and
// what was reported. The fixture registers this empty routine under two names and marks the second
// as being called, since the readers take the name in their messages from that shared setting.
// Argument indices count from 0 but messages count from 1, so a bad value at index 1 is reported
// as argument 2. A refused kind yields a fixed fallback as well as the error, so tests look at the
// captured text too.
void NoRoutine(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {}

// A table holding two built-ins, the second one "being called".
class ArgReadersTest : public ::testing::Test {
protected:
    // Emptying the table first makes the ids start at 0, so index 1 is ds_list_read whatever an
    // earlier test registered.
    void SetUp() override {
        Code_Function_FreeTable();
        Code_Function_Register("first_builtin", &NoRoutine, 1);
        Code_Function_Register("ds_list_read", &NoRoutine, 2);
        Builtin_SetBeingCalled(1);
    }
    // The index is reset before the table is freed, so it never refers to a row that is gone.
    void TearDown() override {
        Builtin_SetBeingCalled(-1);
        Code_Function_FreeTable();
    }
    ErrorCapture errors;
};

// Expected for NaN and for reals beyond the 32-bit range. It is also what the low 32 bits of
// 0x80000000 read as.
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();

// Reals are cut toward zero (-2.9 gives -2), while 64-bit integers keep their low 32 bits, so
// 0x100000005 gives 5.
TEST_F(ArgReadersTest, ReadIntConvertsEveryNumberKind) {
    ArgList args;
    args.Real(2.9)
        .Real(-2.9)
        .Real(1e20)
        .Real(std::nan(""))
        .Int64(0x100000005LL)
        .Int64(-1)
        .Int64(0x80000000LL)
        .Int32(-7)
        .Real(-0.0);
    const int32_t expected[] = {2, -2, kInt32Min, kInt32Min, 5, -1, kInt32Min, -7, 0};
    for (int32_t i = 0; i < args.count(); ++i) EXPECT_EQ(Arg_ReadInt(args.data(), i), expected[i]) << "argument " << i;
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

// Only a pointer comes back in full width. Numbers are narrowed as ReadInt does it:
// 0x7FFFFFFF00000010 keeps its low 32 bits, 0x10, which is 16.
TEST_F(ArgReadersTest, ReadIntOrPointerKeepsTheWholePointer) {
    int anchor = 0;
    ArgList args;
    args.Real(-3.99).Int64(0x7FFFFFFF00000010LL).Int32(42).Pointer(&anchor);
    EXPECT_EQ(Arg_ReadIntOrPointer(args.data(), 0), -3);
    EXPECT_EQ(Arg_ReadIntOrPointer(args.data(), 1), 16);
    EXPECT_EQ(Arg_ReadIntOrPointer(args.data(), 2), 42);
    EXPECT_EQ(Arg_ReadIntOrPointer(args.data(), 3), static_cast<int64_t>(reinterpret_cast<intptr_t>(&anchor)));
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

TEST_F(ArgReadersTest, ReadRealConvertsIntegers) {
    ArgList args;
    // 9007199254740993 is 2^53 + 1, which no double can hold; it lies midway between two doubles
    // and rounds to the even one, 2^53.
    args.Real(-2.5).Int64(9007199254740993LL).Int32(-12);
    EXPECT_EQ(Arg_ReadReal(args.data(), 0), -2.5);
    EXPECT_EQ(Arg_ReadReal(args.data(), 1), 9007199254740992.0);  // nearest double
    EXPECT_EQ(Arg_ReadReal(args.data(), 2), -12.0);
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

// The first parameter is the number of arguments passed. With 2, index 2 counts as missing and
// reads 0 without an error, although a text lies there.
TEST_F(ArgReadersTest, ReadRealOrZeroReadsAMissingArgumentAsZero) {
    ArgList args;
    args.Real(-2.5).Int32(7).Str("x");
    EXPECT_EQ(Arg_ReadRealOrZero(2, args.data(), 0), -2.5);
    EXPECT_EQ(Arg_ReadRealOrZero(2, args.data(), 1), 7.0);
    // Beyond the count: 0, without looking at what lies there.
    EXPECT_EQ(Arg_ReadRealOrZero(2, args.data(), 2), 0.0);
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
    // With a count of 3 the same text is a real argument of the wrong kind. The value is 0 again,
    // so only the message tells the two cases apart.
    EXPECT_EQ(Arg_ReadRealOrZero(3, args.data(), 2), 0.0);
    EXPECT_EQ(errors.Occurrences("ds_list_read argument 3 incorrect type expecting a Number"), 1) << errors.Text();
}

// A refused kind gives an empty optional and no error, so the caller decides what to do. The text
// "1" is not parsed as a number.
TEST_F(ArgReadersTest, NumberOfTakesTheNumberKindsAndNothingElseQuietly) {
    ArgList args;
    args.Real(-0.5).Int64(-9007199254740993LL).Int32(-12).Str("1").Undefined().Pointer(&args).RawKind(KIND_VECTOR);
    const std::optional<double> expected[] = {-0.5, -9007199254740992.0, -12.0, std::nullopt,
                                              std::nullopt, std::nullopt, std::nullopt};
    for (int32_t i = 0; i < args.count(); ++i) EXPECT_EQ(Arg_NumberOf(args[i]), expected[i]) << "argument " << i;
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

TEST_F(ArgReadersTest, ReadStringBorrowsTheTextIncludingTheNullText) {
    ArgList args;
    args.Str("héllo").Str(nullptr);
    // This compares addresses, not characters: the reader returns the argument's own text, which
    // is valid only while the argument keeps it.
    EXPECT_EQ(Arg_ReadString(args.data(), 0), args[0].str);
    // A null text is a valid argument, so a null result does not by itself mean an error.
    EXPECT_EQ(Arg_ReadString(args.data(), 1), nullptr);
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

TEST_F(ArgReadersTest, TheKindIsMaskedTo24Bits) {
    ArgList args;
    args.Real(4.5).Str("x");
    // These flags lie above the low 24 bits, so the masked kind is still a real; the next line
    // does the same to the string.
    args[0].kind |= 0x05000000u;
    args[1].kind |= 0x80000000u;
    EXPECT_EQ(Arg_ReadInt(args.data(), 0), 4);
    EXPECT_EQ(Arg_ReadReal(args.data(), 0), 4.5);
    EXPECT_STREQ(Arg_ReadString(args.data(), 1), "x");
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

// Each reader with a kind it refuses: the message, the fatal end, the fallback.
TEST_F(ArgReadersTest, AWrongKindIsAFatalErrorNamingTheBuiltinAndArgument) {
    struct Case {
        const char* what;
        double (*read)(const CTaggedValue*, int32_t);
        const char* message;
        double fallback;
    };
    const Case cases[] = {
        {"int", [](const CTaggedValue* a, int32_t i) { return double(Arg_ReadInt(a, i)); },
         "ds_list_read argument 2 incorrect type expecting a Number", 0},
        {"int or pointer", [](const CTaggedValue* a, int32_t i) { return double(Arg_ReadIntOrPointer(a, i)); },
         "ds_list_read argument 2 incorrect type expecting a Number or Pointer", -1},
        {"real", [](const CTaggedValue* a, int32_t i) { return Arg_ReadReal(a, i); },
         "ds_list_read argument 2 incorrect type expecting a Number", 0},
    };
    ArgList args;
    args.Real(1).Str("not a number");
    for (const Case& c : cases) {
        // Clearing the capture for each case lets the counts of one message and one exit hold for
        // that case alone.
        errors.Reset();
        EXPECT_EQ(c.read(args.data(), 1), c.fallback) << c.what;
        EXPECT_EQ(errors.Occurrences(c.message), 1) << c.what << ": " << errors.Text();
        // Asserted, not just expected, because the next line indexes the first exit status.
        ASSERT_EQ(errors.exitStatuses.size(), 1u) << c.what;
        EXPECT_NE(errors.exitStatuses[0], 0) << c.what;
    }
}

// Numbers are not turned into text: the real 3 is refused just like undefined.
TEST_F(ArgReadersTest, ReadStringRefusesNumbersAndUndefined) {
    ArgList args;
    args.Real(3).Undefined();
    EXPECT_EQ(Arg_ReadString(args.data(), 0), nullptr);
    EXPECT_EQ(errors.Occurrences("ds_list_read argument 1 incorrect type expecting a String"), 1) << errors.Text();
    errors.Reset();
    EXPECT_EQ(Arg_ReadString(args.data(), 1), nullptr);
    EXPECT_EQ(errors.Occurrences("ds_list_read argument 2 incorrect type expecting a String"), 1) << errors.Text();
}

TEST_F(ArgReadersTest, VectorsMatricesAndUndefinedAreNotNumbers) {
    ArgList args;
    args.RawKind(KIND_VECTOR).RawKind(KIND_MATRIX).RawKind(KIND_UNDEFINED);
    for (int32_t i = 0; i < args.count(); ++i) {
        errors.Reset();
        EXPECT_EQ(Arg_ReadInt(args.data(), i), 0);
        EXPECT_EQ(errors.Occurrences("incorrect type expecting a Number"), 1) << i << ": " << errors.Text();
    }
}

// With VM_CatchErrors set, a wrong kind raises Code_ErrorFlag and returns the usual fallback, with
// no message and no exit.
TEST_F(ArgReadersTest, WhileErrorsAreCaughtTheFallbackComesBackQuietly) {
    ArgList args;
    args.Str("text").Real(1);
    VM_CatchErrors = true;
    EXPECT_EQ(Arg_ReadInt(args.data(), 0), 0);
    EXPECT_EQ(Arg_ReadIntOrPointer(args.data(), 0), -1);
    EXPECT_EQ(Arg_ReadReal(args.data(), 0), 0.0);
    EXPECT_EQ(Arg_ReadString(args.data(), 1), nullptr);
    // The switch is a global that outlives this test, so it is turned off again before the checks.
    VM_CatchErrors = false;
    EXPECT_TRUE(Code_ErrorFlag);
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
    EXPECT_TRUE(errors.exitStatuses.empty());
}

TEST_F(ArgReadersTest, WithoutABuiltinBeingCalledTheNameIsAPlaceholder) {
    Builtin_SetBeingCalled(-1);
    EXPECT_STREQ(Builtin_BeingCalledName(), "<unknown>");
    // The table has only rows 0 and 1, so 7 gets the placeholder just as -1 does.
    Builtin_SetBeingCalled(7);  // beyond the table
    EXPECT_STREQ(Builtin_BeingCalledName(), "<unknown>");
    Builtin_SetBeingCalled(0);
    EXPECT_STREQ(Builtin_BeingCalledName(), "first_builtin");
    ArgList args;
    args.Str("x");
    Arg_ReadReal(args.data(), 0);
    // The name is looked up from the index current at the time of the error, so the message now
    // names row 0 instead of the fixture's ds_list_read.
    EXPECT_EQ(errors.Occurrences("first_builtin argument 1 incorrect type expecting a Number"), 1) << errors.Text();
}

}  // namespace
