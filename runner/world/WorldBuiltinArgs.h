// The lenient argument readings of the instance, room and time line built-ins:
// an argument is taken as a number without a kind check (a real as it is, the
// integer kinds converted), and a missing one or one of another kind reads as 0
// rather than as the bits of its payload.
#pragma once

#include "code/ArgReaders.h"
#include "code/RuntimeError.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"

#include <cstdint>
#include <optional>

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

// A flag set from one half upward (the usual reading).
inline bool WorldArg_FlagFromHalf(int32_t argc, const CTaggedValue* args, int32_t index) {
    return WorldArg_Number(argc, args, index) >= 0.5;
}

// A flag set only above one half: the reading some sprite and background built-ins keep.
inline bool WorldArg_FlagAboveHalf(int32_t argc, const CTaggedValue* args, int32_t index) {
    return WorldArg_Number(argc, args, index) > 0.5;
}

// A colour: the rounded number's bits.
inline uint32_t WorldArg_Colour(int32_t argc, const CTaggedValue* args, int32_t index) {
    return static_cast<uint32_t>(WorldArg_Rounded(argc, args, index));
}

// The text of a string argument, borrowed; null when missing or of another kind.
inline const char* WorldArg_Text(int32_t argc, const CTaggedValue* args, int32_t index) {
    return index < argc && args[index].Kind() == KIND_STRING ? args[index].str : nullptr;
}

// The resource index in the first argument when `isValid` holds for it; otherwise
// `missing` ("Trying to delete non-existing ...") is reported and none comes back.
inline std::optional<int32_t> WorldArg_ExistingIndex(int32_t argc, const CTaggedValue* args, bool (*isValid)(int32_t),
                                                     const char* missing) {
    const int32_t index = WorldArg_Rounded(argc, args, 0);
    if (isValid(index)) return index;
    Code_Error_Report(missing, false);
    return std::nullopt;
}
