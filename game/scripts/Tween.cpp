// Tween(kind, t, start, change, duration): the value at step t of an easing
// curve (kinds 0 to 29; any other kind is linear). The constants are the
// game's own 15-digit values, not recomputed at full precision.
#include <cmath>

#include "layer/GameLayer.h"
#include "code/MathFunctions.h"
#include "code/RuntimeError.h"

namespace {

using namespace fwl;

constexpr double kHalfPi = 1.5707963267949;
constexpr double kPi = 3.14159265358979;
constexpr double kTwoPi = 6.28318530717959;

constexpr double kBounce1 = 0.363636363636364;      // 1 / 2.75
constexpr double kBounce2 = 0.727272727272727;      // 2 / 2.75
constexpr double kBounce3 = 0.909090909090909;      // 2.5 / 2.75
constexpr double kBounceMid2 = 0.545454545454545;   // 1.5 / 2.75
constexpr double kBounceMid3 = 0.818181818181818;   // 2.25 / 2.75
constexpr double kBounceMid4 = 0.954545454545455;   // 2.625 / 2.75

// The built-ins the curves use: sin, power, sqrt and arcsin through their
// references, cos through its native entry.
struct Maths {
    // Only a reference is kept, so the Unit must outlive this object and the Curve that holds it.
    const Unit& unit;
    double Sin(double x) const { return unit.Call(fn::sin, x).Real(); }
    double Power(double base, double exponent) const { return unit.Call(fn::power, base, exponent).Real(); }
    double Sqrt(double x) const { return unit.Call(fn::sqrt, x).Real(); }
    double Arcsin(double x) const { return unit.Call(fn::arcsin, x).Real(); }
    static double Cos(double x) { return cos_direct(x); }
};

// Height of a bouncing ball for u from 0 to 1, built from four parabolas of the same steepness.
// 7.5625 is 2.75 squared, so each piece reaches 1 where the next begins: at u = 1 / 2.75 the first
// gives 1, and the second gives 0.25 + 0.75. The breakpoints and the added heights depend on each
// other and must change together.
double Bounce(double u) {
    if (RealLess(u, kBounce1)) return 7.5625 * u * u;
    if (RealLess(u, kBounce2)) return 7.5625 * (u - kBounceMid2) * (u - kBounceMid2) + 0.75;
    if (RealLess(u, kBounce3)) return 7.5625 * (u - kBounceMid3) * (u - kBounceMid3) + 0.9375;
    return 7.5625 * (u - kBounceMid4) * (u - kBounceMid4) + 0.984375;
}

// One evaluation's inputs: t is the step, b the start, c the change and d the duration. T is t / d
// and runs from 0 to 1; H is t over half the duration and runs from 0 to 2, so the two-sided
// curves switch formula at H = 1. For t = 15 and d = 60, T is 0.25 and H is 0.5.
struct Curve {
    double t, b, c, d;
    double T, H;
    Maths maths;

    // The elastic curves' phase: a quarter period when the change is negative,
    // otherwise from the arc sine of change / change.
    double ElasticPhase(double period) const {
        // Only a negative change is less than its absolute value. For a positive one the arc sine
        // of 1 is half pi, which also comes to a quarter period: a period of 30 gives a phase of
        // about 7.5 either way.
        if (RealLess(c, std::fabs(c))) return period * 0.25;
        return (period / kTwoPi) * maths.Arcsin(c / c);
    }

    double Elastic(int kind) const {
        // The exact ends are returned directly because the decaying wave does not reach zero
        // there: a factor of 2 to the power -10 would leave a small offset from b or b + c.
        if (RealEquals(t, 0)) return b;
        if (kind == 21 || kind == 22) {
            if (RealEquals(T, 1)) return b + c;
            const double p = d * 0.3;
            const double s = ElasticPhase(p);
            if (kind == 21) return -(c * maths.Power(2, 10 * (T - 1)) * maths.Sin(((T - 1) * d - s) * kTwoPi / p)) + b;
            return c * maths.Power(2, -10 * T) * maths.Sin((T * d - s) * kTwoPi / p) + c + b;
        }
        if (RealEquals(H, 2)) return b + c;
        const double p = d * 0.45;
        const double s = ElasticPhase(p);
        // Both halves give b + c / 2 at H = 1, since the phase makes the sine -1 there; changing
        // the phase or the period in one half alone would make the curve jump.
        if (RealLess(H, 1)) {
            return -0.5 * (c * maths.Power(2, 10 * (H - 1)) * maths.Sin(((H - 1) * d - s) * kTwoPi / p)) + b;
        }
        return c * maths.Power(2, -10 * (H - 1)) * maths.Sin(((H - 1) * d - s) * kTwoPi / p) * 0.5 + c + b;
    }

    // Up to kind 29 the kinds come in threes: the first shapes the start of the movement, the
    // second its end, and the third both, at half scale each. They lead from b at t = 0 to b + c
    // at t = d, apart from rounding in the constants. With b = 10, c = 20 and T = 0.5, kind 0
    // gives 15 and kind 1 gives 25.
    double Evaluate(int kind) const {
        const double Tm1 = T - 1;
        const bool firstHalf = RealLess(H, 1);
        switch (kind) {
            case 0: return c * T * T + b;
            case 1: return -c * T * (T - 2) + b;
            case 2: return firstHalf ? (c * 0.5) * H * H + b : (c * -0.5) * ((H - 1) * (H - 3) - 1) + b;
            case 3: return c * T * T * T + b;
            case 4: return c * (Tm1 * Tm1 * Tm1 + 1) + b;
            case 5: return firstHalf ? (c * 0.5) * H * H * H + b : (c * 0.5) * ((H - 2) * (H - 2) * (H - 2) + 2) + b;
            case 6: return c * T * T * T * T + b;
            case 7: return -c * (Tm1 * Tm1 * Tm1 * Tm1 - 1) + b;
            case 8: {
                const double h2 = H - 2;
                return firstHalf ? (c * 0.5) * H * H * H * H + b : (c * -0.5) * (h2 * h2 * h2 * h2 - 2) + b;
            }
            case 9: return c * T * T * T * T * T + b;
            case 10: return c * (Tm1 * Tm1 * Tm1 * Tm1 * Tm1 + 1) + b;
            case 11: {
                const double h2 = H - 2;
                return firstHalf ? (c * 0.5) * H * H * H * H * H + b : (c * 0.5) * (h2 * h2 * h2 * h2 * h2 + 2) + b;
            }
            case 12: return c - c * Maths::Cos(T * kHalfPi) + b;
            case 13: return c * maths.Sin(T * kHalfPi) + b;
            case 14: return (c * -0.5) * (Maths::Cos(t * kPi / d) - 1) + b;
            case 15:
                // Without this test the curve would start at b + c / 1024, which is one whole unit
                // off for a change of 1024. The end tests of kinds 16 and 17 prevent the same kind
                // of offset.
                if (RealEquals(t, 0)) return b;
                return c * maths.Power(2, 10 * (T - 1)) + b;
            case 16:
                if (RealEquals(t, d)) return b + c;
                return c * (1 - maths.Power(2, -10 * T)) + b;
            case 17:
                if (RealEquals(t, 0)) return b;
                if (RealEquals(t, d)) return b + c;
                if (firstHalf) return (c * 0.5) * maths.Power(2, 10 * (H - 1)) + b;
                return (c * 0.5) * (2 - maths.Power(2, -10 * (H - 1))) + b;
            // The circular kinds need t between 0 and d; past the end, the number under this root
            // turns negative.
            case 18: return b - c * (maths.Sqrt(1 - T * T) - 1);
            case 19: return c * maths.Sqrt(1 - Tm1 * Tm1) + b;
            case 20:
                if (firstHalf) return (c * -0.5) * (maths.Sqrt(1 - H * H) - 1) + b;
                return (c * 0.5) * (maths.Sqrt(1 - (H - 2) * (H - 2)) + 1) + b;
            case 21:
            case 22:
            case 23: return Elastic(kind);
            // The two constants differ by 1, so T = 1 gives exactly the full change. Below T of
            // about 0.63 the bracket is negative and the value first moves backwards: at T = 0.5 a
            // change of 100 gives about b - 8.8.
            case 24: return c * T * T * (2.70158 * T - 1.70158) + b;
            case 25: return c * (Tm1 * Tm1 * (2.70158 * Tm1 + 1.70158) + 1) + b;
            case 26:
                if (firstHalf) return (c * 0.5) * (H * H * (3.5949095 * H - 2.5949095)) + b;
                return (c * 0.5) * ((H - 2) * (H - 2) * (3.5949095 * (H - 2) + 2.5949095) + 2) + b;
            case 27: return c - c * Bounce((d - t) / d) + b;
            // Runs the bounce backwards in time and flips it, so the small hops come first; kind
            // 29 joins this form and the plain one at b + c / 2.
            case 28: return c * Bounce(T) + b;
            case 29:
                if (RealLess(t, d * 0.5)) return (c - c * Bounce((d - 2 * t) / d)) * 0.5 + b;
                return c * Bounce((2 * t - d) / d) * 0.5 + c * 0.5 + b;
            default: return c * T + b;
        }
    }
};

// The arithmetic of the compiled script on a value that is no number is the
// value operators' type error.
bool AllNumbers(int argc, CTaggedValue** argv) {
    // Starts at 1 because the kind is not part of this check; fewer than five arguments fail just
    // like a value that is no number.
    for (int i = 1; i < 5; ++i) {
        if (i >= argc || !Cell(argv[i]).IsNumber()) return false;
    }
    return true;
}

}  // namespace

CTaggedValue* fwl_Script_Tween(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv) {
    const Unit unit(self, other);
    if (!AllNumbers(argc, argv)) {
        VM_Error("invalid type for /=");
        TaggedValue_SetReal(result, 0);
        return result;
    }
    const double kindValue = Cell(argv[0]).Real();
    const double t = Cell(argv[1]).Real();
    const double b = Cell(argv[2]).Real();
    const double c = Cell(argv[3]).Real();
    const double d = Cell(argv[4]).Real();
    const Curve curve{t, b, c, d, t / d, t / (d * 0.5), Maths{unit}};
    const double truncated = std::trunc(kindValue);
    // The fraction is dropped, so 7.9 selects kind 7. The range is tested before the cast because
    // converting a double that does not fit an int is undefined; -1 reaches the linear default.
    const int kind = truncated >= 0 && truncated <= 29 ? static_cast<int>(truncated) : -1;
    TaggedValue_SetReal(result, curve.Evaluate(kind));
    return result;
}
