// Argument readers of the built-in functions: a number, an integer, a pointer or
// a text taken out of the argument array with one uniform type error. A wrong
// kind is raised through VM_Error (the game ends, unless errors are caught), and
// the reader then gives its fallback value.
#pragma once

#include <cstdint>
#include <optional>

#include "core/TaggedValue.h"

// The built-in the interpreter's call instruction is calling, by table row: its
// name appears in the readers' messages. The generic call of compiled code
// leaves it unchanged. -1 (the start value): none yet.
// (A row index, not a row pointer: the table may grow or be freed meanwhile.
// Inline: the interpreter sets it on every call of a built-in.)
extern int32_t g_BuiltinBeingCalled;
inline void Builtin_SetBeingCalled(int32_t rowIndex) { g_BuiltinBeingCalled = rowIndex; }
inline int32_t Builtin_BeingCalled() { return g_BuiltinBeingCalled; }
// The name of that row, or "<unknown>" when there is none.
const char* Builtin_BeingCalledName();

// The argument number `index` counts from 0; messages count from 1.

// real: truncated toward zero (NumberConversion); int64: its low 32 bits;
// int32: the value. Else "%s argument %d incorrect type expecting a Number"; 0.
int32_t Arg_ReadInt(const CTaggedValue* args, int32_t index);

// As Arg_ReadInt, and a pointer gives its address value. The result is 64 bits
// wide so that a pointer survives it on x86-64. Else "%s argument %d incorrect
// type expecting a Number or Pointer"; -1.
int64_t Arg_ReadIntOrPointer(const CTaggedValue* args, int32_t index);

// The number a value holds: a real as it is, an int64 or int32 converted to
// double; none for any other kind. Nothing is raised: for the lenient readers.
// Inline, with the readers of reals below: built-ins read most of their
// arguments through them, and a call out of line hands the optional back
// through memory (a byte stored, then eight bytes loaded from the same place,
// which stalls the load until the store is done).
[[gnu::always_inline]] inline std::optional<double> Arg_NumberOf(const CTaggedValue& value) {
    switch (value.Kind()) {
        case KIND_REAL: return value.real;
        case KIND_INT64: return static_cast<double>(value.i64);
        case KIND_INT32: return static_cast<double>(value.i32);
        default: return std::nullopt;
    }
}

// Out of line: reports argument `index` as not a Number and gives 0.
double Arg_RealTypeError(int32_t index);

// real: the value; int64 and int32: converted to double. Else "%s argument %d
// incorrect type expecting a Number"; 0.
[[gnu::always_inline]] inline double Arg_ReadReal(const CTaggedValue* args, int32_t index) {
    // A plain real (the commonest argument) on one test of the whole kind word.
    if (args[index].kind == KIND_REAL) [[likely]]
        return args[index].real;
    if (const std::optional<double> value = Arg_NumberOf(args[index])) return *value;
    return Arg_RealTypeError(index);
}

// As Arg_ReadReal, and an argument at or beyond the count reads as 0, so a call
// with too few arguments never reads past the array.
[[gnu::always_inline]] inline double Arg_ReadRealOrZero(int32_t argc, const CTaggedValue* args, int32_t index) {
    return index < argc ? Arg_ReadReal(args, index) : 0.0;
}

// string: its text, borrowed (may be null). Else "%s argument %d incorrect type
// expecting a String"; null.
const char* Arg_ReadString(const CTaggedValue* args, int32_t index);
