/*
 * Checks the math built-ins by calling them by name through the function table and comparing their
 * results with exact expected values, often down to the bit. The fixture fills the table and
 * resets the global error, quit and epsilon state around each test, because reports and settings
 * are kept in globals. Calls start from a prepared result, which shows whether a built-in wrote
 * one, and an exit hook counts requests to end the process instead of letting them end the test
 * run. Tables of cases go through shared helpers, one for exact results and one for refused
 * arguments, and several tests also compare the direct entry points with the registered ones.
 */
#include "code/ArgReaders.h"
#include "code/BuiltinFunctions.h"
#include "code/ErrorState.h"
#include "code/MathFunctions.h"
#include "code/RuntimeError.h"
#include "core/ProcessExit.h"
#include "core/TaggedValue.h"
#include "support/BuiltinCallByName.h"
#include "support/CapturingConsole.h"
#include "world/GameQuit.h"
#include "world/Room.h"

#include "gtest/gtest.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// NaN compares unequal to itself, so results expected to be NaN are tested with std::isnan rather
// than by equality.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// pi rounded to single precision, as the math built-ins use it.
constexpr double kPiF = 3.1415927410125732;
// What a test's caller puts in the result before a call, to see whether a
// built-in left it alone.
constexpr double kPrepared = 42.0;

// Kept at namespace scope because the hook that raises it is a lambda without captures.
int g_exitCalls = 0;

// Rounds to the nearest single and widens it again, which is exact: 0.1 becomes
// 0.10000000149011612. Expected values can so be compared as doubles.
double Single(double x) { return static_cast<double>(static_cast<float>(x)); }
// Names an expected single by its bit pattern, so that no decimal rounding gets in: 0x3f490fdb is
// pi/4 as a single, about 0.7853982.
double FromSingleBits(uint32_t bits) { return static_cast<double>(std::bit_cast<float>(bits)); }
// Comparing bits tells -0.0 from 0.0, which the equality operator treats as the same.
uint64_t Bits(double x) { return std::bit_cast<uint64_t>(x); }

CTaggedValue R(double v) { return TaggedValue_Real(v); }

// Integer kinds are built by hand because the built-ins differ on them: sqrt reads them as
// numbers, while min, max, angle_difference and math_set_epsilon do not accept them.
CTaggedValue Int32(int32_t v) {
    CTaggedValue t{};
    t.i32 = v;
    t.kind = KIND_INT32;
    return t;
}

CTaggedValue Int64(int64_t v) {
    CTaggedValue t{};
    t.i64 = v;
    t.kind = KIND_INT64;
    return t;
}

// A borrowed text value: the built-ins never free their arguments.
CTaggedValue Text(const char* text) {
    CTaggedValue t{};
    t.str = const_cast<char*>(text);
    t.kind = KIND_STRING;
    return t;
}

// The last text may be null, and building a std::string from a null pointer is undefined, so null
// becomes an empty text.
std::string LastError() { return Code_Error_LastText() != nullptr ? Code_Error_LastText() : ""; }

// A call whose arguments the built-in refuses, and the message it reports.
struct RefusedCall {
    const char* name;
    std::vector<CTaggedValue> args;
    const char* message;
};

class MathFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetErrors();
        g_MathEpsilon = 1e-10;
        InitMathFunctions();
    }

    // Undoes what the test changed in globals, which would otherwise reach the next test in the
    // same process.
    void TearDown() override {
        Code_Function_FreeTable();
        Builtin_SetBeingCalled(-1);
        ResetErrors();
        // Has to follow ResetErrors, which installs the counting hook again.
        Process_SetExitHook(nullptr);
        g_MathEpsilon = 1e-10;
    }

    // Also called between the cases of a loop: without it the message, abort flag or exit count of
    // one case could satisfy or spoil the checks of the next.
    static void ResetErrors() {
        Code_Error_ResetState();
        Code_ShowErrorDialogs = false;
        Code_Error_SetPresentation(nullptr);
        New_Room = kNewRoomNone;
        Game_ClearQuitRequest();
        Game_SetHasGameToReturnTo(false);
        g_exitCalls = 0;
        // Counting in place of exiting lets a test go on after a fatal report and check how often
        // the end was asked for.
        Process_SetExitHook([](int) { ++g_exitCalls; });
    }

    // Calls the built-in registered under the name, as the interpreter does,
    // with the result prepared as `prepared`.
    static CTaggedValue Call(const char* name, std::vector<CTaggedValue> args, double prepared = kPrepared) {
        // A built-in that writes nothing leaves 42 here. The arguments come by value, so changes a
        // built-in made to them would not be seen by the caller of this helper.
        CTaggedValue result = TaggedValue_Real(prepared);
        CallBuiltinByName(name, std::span<CTaggedValue>(args), result);
        return result;
    }

    // The kind check alone does not prove that a result was written, since the prepared one is a
    // real as well; an untouched result shows up as 42 in the caller's comparison.
    static double CallReal(const char* name, std::vector<CTaggedValue> args) {
        const CTaggedValue result = Call(name, std::move(args));
        EXPECT_EQ(result.kind, KIND_REAL) << name;
        return result.real;
    }

    // As a member it is built before SetUp runs and destroyed after TearDown, so it covers reports
    // made in either.
    CapturingConsole m_errorConsole{g_ErrorConsole};

    static void ExpectNoError() {
        EXPECT_FALSE(Code_Error_Occurred()) << LastError();
        EXPECT_FALSE(Code_Aborting);
    }

    // A report must agree with the flag in both places: the FATAL ERROR mark in the text and
    // Code_Aborting are required when it is fatal and must be absent when it is not.
    static void ExpectError(const char* message, bool fatal) {
        EXPECT_TRUE(Code_Error_Occurred());
        EXPECT_NE(LastError().find(message), std::string::npos) << LastError();
        EXPECT_EQ(LastError().find("FATAL ERROR") != std::string::npos, fatal) << LastError();
        EXPECT_EQ(Code_Aborting, fatal);
    }

    // Each call reports its message and gives a real: 0 after a report the game
    // goes on from; after a fatal one the process is asked once to end.
    static void ExpectEachRefused(const std::vector<RefusedCall>& cases, bool fatal) {
        for (const RefusedCall& c : cases) {
            ResetErrors();
            const CTaggedValue result = Call(c.name, c.args);
            EXPECT_EQ(result.kind, KIND_REAL) << c.name;
            // After a fatal report the number is left open and the kind alone is checked, as
            // built-ins may leave the prepared 42 in place.
            if (!fatal) {
                EXPECT_EQ(result.real, 0.0) << c.name;
            }
            ExpectError(c.message, fatal);
            EXPECT_EQ(g_exitCalls, fatal ? 1 : 0) << c.name;
        }
    }
};

// A case of a built-in over real arguments whose result must match bit for bit.
struct RealCase {
    const char* name;
    std::vector<double> args;
    double expected;
};

// The call is passed in as a pointer because CallReal is a protected member: the test bodies may
// name it, this free function may not. All cases run even when one fails, since the checks are
// EXPECT and not ASSERT.
void ExpectBitExact(const std::vector<RealCase>& cases, double (*call)(const char*, std::vector<CTaggedValue>)) {
    for (const RealCase& c : cases) {
        std::vector<CTaggedValue> args;
        for (double a : c.args) args.push_back(R(a));
        const double actual = call(c.name, args);
        std::string shown = c.name;
        // These numbers are a label for the failure message. std::to_string writes six decimals,
        // so 1e-300 appears as 0.000000.
        for (double a : c.args) shown += " " + std::to_string(a);
        // NaN has many bit patterns, and any of them is accepted.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(actual)) << shown << " gave " << actual;
        else
            EXPECT_EQ(Bits(actual), Bits(c.expected)) << shown << " gave " << actual << ", expected " << c.expected;
    }
}

TEST_F(MathFunctionsTest, RegistersItsNamesInOrderAmongTheNeighbouringFamilies) {
    // Rows 0 to 102. The indices below are absolute, so a built-in added to an earlier family
    // moves the later rows and this table must follow.
    ASSERT_EQ(Code_Function_Count(), 103);
    struct Row {
        int32_t index;
        const char* name;
        int32_t argCount;
    };
    // A count of -1 goes with the built-ins that take a varying number of arguments; the tests
    // below call min, mean and median with none as well as with several.
    const Row rows[] = {
        {21, "random", 1},         {22, "random_range", 2},    {23, "irandom", 1},
        {24, "irandom_range", 2},  {25, "random_set_seed", 1}, {26, "random_get_seed", 0},
        {27, "randomize", 0},      {28, "abs", 1},             {29, "round", 1},
        {30, "floor", 1},          {31, "ceil", 1},            {32, "sign", 1},
        {33, "frac", 1},           {34, "sqrt", 1},            {35, "sqr", 1},
        {36, "exp", 1},            {37, "ln", 1},              {38, "log2", 1},
        {39, "log10", 1},          {40, "sin", 1},             {41, "cos", 1},
        {42, "tan", 1},            {43, "arcsin", 1},          {44, "arccos", 1},
        {45, "arctan", 1},         {46, "arctan2", 2},         {47, "dsin", 1},
        {48, "dcos", 1},           {49, "dtan", 1},            {50, "darcsin", 1},
        {51, "darccos", 1},        {52, "darctan", 1},         {53, "darctan2", 2},
        {54, "degtorad", 1},       {55, "radtodeg", 1},        {56, "power", 2},
        {57, "logn", 2},           {58, "min", -1},            {59, "max", -1},
        {60, "min3", 3},           {61, "max3", 3},            {62, "mean", -1},
        {63, "median", -1},        {64, "choose", -1},         {65, "clamp", 3},
        {66, "lerp", 3},           {92, "point_distance", 4},  {93, "point_direction", 4},
        {94, "lengthdir_x", 2},    {95, "lengthdir_y", 2},     {96, "point_distance_3d", 6},
        {97, "dot_product", 4},    {98, "dot_product_normalised", 4},
        {99, "dot_product_3d", 6}, {100, "dot_product_3d_normalised", 6},
        {101, "math_set_epsilon", 1},
        {102, "angle_difference", 2},
    };
    for (const Row& expected : rows) {
        const CBuiltinFunction* row = Code_Function_Row(expected.index);
        // Stops the test on a missing row, since the next lines read through the pointer.
        ASSERT_NE(row, nullptr) << expected.index;
        EXPECT_STREQ(row->name, expected.name) << expected.index;
        EXPECT_EQ(row->argCount, expected.argCount) << expected.name;
        EXPECT_EQ(row->callCount, -1) << expected.name;
        EXPECT_NE(row->routine, nullptr) << expected.name;
    }
    // The neighbouring families sit around them: type tests and arrays first,
    // the 25 text built-ins between lerp and point_distance.
    EXPECT_STREQ(Code_Function_Row(0)->name, "is_real");
    EXPECT_STREQ(Code_Function_Row(20)->name, "array_set_2D_post");
    EXPECT_STREQ(Code_Function_Row(67)->name, "real");
    EXPECT_STREQ(Code_Function_Row(91)->name, "string_count");
}

TEST_F(MathFunctionsTest, RadianTrigonometryWorksInSinglePrecisionAndSnapsTinyResults) {
    // A double sine of 1e300 would be finite, but the argument becomes +inf in single precision
    // and the sine of infinity is NaN. arctan takes the same overflow without harm, as its limit
    // there is pi/2.
    ExpectBitExact(
        {
            {"sin", {1.0}, FromSingleBits(0x3f576aa4)},
            // The argument is rounded to single first: 1000000.3 becomes 1000000.3125.
            {"sin", {1000000.3}, FromSingleBits(0xbd388536)},
            {"sin", {kPiF}, 0.0},  // -8.7e-8 snaps to +0
            {"sin", {-kPiF}, 0.0},
            {"sin", {0.0}, 0.0},
            {"cos", {2.0}, FromSingleBits(0xbed51133)},
            {"cos", {kPiF / 2}, 0.0},  // -4.4e-8 snaps to +0
            {"cos", {0.0}, 1.0},
            {"tan", {1.0}, FromSingleBits(0x3fc75923)},
            {"arctan", {1.0}, FromSingleBits(0x3f490fdb)},
            {"arctan", {1e300}, FromSingleBits(0x3fc90fdb)},  // the argument overflows to +inf
            {"arctan2", {1.0, 1.0}, FromSingleBits(0x3f490fdb)},
            {"arctan2", {0.0, -1.0}, kPiF},
            {"arctan2", {1e-6, 1.0}, 0.0},  // below 1e-5 in single precision
            {"arctan2", {1e-5, 1.0}, Single(1e-5)},  // exactly the threshold stays
            {"sin", {1e300}, kNaN},
            {"sin", {kNaN}, kNaN},
            {"cos", {kInf}, kNaN},
        },
        CallReal);
    // A NaN result is no error here: the out-of-range arguments above must pass without a report.
    ExpectNoError();
}

TEST_F(MathFunctionsTest, DegreeTrigonometryConvertsWithTheSinglePrecisionPi) {
    // For dsin(180) the converted angle is the single pi, a little above the true one, so the sine
    // is about -8.7e-8 and snaps to 0. The angle for dcos(60) is likewise a little above pi/3,
    // which puts the result just below 0.5. degtorad and radtodeg are expected as unrounded double
    // quotients: degtorad(1) is kPiF / 180.0.
    ExpectBitExact(
        {
            {"dsin", {180.0}, 0.0},
            {"dcos", {90.0}, 0.0},
            {"dcos", {0.0}, 1.0},
            {"dsin", {30.0}, 0.5},
            {"dsin", {90.0}, 1.0},
            {"dsin", {45.0}, FromSingleBits(0x3f3504f3)},
            {"dcos", {60.0}, FromSingleBits(0x3effffff)},  // 0.49999997, not 0.5
            {"dcos", {180.0}, -1.0},
            {"dtan", {45.0}, 1.0},
            {"dtan", {0.0}, 0.0},
            {"darcsin", {0.5}, 30.0},
            {"darcsin", {1.0}, 90.0},
            {"darccos", {0.5}, 60.0},
            {"darccos", {1.0}, 0.0},
            {"darccos", {-1.0}, 180.0},
            {"darctan", {1.0}, 45.0},
            {"darctan2", {1.0, 1.0}, 45.0},
            {"darctan2", {0.0, -1.0}, 180.0},
            {"darctan2", {-1.0, 0.0}, -90.0},
            {"degtorad", {180.0}, kPiF},
            {"degtorad", {1.0}, kPiF / 180.0},
            {"radtodeg", {kPiF}, 180.0},
            {"radtodeg", {1.0}, 180.0 / kPiF},
        },
        CallReal);
    ExpectNoError();
}

TEST_F(MathFunctionsTest, ArcSineAndCosineTakeTheSingleRoundedArgument) {
    ExpectBitExact(
        {
            {"arcsin", {0.5}, FromSingleBits(0x3f060a92)},
            {"arcsin", {1.00000001}, FromSingleBits(0x3fc90fdb)},  // rounds to 1: inside the domain
            {"arcsin", {-1.0}, FromSingleBits(0xbfc90fdb)},
            {"arccos", {1.0}, 0.0},
            {"arccos", {-1.0}, kPiF},
            {"arccos", {0.0}, FromSingleBits(0x3fc90fdb)},
        },
        CallReal);
    ExpectNoError();
}

TEST_F(MathFunctionsTest, ArcSineOutsideTheDomainReportsAndKeepsThePreparedResult) {
    // Both names report as arcsin and leave the result unwritten. NaN belongs to the refused
    // values: a test of the form x < -1 || x > 1 would let it through, because both comparisons
    // are false for NaN.
    for (const char* name : {"arcsin", "darcsin"}) {
        for (double x : {1.5, -1.0001, kNaN, kInf}) {
            ResetErrors();
            const CTaggedValue result = Call(name, {R(x)});
            EXPECT_EQ(result.real, kPrepared) << name << " " << x;
            ExpectError("Error in function arcsin().", false);
        }
    }
}

TEST_F(MathFunctionsTest, ArcCosineOutsideTheDomainReportsAndGivesZero) {
    // Unlike the arc sine, the refused arc cosine writes a result: 0 replaces the prepared 42. The
    // degree form reports under the radian name.
    for (const char* name : {"arccos", "darccos"}) {
        for (double x : {2.0, -1.0001, kNaN}) {
            ResetErrors();
            const CTaggedValue result = Call(name, {R(x)});
            EXPECT_EQ(result.kind, KIND_REAL);
            EXPECT_EQ(result.real, 0.0) << name << " " << x;
            ExpectError("Error in function arccos().", false);
        }
    }
}

TEST_F(MathFunctionsTest, RoundGoesToEvenThroughA32BitInteger) {
    // Halves go to the even neighbour, so 1.5 and 2.5 both give 2. What does not fit 32 bits gives
    // -2147483648, whatever its sign: 3000000000, -3000000000, NaN and infinity alike. -0.5 gives
    // +0 because an integer has no negative zero.
    ExpectBitExact(
        {
            {"round", {0.5}, 0.0},
            {"round", {1.5}, 2.0},
            {"round", {2.5}, 2.0},
            {"round", {3.5}, 4.0},
            {"round", {-0.5}, 0.0},
            {"round", {-2.5}, -2.0},
            {"round", {-2.6}, -3.0},
            {"round", {2147483647.0}, 2147483647.0},
            {"round", {-2147483648.0}, -2147483648.0},
            {"round", {3000000000.0}, -2147483648.0},
            {"round", {-3000000000.0}, -2147483648.0},
            {"round", {kNaN}, -2147483648.0},
            {"round", {kInf}, -2147483648.0},
        },
        CallReal);
}

TEST_F(MathFunctionsTest, AbsRoundsToSinglePrecisionWhileItsDirectEntryKeepsDouble) {
    // 16777217 is 2^24 + 1, the first whole number a single cannot hold, and becomes 16777216.
    // -1e300 is beyond the single range and so turns into infinity.
    ExpectBitExact(
        {
            {"abs", {-0.1}, 0.10000000149011612},
            {"abs", {16777217.0}, 16777216.0},
            {"abs", {-3.0}, 3.0},
            {"abs", {-0.0}, 0.0},
            {"abs", {-1e300}, kInf},
        },
        CallReal);
    // The same inputs through the direct entry keep their double values, so the two are not
    // interchangeable.
    EXPECT_EQ(abs_direct(-0.1), 0.1);
    EXPECT_EQ(abs_direct(16777217.0), 16777217.0);
    EXPECT_EQ(abs_direct(-1e300), 1e300);
}

TEST_F(MathFunctionsTest, FloorCeilSignAndFrac) {
    // floor(1e300) comes back whole, so floor does not pass through an integer as round does. frac
    // drops the whole part towards zero and keeps the sign: -2.75 gives -0.75, not 0.25. sign
    // gives -1 for NaN and +0 for either zero.
    ExpectBitExact(
        {
            {"floor", {-2.5}, -3.0},
            {"floor", {2.5}, 2.0},
            {"floor", {1e300}, 1e300},
            {"ceil", {-2.5}, -2.0},
            {"ceil", {2.1}, 3.0},
            {"sign", {-3.0}, -1.0},
            {"sign", {kNaN}, -1.0},
            {"sign", {0.0}, 0.0},
            {"sign", {-0.0}, 0.0},
            {"sign", {1e-300}, 1.0},
            {"sign", {kInf}, 1.0},
            {"frac", {-2.75}, -0.75},
            {"frac", {2.5}, 0.5},
            {"frac", {3.0}, 0.0},
            {"frac", {kNaN}, kNaN},
        },
        CallReal);
    EXPECT_EQ(sign_direct(-0.5), -1.0);
    EXPECT_EQ(sign_direct(kNaN), -1.0);
    EXPECT_EQ(sign_direct(0.0), 0.0);
    EXPECT_EQ(sign_direct(7.0), 1.0);
}

TEST_F(MathFunctionsTest, PowersAndLogarithmsFollowTheDoubleLibrary) {
    // Overflow, poles and arguments outside the domain give infinity or NaN as the C library does,
    // with no report: power(-8, 1/3) is NaN because a negative base needs a whole exponent. logn
    // takes the base first.
    ExpectBitExact(
        {
            {"sqrt", {16.0}, 4.0},
            {"sqrt", {2.0}, std::sqrt(2.0)},
            {"sqrt", {kInf}, kInf},
            {"sqr", {-3.0}, 9.0},
            {"sqr", {1e200}, kInf},
            {"exp", {0.0}, 1.0},
            {"exp", {1000.0}, kInf},
            {"ln", {1.0}, 0.0},
            {"ln", {0.0}, -kInf},
            {"ln", {-1.0}, kNaN},
            // A quotient of logarithms: 2^29 gives 29.000000000000004, not 29.
            {"log2", {536870912.0}, 29.000000000000004},
            {"log2", {8.0}, 3.0},
            {"log10", {1000.0}, 3.0},
            {"log10", {-5.0}, kNaN},
            {"power", {2.0, 10.0}, 1024.0},
            {"power", {-8.0, 1.0 / 3.0}, kNaN},
            {"power", {0.0, -1.0}, kInf},
            // (n, x): ln(1000) / ln(10) is 2.9999999999999996.
            {"logn", {10.0, 1000.0}, 2.9999999999999996},
            {"logn", {2.0, 8.0}, 3.0},
        },
        CallReal);
    ExpectNoError();
}

TEST_F(MathFunctionsTest, SqrtOfANegativeNumberReportsAndTheGameGoesOn) {
    // -1e-300 has to be refused too, so the sign is tested on the double: rounded to single it
    // would be -0, which is accepted below. NaN counts as negative here.
    for (double x : {-1.0, -1e-300, -kInf, kNaN}) {
        ResetErrors();
        const CTaggedValue result = Call("sqrt", {R(x)});
        EXPECT_EQ(result.real, kPrepared) << x;
        ExpectError("Cannot apply sqrt to negative number.", false);
        EXPECT_FALSE(Game_QuitRequested());
        EXPECT_EQ(g_exitCalls, 0);
    }
    // Needed before ExpectNoError, as the last pass of the loop has left an error set.
    ResetErrors();
    // Negative zero is not below zero, and its square root is -0.0; the bit comparison makes sure
    // that the sign survives.
    EXPECT_EQ(Bits(CallReal("sqrt", {R(-0.0)})), Bits(-0.0));
    ExpectNoError();
}

TEST_F(MathFunctionsTest, CosDirectIsDoubleWithTheSnap) {
    // The registered cos rounds to single, so its results and these differ in the low digits. What
    // both share is the snap of tiny values to +0.
    EXPECT_EQ(cos_direct(1.0), std::cos(1.0));  // no single-precision rounding
    EXPECT_NE(cos_direct(1.0), Single(std::cos(1.0)));
    EXPECT_EQ(Bits(cos_direct(kPiF / 2)), Bits(0.0));
    EXPECT_EQ(Bits(cos_direct(1.5707963267948966)), Bits(0.0));
    // Just above the single-precision 1e-5 the value stays.
    const double justAbove = std::acos(1.0001e-5);
    EXPECT_EQ(cos_direct(justAbove), std::cos(justAbove));
    EXPECT_EQ(cos_direct(0.0), 1.0);
    // Half of the single-precision pi, 3.1415927410125732 / 2, kept in double.
    EXPECT_EQ(degtorad_direct(90.0), 1.5707963705062866);
    EXPECT_EQ(degtorad_direct(180.0), kPiF);
}

TEST_F(MathFunctionsTest, MinAndMaxWalkLeftToRightKeepingTheEarliest) {
    // A value replaces the one held when it is strictly smaller, or larger for max, so ties and
    // NaN change nothing. For min(1, NaN, 0.5) the NaN is passed over and 0.5 then taken; for
    // min(NaN, -1) the comparison -1 < NaN is false and the NaN stays. No arguments give 0.
    ExpectBitExact(
        {
            {"min", {}, 0.0},
            {"max", {}, 0.0},
            {"min", {3.0, 1.0, 1.0}, 1.0},
            {"max", {3.0, 7.0, -1.0}, 7.0},
            {"min", {5.0}, 5.0},
            // On ties the earliest stays: the sign of a zero shows which.
            {"min", {-0.0, 0.0}, -0.0},
            {"min", {0.0, -0.0}, 0.0},
            {"max", {0.0, -0.0}, 0.0},
            // A NaN is never taken, but a NaN first argument stays.
            {"min", {1.0, kNaN, 0.5}, 0.5},
            {"max", {1.0, kNaN}, 1.0},
            {"min", {kNaN, -1.0}, kNaN},
            {"min3", {4.0, 2.0, 9.0}, 2.0},
            {"max3", {4.0, 2.0, 9.0}, 9.0},
            {"min3", {1.0, 1.0, 0.0}, 0.0},
        },
        CallReal);
    ExpectNoError();
}

TEST_F(MathFunctionsTest, MinAndMaxRefuseAnyArgumentThatIsNotAPlainReal) {
    // The message speaks of strings, but integer kinds and undefined are refused with it too, at
    // whichever position they stand. min3 and max3 report as min() and max(). The game goes on,
    // with 0 as the result.
    ExpectEachRefused(
        {
            {"max", {R(1.0), Text("x"), R(9.0)}, "Error max(): illegal argument; strings not permitted"},
            {"min", {Text("x")}, "Error min(): illegal argument; strings not permitted"},
            {"min", {R(1.0), Int32(0)}, "Error min(): illegal argument; strings not permitted"},
            {"max3", {R(1.0), R(2.0), Int64(3)}, "Error max(): illegal argument; strings not permitted"},
            {"min3", {TaggedValue_Undefined(), R(2.0), R(3.0)}, "Error min(): illegal argument; strings not permitted"},
        },
        false);
}

TEST_F(MathFunctionsTest, MeanAndMedian) {
    // In the mean, 1e308 + 1e308 is already infinite and taking 1e308 away does not bring it back;
    // another order would have stayed finite. The median of an even count is the upper middle, not
    // an average: 1, 2, 3, 4 gives the element at index 4 / 2 = 2, which is 3.
    ExpectBitExact(
        {
            {"mean", {}, 0.0},
            {"mean", {1.0, 2.0, 3.0, 4.0}, 2.5},
            {"mean", {1e308, 1e308, -1e308}, kInf},  // added left to right
            {"median", {}, 0.0},
            {"median", {5.0, 1.0, 4.0}, 4.0},
            {"median", {4.0, 1.0}, 4.0},
            {"median", {1.0, 2.0, 3.0, 4.0}, 3.0},
            {"median", {3000000000.0, 1.0}, 3000000000.0},
            {"median", {7.0}, 7.0},
            // Equal values keep argument order: the later zero is the upper middle.
            {"median", {0.0, -0.0}, -0.0},
            {"median", {-0.0, 0.0}, 0.0},
        },
        CallReal);
    ExpectNoError();
}

TEST_F(MathFunctionsTest, MedianLeavesItsArgumentsUnchangedAndSortsManyValues) {
    std::vector<CTaggedValue> args;
    // 7919 and 1001 have no common factor, so this yields each number from 0 to 1000 once, in
    // mixed order. Sorted, index 500 holds 500.
    for (int i = 0; i < 1001; ++i) args.push_back(R(static_cast<double>((i * 7919) % 1001)));
    std::vector<CTaggedValue> original = args;
    CTaggedValue result = R(kPrepared);
    // Calls by name directly because Call works on a copy of the vector, in which a reordering of
    // the arguments would go unnoticed.
    ASSERT_NE(CallBuiltinByName("median", std::span<CTaggedValue>(args), result), nullptr);
    EXPECT_EQ(result.real, 500.0);
    for (size_t i = 0; i < args.size(); ++i) EXPECT_EQ(args[i].real, original[i].real) << i;
    // NaN arguments do not break the sort.
    EXPECT_EQ(CallReal("median", {R(kNaN), R(3.0), R(1.0)}), 3.0);
}

TEST_F(MathFunctionsTest, ClampAndLerp) {
    // clamp raises to the low bound first and then lowers to the high one: 5 with bounds 10 and 0
    // becomes 10, then 0. lerp does not limit its factor, so 10 + (0 - 10) * 1.5 is -5. Another
    // count than three gives 0 in both: the four-argument lerp would be 5 if the extra one were
    // ignored.
    ExpectBitExact(
        {
            {"clamp", {5.0, 10.0, 0.0}, 0.0},  // high wins when low > high
            {"clamp", {5.0, 0.0, 10.0}, 5.0},
            {"clamp", {-1.0, 0.0, 10.0}, 0.0},
            {"clamp", {11.0, 0.0, 10.0}, 10.0},
            {"clamp", {}, 0.0},
            {"lerp", {0.0, 10.0, 0.25}, 2.5},
            {"lerp", {10.0, 0.0, 1.5}, -5.0},
            {"lerp", {0.0, 10.0}, 0.0},
            {"lerp", {0.0, 10.0, 0.5, 1.0}, 0.0},
        },
        CallReal);
}

TEST_F(MathFunctionsTest, DistancesRoundCoordinatesAndRootsToSingle) {
    // Rounding comes before the subtraction, so a difference the single format cannot hold is
    // lost. The root is rounded again, which is why the distance for (1, 1) is the single nearest
    // to the square root of 2.
    ExpectBitExact(
        {
            {"point_distance", {0.0, 0.0, 3.0, 4.0}, 5.0},
            {"point_distance", {0.0, 0.0, 0.1, 0.0}, FromSingleBits(0x3dcccccd)},
            {"point_distance", {1.0, 1.0, 1.0, 1.0}, 0.0},
            {"point_distance", {0.0, 0.0, 1.0, 1.0}, Single(std::sqrt(2.0))},
            // 16777217 rounds to 16777216 before the difference.
            {"point_distance", {16777216.0, 0.0, 16777217.0, 0.0}, 0.0},
            {"point_distance_3d", {0.0, 0.0, 0.0, 1.0, 2.0, 2.0}, 3.0},
            {"point_distance_3d", {1.0, 2.0, 3.0, 1.0, 2.0, 3.0}, 0.0},
            {"point_distance_3d", {0.0, 0.0, 0.0, 0.1, 0.0, 0.0}, FromSingleBits(0x3dcccccd)},
        },
        CallReal);
}

TEST_F(MathFunctionsTest, PointDirectionGrowsCounterClockwiseOnAYDownScreen) {
    // The coordinates are floats so that the built-in and the direct entry start from the same
    // values.
    struct Case {
        float x1, y1, x2, y2;
        double expected;
    };
    // y grows downwards, so a target with a smaller y lies above and gives 90. Angles stay in 0 up
    // to 360: the point (2, 1) is 26.565 degrees below the axis and gives 360 - 26.565, rounded to
    // single. Two equal points give 0.
    const Case cases[] = {
        {0, 0, 1, 0, 0.0},
        {0, 0, 0, -1, 90.0},
        {0, 0, -1, 0, 180.0},
        {0, 0, 0, 1, 270.0},
        {5, 5, 5, 5, 0.0},
        {0, 0, 1, -1, 45.0},
        {0, 0, -1, -1, 135.0},
        {0, 0, 1, 1, 315.0},
        {0, 0, 2, -1, FromSingleBits(0x41d48539)},  // 26.565050
        {0, 0, 2, 1, Single(360.0 - FromSingleBits(0x41d48539))},
    };
    for (const Case& c : cases) {
        const double viaBuiltin = CallReal("point_direction", {R(c.x1), R(c.y1), R(c.x2), R(c.y2)});
        const double viaDirect = point_direction_direct(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(viaBuiltin, c.expected) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
        EXPECT_EQ(Bits(viaDirect), Bits(viaBuiltin));
    }
    // Arguments are rounded to single first: dx becomes exactly 0.
    EXPECT_EQ(CallReal("point_direction", {R(16777216.0), R(0.0), R(16777217.0), R(-1.0)}), 90.0);
    // A NaN coordinate must come out as NaN and not be taken for two equal points, which give 0.
    EXPECT_TRUE(std::isnan(point_direction_direct(0, 0, std::numeric_limits<float>::quiet_NaN(), 1)));
}

TEST_F(MathFunctionsTest, LengthDirSnapsOnlyJustBeyondAnInteger) {
    struct Case {
        float length, direction;
        double x, y;
    };
    // A value is compared with its whole part, cut towards zero, and takes it when the rest is
    // tiny. 3.00001 has whole part 3 and a rest near 0.00001, so it becomes 3; 2.99999 has whole
    // part 2 and a rest of 0.99999, so it stays. y is the negated sine, as y grows downwards: 90
    // degrees gives -1.
    const Case cases[] = {
        {1, 90, 0.0, -1.0},  // the cosine -4.4e-8 snaps to 0
        {10, 90, 0.0, -10.0},
        {10, 0, 10.0, 0.0},
        {1, 180, -1.0, 0.0},  // the sine 8.7e-8 snaps to 0
        {1, 270, 0.0, 1.0},
        // 4.9999995 is just below 5 and stays; -8.660254 is no integer.
        {10, 60, FromSingleBits(0x409fffff), FromSingleBits(0xc10a9067)},
        {1, 45, FromSingleBits(0x3f3504f3), -FromSingleBits(0x3f3504f3)},
        {3.00001f, 0, 3.0, 0.0},
        {-3.00001f, 0, -3.0, 0.0},
        {2.99999f, 0, FromSingleBits(0x403fffd6), 0.0},
        {3.00001f, 270, 0.0, 3.0},
    };
    for (const Case& c : cases) {
        const double x = CallReal("lengthdir_x", {R(c.length), R(c.direction)});
        const double y = CallReal("lengthdir_y", {R(c.length), R(c.direction)});
        // Plain equality lets a zero of either sign pass here; the next test compares the sign as
        // well.
        EXPECT_EQ(x, c.x) << c.length << " at " << c.direction;
        EXPECT_EQ(y, c.y) << c.length << " at " << c.direction;
        EXPECT_EQ(Bits(static_cast<double>(lengthdir_x_direct(c.length, c.direction))), Bits(x));
        EXPECT_EQ(Bits(static_cast<double>(lengthdir_y_direct(c.length, c.direction))), Bits(y));
    }
}

// The whole part a value snaps to keeps its sign (a negative fraction snaps to
// -0), and values beyond 32 bits, infinities and NaN are their own whole part.
TEST_F(MathFunctionsTest, LengthDirWholePartsKeepSignAndSize) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float length;
        double x;
    };
    // 8388607.5 is 2^23 - 0.5, the largest single that still has a fraction, and it must keep it.
    // 3e9 and -1e20 do not fit a 32-bit integer, so a whole part taken through one would be wrong.
    const Case cases[] = {
        {-0.00001f, -0.0},
        {0.00001f, 0.0},
        {-7.00002f, -7.0},
        {8388607.5f, 8388607.5},
        {3e9f, 3e9},
        {-1e20f, static_cast<double>(-1e20f)},
        {inf, std::numeric_limits<double>::infinity()},
        {-inf, -std::numeric_limits<double>::infinity()},
    };
    // At 0 degrees the cosine is exactly 1, so the length itself is what gets snapped.
    for (const Case& c : cases) {
        EXPECT_EQ(Bits(CallReal("lengthdir_x", {R(c.length), R(0.0)})), Bits(c.x)) << c.length;
        // y at 270 degrees: the sine -1 negated.
        EXPECT_EQ(Bits(CallReal("lengthdir_y", {R(c.length), R(270.0)})), Bits(c.x)) << c.length;
    }
    EXPECT_TRUE(std::isnan(lengthdir_x_direct(std::numeric_limits<float>::quiet_NaN(), 0)));
}

// The quotient through the reciprocal is the division's, rounded to single, for
// every dividend: a sweep of products of singles, and dividends whose
// quotient lies at, just beside and a few steps from half a single's step
// (where the product may round the other way and the division must run).
TEST_F(MathFunctionsTest, SingleQuotientIsTheDivisionsEverywhere) {
    struct Divisor {
        double value, reciprocal;
    };
    const double singlePi = static_cast<double>(static_cast<float>(3.14159265358979323846));
    const Divisor divisors[] = {{180.0, 1.0 / 180.0}, {singlePi, 1.0 / singlePi}};
    // A fixed seed gives the same dividends in each run, so a failure can be repeated.
    uint64_t state = 0x9e3779b97f4a7c15ULL;
    // A linear congruential generator; the unsigned product wraps modulo 2^64 by definition. The
    // uses below take the high bits, which vary better than the low ones, except for the small
    // offset.
    const auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state;
    };
    for (const Divisor& d : divisors) {
        // Pairs each divisor with the factor it meets in angle conversion: degrees times pi over
        // 180, and radians times 180 over pi.
        const double factor = d.value == 180.0 ? singlePi : 180.0;
        for (int i = 0; i < 200000; ++i) {
            // Singles of every size and sign, and whole degrees.
            const float x = i % 4 == 0 ? static_cast<float>(static_cast<int32_t>(next() >> 40) % 1000)
                                       : std::bit_cast<float>(static_cast<uint32_t>(next() >> 32));
            // Exact, because two factors of at most 24 significant bits need no more than 48 of a
            // double's 53. x comes from raw bits in three of four passes and may also be infinite
            // or NaN.
            const double dividend = static_cast<double>(x) * factor;
            // Bit patterns are compared so that the sign of a zero and a NaN count too.
            EXPECT_EQ(std::bit_cast<uint32_t>(Math_SingleQuotient(dividend, d.value, d.reciprocal)),
                      std::bit_cast<uint32_t>(static_cast<float>(dividend / d.value)))
                << x;
        }
        for (int i = 0; i < 20000; ++i) {
            // A quotient half a step above a single, moved by a few units.
            const auto single = static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(next() >> 33) | 0x20000000u));
            // A widened single has its low 29 bits clear, so setting bit 28 puts a finite one
            // exactly halfway to the next single, where rounding is most delicate.
            const auto half = std::bit_cast<uint64_t>(single) | (uint64_t{1} << 28);
            // Shifts the quotient by -20 to 20 of the double's smallest steps, to land on the
            // halfway point and closely on both sides of it.
            const auto moved = half + static_cast<uint64_t>(static_cast<int64_t>(next() % 41) - 20);
            // Multiplying back gives a dividend whose quotient is near the chosen value; the
            // product is itself rounded, so the few steps around it matter.
            const double dividend = std::bit_cast<double>(moved) * d.value;
            EXPECT_EQ(std::bit_cast<uint32_t>(Math_SingleQuotient(dividend, d.value, d.reciprocal)),
                      std::bit_cast<uint32_t>(static_cast<float>(dividend / d.value)))
                << dividend;
        }
    }
}

TEST_F(MathFunctionsTest, DotProducts) {
    // (0.1, 0) with itself: the components and the squared length rounded to
    // single, the length rounded again.
    const double kTenthDot = Single(0.1) * Single(0.1);
    const double kTenthLength = Single(std::sqrt(Single(kTenthDot)));
    // The plain products stay in double, while the normalised ones divide by the two lengths: (3,
    // 4) with (-3, -4) is -25 / (5 * 5) = -1. A zero vector has length 0, and 0 / 0 gives NaN
    // without a report.
    ExpectBitExact(
        {
            {"dot_product", {1.0, 2.0, 3.0, 4.0}, 11.0},
            {"dot_product", {0.1, 0.0, 0.1, 0.0}, 0.010000000000000002},  // double, unrounded
            {"dot_product_3d", {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}, 32.0},
            {"dot_product_normalised", {1.0, 0.0, 1.0, 1.0}, 1.0 / Single(std::sqrt(2.0))},
            {"dot_product_normalised", {3.0, 4.0, -3.0, -4.0}, -1.0},
            {"dot_product_normalised", {0.1, 0.0, 0.1, 0.0}, kTenthDot / (kTenthLength * kTenthLength)},
            {"dot_product_normalised", {0.0, 0.0, 1.0, 1.0}, kNaN},
            {"dot_product_3d_normalised", {1.0, 0.0, 0.0, 0.0, 2.0, 0.0}, 0.0},
            {"dot_product_3d_normalised", {2.0, 0.0, 0.0, 3.0, 0.0, 0.0}, 1.0},
            {"dot_product_3d_normalised", {0.0, 0.0, 0.0, 3.0, 0.0, 0.0}, kNaN},
        },
        CallReal);
}

TEST_F(MathFunctionsTest, AngleDifferenceFoldsIntoMinus180UpTo180) {
    // These two lines repeat the folding for the single-precision case: remainder by 360, add 540,
    // remainder again, then 180 is taken off below. For 10 and 350: -340 + 540 = 200, and 200 -
    // 180 = 20. For 180 and 0: 180 + 540 = 720, remainder 0, so -180; the result therefore
    // includes -180 and stops short of 180.
    const float d = static_cast<float>(0.1 - 0.3);
    const float folded = std::fmod(static_cast<float>(static_cast<double>(std::fmod(d, 360.0f)) + 540.0), 360.0f);
    ExpectBitExact(
        {
            {"angle_difference", {10.0, 350.0}, 20.0},
            {"angle_difference", {350.0, 10.0}, -20.0},
            {"angle_difference", {0.0, 180.0}, -180.0},
            {"angle_difference", {180.0, 0.0}, -180.0},
            {"angle_difference", {720.0, 0.0}, 0.0},
            {"angle_difference", {-90.0, 90.0}, -180.0},
            {"angle_difference", {45.0, -45.0}, 90.0},
            // Single precision: 0.1 - 0.3 gives -0.20001220703125.
            {"angle_difference", {0.1, 0.3}, static_cast<double>(folded) - 180.0},
            {"angle_difference", {0.1, 0.3}, -0.20001220703125},
        },
        CallReal);
    ExpectNoError();
}

TEST_F(MathFunctionsTest, AngleDifferenceWithoutTwoRealsIsFatal) {
    // Too few, too many, a text and an integer kind. The last is refused although most math
    // built-ins read integers as numbers.
    const std::vector<CTaggedValue> cases[] = {
        {R(1.0)},
        {R(1.0), R(2.0), R(3.0)},
        {R(1.0), Text("90")},
        {Int32(1), R(2.0)},
    };
    for (const std::vector<CTaggedValue>& args : cases) {
        ResetErrors();
        const CTaggedValue result = Call("angle_difference", args);
        // The fatal report leaves the result unwritten.
        EXPECT_EQ(result.real, kPrepared);
        ExpectError("angle_difference: illegal argument or argument count", true);
    }
}

TEST_F(MathFunctionsTest, MathSetEpsilonChangesTheEqualityEpsilon) {
    const CTaggedValue result = Call("math_set_epsilon", {R(0.5)});
    EXPECT_EQ(result.real, kPrepared);  // no result
    EXPECT_EQ(g_MathEpsilon, 0.5);
    const CTaggedValue a = R(1.0);
    // 1.0 and 1.4 differ by 0.4, which is within the new epsilon of 0.5 but far outside the usual
    // 1e-10.
    const CTaggedValue b = R(1.4);
    EXPECT_TRUE(TaggedValue_Equals(&a, &b));
    // Zero is the lowest value accepted.
    Call("math_set_epsilon", {R(0.0)});
    EXPECT_EQ(g_MathEpsilon, 0.0);
    ExpectNoError();
}

TEST_F(MathFunctionsTest, MathSetEpsilonOutsideZeroToOneIsFatalAndKeepsTheEpsilon) {
    // 1.0 is the first value too large, whereas 0 is accepted. NaN has to be refused as well,
    // though it is neither below 0 nor at least 1.
    for (double e : {1.0, -0.1, 2.0, kNaN, kInf}) {
        ResetErrors();
        // Set again for each value, so that an epsilon wrongly stored by one case does not fail
        // the following ones.
        g_MathEpsilon = 1e-10;
        Call("math_set_epsilon", {R(e)});
        EXPECT_EQ(g_MathEpsilon, 1e-10) << e;
        ExpectError("math_set_epsilon :: value should be greater than or equal to 0 and less than 1", true);
    }
}

TEST_F(MathFunctionsTest, MathSetEpsilonIgnoresAnythingButOneReal) {
    // These are passed over in silence, unlike a real outside the range, which is fatal. If they
    // were taken, the integer 0 would set the epsilon to 0 and the pair of reals to 0.5, so the
    // unchanged 1e-10 shows that neither was.
    const std::vector<CTaggedValue> cases[] = {
        {Text("0.5")},
        {Int32(0)},
        {},
        {R(0.5), R(0.5)},
    };
    for (const std::vector<CTaggedValue>& args : cases) {
        Call("math_set_epsilon", args);
        EXPECT_EQ(g_MathEpsilon, 1e-10);
    }
    ExpectNoError();
}

TEST_F(MathFunctionsTest, IntegerKindsAreReadAsTheirNumbers) {
    // Integer kinds may be mixed with each other and with reals. The 64-bit value 2^40 must arrive
    // whole; cut to 32 bits it would be 0.
    EXPECT_EQ(CallReal("sqrt", {Int32(16)}), 4.0);
    EXPECT_EQ(CallReal("floor", {Int64(int64_t{1} << 40)}), 1099511627776.0);
    EXPECT_EQ(CallReal("power", {Int32(2), Int64(10)}), 1024.0);
    EXPECT_EQ(CallReal("point_distance", {Int32(0), Int32(0), Int32(3), Int64(4)}), 5.0);
    EXPECT_EQ(CallReal("mean", {Int32(1), R(2.0)}), 1.5);
    ExpectNoError();
}

TEST_F(MathFunctionsTest, OtherArgumentKindsAreReportedWithTheBuiltinsName) {
    // Arguments are counted from 1 in the message, and the name is that of the built-in called:
    // dsin, not sin. Such a report is fatal, in contrast to the refusals of min and max.
    ExpectEachRefused(
        {
            {"sqrt", {Text("4")}, "sqrt argument 1 incorrect type expecting a Number"},
            {"power", {R(2.0), TaggedValue_Undefined()}, "power argument 2 incorrect type expecting a Number"},
            {"dsin", {Text("x")}, "dsin argument 1 incorrect type expecting a Number"},
            {"lengthdir_x", {R(1.0), Text("x")}, "lengthdir_x argument 2 incorrect type expecting a Number"},
            {"point_direction", {R(0.0), R(1.0), R(2.0), Text("x")},
             "point_direction argument 4 incorrect type expecting a Number"},
            {"median", {R(1.0), R(2.0), Text("x")}, "median argument 3 incorrect type expecting a Number"},
        },
        true);
}

TEST_F(MathFunctionsTest, ArgumentsMissingFromTheCountReadAsZero) {
    // power(2) is read as 2 to the power 0, which is 1. point_distance(3, 4) measures from (3, 4)
    // to (0, 0), which is 5. This does not hold for clamp and lerp, which give 0 for a wrong
    // count.
    EXPECT_EQ(CallReal("power", {R(2.0)}), 1.0);
    EXPECT_EQ(CallReal("point_distance", {R(3.0), R(4.0)}), 5.0);
    EXPECT_EQ(CallReal("abs", {}), 0.0);
    EXPECT_EQ(CallReal("min3", {R(1.0), R(-2.0)}), -2.0);
    ExpectNoError();
}

}  // namespace
