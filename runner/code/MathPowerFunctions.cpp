// Square roots, powers and logarithms: the double-precision math library, with
// NaN and infinities passing through. Only sqrt reports a bad argument.
#include "code/MathArguments.h"
#include "code/MathFunctionFamilies.h"
#include "code/RuntimeError.h"

#include <cmath>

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
