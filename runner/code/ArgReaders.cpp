/*
 * Turns entries of a built-in's argument array into C++ integers, addresses and text, testing the
 * kind first and raising one form of error when it does not fit. The integer readers share a
 * single conversion and differ in whether they take pointers and in their fallback. No reader
 * knows the argument count, so the caller must have checked that the index exists.
 */
#include "code/ArgReaders.h"

#include "code/BuiltinFunctions.h"
#include "code/RuntimeError.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"

namespace {

constexpr const char kNoBuiltinName[] = "<unknown>";

// The 1-based number of an argument for messages.
int32_t ArgumentNumber(int32_t index) { return index + 1; }

// Drops the high half without an error: 4294967301 (2^32 + 5) gives 5, and 2147483648 gives
// -2147483648.
int32_t LowWord(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

// A real truncated toward zero, an int64's low 32 bits or an int32; none for
// any other kind.
std::optional<int32_t> IntegerOf(const CTaggedValue& value) {
    switch (value.Kind()) {
        case KIND_REAL:
            return DoubleToInt32(value.real);
        case KIND_INT64:
            return LowWord(value.i64);
        case KIND_INT32:
            return value.i32;
        default:
            return std::nullopt;
    }
}

}  // namespace

int32_t g_BuiltinBeingCalled = -1;

const char* Builtin_BeingCalledName() {
    const CBuiltinFunction* row = Code_Function_Row(g_BuiltinBeingCalled);
    return row != nullptr ? row->name : kNoBuiltinName;
}

int32_t Arg_ReadInt(const CTaggedValue* args, int32_t index) {
    if (const std::optional<int32_t> value = IntegerOf(args[index])) return *value;
    VM_Error("%s argument %d incorrect type expecting a Number", Builtin_BeingCalledName(), ArgumentNumber(index));
    return 0;
}

int64_t Arg_ReadIntOrPointer(const CTaggedValue* args, int32_t index) {
    const CTaggedValue& arg = args[index];
    // IntegerOf gives nothing for a pointer, so the address is taken here at its full width.
    if (arg.Kind() == KIND_POINTER) return static_cast<int64_t>(reinterpret_cast<intptr_t>(arg.ptr));
    // Numbers still pass through 32 bits, so an int64 of 4294967301 gives 5 here too.
    if (const std::optional<int32_t> value = IntegerOf(arg)) return *value;
    VM_Error("%s argument %d incorrect type expecting a Number or Pointer", Builtin_BeingCalledName(),
             ArgumentNumber(index));
    return -1;
}

double Arg_RealTypeError(int32_t index) {
    VM_Error("%s argument %d incorrect type expecting a Number", Builtin_BeingCalledName(), ArgumentNumber(index));
    return 0.0;
}

const char* Arg_ReadString(const CTaggedValue* args, int32_t index) {
    const CTaggedValue& arg = args[index];
    if (arg.Kind() == KIND_STRING) return arg.str;
    VM_Error("%s argument %d incorrect type expecting a String", Builtin_BeingCalledName(), ArgumentNumber(index));
    return nullptr;
}
