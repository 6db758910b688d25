/*
 * Produces the program's pseudo-random numbers from one global state. Seeding fills sixteen words
 * from a small linear generator, Random_NextWord advances them, and the other draws reduce its
 * words to a range. The number and order of words drawn is part of the behaviour: changing either
 * shifts each later result for the same seed.
 */
#include "core/Random.h"

#include "core/NumberConversion.h"
#include "core/Timer.h"

#include <cmath>

namespace {

constexpr RandomState SeededState(uint32_t seed) {
    RandomState state{};
    uint32_t v = seed;
    for (uint32_t& word : state.words) {
        // Each step starts from the previous 15-bit value, not a full 32-bit state.
        v = ((v * 214013u + 2531011u) >> 16) & 0x7FFFu;
        word = v;
    }
    state.index = 0;
    state.lastSeed = seed;
    return state;
}

// Constant-initialised, so code running before main already sees seed 0.
constinit RandomState g_random = SeededState(0);

uint32_t AbsAsUnsigned(int32_t n) {
    // Negated as unsigned, so the most negative value gives 2^31 without signed overflow.
    return n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
}

uint64_t AbsAsUnsigned(int64_t n) {
    return n < 0 ? uint64_t{0} - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
}

}  // namespace

const RandomState& Random_GetState() {
    return g_random;
}

uint32_t Random_SetSeed(uint32_t seed) {
    g_random = SeededState(seed);
    return seed;
}

uint32_t Random_NextWord() {
    uint32_t* s = g_random.words;
    uint32_t i = g_random.index;
    uint32_t a = s[i];
    uint32_t c = s[(i + 13) & 15];
    uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
    c = s[(i + 9) & 15];
    c ^= c >> 11;
    a = s[i] = b ^ c;
    uint32_t d = a ^ ((a << 5) & 0xDA442D24u);
    // Steps the index back by one, wrapping from 0 to 15.
    i = (i + 15) & 15;
    a = s[i];
    s[i] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
    g_random.index = i;
    return s[i];
}

double Random_Real(double x) {
    double unit = static_cast<double>(Random_NextWord()) / 4294967296.0;
    return x == 1.0 ? unit : unit * x;
}

int32_t Random_Int(int32_t n) {
    uint32_t word = Random_NextWord();
    uint32_t range = AbsAsUnsigned(n);
    if (range == 0) return 0;
    // The sign of n is dropped: -5 gives 0 to 4, just as 5 does.
    return static_cast<int32_t>(word % range);
}

int64_t Random_Int64(int64_t n) {
    uint64_t w1 = Random_NextWord();
    uint64_t w2 = Random_NextWord();
    // The first word drawn is the low half; the top bit of the second is cleared to leave 63 bits.
    uint64_t r = ((w2 & 0x7FFFFFFFu) << 32) | w1;
    uint64_t range = AbsAsUnsigned(n);
    if (range == 0) return 0;
    // Below 2^63, so the value and its negation both fit.
    auto magnitude = static_cast<int64_t>(r % range);
    return n < 0 ? -magnitude : magnitude;
}

double Random_RandomRange(double a, double b) {
    double low = a < b ? a : b;
    double span = std::fabs(a - b);
    return low + Random_Real(1.0) * span;
}

double Random_IRandom(double x) {
    // NaN takes the non-negative branch.
    double m = x < 0 ? x - 1.0 : x + 1.0;
    // The bound is included: x = 5 draws modulo 6 for 0 to 5, and x = -5 gives 0 down to -5.
    return static_cast<double>(Random_Int64(DoubleToInt64(m)));
}

double Random_IRandomRange(double a, double b) {
    double low = a < b ? a : b;
    double high = a < b ? b : a;
    // Both ends count: for 2 and 5 the span is 4, so a draw of 0 to 3 lands on 2 to 5.
    int64_t span = DoubleToInt64(high - low + 1.0);
    double drawn = static_cast<double>(Random_Int64(span));
    return static_cast<double>(DoubleToInt64(drawn + low));
}

void Random_SetSeedFromReal(double x) {
    // So -1.0 seeds with 0xFFFFFFFF, and NaN, which converts to the most negative integer, seeds
    // with 0.
    Random_SetSeed(static_cast<uint32_t>(static_cast<uint64_t>(DoubleToInt64(x))));
}

uint32_t Random_GetSeed() {
    return g_random.lastSeed;
}

int32_t Random_Randomize() {
    uint64_t t = static_cast<uint64_t>(Timer_GetMicroseconds()) + static_cast<uint64_t>(Timer_GetRawStart());
    auto hi = static_cast<uint32_t>(t >> 32);
    auto lo = static_cast<uint32_t>(t);
    uint32_t seed = (hi + lo) ^ static_cast<uint32_t>((t >> 16) & 0xFFFFu) ^ (lo << 16);
    Random_SetSeed(seed);
    return static_cast<int32_t>(seed);
}

int32_t Random_ChooseIndex(int32_t count) {
    if (count <= 0) return -1;
    // Through single precision: a draw near a large count can round up to it.
    float k = std::floor(static_cast<float>(Random_Int(count)));
    // With count 16777220, a draw of 16777219 rounds up to 16777220 as a float and is brought back
    // to the last index.
    if (static_cast<double>(k) > static_cast<double>(count - 1)) return count - 1;
    return DoubleToInt32(static_cast<double>(k));
}
