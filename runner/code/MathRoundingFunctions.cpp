// abs, round, floor, ceil, sign and frac.
#include "code/MathArguments.h"
#include "code/MathFunctionFamilies.h"
#include "code/MathFunctions.h"
#include "code/MathSinglePrecision.h"
#include "core/NumberConversion.h"

#include <cmath>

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
