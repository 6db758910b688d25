// Aggregates over the arguments (min, max, mean, median) and clamp and lerp.
#include "code/MathArguments.h"
#include "code/MathFunctionFamilies.h"
#include "code/RuntimeError.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
