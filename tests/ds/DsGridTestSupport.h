// What the grid tests share: a fixture that registers the grid built-ins in a
// fresh function table, captures the error console, keeps fatal errors from
// ending the process and empties the grid table afterwards; calls of the
// built-ins by name; and small value helpers.
#pragma once

#include "DsValueAssertions.h"
#include "code/BuiltinFunctions.h"
#include "code/ErrorState.h"
#include "core/MemoryManager.h"
#include "core/ProcessExit.h"
#include "core/Random.h"
#include "core/TaggedValue.h"
#include "ds/DsGrid.h"
#include "ds/DsHandles.h"
#include "support/BuiltinCallByName.h"
#include "support/CapturingConsole.h"

#include "gtest/gtest.h"

#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// An argument of a call: a real or a text.
using GridArg = std::variant<double, const char*>;

// A value owned by the test and released at scope end.
class OwnedValue {
public:
    OwnedValue() : v(TaggedValue_Undefined()) {}
    explicit OwnedValue(double real) : v(TaggedValue_Real(real)) {}
    explicit OwnedValue(const char* text) : v(TaggedValue_Undefined()) { TaggedValue_SetString(&v, text); }
    ~OwnedValue() { TaggedValue_Release(&v); }
    OwnedValue(OwnedValue&& other) noexcept : v(other.v) { other.v = TaggedValue_Undefined(); }
    OwnedValue(const OwnedValue&) = delete;
    OwnedValue& operator=(const OwnedValue&) = delete;
    OwnedValue& operator=(OwnedValue&&) = delete;

    bool IsReal(double expected) const { return v.kind == KIND_REAL && v.real == expected; }
    bool IsText(const char* expected) const {
        return v.Kind() == KIND_STRING && v.str != nullptr && std::strcmp(v.str, expected) == 0;
    }
    bool IsUndefined() const { return v.Kind() == KIND_UNDEFINED; }
    std::string Text() const { return v.Kind() == KIND_STRING && v.str != nullptr ? v.str : "<not a text>"; }

    CTaggedValue v;
};

inline ::testing::AssertionResult ValueIsReal(const CTaggedValue* value, double expected) {
    return DsTest_IsReal(value, expected);
}
inline ::testing::AssertionResult ValueIsText(const CTaggedValue* value, const char* expected) {
    return DsTest_IsText(value, expected);
}

// The values of call arguments; the caller releases each.
template <class Arguments>
std::vector<CTaggedValue> ArgValues(const Arguments& arguments) {
    std::vector<CTaggedValue> values;
    for (const GridArg& argument : arguments) {
        CTaggedValue value = TaggedValue_Undefined();
        if (std::holds_alternative<double>(argument))
            value = TaggedValue_Real(std::get<double>(argument));
        else
            TaggedValue_SetString(&value, std::get<const char*>(argument));
        values.push_back(value);
    }
    return values;
}

class DsGridFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Code_Function_FreeTable();
        RegisterDsGridFunctions();
        Code_Error_ResetState();
        Code_ShowErrorDialogs = false;
        Process_SetExitHook([](int) {});
        Random_SetSeed(12345);
        m_errors.emplace(g_ErrorConsole);
    }

    void TearDown() override {
        DsGrid_ResetForTests();
        m_errors.reset();
        Code_Function_FreeTable();
        Code_Error_ResetState();
        Process_SetExitHook(nullptr);
    }

    // Calls a registered built-in by name; the result starts undefined.
    OwnedValue Call(const char* name, std::initializer_list<GridArg> arguments) {
        std::vector<CTaggedValue> args = ArgValues(arguments);
        OwnedValue result = CallWith(name, args);
        for (CTaggedValue& value : args) TaggedValue_Release(&value);
        return result;
    }

    // As Call, with values prepared by the test (kept by the caller).
    OwnedValue CallWith(const char* name, std::vector<CTaggedValue>& args) {
        OwnedValue result;
        CallBuiltinByName(name, std::span<CTaggedValue>(args), result.v);
        return result;
    }

    // A new grid through ds_grid_create.
    int32_t NewGrid(int32_t width, int32_t height) {
        OwnedValue handle = Call("ds_grid_create", {double(width), double(height)});
        EXPECT_EQ(handle.v.kind, KIND_REAL);
        return static_cast<int32_t>(handle.v.real);
    }

    // The cell through the class, for checks that must not go through the built-ins.
    static const CTaggedValue* CellOf(int32_t handle, int32_t x, int32_t y) {
        const CDS_Array2D* grid = DsGrid_Find(handle);
        return grid != nullptr ? grid->Cell(x, y) : nullptr;
    }

    std::string ErrorConsoleText() const { return m_errors->text; }
    void ClearErrorConsole() { m_errors->text.clear(); }
    static std::string LastError() {
        const char* text = Code_Error_LastText();
        return text != nullptr ? text : "";
    }
    // Clears what the previous reports left, so the next check sees only new ones.
    static void ForgetReports() {
        Code_Error_SetLastText(nullptr);
        Code_Error_SetOccurred(false);
    }

    static constexpr const char* kMissing = "Data structure with index does not exist.";

private:
    std::optional<CapturingConsole> m_errors;
};
