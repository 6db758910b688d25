// How the drawing built-ins take their arguments. Each reader goes through the
// argument readers, so a wrong kind is reported through the error routine.
// Coordinates and the like are narrowed to single precision; colours, modes and
// counts are narrowed and then rounded to the nearest integer, halves to even.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "code/ArgReaders.h"
#include "code/BuiltinFunctions.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"

inline float DrawArg_Float(const CTaggedValue* args, int32_t index) {
    return static_cast<float>(Arg_ReadReal(args, index));
}

// Narrowed to single precision, then to the nearest integer.
inline int32_t DrawArg_Rounded(const CTaggedValue* args, int32_t index) {
    return DoubleToInt32(std::nearbyint(static_cast<double>(DrawArg_Float(args, index))));
}

inline uint32_t DrawArg_Colour(const CTaggedValue* args, int32_t index) {
    return static_cast<uint32_t>(DrawArg_Rounded(args, index));
}

// Rounded from the double itself (ids of backgrounds and surfaces, the text colours).
inline int32_t DrawArg_RoundedDouble(const CTaggedValue* args, int32_t index) {
    return DoubleToInt32Round(Arg_ReadReal(args, index));
}

inline int32_t DrawArg_Truncated(const CTaggedValue* args, int32_t index) {
    return DoubleToInt32(Arg_ReadReal(args, index));
}

inline int32_t DrawArg_Floor(const CTaggedValue* args, int32_t index) {
    return DoubleToInt32(std::floor(Arg_ReadReal(args, index)));
}

// A flag: the narrowed value at least 0.5.
inline bool DrawArg_Flag(const CTaggedValue* args, int32_t index) { return DrawArg_Float(args, index) >= 0.5f; }

inline void DrawResult_Real(CTaggedValue& result, double value) { TaggedValue_SetReal(&result, value); }

// A texture handle as a pointer-kind value.
inline void DrawResult_Handle(CTaggedValue& result, double handle) {
    TaggedValue_Release(&result);
    result.kind = KIND_POINTER;
    result.i64 = static_cast<int64_t>(handle);
}

#define DRAWING_BUILTIN(name) \
    void name([[maybe_unused]] CTaggedValue& result, [[maybe_unused]] CLiveInstance* self, \
              [[maybe_unused]] CLiveInstance* other, [[maybe_unused]] int32_t argc, [[maybe_unused]] CTaggedValue* args)
