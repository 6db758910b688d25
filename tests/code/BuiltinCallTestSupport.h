// Helpers of the built-in family tests: argument lists the test owns, results
// released at scope end, and calls through the built-in function table as the
// interpreter's call instruction makes them.
#pragma once

#include "code/ArgReaders.h"
#include "code/BuiltinFunctions.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "gtest/gtest.h"
#include "support/BuiltinCallByName.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

// Argument values owned by the test, released when it goes out of scope.
class ArgList {
public:
    ArgList() = default;
    ~ArgList() {
        for (CTaggedValue& value : m_values) TaggedValue_Release(&value);
    }
    ArgList(const ArgList&) = delete;
    ArgList& operator=(const ArgList&) = delete;

    ArgList& Real(double v) { return Add(TaggedValue_Real(v)); }
    // Null gives the null text.
    ArgList& Str(const char* text) {
        CTaggedValue value{};
        TaggedValue_SetString(&value, text);
        return Add(value);
    }
    ArgList& Int32(int32_t v) {
        CTaggedValue value{};
        value.kind = KIND_INT32;
        value.i32 = v;
        return Add(value);
    }
    ArgList& Int64(int64_t v) {
        CTaggedValue value{};
        value.kind = KIND_INT64;
        value.i64 = v;
        return Add(value);
    }
    ArgList& Pointer(void* p) {
        CTaggedValue value{};
        value.kind = KIND_POINTER;
        value.ptr = p;
        return Add(value);
    }
    ArgList& Undefined() { return Add(TaggedValue_Undefined()); }
    // A value of any kind word that owns nothing (vector, matrix, flagged kinds).
    ArgList& RawKind(uint32_t kind) {
        CTaggedValue value{};
        value.kind = kind;
        return Add(value);
    }
    // A copy of a value (an array is shared, as a call shares it).
    ArgList& Copy(const CTaggedValue& source) {
        CTaggedValue value{};
        TaggedValue_Copy(&value, &source);
        return Add(value);
    }

    CTaggedValue* data() { return m_values.data(); }
    int32_t count() const { return static_cast<int32_t>(m_values.size()); }
    CTaggedValue& operator[](size_t i) { return m_values[i]; }

private:
    ArgList& Add(const CTaggedValue& value) {
        m_values.push_back(value);
        return *this;
    }
    std::vector<CTaggedValue> m_values;
};

// A result value released at scope end.
struct CallResult {
    CallResult() = default;
    explicit CallResult(const CTaggedValue& prepared) : v(prepared) {}
    ~CallResult() { TaggedValue_Release(&v); }
    CallResult(const CallResult&) = delete;
    CallResult& operator=(const CallResult&) = delete;
    CallResult(CallResult&& other) noexcept : v(other.v) { other.v = TaggedValue_Undefined(); }

    bool IsReal() const { return v.kind == KIND_REAL; }
    bool IsString() const { return v.kind == KIND_STRING; }
    bool IsNullText() const { return IsString() && v.str == nullptr; }
    double Real() const { return v.real; }
    // The text, or nullopt for the null text or a value that is not a string.
    std::optional<std::string> Text() const {
        if (!IsString() || v.str == nullptr) return std::nullopt;
        return std::string(v.str);
    }

    CTaggedValue v = TaggedValue_Undefined();
};

// Registers a family into an empty built-in table and frees the table again.
class RegisteredBuiltins {
public:
    explicit RegisteredBuiltins(void (*registerFamily)()) {
        Code_Function_FreeTable();
        registerFamily();
    }
    ~RegisteredBuiltins() {
        Builtin_SetBeingCalled(-1);
        Code_Function_FreeTable();
    }
    RegisteredBuiltins(const RegisteredBuiltins&) = delete;
    RegisteredBuiltins& operator=(const RegisteredBuiltins&) = delete;

    static const CBuiltinFunction* RowOf(const char* name) {
        int32_t id = kNoCallableId;
        if (!Code_Function_Lookup(name, &id)) return nullptr;
        return Code_Function_Row(id);
    }

    // Calls the named built-in as the call instruction does: the row is
    // remembered as the one being called and the result starts as prepared
    // (undefined unless given).
    static CallResult Call(const char* name, ArgList& args, const CTaggedValue& prepared = TaggedValue_Undefined()) {
        CallResult result(prepared);
        CallBuiltinByName(name, std::span<CTaggedValue>(args.data(), static_cast<size_t>(args.count())), result.v);
        return result;
    }
};
