// How the audio built-ins read their arguments: as numbers without a kind
// check (a missing one, or one of another kind, reads as 0); identifiers,
// indices, flags and times rounded to the nearest integer, halves to even.
#pragma once

#include "code/ArgReaders.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"

#include <cstdint>

inline double AudioArg_Number(int32_t argc, const CTaggedValue* args, int32_t index) {
    return index < argc ? Arg_NumberOf(args[index]).value_or(0.0) : 0.0;
}

inline int32_t AudioArg_Rounded(int32_t argc, const CTaggedValue* args, int32_t index) {
    return DoubleToInt32Round(AudioArg_Number(argc, args, index));
}

inline float AudioArg_Float(int32_t argc, const CTaggedValue* args, int32_t index) {
    return static_cast<float>(AudioArg_Number(argc, args, index));
}
