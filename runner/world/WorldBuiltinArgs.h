// The lenient argument readings of the instance, room and time line built-ins:
// an argument is taken as a number without a kind check (a real as it is, the
// integer kinds converted), and a missing one or one of another kind reads as 0
// rather than as the bits of its payload.
#pragma once

#include "code/ArgReaders.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"

#include <cstdint>

inline double WorldArg_Number(int32_t argc, const CTaggedValue* args, int32_t index) {
    return index < argc ? Arg_NumberOf(args[index]).value_or(0.0) : 0.0;
}

// The nearest integer, halves to even.
inline int32_t WorldArg_Rounded(int32_t argc, const CTaggedValue* args, int32_t index) {
    return DoubleToInt32Round(WorldArg_Number(argc, args, index));
}

// Truncated toward zero.
inline int32_t WorldArg_Truncated(int32_t argc, const CTaggedValue* args, int32_t index) {
    return DoubleToInt32(WorldArg_Number(argc, args, index));
}

// A coordinate or other single-precision field.
inline float WorldArg_Float(int32_t argc, const CTaggedValue* args, int32_t index) {
    return static_cast<float>(WorldArg_Number(argc, args, index));
}
