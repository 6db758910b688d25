#include "code/MathFunctions.h"

#include "code/BuiltinFunctions.h"
#include "code/MathFunctionFamilies.h"
#include "code/RandomFunctions.h"
#include "code/RuntimeError.h"
#include "code/StringFunctions.h"
#include "core/TaggedValue.h"
#include "code/TypeAndArrayFunctions.h"

#include <span>

namespace {

struct MathRegistration {
    const char* name;
    BuiltinFn routine;
    int32_t argCount;
};

constexpr int32_t kAnyArgCount = -1;

constexpr MathRegistration kRandomFunctions[] = {
    {"random", F_Random, 1},
    {"random_range", F_RandomRange, 2},
    {"irandom", F_IRandom, 1},
    {"irandom_range", F_IRandomRange, 2},
    {"random_set_seed", F_RandomSetSeed, 1},
    {"random_get_seed", F_RandomGetSeed, 0},
    {"randomize", F_Randomize, 0},
};

constexpr MathRegistration kScalarFunctions[] = {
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

constexpr MathRegistration kAggregateFunctions[] = {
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

constexpr MathRegistration kGeometryFunctions[] = {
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

void RegisterAll(std::span<const MathRegistration> registrations) {
    for (const MathRegistration& entry : registrations) Code_Function_Register(entry.name, entry.routine, entry.argCount);
}

}  // namespace

void InitMathFunctions() {
    Math_RegisterTypeAndArrayFunctions();
    RegisterAll(kRandomFunctions);
    RegisterAll(kScalarFunctions);
    RegisterAll(kAggregateFunctions);
    Math_RegisterStringFunctions();
    RegisterAll(kGeometryFunctions);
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
