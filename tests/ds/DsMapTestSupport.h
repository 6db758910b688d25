// What the map, value and handle tests share: owned values, calls of built-in
// routines with prepared arguments, and a fixture that captures the error
// console, keeps fatal errors from ending the process and empties the map and
// list tables afterwards.
#pragma once

#include "DsValueAssertions.h"
#include "code/BuiltinFunctions.h"
#include "code/ErrorState.h"
#include "core/MemoryManager.h"
#include "core/NumberConversion.h"
#include "core/ProcessExit.h"
#include "core/TaggedValue.h"
#include "ds/DsHandles.h"
#include "ds/DsList.h"
#include "ds/DsMap.h"
#include "ds/DsFunctions.h"
#include "support/BuiltinCallByName.h"
#include "support/CapturingConsole.h"

#include "gtest/gtest.h"

#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dstest {

// A value owned by the test, released at scope end.
class Value {
public:
    Value() : v(TaggedValue_Undefined()) {}
    Value(double real) : v(TaggedValue_Real(real)) {}  // NOLINT: reals read naturally in argument lists
    Value(const char* text) : v(TaggedValue_Undefined()) { TaggedValue_SetString(&v, text); }  // NOLINT
    static Value Raw(CTaggedValue raw) {
        Value value;
        value.v = raw;
        return value;
    }
    static Value Int64(int64_t number) {
        CTaggedValue raw{};
        raw.kind = KIND_INT64;
        raw.i64 = number;
        return Raw(raw);
    }
    static Value Marked(double real, uint32_t mark) {
        CTaggedValue raw = TaggedValue_Real(real);
        raw.kind |= mark;
        return Raw(raw);
    }
    ~Value() { TaggedValue_Release(&v); }
    Value(Value&& other) noexcept : v(other.v) { other.v = TaggedValue_Undefined(); }
    Value& operator=(Value&& other) noexcept {
        if (this != &other) {
            TaggedValue_Release(&v);
            v = other.v;
            other.v = TaggedValue_Undefined();
        }
        return *this;
    }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;

    std::string Text() const { return v.Kind() == KIND_STRING && v.str != nullptr ? v.str : "<not a text>"; }

    CTaggedValue v;
};

inline ::testing::AssertionResult IsReal(const CTaggedValue& value, double expected) {
    return DsTest_IsReal(&value, expected);
}
inline ::testing::AssertionResult IsText(const CTaggedValue& value, const char* expected) {
    return DsTest_IsText(&value, expected);
}

inline bool IsUndefined(const CTaggedValue& value) { return value.kind == KIND_UNDEFINED; }

// Calls the built-in registered with this routine on the arguments; the result
// starts as `initial`.
inline Value Call(BuiltinFn routine, std::vector<Value> args, Value initial = Value()) {
    std::vector<CTaggedValue> raw;
    raw.reserve(args.size());
    for (Value& arg : args) raw.push_back(arg.v);
    CallBuiltinByName(RegisteredNameOf(routine), std::span<CTaggedValue>(raw), initial.v);
    // The routine may not change its arguments' ownership; the copies go back.
    for (size_t i = 0; i < args.size(); ++i) args[i].v = raw[i];
    return initial;
}

class DsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_families.emplace(std::initializer_list<void (*)()>{&RegisterDsFunctions});
        Code_Error_ResetState();
        Code_ShowErrorDialogs = false;
        Process_SetExitHook([](int) {});
        DsPrecision_Set(kDsDefaultPrecision);
        m_blocksAtStart = MemoryManager_LiveBlocks();
        m_errors.emplace(g_ErrorConsole);
    }

    void TearDown() override {
        DsMap_ResetForTests();
        DsList_ResetForTests();
        m_errors.reset();
        DsPrecision_Set(kDsDefaultPrecision);
        Code_Error_ResetState();
        Process_SetExitHook(nullptr);
        EXPECT_EQ(MemoryManager_LiveBlocks(), m_blocksAtStart) << "blocks left behind by the test";
        m_families.reset();
    }

    // How many reports carrying the text reached the error console since the
    // last ForgetErrors.
    int ErrorCount(const char* message) const {
        int count = 0;
        for (size_t at = m_errors->text.find(message); at != std::string::npos;
             at = m_errors->text.find(message, at + 1)) {
            ++count;
        }
        return count;
    }
    bool NoErrors() const { return m_errors->text.empty(); }
    std::string ErrorText() const { return m_errors->text; }
    void ForgetErrors() { m_errors->text.clear(); }

    static constexpr const char* kMissing = "Data structure with index does not exist.";

    // A map made through ds_map_create (with a bucket count when given).
    static int32_t NewMap(std::optional<double> buckets = std::nullopt) {
        std::vector<Value> args;
        if (buckets) args.emplace_back(*buckets);
        Value handle = Call(F_DsMapCreate, std::move(args));
        EXPECT_EQ(handle.v.kind, KIND_REAL);
        return DoubleToInt32(handle.v.real);
    }

    static int32_t NewList() { return DsList_Table().Add(new CDS_List()); }

    static std::string MapText(int32_t map) {
        Value text = Call(F_DsMapWrite, Args(map));
        return text.Text();
    }

    template <class... T>
    static std::vector<Value> Args(T&&... values) {
        std::vector<Value> args;
        (args.emplace_back(std::forward<T>(values)), ...);
        return args;
    }

private:
    std::optional<CapturingConsole> m_errors;
    std::optional<RegisteredFamilies> m_families;
    int64_t m_blocksAtStart = 0;
};

}  // namespace dstest
