// The single-precision rules of the math built-ins: their results are what the
// game's motion and drawing code computes with, so the rounding points, the
// float value of pi and the snap thresholds are behaviour.
#pragma once

#include <cmath>
#include <limits>

// IEC 559 floats: a double beyond the float range rounds to an infinity.
static_assert(std::numeric_limits<float>::is_iec559);

// pi rounded to single precision and widened: every degree/radian conversion
// uses it, never the double pi.
inline constexpr double kSinglePi = static_cast<double>(static_cast<float>(3.14159265358979323846));
// A trigonometric result below this magnitude becomes +0.
inline constexpr float kTrigSnapThreshold = 1e-5f;
// A length-direction component this close beyond an integer becomes that integer.
inline constexpr float kLengthDirSnapThreshold = 1e-4f;

inline float Math_ToSingle(double x) { return static_cast<float>(x); }

// The last step of the trigonometric rules: +0 for a tiny single result, else
// the single value widened.
inline double Math_SnapTrig(float value) {
    return std::fabs(value) < kTrigSnapThreshold ? 0.0 : static_cast<double>(value);
}
