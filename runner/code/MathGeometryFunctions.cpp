// Plane and space geometry: distances, directions, length-and-direction
// components, dot products and angle differences, mostly in single precision.
#include "code/MathArguments.h"
#include "code/MathFunctionFamilies.h"
#include "code/MathFunctions.h"
#include "code/MathSinglePrecision.h"
#include "code/RuntimeError.h"

#include <cmath>

namespace {

// Computes distances, directions, length components, dot products and angle differences for script
// calls, and offers the direction and component maths to compiled code on plain floats. Most
// wrappers read their arguments through SingleArgs and store the answer with Math_SetReal.
// Distances and normalised dot products share SingleLength, while both length components go
// through LengthDirComponent. The plain dot products stay in double, and no state is kept between
// calls.
constexpr int32_t kPlaneCoordinates = 4;
constexpr int32_t kSpaceCoordinates = 6;
constexpr int32_t kLengthDirArgs = 2;

// The first `count` arguments, each rounded to single precision.
template <int32_t count>
struct SingleArgs {
    SingleArgs(int32_t argc, const CTaggedValue* args) {
        for (int32_t i = 0; i < count; ++i) {
            // Widening back to double loses nothing, and a product of two such values is exact
            // there, since 24 + 24 significant bits fit in 53.
            v[i] = static_cast<double>(Math_ToSingle(Arg_ReadRealOrZero(argc, args, i)));
        }
    }
    double v[count];
};

// The root of a sum of squares: the sum and the root each rounded to single.
float SingleLength(double sumOfSquares) {
    // The rounded sum becomes infinite above about 3.4e38, so a length beyond roughly 1.8e19 comes
    // out infinite although it would itself fit a float.
    return Math_ToSingle(std::sqrt(static_cast<double>(Math_ToSingle(sumOfSquares))));
}

// One component of a length along a direction, negated for y so that positive
// directions below 180 point up the screen. A value just beyond an integer in
// magnitude snaps back to it.
float LengthDirComponent(float length, float direction, bool vertical) {
    const double radians = static_cast<double>(Math_ToSingle(static_cast<double>(direction) * kSinglePi / 180.0));
    const float k = Math_ToSingle(vertical ? std::sin(radians) : std::cos(radians));
    float v = Math_ToSingle(static_cast<double>(k) * static_cast<double>(length));
    if (vertical) v = -v;
    float whole = 0.0f;
    const float fraction = std::modf(v, &whole);
    // modf cuts toward zero, so 3.00005 becomes 3 and -3.00005 becomes -3, while 2.99995 stays.
    // Length 10 along direction 90 has an x of about -4.4e-7, which snaps to zero. From magnitude
    // 1024 up, neighbouring floats lie further apart than the threshold, so the snap changes
    // nothing there.
    return std::fabs(fraction) < kLengthDirSnapThreshold ? whole : v;
}

bool IsPlainReal(const CTaggedValue& value) { return value.kind == KIND_REAL; }

}  // namespace

// Directions grow counter-clockwise on a screen whose y axis points down.
float point_direction_direct(float x1, float y1, float x2, float y2) {
    const float dx = Math_ToSingle(static_cast<double>(x2) - static_cast<double>(x1));
    const float dy = Math_ToSingle(static_cast<double>(y2) - static_cast<double>(y1));
    // Vertical lines and coinciding points are answered without atan2; two equal points give
    // direction 0.
    if (dx == 0.0f) {
        if (dy > 0.0f) return 270.0f;
        if (dy < 0.0f) return 90.0f;
        return 0.0f;
    }
    const float angle = Math_ToSingle(std::atan2(static_cast<double>(dy), static_cast<double>(dx)));
    const float degrees = Math_ToSingle(static_cast<double>(angle) * 180.0 / kSinglePi);
    // atan2 sees y growing downward, so its sign is opposite to the wanted direction. From (0,0)
    // to (1,-1) degrees is -45 and the result 45; to (1,1) it is 45 and the result 315. A zero
    // angle must take this branch, or straight right would become 360.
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
    // SingleArgs has already rounded these values, so the narrowing casts change nothing and
    // script and compiled callers get the same direction.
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
    // Read and combined in double without SingleArgs, so coordinates keep digits that the
    // normalised form rounds away.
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
    // The lengths are rounded to single but the dot product is not, so parallel vectors can miss 1
    // slightly: (1, 1) with itself gives about 1.00000003.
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
    // The arguments are checked here, not converted. The count is tested first, so args is not
    // read when it is wrong, and a refused call returns without storing a result.
    if (argc != 2 || !IsPlainReal(args[0]) || !IsPlainReal(args[1])) {
        Code_Error_Report("angle_difference: illegal argument or argument count", true);
        return;
    }
    float d = Math_ToSingle(args[0].real - args[1].real);
    // fmod keeps the sign, so d now lies strictly between -360 and 360. Adding 540 makes it
    // positive and centres the range; the second fold gives 0 up to 360 and the final subtraction
    // shifts that down by 180. For 350 and 10: 340, 880, 160, then -20. For 180 and 0: 180, 720,
    // 0, then -180.
    d = std::fmod(d, 360.0f);
    d = Math_ToSingle(static_cast<double>(d) + 540.0);
    d = std::fmod(d, 360.0f);
    Math_SetReal(result, static_cast<double>(d) - 180.0);
}
