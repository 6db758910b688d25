// Calls of registered built-ins by name, as the interpreter's call instruction
// makes them, with arguments the test owns.
#pragma once

#include "code/ArgReaders.h"
#include "code/BuiltinFunctions.h"
#include "core/TaggedValue.h"

#include "gtest/gtest.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

// One argument of a call, owned: a real, a text, or any prepared value.
class CallArg {
public:
    CallArg(double real) : m_value(TaggedValue_Real(real)) {}  // NOLINT: implicit on purpose
    CallArg(int real) : m_value(TaggedValue_Real(real)) {}     // NOLINT
    CallArg(const char* text) : m_value(TaggedValue_Undefined()) { TaggedValue_SetString(&m_value, text); }  // NOLINT
    CallArg(const std::string& text) : CallArg(text.c_str()) {}  // NOLINT
    CallArg(const CallArg& other) : m_value(TaggedValue_Undefined()) { TaggedValue_Copy(&m_value, &other.m_value); }
    CallArg& operator=(const CallArg&) = delete;
    ~CallArg() { TaggedValue_Release(&m_value); }

    // A value of any kind word with the given 64-bit payload (no text or array).
    static CallArg Raw(uint32_t kind, int64_t payload = 0) {
        CallArg arg(0.0);
        arg.m_value.kind = kind;
        arg.m_value.i64 = payload;
        return arg;
    }
    // A real carrying a mark in its kind word.
    static CallArg Marked(double real, uint32_t mark) {
        CallArg arg(real);
        arg.m_value.kind |= mark;
        return arg;
    }
    // A copy of a value (an array shared).
    static CallArg Of(const CTaggedValue& value) {
        CallArg arg(0.0);
        TaggedValue_Copy(&arg.m_value, &value);
        return arg;
    }

    const CTaggedValue& value() const { return m_value; }

private:
    CTaggedValue m_value;
};

// The one way tests call a built-in: by its registered name, as the
// interpreter's call instruction makes the call. The row is remembered as the one
// being called for the length of the call; `result` is the result as the caller
// prepared it; the arguments stay the caller's. A name that is not registered
// fails the test and leaves the result as it is. Answers the row called, or null.
inline const CBuiltinFunction* CallBuiltinByName(const char* name, std::span<CTaggedValue> args,
                                                 CTaggedValue& result, CLiveInstance* self = nullptr,
                                                 CLiveInstance* other = nullptr) {
    int32_t id = kNoCallableId;
    const CBuiltinFunction* row = Code_Function_Lookup(name, &id) ? Code_Function_Row(id) : nullptr;
    if (row == nullptr) {
        ADD_FAILURE() << name << " is not registered";
        return nullptr;
    }
    const int32_t callerRow = Builtin_BeingCalled();
    Builtin_SetBeingCalled(id);
    row->routine(result, self, other, static_cast<int32_t>(args.size()), args.empty() ? nullptr : args.data());
    Builtin_SetBeingCalled(callerRow);
    return row;
}

// The name a routine is registered under, for tests written against the
// routine; a routine that is not registered fails the test (and gives "").
inline const char* RegisteredNameOf(BuiltinFn routine) {
    for (int32_t row = 0; row < Code_Function_Count(); ++row) {
        if (Code_Function_Row(row)->routine == routine) return Code_Function_Row(row)->name;
    }
    ADD_FAILURE() << "the routine is not registered";
    return "";
}

// As above, with copies of the arguments, released after the call.
inline void CallBuiltinByName(const char* name, std::span<const CallArg> arguments, CTaggedValue& result) {
    std::vector<CTaggedValue> args;
    for (const CallArg& argument : arguments) {
        CTaggedValue value = TaggedValue_Undefined();
        TaggedValue_Copy(&value, &argument.value());
        args.push_back(value);
    }
    CallBuiltinByName(name, std::span<CTaggedValue>(args), result);
    for (CTaggedValue& value : args) TaggedValue_Release(&value);
}

inline void CallBuiltinByName(const char* name, std::initializer_list<CallArg> arguments, CTaggedValue& result) {
    CallBuiltinByName(name, std::span<const CallArg>(arguments.begin(), arguments.size()), result);
}

// The result of a call made on a result prepared as the real 0, owned (released
// when the caller drops it).
inline CallArg CallBuiltinOwned(const char* name, const std::vector<CallArg>& arguments) {
    std::vector<CTaggedValue> values;
    for (const CallArg& arg : arguments) values.push_back(arg.value());
    CTaggedValue result = TaggedValue_Real(0.0);
    CallBuiltinByName(name, values, result);
    CallArg owned = CallArg::Of(result);
    TaggedValue_Release(&result);
    return owned;
}

// The real a built-in answers; -999 when it answers another kind.
inline double CallBuiltinReal(const char* name, std::initializer_list<CallArg> arguments) {
    CTaggedValue result = TaggedValue_Undefined();
    CallBuiltinByName(name, arguments, result);
    return result.Kind() == KIND_REAL ? result.real : -999;
}

// The built-in function table holding exactly the given families for the life of
// the object: the table is emptied before they register and after, so no row
// leaks into a later test of the same process.
class RegisteredFamilies {
public:
    RegisteredFamilies(std::initializer_list<void (*)()> families) {
        Code_Function_FreeTable();
        for (void (*registerFamily)() : families) registerFamily();
    }
    ~RegisteredFamilies() {
        Builtin_SetBeingCalled(-1);
        Code_Function_FreeTable();
    }
    RegisteredFamilies(const RegisteredFamilies&) = delete;
    RegisteredFamilies& operator=(const RegisteredFamilies&) = delete;
};
