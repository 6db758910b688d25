/*
 * Feeds tables of doubles through the truncating and the rounding conversions to 32-bit and 64-bit
 * integers and compares both answers with the expected pair. Rounding takes ties to the even
 * neighbour, and a NaN, an infinity or a result that does not fit gives the smallest value of the
 * target type. That smallest value is also a proper answer at the low edge, so on its own it does
 * not prove that the input was out of range. The static_asserts at the end check truncation while
 * compiling.
 */
#include "core/NumberConversion.h"

#include "gtest/gtest.h"

#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
constexpr double kTwo31 = 2147483648.0;
constexpr double kTwo63 = 9223372036854775808.0;

struct Case32 {
    double v;
    int32_t truncated;
    int32_t rounded;
};

// The halves show the tie rule: 1.5 and 2.5 both round to 2, while 3.5 rounds to 4.
const Case32 kCases32[] = {
    {0.0, 0, 0},
    {-0.0, 0, 0},
    {0.5, 0, 0},
    {1.5, 1, 2},
    {2.5, 2, 2},
    {3.5, 3, 4},
    {-0.5, 0, 0},
    {-1.5, -1, -2},
    {-2.5, -2, -2},
    {2.7, 2, 3},
    {-2.7, -2, -3},
    {2147483647.0, 2147483647, 2147483647},
    {2147483647.4, 2147483647, 2147483647},
    {2147483647.5, 2147483647, kMin32},  // rounds to 2^31: out of range
    {kTwo31, kMin32, kMin32},
    {-kTwo31, kMin32, kMin32},
    {-kTwo31 - 0.5, kMin32, kMin32},  // truncates and rounds (to even) to -2^31
    {-kTwo31 - 1.0, kMin32, kMin32},
    {kTwo63, kMin32, kMin32},
    {kNaN, kMin32, kMin32},
    {kInf, kMin32, kMin32},
    {-kInf, kMin32, kMin32},
};

TEST(NumberConversion, DoubleToInt32) {
    for (const Case32& c : kCases32) {
        EXPECT_EQ(DoubleToInt32(c.v), c.truncated) << c.v;
        EXPECT_EQ(DoubleToInt32Round(c.v), c.rounded) << c.v;
    }
}

TEST(NumberConversion, DoubleToInt32NearTheLowEdge) {
    // Truncation toward zero keeps everything above -2^31 - 1 in range.
    EXPECT_EQ(DoubleToInt32(-2147483648.9), kMin32);
    // Truncation lands one above the minimum, so this result cannot be mistaken for the
    // out-of-range answer.
    EXPECT_EQ(DoubleToInt32(-2147483647.9), -2147483647);
    EXPECT_EQ(DoubleToInt32Round(-2147483647.5), kMin32);  // tie to even -2^31, in range
}

struct Case64 {
    double v;
    int64_t truncated;
    int64_t rounded;
};

// 4294967303 needs more than 32 bits, so a conversion passing through 32 bits would fail on that
// row. 9007199254740993 is 2^53 + 1, which a double cannot hold; the literal itself becomes
// 9007199254740992.
const Case64 kCases64[] = {
    {0.5, 0, 0},
    {1.5, 1, 2},
    {2.5, 2, 2},
    {-0.5, 0, 0},
    {-2.5, -2, -2},
    {kTwo31, 2147483648LL, 2147483648LL},
    {-kTwo31 - 0.5, -2147483648LL, -2147483648LL},
    {4294967296.0 + 7.0, 4294967303LL, 4294967303LL},
    {9007199254740993.0, 9007199254740992LL, 9007199254740992LL},
    {-kTwo63, kMin64, kMin64},  // exactly representable, in range
    {kTwo63, kMin64, kMin64},
    {1e300, kMin64, kMin64},
    {-1e300, kMin64, kMin64},
    {kNaN, kMin64, kMin64},
    {kInf, kMin64, kMin64},
    {-kInf, kMin64, kMin64},
};

TEST(NumberConversion, DoubleToInt64) {
    for (const Case64& c : kCases64) {
        EXPECT_EQ(DoubleToInt64(c.v), c.truncated) << c.v;
        EXPECT_EQ(DoubleToInt64Round(c.v), c.rounded) << c.v;
    }
}

TEST(NumberConversion, LargestInRangeInt64) {
    // The largest double below 2^63.
    constexpr double below = 9223372036854774784.0;
    // Doubles just below 2^63 lie 1024 apart, so this value has no fraction and both functions
    // must return it exactly.
    EXPECT_EQ(DoubleToInt64(below), 9223372036854774784LL);
    EXPECT_EQ(DoubleToInt64Round(below), 9223372036854774784LL);
}

// Truncation is usable in constant expressions.
static_assert(DoubleToInt32(-3.9) == -3);
static_assert(DoubleToInt64(kNaN) == kMin64);

}  // namespace
