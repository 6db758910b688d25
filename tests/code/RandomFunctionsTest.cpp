#include "code/RandomFunctions.h"

#include "core/ValueTestSupport.h"
#include "code/ArgReaders.h"
#include "code/ErrorState.h"
#include "code/MathFunctions.h"
#include "code/RuntimeError.h"
#include "support/BuiltinCallByName.h"
#include "core/Random.h"
#include "world/GameQuit.h"
#include "world/Room.h"

#include "gtest/gtest.h"

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The first words the generator gives after seeding with 0 (published
// values of the seeding rule and WELL512a).
constexpr uint32_t kWord1 = 667285549u;
constexpr uint32_t kWord2 = 363950863u;
constexpr uint32_t kWord3 = 3029101428u;
constexpr double kTwoTo32 = 4294967296.0;
constexpr double kPrepared = 42.0;

// The 63-bit draw of Random_Int64 made of the first two words.
constexpr uint64_t kFirstDraw63 = ((uint64_t{kWord2} & 0x7FFFFFFFu) << 32) | kWord1;

using Builtin = void (*)(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*);

CTaggedValue R(double v) { return TaggedValue_Real(v); }

double CallReal(Builtin routine, std::vector<CTaggedValue> args) {
    CTaggedValue result = R(kPrepared);
    CallBuiltinByName(RegisteredNameOf(routine), std::span<CTaggedValue>(args), result);
    EXPECT_EQ(result.kind, KIND_REAL);
    return result.real;
}

// The generator's position, to see whether a call drew anything.
struct GeneratorPosition {
    GeneratorPosition() : state(Random_GetState()) {}
    bool operator==(const GeneratorPosition& other) const {
        return std::memcmp(&state, &other.state, sizeof state) == 0;
    }
    RandomState state;
};

class RandomFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override { Random_SetSeed(0); }
    void TearDown() override { Random_SetSeed(0); }

    RegisteredFamilies families{&InitMathFunctions};
};

TEST_F(RandomFunctionsTest, RandomScalesTheUnitDraw) {
    EXPECT_EQ(CallReal(F_Random, {R(10.0)}), kWord1 / kTwoTo32 * 10.0);
    EXPECT_EQ(CallReal(F_Random, {R(1.0)}), kWord2 / kTwoTo32);
    EXPECT_EQ(CallReal(F_Random, {R(-2.0)}), kWord3 / kTwoTo32 * -2.0);
    Random_SetSeed(0);
    EXPECT_EQ(random_direct(10.0), kWord1 / kTwoTo32 * 10.0);
}

TEST_F(RandomFunctionsTest, RandomRangeStartsAtTheSmallerBound) {
    EXPECT_EQ(CallReal(F_RandomRange, {R(5.0), R(1.0)}), 1.0 + kWord1 / kTwoTo32 * 4.0);
    EXPECT_EQ(CallReal(F_RandomRange, {R(1.0), R(5.0)}), 1.0 + kWord2 / kTwoTo32 * 4.0);
    EXPECT_EQ(CallReal(F_RandomRange, {R(3.0), R(3.0)}), 3.0);
    Random_SetSeed(0);
    EXPECT_EQ(random_range_direct(5.0, 1.0), 1.0 + kWord1 / kTwoTo32 * 4.0);
}

TEST_F(RandomFunctionsTest, IRandomDrawsTwoWordsModuloTheInclusiveBound) {
    EXPECT_EQ(CallReal(F_IRandom, {R(1000.0)}), static_cast<double>(kFirstDraw63 % 1001));
    Random_SetSeed(0);
    // Negative bounds give 0 down to the bound.
    EXPECT_EQ(CallReal(F_IRandom, {R(-1000.0)}), -static_cast<double>(kFirstDraw63 % 1001));
    Random_SetSeed(0);
    EXPECT_EQ(CallReal(F_IRandomRange, {R(20.0), R(10.0)}), 10.0 + static_cast<double>(kFirstDraw63 % 11));
}

TEST_F(RandomFunctionsTest, IRandomStaysWithinItsBounds) {
    struct Case {
        double x;
        double low, high;
    };
    // 2.7 + 1 truncates to 3: the draw is modulo 3, so 0..2.
    const Case cases[] = {
        {5.0, 0.0, 5.0}, {-5.0, -5.0, 0.0}, {2.7, 0.0, 2.0}, {0.0, 0.0, 0.0}, {-0.5, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        std::set<double> seen;
        for (int i = 0; i < 400; ++i) {
            const double v = CallReal(F_IRandom, {R(c.x)});
            EXPECT_EQ(v, std::trunc(v)) << c.x;
            EXPECT_GE(v, c.low) << c.x;
            EXPECT_LE(v, c.high) << c.x;
            seen.insert(v);
        }
        EXPECT_EQ(seen.size(), static_cast<size_t>(c.high - c.low + 1)) << c.x;
    }
}

TEST_F(RandomFunctionsTest, IRandomRangeStaysWithinItsBounds) {
    struct Case {
        double a, b;
        double low, high;
    };
    const Case cases[] = {
        {1.0, 3.0, 1.0, 3.0}, {3.0, 1.0, 1.0, 3.0}, {1.5, 3.5, 1.0, 3.0}, {-2.0, 2.0, -2.0, 2.0}, {7.0, 7.0, 7.0, 7.0},
    };
    for (const Case& c : cases) {
        std::set<double> seen;
        for (int i = 0; i < 400; ++i) {
            const double v = CallReal(F_IRandomRange, {R(c.a), R(c.b)});
            EXPECT_GE(v, c.low) << c.a << ".." << c.b;
            EXPECT_LE(v, c.high) << c.a << ".." << c.b;
            seen.insert(v);
        }
        EXPECT_EQ(seen.size(), static_cast<size_t>(c.high - c.low + 1)) << c.a << ".." << c.b;
    }
}

TEST_F(RandomFunctionsTest, SetSeedRestartsTheSequenceAndGetSeedShowsItUnsigned) {
    EXPECT_EQ(CallReal(F_RandomSetSeed, {R(-1.0)}), 0.0);
    EXPECT_EQ(CallReal(F_RandomGetSeed, {}), 4294967295.0);
    EXPECT_EQ(CallReal(F_RandomSetSeed, {R(4294967296.0 + 7.0)}), 0.0);
    EXPECT_EQ(CallReal(F_RandomGetSeed, {}), 7.0);
    CallReal(F_RandomSetSeed, {R(0.9)});
    EXPECT_EQ(CallReal(F_RandomGetSeed, {}), 0.0);
    EXPECT_EQ(Random_NextWord(), kWord1);
}

TEST_F(RandomFunctionsTest, RandomizeGivesTheNewSeedSigned) {
    const double seed = CallReal(F_Randomize, {});
    const double unsignedSeed = CallReal(F_RandomGetSeed, {});
    EXPECT_EQ(seed, static_cast<double>(static_cast<int32_t>(Random_GetSeed())));
    EXPECT_EQ(unsignedSeed, static_cast<double>(Random_GetSeed()));
    EXPECT_EQ(seed < 0 ? seed + kTwoTo32 : seed, unsignedSeed);
}

TEST_F(RandomFunctionsTest, ChooseWithNoArgumentGivesZeroAndDrawsNothing) {
    const GeneratorPosition before;
    EXPECT_EQ(CallReal(F_Choose, {}), 0.0);
    EXPECT_TRUE(GeneratorPosition() == before);

    ScopedValue held("old text");
    choose_direct(held.get(), 0, nullptr);  // the old text is released
    EXPECT_EQ(held->kind, KIND_REAL);
    EXPECT_EQ(held->real, 0.0);
    EXPECT_TRUE(GeneratorPosition() == before);
}

TEST_F(RandomFunctionsTest, ChooseOfOneArgumentStillDrawsOneWord) {
    EXPECT_EQ(CallReal(F_Choose, {R(7.0)}), 7.0);
    EXPECT_EQ(Random_NextWord(), kWord2);
}

TEST_F(RandomFunctionsTest, ChoosePicksTheArgumentOfTheDraw) {
    std::vector<CTaggedValue> args;
    for (int i = 0; i < 7; ++i) args.push_back(R(100.0 + i));
    EXPECT_EQ(CallReal(F_Choose, args), 100.0 + kWord1 % 7);
    EXPECT_EQ(CallReal(F_Choose, args), 100.0 + kWord2 % 7);

    Random_SetSeed(0);
    std::vector<CTaggedValue*> pointers;
    for (CTaggedValue& arg : args) pointers.push_back(&arg);
    ScopedValue result;
    choose_direct(result.get(), 7, pointers.data());
    EXPECT_EQ(result->real, 100.0 + kWord1 % 7);
}

TEST_F(RandomFunctionsTest, ChooseCopiesTextsAndSharesArrays) {
    ScopedValue a("first");
    ScopedValue b("second");
    ScopedValue array;
    array->kind = KIND_ARRAY;
    array->arr = SharedArray_Create(array.get());
    CTaggedValue args[] = {a.v, b.v, array.v};

    // Seed 0 draws 667285549, which is 1 modulo 3: the second argument.
    ScopedValue result(kPrepared);
    CallBuiltinByName("choose", std::span<CTaggedValue>(args), result.v);
    ASSERT_EQ(result->kind, KIND_STRING);
    EXPECT_STREQ(result->str, "second");
    EXPECT_NE(result->str, b->str);

    // 363950863 is 1 modulo 3 too: here the array, which gains a reference.
    CTaggedValue* pointers[] = {a.get(), array.get(), b.get()};
    choose_direct(result.get(), 3, pointers);  // the text chosen before is released
    ASSERT_EQ(result->kind, KIND_ARRAY);
    EXPECT_EQ(result->arr, array->arr);
    EXPECT_EQ(array->arr->refCount, 2);
}

TEST_F(RandomFunctionsTest, ArgumentsOfOtherKindsAreReported) {
    ScopedExitHook exitHook;
    CapturingConsole errors(g_ErrorConsole);
    Code_Error_ResetState();
    Code_ShowErrorDialogs = false;
    ScopedValue text("5");
    CTaggedValue args[] = {text.v};
    CTaggedValue result = R(kPrepared);
    CallBuiltinByName("random", std::span<CTaggedValue>(args), result);
    EXPECT_EQ(ScopedExitHook::exitCalls, 1);
    EXPECT_NE(errors.text.find("argument 1 incorrect type expecting a Number"), std::string::npos) << errors.text;
    EXPECT_EQ(result.real, 0.0);  // the reader's 0 scales the draw

    CTaggedValue int32Arg{};
    int32Arg.i32 = 9;
    int32Arg.kind = KIND_INT32;
    CallReal(F_RandomSetSeed, {int32Arg});
    EXPECT_EQ(Random_GetSeed(), 9u);
    EXPECT_EQ(ScopedExitHook::exitCalls, 1);

    Code_Error_ResetState();
    New_Room = kNewRoomNone;
    Game_ClearQuitRequest();
}

}  // namespace
