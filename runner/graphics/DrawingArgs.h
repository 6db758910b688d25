// How the drawing built-ins take their arguments. Each reader goes through the
// argument readers, so a wrong kind is reported through the error routine.
// Coordinates and the like are narrowed to single precision; colours, modes and
// counts are narrowed and then rounded to the nearest integer, halves to even.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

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

// The first row of an array argument: each cell's number (0 for other kinds).
inline std::vector<double> DrawArg_FirstRow(const CTaggedValue& value) {
    std::vector<double> numbers;
    const CSharedArray* array = value.arr;
    if (value.Kind() != KIND_ARRAY || array == nullptr || array->rowCount < 1 || array->rows == nullptr) return numbers;
    const CArrayRow& row = array->rows[0];
    numbers.reserve(static_cast<size_t>(row.length > 0 ? row.length : 0));
    for (int32_t i = 0; i < row.length; ++i) numbers.push_back(Arg_NumberOf(ArrayRow_Cell(row, i)).value_or(0.0));
    return numbers;
}

// A new array of the values as reals.
inline void DrawResult_Reals(CTaggedValue& result, const float* values, int32_t count) {
    TaggedValue_Release(&result);
    result.kind = KIND_ARRAY;
    result.arr = SharedArray_Create(&result);
    for (int32_t i = 0; i < count; ++i) {
        CTaggedValue cell{};
        TaggedValue_SetReal(&cell, values[i]);
        SharedArray_SetCell(&result, &cell, i);
    }
}
