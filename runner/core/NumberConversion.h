// Conversions of doubles to integers with the processor's semantics: NaN and
// values outside the target range give the most negative integer, never
// undefined behaviour. Every double-to-integer conversion of the runner uses these.
#pragma once

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

// Truncation toward zero. At run time one instruction: the processor's own
// conversion already gives the most negative integer for NaN and out of range.
constexpr int32_t DoubleToInt32(double v) {
    if (!std::is_constant_evaluated()) return _mm_cvttsd_si32(_mm_set_sd(v));
    if (!(v > -2147483649.0 && v < 2147483648.0)) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

constexpr int64_t DoubleToInt64(double v) {
    if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

// Rounding to nearest with ties to even (the processor's default rounding mode).
inline int32_t DoubleToInt32Round(double v) {
    return DoubleToInt32(std::nearbyint(v));
}

inline int64_t DoubleToInt64Round(double v) {
    return DoubleToInt64(std::nearbyint(v));
}
