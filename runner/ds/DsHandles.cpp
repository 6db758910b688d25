#include "ds/DsHandles.h"

#include "code/RuntimeError.h"
#include "core/NumberConversion.h"

#include <cmath>

double g_DsPrecision = kDsDefaultPrecision;

void DsPrecision_Set(double precision) { g_DsPrecision = std::fabs(precision); }

namespace {

constexpr int32_t kNoHandle = -1;

// Out-of-range reals come back from the conversions as the most negative
// integer; that and every negative value name nothing, so they all become -1.
int32_t HandleOrNone(int64_t value) {
    if (value < 0 || value > INT32_MAX) return kNoHandle;
    return static_cast<int32_t>(value);
}

int32_t ReadHandle(const CTaggedValue& argument, int64_t (*fromReal)(double)) {
    switch (argument.Kind()) {
        case KIND_REAL: return HandleOrNone(fromReal(argument.real));
        case KIND_INT32: return HandleOrNone(argument.i32);
        case KIND_INT64: return HandleOrNone(argument.i64);
        default: return kNoHandle;
    }
}

}  // namespace

int32_t DsHandle_ReadAny(const CTaggedValue& argument) {
    return ReadHandle(argument, [](double v) { return DoubleToInt64Round(v); });
}

int32_t DsHandle_ReadTruncated(const CTaggedValue& argument) {
    return ReadHandle(argument, [](double v) { return DoubleToInt64(v); });
}

void DsHandle_ReportMissing() { Code_Error_Report(kDsMissingMessage, false); }
