// The math built-ins: single-precision rules, rounding and sign, powers and
// logarithms, trigonometry, aggregates, geometry, the equality epsilon, the
// native-argument entries of compiled code, and their registration.
#include "code/MathFunctions.h"

#include "code/BuiltinFunctions.h"
#include "code/internal/MathArguments.h"
#include "code/RandomFunctions.h"
#include "code/RuntimeError.h"
#include "code/StringFunctions.h"
#include "code/internal/TypeAndArrayFunctions.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <span>
#include <utility>
#include <vector>

// The single-precision rules of the math built-ins: their results are what the
// game's motion and drawing code computes with, so the rounding points, the
// float value of pi and the snap thresholds are behaviour.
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

// abs, round, floor, ceil, sign and frac.
double abs_direct(double x) { return std::fabs(x); }

double sign_direct(double x) {
    if (x < 0.0 || std::isnan(x)) return -1.0;
    if (x == 0.0) return 0.0;
    return 1.0;
}

// Single precision in and out: abs(16777217) is 16777216.
void F_Abs(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const float x = Math_ToSingle(Arg_ReadRealOrZero(argc, args, 0));
    Math_SetReal(result, static_cast<double>(std::fabs(x)));
}

// Ties to even through a 32-bit integer; outside its range -2147483648.
void F_Round(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    Math_SetReal(result, static_cast<double>(DoubleToInt32Round(Arg_ReadRealOrZero(argc, args, 0))));
}

void F_Floor(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    Math_SetReal(result, std::floor(Arg_ReadRealOrZero(argc, args, 0)));
}

void F_Ceil(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    Math_SetReal(result, std::ceil(Arg_ReadRealOrZero(argc, args, 0)));
}

void F_Sign(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    Math_SetReal(result, sign_direct(Arg_ReadRealOrZero(argc, args, 0)));
}

// The fraction keeps the sign of x: frac(-2.75) is -0.75.
void F_Frac(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    double whole = 0.0;
    Math_SetReal(result, std::modf(Arg_ReadRealOrZero(argc, args, 0), &whole));
}

// Square roots, powers and logarithms: the double-precision math library, with
// NaN and infinities passing through. Only sqrt reports a bad argument.
namespace {

double LogBase(double base, double x) { return std::log(x) / std::log(base); }

}  // namespace

// A negative or NaN argument is reported and the result stays as prepared.
void F_Sqrt(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const double x = Arg_ReadRealOrZero(argc, args, 0);
    if (!(x >= 0.0)) {
        Code_Error_Report("Cannot apply sqrt to negative number.", false);
        return;
    }
    Math_SetReal(result, std::sqrt(x));
}

void F_Sqr(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const double x = Arg_ReadRealOrZero(argc, args, 0);
    Math_SetReal(result, x * x);
}

void F_Exp(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    Math_SetReal(result, std::exp(Arg_ReadRealOrZero(argc, args, 0)));
}

void F_Ln(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    Math_SetReal(result, std::log(Arg_ReadRealOrZero(argc, args, 0)));
}

// ln(x) / ln(2), not the library's log2: the quotient rounds differently.
void F_Log2(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    Math_SetReal(result, LogBase(2.0, Arg_ReadRealOrZero(argc, args, 0)));
}

void F_Log10(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    Math_SetReal(result, std::log10(Arg_ReadRealOrZero(argc, args, 0)));
}

// (x, n): x to the power n.
void F_Power(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const double x = Arg_ReadRealOrZero(argc, args, 0);
    const double n = Arg_ReadRealOrZero(argc, args, 1);
    Math_SetReal(result, std::pow(x, n));
}

// (n, x): the logarithm of x to base n.
void F_LogN(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const double n = Arg_ReadRealOrZero(argc, args, 0);
    const double x = Arg_ReadRealOrZero(argc, args, 1);
    Math_SetReal(result, LogBase(n, x));
}

// Trigonometry in radians and degrees. Arguments and results pass through
// single precision and tiny results snap to +0; degree conversions use the
// single-precision pi.
namespace {

constexpr char kArcSinError[] = "Error in function arcsin().";
constexpr char kArcCosError[] = "Error in function arccos().";

// The library function in double on a single-precision argument, its result
// rounded to single precision.
template <typename Fn>
float SingleOf(Fn fn, double x) {
    return Math_ToSingle(fn(static_cast<double>(Math_ToSingle(x))));
}

template <typename Fn>
float SingleOf2(Fn fn, double y, double x) {
    return Math_ToSingle(fn(static_cast<double>(Math_ToSingle(y)), static_cast<double>(Math_ToSingle(x))));
}

// Degrees to radians, the argument and the product each rounded to single.
double SingleRadiansOfDegrees(double degrees) {
    return static_cast<double>(Math_ToSingle(static_cast<double>(Math_ToSingle(degrees)) * kSinglePi / 180.0));
}

double SnappedDegreesOf(float radians) {
    return Math_SnapTrig(Math_ToSingle(static_cast<double>(radians) * 180.0 / kSinglePi));
}

// NaN lies outside.
bool InArcDomain(double x) {
    const float single = Math_ToSingle(x);
    return single >= -1.0f && single <= 1.0f;
}

const auto kSin = [](double v) { return std::sin(v); };
const auto kCos = [](double v) { return std::cos(v); };
const auto kTan = [](double v) { return std::tan(v); };
const auto kAsin = [](double v) { return std::asin(v); };
const auto kAcos = [](double v) { return std::acos(v); };
const auto kAtan = [](double v) { return std::atan(v); };
const auto kAtan2 = [](double y, double x) { return std::atan2(y, x); };

template <typename Fn>
void SetRadianTrig(CTaggedValue& result, Fn fn, int32_t argc, const CTaggedValue* args) {
    Math_SetReal(result, Math_SnapTrig(SingleOf(fn, Arg_ReadRealOrZero(argc, args, 0))));
}

template <typename Fn>
void SetDegreeTrig(CTaggedValue& result, Fn fn, int32_t argc, const CTaggedValue* args) {
    Math_SetReal(result, Math_SnapTrig(SingleOf(fn, SingleRadiansOfDegrees(Arg_ReadRealOrZero(argc, args, 0)))));
}

// The inverse functions give their angle snapped in radians, or in degrees.
using AngleOf = double (*)(float radians);

// Outside -1..1 arcsin and arccos report their error; arcsin leaves the result
// as prepared, arccos makes it 0 first.
enum class OutsideDomain { KeepResult, ZeroResult };

template <AngleOf angle, typename Fn>
void SetArc(CTaggedValue& result, Fn fn, const char* error, OutsideDomain outside, int32_t argc,
            const CTaggedValue* args) {
    const double x = Arg_ReadRealOrZero(argc, args, 0);
    if (!InArcDomain(x)) {
        if (outside == OutsideDomain::ZeroResult) Math_SetReal(result, 0.0);
        Code_Error_Report(error, false);
        return;
    }
    Math_SetReal(result, angle(SingleOf(fn, x)));
}

template <AngleOf angle>
void SetArcTan(CTaggedValue& result, int32_t argc, const CTaggedValue* args) {
    Math_SetReal(result, angle(SingleOf(kAtan, Arg_ReadRealOrZero(argc, args, 0))));
}

// (y, x): the angle of the point (x, y).
template <AngleOf angle>
void SetArcTan2(CTaggedValue& result, int32_t argc, const CTaggedValue* args) {
    const double y = Arg_ReadRealOrZero(argc, args, 0);
    const double x = Arg_ReadRealOrZero(argc, args, 1);
    Math_SetReal(result, angle(SingleOf2(kAtan2, y, x)));
}

}  // namespace

double cos_direct(double radians) {
    const double c = std::cos(radians);
    return std::fabs(c) < static_cast<double>(kTrigSnapThreshold) ? 0.0 : c;
}

double degtorad_direct(double degrees) { return degrees * kSinglePi / 180.0; }

void F_Sin(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetRadianTrig(result, kSin, argc, args);
}

void F_Cos(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetRadianTrig(result, kCos, argc, args);
}

void F_Tan(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetRadianTrig(result, kTan, argc, args);
}

void F_ArcSin(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetArc<Math_SnapTrig>(result, kAsin, kArcSinError, OutsideDomain::KeepResult, argc, args);
}

void F_ArcCos(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetArc<Math_SnapTrig>(result, kAcos, kArcCosError, OutsideDomain::ZeroResult, argc, args);
}

void F_ArcTan(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetArcTan<Math_SnapTrig>(result, argc, args);
}

void F_ArcTan2(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetArcTan2<Math_SnapTrig>(result, argc, args);
}

void F_DSin(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetDegreeTrig(result, kSin, argc, args);
}

void F_DCos(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetDegreeTrig(result, kCos, argc, args);
}

void F_DTan(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetDegreeTrig(result, kTan, argc, args);
}

void F_DArcSin(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetArc<SnappedDegreesOf>(result, kAsin, kArcSinError, OutsideDomain::KeepResult, argc, args);
}

void F_DArcCos(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetArc<SnappedDegreesOf>(result, kAcos, kArcCosError, OutsideDomain::ZeroResult, argc, args);
}

void F_DArcTan(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetArcTan<SnappedDegreesOf>(result, argc, args);
}

void F_DArcTan2(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetArcTan2<SnappedDegreesOf>(result, argc, args);
}

void F_DegToRad(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    Math_SetReal(result, degtorad_direct(Arg_ReadRealOrZero(argc, args, 0)));
}

void F_RadToDeg(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    Math_SetReal(result, Arg_ReadRealOrZero(argc, args, 0) * 180.0 / kSinglePi);
}

// Aggregates over the arguments (min, max, mean, median) and clamp and lerp.
namespace {

constexpr int32_t kTripleArgs = 3;

// min and max look at the whole kind word: only plain reals take part.
bool AllReals(int32_t argc, const CTaggedValue* args) {
    for (int32_t i = 0; i < argc; ++i) {
        if (args[i].kind != KIND_REAL) return false;
    }
    return true;
}

// The walk keeps the earliest of equal values; a NaN is never taken, and a NaN
// first argument stays the result.
template <typename Better>
void SetExtreme(CTaggedValue& result, int32_t argc, const CTaggedValue* args, const char* illegalArgument,
                Better better) {
    Math_SetReal(result, 0.0);
    if (argc <= 0) return;
    if (!AllReals(argc, args)) {
        Code_Error_Report(illegalArgument, false);
        return;
    }
    double extreme = args[0].real;
    for (int32_t i = 1; i < argc; ++i) {
        if (better(args[i].real, extreme)) extreme = args[i].real;
    }
    Math_SetReal(result, extreme);
}

// Ascending, NaN after every number, so that the order is a strict weak one.
bool SortsBefore(double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); }

}  // namespace

void F_Min(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetExtreme(result, argc, args, "Error min(): illegal argument; strings not permitted",
               [](double candidate, double current) { return candidate < current; });
}

void F_Max(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetExtreme(result, argc, args, "Error max(): illegal argument; strings not permitted",
               [](double candidate, double current) { return candidate > current; });
}

void F_Min3(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args) {
    F_Min(result, self, other, std::min(argc, kTripleArgs), args);
}

void F_Max3(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args) {
    F_Max(result, self, other, std::min(argc, kTripleArgs), args);
}

void F_Mean(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (argc <= 0) {
        Math_SetReal(result, 0.0);
        return;
    }
    double sum = 0.0;
    for (int32_t i = 0; i < argc; ++i) sum += Arg_ReadRealOrZero(argc, args, i);
    Math_SetReal(result, sum / argc);
}

// The element at count / 2 of the values sorted stably: an even count gives
// the upper middle value. The arguments themselves are left unchanged.
void F_Median(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (argc <= 0) {
        Math_SetReal(result, 0.0);
        return;
    }
    std::vector<double> values;
    values.reserve(static_cast<size_t>(argc));
    for (int32_t i = 0; i < argc; ++i) values.push_back(Arg_ReadRealOrZero(argc, args, i));
    std::stable_sort(values.begin(), values.end(), SortsBefore);
    Math_SetReal(result, values[static_cast<size_t>(argc / 2)]);
}

// (x, low, high): high wins when low > high.
void F_Clamp(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (argc <= 0) {
        Math_SetReal(result, 0.0);
        return;
    }
    const double x = Arg_ReadRealOrZero(argc, args, 0);
    const double low = Arg_ReadRealOrZero(argc, args, 1);
    const double high = Arg_ReadRealOrZero(argc, args, 2);
    double clamped = x;
    if (low > clamped) clamped = low;
    if (clamped > high) clamped = high;
    Math_SetReal(result, clamped);
}

// (a, b, amount); any other argument count gives 0.
void F_Lerp(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (argc != kTripleArgs) {
        Math_SetReal(result, 0.0);
        return;
    }
    const double a = Arg_ReadRealOrZero(argc, args, 0);
    const double b = Arg_ReadRealOrZero(argc, args, 1);
    const double amount = Arg_ReadRealOrZero(argc, args, 2);
    Math_SetReal(result, a + (b - a) * amount);
}

// Plane and space geometry: distances, directions, length-and-direction
// components, dot products and angle differences, mostly in single precision.
// The product with the reciprocal lies within three units in the last place of
// the quotient rounded to double (each rounding adds at most one), so the two
// round to the same single unless they lie near half a single's step apart
// from a single: where the 29 fraction bits a single drops lie within eight
// units of 2^28. Outside the singles' normal range (from 2^-125 below 2^127
// in magnitude; zero, infinities and NaN among the rest) the division runs.
float Math_SingleQuotient(double dividend, double divisor, double reciprocal) {
    const double product = dividend * reciprocal;
    const auto bits = std::bit_cast<uint64_t>(product);
    const auto dropped = static_cast<uint32_t>(bits & ((uint64_t{1} << 29) - 1));
    const uint64_t magnitude = bits & ~(uint64_t{1} << 63);
    constexpr uint64_t kSmallest = uint64_t{1023 - 125} << 52;  // 2^-125
    constexpr uint64_t kLargest = uint64_t{1023 + 127} << 52;   // 2^127
    constexpr uint32_t kHalfStep = uint32_t{1} << 28;
    constexpr uint32_t kMargin = 8;
    if (dropped - (kHalfStep - kMargin) > 2 * kMargin && magnitude >= kSmallest && magnitude < kLargest) [[likely]]
        return static_cast<float>(product);
    return static_cast<float>(dividend / divisor);
}

namespace {

constexpr int32_t kPlaneCoordinates = 4;
constexpr int32_t kSpaceCoordinates = 6;
constexpr int32_t kLengthDirArgs = 2;

// The first `count` arguments, each rounded to single precision. A call
// with all of them (the compiler's, always) reads them one after another
// without a loop or a test of the count each.
template <int32_t count>
struct SingleArgs {
    SingleArgs(int32_t argc, const CTaggedValue* args) {
        if (argc >= count) [[likely]] {
            [&]<size_t... i>(std::index_sequence<i...>) {
                ((v[i] = static_cast<double>(Math_ToSingle(Arg_ReadReal(args, int32_t{i})))), ...);
            }(std::make_index_sequence<count>{});
            return;
        }
        for (int32_t i = 0; i < count; ++i) {
            v[i] = static_cast<double>(Math_ToSingle(Arg_ReadRealOrZero(argc, args, i)));
        }
    }
    double v[count];
};

// The root of a sum of squares: the sum and the root each rounded to single.
float SingleLength(double sumOfSquares) {
    return Math_ToSingle(std::sqrt(static_cast<double>(Math_ToSingle(sumOfSquares))));
}

// The whole part of a single toward zero with its sign (-0 for a negative
// fraction), as modff gives it, without the library call: from 2^23 up in
// magnitude (and for infinities and NaN) the value is its own whole part.
inline float WholePartOf(float v) {
    if (!(std::fabs(v) < 8388608.0f)) return v;
    return std::copysign(static_cast<float>(static_cast<int32_t>(v)), v);
}

// One component of a length along a direction, negated for y so that positive
// directions below 180 point up the screen. A value just beyond an integer in
// magnitude snaps back to it.
float LengthDirComponent(float length, float direction, bool vertical) {
    // (A single times a single's value is exact.)
    constexpr double kOver180 = 1.0 / 180.0;
    const double radians =
        static_cast<double>(Math_SingleQuotient(static_cast<double>(direction) * kSinglePi, 180.0, kOver180));
    const float k = Math_ToSingle(vertical ? std::sin(radians) : std::cos(radians));
    float v = Math_ToSingle(static_cast<double>(k) * static_cast<double>(length));
    if (vertical) v = -v;
    // (v less its whole part is exact; for an infinity it is NaN, which never
    // snaps, and v is returned as modff's whole part would be.)
    const float whole = WholePartOf(v);
    return std::fabs(v - whole) < kLengthDirSnapThreshold ? whole : v;
}

bool IsPlainReal(const CTaggedValue& value) { return value.kind == KIND_REAL; }

}  // namespace

// Directions grow counter-clockwise on a screen whose y axis points down.
float point_direction_direct(float x1, float y1, float x2, float y2) {
    const float dx = Math_ToSingle(static_cast<double>(x2) - static_cast<double>(x1));
    const float dy = Math_ToSingle(static_cast<double>(y2) - static_cast<double>(y1));
    if (dx == 0.0f) {
        if (dy > 0.0f) return 270.0f;
        if (dy < 0.0f) return 90.0f;
        return 0.0f;
    }
    const float angle = Math_ToSingle(std::atan2(static_cast<double>(dy), static_cast<double>(dx)));
    constexpr double kOverSinglePi = 1.0 / kSinglePi;
    const float degrees = Math_SingleQuotient(static_cast<double>(angle) * 180.0, kSinglePi, kOverSinglePi);
    if (degrees <= 0.0f) return -degrees;
    return Math_ToSingle(360.0 - static_cast<double>(degrees));
}

float lengthdir_x_direct(float length, float direction) { return LengthDirComponent(length, direction, false); }

float lengthdir_y_direct(float length, float direction) { return LengthDirComponent(length, direction, true); }

void F_PointDistance(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const SingleArgs<kPlaneCoordinates> p(argc, args);
    const double dx = p.v[2] - p.v[0];
    const double dy = p.v[3] - p.v[1];
    Math_SetReal(result, static_cast<double>(SingleLength(dx * dx + dy * dy)));
}

void F_PointDirection(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const SingleArgs<kPlaneCoordinates> p(argc, args);
    const float direction = point_direction_direct(static_cast<float>(p.v[0]), static_cast<float>(p.v[1]),
                                                   static_cast<float>(p.v[2]), static_cast<float>(p.v[3]));
    Math_SetReal(result, static_cast<double>(direction));
}

void F_LengthDirX(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const SingleArgs<kLengthDirArgs> p(argc, args);
    Math_SetReal(result, static_cast<double>(lengthdir_x_direct(static_cast<float>(p.v[0]), static_cast<float>(p.v[1]))));
}

void F_LengthDirY(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const SingleArgs<kLengthDirArgs> p(argc, args);
    Math_SetReal(result, static_cast<double>(lengthdir_y_direct(static_cast<float>(p.v[0]), static_cast<float>(p.v[1]))));
}

void F_PointDistance3D(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const SingleArgs<kSpaceCoordinates> p(argc, args);
    const double dx = p.v[3] - p.v[0];
    const double dy = p.v[4] - p.v[1];
    const double dz = p.v[5] - p.v[2];
    Math_SetReal(result, static_cast<double>(SingleLength(dx * dx + dy * dy + dz * dz)));
}

void F_DotProduct(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const double x1 = Arg_ReadRealOrZero(argc, args, 0);
    const double y1 = Arg_ReadRealOrZero(argc, args, 1);
    const double x2 = Arg_ReadRealOrZero(argc, args, 2);
    const double y2 = Arg_ReadRealOrZero(argc, args, 3);
    Math_SetReal(result, x1 * x2 + y1 * y2);
}

// A zero-length vector gives an infinite or NaN result.
void F_DotProductNormalised(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc,
                            CTaggedValue* args) {
    const SingleArgs<kPlaneCoordinates> p(argc, args);
    const double x1 = p.v[0], y1 = p.v[1], x2 = p.v[2], y2 = p.v[3];
    const double dot = x1 * x2 + y1 * y2;
    const double length1 = SingleLength(x1 * x1 + y1 * y1);
    const double length2 = SingleLength(x2 * x2 + y2 * y2);
    Math_SetReal(result, dot / (length1 * length2));
}

void F_DotProduct3D(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const double x1 = Arg_ReadRealOrZero(argc, args, 0);
    const double y1 = Arg_ReadRealOrZero(argc, args, 1);
    const double z1 = Arg_ReadRealOrZero(argc, args, 2);
    const double x2 = Arg_ReadRealOrZero(argc, args, 3);
    const double y2 = Arg_ReadRealOrZero(argc, args, 4);
    const double z2 = Arg_ReadRealOrZero(argc, args, 5);
    Math_SetReal(result, x1 * x2 + y1 * y2 + z1 * z2);
}

void F_DotProduct3DNormalised(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc,
                              CTaggedValue* args) {
    const SingleArgs<kSpaceCoordinates> p(argc, args);
    const double x1 = p.v[0], y1 = p.v[1], z1 = p.v[2], x2 = p.v[3], y2 = p.v[4], z2 = p.v[5];
    const double dot = x1 * x2 + y1 * y2 + z1 * z2;
    const double length1 = SingleLength(x1 * x1 + y1 * y1 + z1 * z1);
    const double length2 = SingleLength(x2 * x2 + y2 * y2 + z2 * z2);
    Math_SetReal(result, dot / (length1 * length2));
}

// a - b folded into -180 up to (not including) 180, in single precision.
void F_AngleDifference(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (argc != 2 || !IsPlainReal(args[0]) || !IsPlainReal(args[1])) {
        Code_Error_Report("angle_difference: illegal argument or argument count", true);
        return;
    }
    float d = Math_ToSingle(args[0].real - args[1].real);
    d = std::fmod(d, 360.0f);
    d = Math_ToSingle(static_cast<double>(d) + 540.0);
    d = std::fmod(d, 360.0f);
    Math_SetReal(result, static_cast<double>(d) - 180.0);
}

// Acts only on exactly one plain real; produces no result.
void F_MathSetEpsilon(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (argc != 1 || args[0].kind != KIND_REAL) return;
    const double epsilon = args[0].real;
    if (!(epsilon >= 0.0 && epsilon < 1.0)) {
        Code_Error_Report("math_set_epsilon :: value should be greater than or equal to 0 and less than 1", true);
        return;
    }
    g_MathEpsilon = epsilon;
}

namespace {

constexpr int32_t kAnyArgCount = -1;

constexpr BuiltinRow kRandomFunctions[] = {
    {"random", F_Random, 1},
    {"random_range", F_RandomRange, 2},
    {"irandom", F_IRandom, 1},
    {"irandom_range", F_IRandomRange, 2},
    {"random_set_seed", F_RandomSetSeed, 1},
    {"random_get_seed", F_RandomGetSeed, 0},
    {"randomize", F_Randomize, 0},
};

constexpr BuiltinRow kScalarFunctions[] = {
    {"abs", F_Abs, 1},
    {"round", F_Round, 1},
    {"floor", F_Floor, 1},
    {"ceil", F_Ceil, 1},
    {"sign", F_Sign, 1},
    {"frac", F_Frac, 1},
    {"sqrt", F_Sqrt, 1},
    {"sqr", F_Sqr, 1},
    {"exp", F_Exp, 1},
    {"ln", F_Ln, 1},
    {"log2", F_Log2, 1},
    {"log10", F_Log10, 1},
    {"sin", F_Sin, 1},
    {"cos", F_Cos, 1},
    {"tan", F_Tan, 1},
    {"arcsin", F_ArcSin, 1},
    {"arccos", F_ArcCos, 1},
    {"arctan", F_ArcTan, 1},
    {"arctan2", F_ArcTan2, 2},
    {"dsin", F_DSin, 1},
    {"dcos", F_DCos, 1},
    {"dtan", F_DTan, 1},
    {"darcsin", F_DArcSin, 1},
    {"darccos", F_DArcCos, 1},
    {"darctan", F_DArcTan, 1},
    {"darctan2", F_DArcTan2, 2},
    {"degtorad", F_DegToRad, 1},
    {"radtodeg", F_RadToDeg, 1},
    {"power", F_Power, 2},
    {"logn", F_LogN, 2},
};

constexpr BuiltinRow kAggregateFunctions[] = {
    {"min", F_Min, kAnyArgCount},
    {"max", F_Max, kAnyArgCount},
    {"min3", F_Min3, 3},
    {"max3", F_Max3, 3},
    {"mean", F_Mean, kAnyArgCount},
    {"median", F_Median, kAnyArgCount},
    {"choose", F_Choose, kAnyArgCount},
    {"clamp", F_Clamp, 3},
    {"lerp", F_Lerp, 3},
};

constexpr BuiltinRow kGeometryFunctions[] = {
    {"point_distance", F_PointDistance, 4},
    {"point_direction", F_PointDirection, 4},
    {"lengthdir_x", F_LengthDirX, 2},
    {"lengthdir_y", F_LengthDirY, 2},
    {"point_distance_3d", F_PointDistance3D, 6},
    {"dot_product", F_DotProduct, 4},
    {"dot_product_normalised", F_DotProductNormalised, 4},
    {"dot_product_3d", F_DotProduct3D, 6},
    {"dot_product_3d_normalised", F_DotProduct3DNormalised, 6},
    {"math_set_epsilon", F_MathSetEpsilon, 1},
    {"angle_difference", F_AngleDifference, 2},
};

}  // namespace

void InitMathFunctions() {
    Math_RegisterTypeAndArrayFunctions();
    Code_Function_RegisterRows(kRandomFunctions);
    Code_Function_RegisterRows(kScalarFunctions);
    Code_Function_RegisterRows(kAggregateFunctions);
    Math_RegisterStringFunctions();
    Code_Function_RegisterRows(kGeometryFunctions);
}
