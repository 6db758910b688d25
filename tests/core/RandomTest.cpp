/*
 * Checks the random generator against known words of the seed-0 sequence and then the draws built
 * on those words. The generator has one shared state, so a test seeds it first and the order of
 * calls decides which word each draw gets. Exact tests compute the expected answer from the known
 * words, while the range tests draw many values and check the bounds. How many words a draw uses
 * is part of the tested behaviour, since one word more or less shifts the draws that follow.
 */
#include "core/Random.h"

#include "gtest/gtest.h"

#include <cmath>
#include <limits>
#include <set>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(RandomSeeding, SeedZeroStateWordsAndFirstWords) {
    Random_SetSeed(0);
    const RandomState& state = Random_GetState();
    EXPECT_EQ(state.words[0], 38u);
    EXPECT_EQ(state.words[1], 162u);
    EXPECT_EQ(state.words[2], 567u);
    EXPECT_EQ(state.words[3], 1890u);
    // The reference shows the state as seeding left it, so the index must be read before the first
    // draw.
    EXPECT_EQ(state.index, 0u);
    EXPECT_EQ(Random_NextWord(), 667285549u);
    EXPECT_EQ(Random_NextWord(), 363950863u);
    EXPECT_EQ(Random_NextWord(), 3029101428u);
}

TEST(RandomSeeding, SameSeedRepeatsTheSequence) {
    Random_SetSeed(12345);
    uint32_t first[8];
    for (uint32_t& w : first) w = Random_NextWord();
    Random_SetSeed(12345);
    for (uint32_t w : first) EXPECT_EQ(Random_NextWord(), w);
}

TEST(RandomSeeding, SetSeedReturnsAndRemembersTheSeed) {
    EXPECT_EQ(Random_SetSeed(4000000000u), 4000000000u);
    EXPECT_EQ(Random_GetSeed(), 4000000000u);
    Random_NextWord();
    EXPECT_EQ(Random_GetSeed(), 4000000000u);
}

TEST(RandomSeeding, SeedFromRealKeepsLow32BitsOfTheTruncation) {
    // The real is truncated to 64 bits and its low 32 bits become the seed: -1 gives 4294967295,
    // and 2^32 + 7 gives 7.
    struct Case {
        double x;
        uint32_t seed;
    } const cases[] = {
        {-1.0, 4294967295u},
        {4294967296.0 + 7.0, 7u},
        {7.9, 7u},
        {-0.9, 0u},
        {kNaN, 0u},  // out of range truncates to the most negative 64-bit value
        {kInf, 0u},
        {1e300, 0u},
    };
    for (const Case& c : cases) {
        // A seed that no case expects, so a call that left the old seed in place would fail.
        Random_SetSeed(99);
        Random_SetSeedFromReal(c.x);
        EXPECT_EQ(Random_GetSeed(), c.seed) << c.x;
    }
}

TEST(RandomSeeding, SeedFromRealRestartsTheSequence) {
    Random_SetSeed(0);
    uint32_t expected = Random_NextWord();
    // The low 32 bits of 2^32 are zero, so this must match the sequence of seed 0.
    Random_SetSeedFromReal(4294967296.0);
    EXPECT_EQ(Random_NextWord(), expected);
}

TEST(RandomSeeding, RandomizeReseedsAndReturnsTheSeedAsSigned) {
    Random_SetSeed(0);
    int32_t result = Random_Randomize();
    EXPECT_EQ(result, static_cast<int32_t>(Random_GetSeed()));
    const RandomState& state = Random_GetState();
    EXPECT_EQ(state.index, 0u);
    uint32_t next = Random_NextWord();
    // The seed is not known beforehand, so it is read back and used again: the same first word
    // shows that Randomize started the sequence from that seed.
    Random_SetSeed(Random_GetSeed());
    EXPECT_EQ(Random_NextWord(), next);
}

// A draw whose answer is fixed still uses up its words: after it comes the word
// that follows them in the seed-0 sequence (667285549, 363950863, 3029101428).
TEST(RandomDraws, FixedAnswersStillUseUpTheirWords) {
    // The word that comes next tells how many were used: 363950863 is the second of the sequence,
    // so one was taken; 3029101428 is the third, so two were.
    struct Case {
        const char* draw;
        int64_t (*call)();
        int64_t result;
        uint32_t nextWord;
    };
    const Case cases[] = {
        {"Random_Int(0)", [] { return int64_t{Random_Int(0)}; }, 0, 363950863u},
        {"Random_Int64(0)", [] { return Random_Int64(0); }, 0, 3029101428u},  // two words
        {"Random_ChooseIndex(1)", [] { return int64_t{Random_ChooseIndex(1)}; }, 0, 363950863u},
    };
    for (const Case& c : cases) {
        Random_SetSeed(0);
        EXPECT_EQ(c.call(), c.result) << c.draw;
        EXPECT_EQ(Random_NextWord(), c.nextWord) << c.draw;
    }
}

TEST(RandomInt, IsTheWordModuloTheMagnitude) {
    Random_SetSeed(0);
    // The remainders are 549 and then 863, which stays positive although the argument is -1000.
    // The magnitude of the smallest int32_t is 2^31, which no int32_t can hold, and the third word
    // gives 881617780.
    EXPECT_EQ(Random_Int(1000), static_cast<int32_t>(667285549u % 1000u));
    EXPECT_EQ(Random_Int(-1000), static_cast<int32_t>(363950863u % 1000u));
    EXPECT_EQ(Random_Int(std::numeric_limits<int32_t>::min()), static_cast<int32_t>(3029101428u % 2147483648u));
}

TEST(RandomInt64, CombinesTwoWordsAndTakesTheSignOfN) {
    Random_SetSeed(0);
    // The first word supplies the low 32 bits and the second the high 31. Masking off the top bit
    // keeps r below 2^63, so it fits a signed 64-bit result.
    const uint64_t r = ((uint64_t{363950863u} & 0x7FFFFFFFu) << 32) | 667285549u;
    EXPECT_EQ(Random_Int64(1000000007), static_cast<int64_t>(r % 1000000007u));
    Random_SetSeed(0);
    EXPECT_EQ(Random_Int64(-1000000007), -static_cast<int64_t>(r % 1000000007u));
    Random_SetSeed(0);
    // The magnitude here is 2^63 and r is below it, so the modulo leaves r as it is.
    EXPECT_EQ(Random_Int64(std::numeric_limits<int64_t>::min()), -static_cast<int64_t>(r));
}

TEST(RandomReal, IsTheWordScaledIntoTheRange) {
    Random_SetSeed(0);
    // A word is at most 2^32 - 1, so the fraction stays below 1 and the upper bound is not
    // reached. The first word gives about 0.155.
    EXPECT_DOUBLE_EQ(Random_Real(1.0), 667285549.0 / 4294967296.0);
    EXPECT_DOUBLE_EQ(Random_Real(10.0), 363950863.0 / 4294967296.0 * 10.0);
    for (int i = 0; i < 1000; ++i) {
        double v = Random_Real(3.0);
        ASSERT_GE(v, 0.0);
        ASSERT_LT(v, 3.0);
    }
}

TEST(RandomRange, LiesBetweenTheBoundsInEitherOrder) {
    Random_SetSeed(5);
    for (int i = 0; i < 1000; ++i) {
        double v = Random_RandomRange(4.0, -2.0);
        ASSERT_GE(v, -2.0);
        ASSERT_LT(v, 4.0);
    }
    Random_SetSeed(0);
    // The lower bound is the base even when it comes second: 3 + 0.155 * 4 is about 3.62.
    EXPECT_DOUBLE_EQ(Random_RandomRange(7.0, 3.0), 3.0 + 667285549.0 / 4294967296.0 * 4.0);
}

// Draws many values and checks each lies in [low, high] and both ends occur.
void ExpectSpread(double (*draw)(), double low, double high) {
    std::set<double> seen;
    for (int i = 0; i < 2000; ++i) {
        double v = draw();
        ASSERT_GE(v, low);
        ASSERT_LE(v, high);
        // A value equal to its own truncation is a whole number.
        ASSERT_EQ(v, std::trunc(v));
        seen.insert(v);
    }
    EXPECT_EQ(seen.count(low), 1u);
    EXPECT_EQ(seen.count(high), 1u);
}

TEST(RandomIRandom, CoversZeroToXInclusive) {
    Random_SetSeed(1);
    ExpectSpread([] { return Random_IRandom(5.0); }, 0.0, 5.0);
    ExpectSpread([] { return Random_IRandom(-5.0); }, -5.0, 0.0);
    // m = 3.7 truncates to 3: the draw is modulo 3, so never above x.
    ExpectSpread([] { return Random_IRandom(2.7); }, 0.0, 2.0);
}

TEST(RandomIRandom, DegenerateArgumentsGiveZero) {
    Random_SetSeed(2);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(Random_IRandom(0.0), 0.0);
        double v = Random_IRandom(-0.5);
        ASSERT_EQ(v, 0.0);
        // Minus zero compares equal to 0.0, so the sign bit has to be checked separately.
        ASSERT_FALSE(std::signbit(v));
    }
}

TEST(RandomIRandomRange, CoversTheWholeNumbersBetweenTheBounds) {
    Random_SetSeed(3);
    ExpectSpread([] { return Random_IRandomRange(1.0, 3.0); }, 1.0, 3.0);
    // The bounds come in reverse order and lose their fractions: 3.5 and 1.5 give the whole
    // numbers 1 to 3.
    ExpectSpread([] { return Random_IRandomRange(3.5, 1.5); }, 1.0, 3.0);
    ExpectSpread([] { return Random_IRandomRange(-3.0, -1.0); }, -3.0, -1.0);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(Random_IRandomRange(4.0, 4.0), 4.0);
}

TEST(RandomIRandomRange, StaysWithinBoundsThatStraddleZero) {
    Random_SetSeed(4);
    for (int i = 0; i < 1000; ++i) {
        double v = Random_IRandomRange(-0.5, 1.5);
        ASSERT_GE(v, -0.5);
        ASSERT_LE(v, 1.5);
    }
}

TEST(RandomIRandom, NaNAndHugeArgumentsAreSafe) {
    Random_SetSeed(6);
    // 9.3e18 lies just above 2^63, about 9.22e18, so it is finite but does not fit a signed 64-bit
    // integer.
    const double odd[] = {kNaN, kInf, -kInf, 1e300, -1e300, 9.3e18, -9.3e18};
    for (double x : odd) {
        double v = Random_IRandom(x);
        EXPECT_FALSE(std::isnan(v)) << x;
        for (double y : odd) {
            double w = Random_IRandomRange(x, y);
            EXPECT_FALSE(std::isnan(w)) << x << ' ' << y;
            // The result is not checked; the call only has to return.
            Random_RandomRange(x, y);
        }
        Random_Real(x);
    }
    // A large finite range is still drawn from, without a zero modulus.
    double v = Random_IRandomRange(0.0, 1e15);
    EXPECT_GE(v, 0.0);
    EXPECT_LE(v, 1e15);
}

TEST(RandomChoose, NoArgumentDrawsNothing) {
    // The word after three draws of a fresh sequence.
    Random_SetSeed(77);
    for (int i = 0; i < 3; ++i) Random_NextWord();
    uint32_t expected = Random_NextWord();

    Random_SetSeed(77);
    for (int i = 0; i < 3; ++i) Random_NextWord();
    // Neither call may use a word, or the fourth word of the sequence would not come next.
    EXPECT_EQ(Random_ChooseIndex(0), -1);
    EXPECT_EQ(Random_ChooseIndex(-3), -1);
    EXPECT_EQ(Random_NextWord(), expected);
}

TEST(RandomChoose, PicksEveryIndexWithinTheCount) {
    Random_SetSeed(0);
    // 667285549 is a multiple of 7, so the expected index is 0.
    EXPECT_EQ(Random_ChooseIndex(7), static_cast<int32_t>(667285549u % 7u));
    std::set<int32_t> seen;
    for (int i = 0; i < 500; ++i) {
        int32_t k = Random_ChooseIndex(4);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 4);
        seen.insert(k);
    }
    // With the bounds checked above, four distinct values mean that 0, 1, 2 and 3 have all been
    // drawn.
    EXPECT_EQ(seen.size(), 4u);
}

TEST(RandomChoose, LargeCountsStayBelowTheCount) {
    // Near 2^31 single precision rounds most draws up; the cap keeps them in range.
    Random_SetSeed(8);
    // Single precision holds 2147483647 as 2147483648, one more than the count itself.
    const int32_t count = std::numeric_limits<int32_t>::max();
    for (int i = 0; i < 1000; ++i) {
        int32_t k = Random_ChooseIndex(count);
        ASSERT_GE(k, 0);
        ASSERT_LE(k, count - 1);
    }
}

}  // namespace
