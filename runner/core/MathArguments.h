// How the math and random built-ins read a numeric argument: a real directly,
// an int32 or int64 converted, any other kind through the uniform argument
// error. An argument beyond the count reads as 0, so a call with too few
// arguments never reads past the array.
#pragma once

#include "core/ArgReaders.h"
#include "core/TaggedValue.h"

#include <cstdint>

inline double Math_ArgReal(int32_t argc, const CTaggedValue* args, int32_t index) {
    if (index >= argc) return 0.0;
    if (args[index].Kind() == KIND_REAL) return args[index].real;
    return Arg_ReadReal(args, index);
}

inline void Math_SetReal(CTaggedValue& result, double value) {
    result.real = value;
    result.kind = KIND_REAL;
}
