// How the audio built-ins read their arguments: as numbers without a kind
// check (a missing one, or one of another kind, reads as 0); identifiers,
// indices, flags and times rounded to the nearest integer, halves to even.
#pragma once

#include "code/ArgReaders.h"
#include "code/RuntimeError.h"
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

// The runtime's integer reader (reals truncated toward zero); 0 past the count.
inline int32_t AudioArg_Int(int32_t argc, const CTaggedValue* args, int32_t index) {
    return index < argc ? Arg_ReadInt(args, index) : 0;
}

// Exactly `count` numbers; reports "Illegal argument count" / "Illegal argument
// type" otherwise.
inline bool AudioArg_CheckNumbers(int32_t argc, const CTaggedValue* args, int32_t count) {
    if (argc != count) {
        Code_Error_Report("Illegal argument count", false);
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (args[i].kind != KIND_REAL) {
            Code_Error_Report("Illegal argument type", false);
            return false;
        }
    }
    return true;
}
