// Argument handling shared by the file built-in families.
#pragma once

#include <cstdint>

#include "code/BuiltinFunctions.h"
#include "code/RuntimeError.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"

struct CLiveInstance;

// Reports "Illegal argument count" unless there are exactly `count` arguments.
inline bool FileArgs_Count(int32_t argc, int32_t count) {
    if (argc == count) return true;
    Code_Error_Report("Illegal argument count", false);
    return false;
}

// A text argument, or null when the value is not a string.
inline const char* FileArgs_Text(const CTaggedValue& value) {
    return value.Kind() == KIND_STRING ? value.str : nullptr;
}

// A number rounded to the nearest integer (ties to even); false after reporting
// "Illegal argument type" for any other kind.
inline bool FileArgs_Rounded(const CTaggedValue& value, int32_t* out) {
    if (value.Kind() != KIND_REAL) {
        Code_Error_Report("Illegal argument type", false);
        return false;
    }
    *out = DoubleToInt32Round(value.real);
    return true;
}

inline bool FileArgs_ValidId(int32_t id) { return id >= 1 && id < 32; }
