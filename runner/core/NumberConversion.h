// Conversions of doubles to integers with the processor's semantics: NaN and
// values outside the target range give the most negative integer, never
// undefined behaviour. Every double-to-integer conversion of the runner uses these.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Truncation toward zero.
constexpr int32_t DoubleToInt32(double v) {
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
