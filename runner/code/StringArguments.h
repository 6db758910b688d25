// How the text built-ins look at their arguments: the whole-kind-word tests of
// the strict built-ins, and the lenient readings of the others, where a missing
// argument or one of another kind reads as null text or 0.
#pragma once

#include "code/ArgReaders.h"
#include "core/TaggedValue.h"

#include <cstdint>

inline bool StringArg_IsString(const CTaggedValue& arg) { return arg.kind == KIND_STRING; }
inline bool StringArg_IsReal(const CTaggedValue& arg) { return arg.kind == KIND_REAL; }

// The text of argument `index`, or null when it is missing or not a string.
inline const char* StringArg_Text(int32_t argc, const CTaggedValue* args, int32_t index) {
    if (index >= argc || args[index].Kind() != KIND_STRING) return nullptr;
    return args[index].str;
}

// The number of argument `index`: a real as it is, 32- and 64-bit integers
// converted; 0 when the argument is missing or of another kind.
inline double StringArg_Number(int32_t argc, const CTaggedValue* args, int32_t index) {
    return index < argc ? Arg_NumberOf(args[index]).value_or(0.0) : 0.0;
}
