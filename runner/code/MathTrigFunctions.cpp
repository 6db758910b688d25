// Trigonometry in radians and degrees. Arguments and results pass through
// single precision and tiny results snap to +0; degree conversions use the
// single-precision pi.
#include "code/MathArguments.h"
#include "code/MathFunctionFamilies.h"
#include "code/MathFunctions.h"
#include "code/MathSinglePrecision.h"
#include "code/RuntimeError.h"

#include <cmath>

namespace {

// Implements the forward and inverse trigonometric built-ins on top of the double maths library.
// The forward functions go through SetRadianTrig or SetDegreeTrig, the inverse ones through
// SetArc, SetArcTan or SetArcTan2, whose template argument chooses the unit of the resulting
// angle. The plain conversions and cos_direct stay outside that path and work in double without
// rounding to single.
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
    // dsin(180) gets the single pi here, about 3.14159274, whose sine is about -8.7e-8; the snap
    // in SetDegreeTrig then turns that into 0.
    return static_cast<double>(Math_ToSingle(static_cast<double>(Math_ToSingle(degrees)) * kSinglePi / 180.0));
}

// The snap applies to the degree value, not to the radians. An angle of 1e-6 radians is about
// 5.7e-5 degrees and is kept here, while the radian form of the same function returns 0.
double SnappedDegreesOf(float radians) {
    return Math_SnapTrig(Math_ToSingle(static_cast<double>(radians) * 180.0 / kSinglePi));
}

// NaN lies outside.
bool InArcDomain(double x) {
    // Rounding comes before the test, so 1.00000003 counts as 1 and is accepted. NaN fails both
    // comparisons.
    const float single = Math_ToSingle(x);
    return single >= -1.0f && single <= 1.0f;
}

// The lambdas fix the double overloads; the overloaded library names could not be deduced as a
// template argument.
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
    // The library would return NaN outside the domain, so the check comes before the call.
    // SingleOf rounds x the same way as the check, so the library sees exactly the value that was
    // tested.
    if (!InArcDomain(x)) {
        if (outside == OutsideDomain::ZeroResult) Math_SetReal(result, 0.0);
        Code_Error_Report(error, false);
        return;
    }
    Math_SetReal(result, angle(SingleOf(fn, x)));
}

template <AngleOf angle>
void SetArcTan(CTaggedValue& result, int32_t argc, const CTaggedValue* args) {
    // Every real has an arc tangent, so there is no domain check and no error text.
    Math_SetReal(result, angle(SingleOf(kAtan, Arg_ReadRealOrZero(argc, args, 0))));
}

// (y, x): the angle of the point (x, y).
template <AngleOf angle>
void SetArcTan2(CTaggedValue& result, int32_t argc, const CTaggedValue* args) {
    // y comes first, as in the library call. darctan2(1, 0) gives half the single pi in radians,
    // and dividing by the same single pi turns it into exactly 90.
    const double y = Arg_ReadRealOrZero(argc, args, 0);
    const double x = Arg_ReadRealOrZero(argc, args, 1);
    Math_SetReal(result, angle(SingleOf2(kAtan2, y, x)));
}

}  // namespace

double cos_direct(double radians) {
    const double c = std::cos(radians);
    // The result is not rounded to single, so it can differ from the built-in F_Cos in the last
    // digits. NaN fails the comparison and is returned as it is.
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
    // Passing ZeroResult means a rejected argument yields 0, where F_ArcSin leaves the result
    // alone.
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
    // Half the single pi lies slightly above the true value, so dtan(90) is a finite, large
    // negative number, about -22.9 million.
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
    // Shares degtorad_direct with compiled code, so both get the same unsnapped double.
    Math_SetReal(result, degtorad_direct(Arg_ReadRealOrZero(argc, args, 0)));
}

void F_RadToDeg(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    // The single pi is slightly larger than pi, so converting the double pi gives about 179.999995
    // rather than 180.
    Math_SetReal(result, Arg_ReadRealOrZero(argc, args, 0) * 180.0 / kSinglePi);
}
