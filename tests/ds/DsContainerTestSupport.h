// What the stack, queue, list and priority-queue tests share: a fixture that
// registers those families (and the map's, for nesting) in a fresh function
// table, captures the error console, keeps fatal errors from ending the
// process, empties every table afterwards and checks that nothing leaked;
// calls of the built-ins by name; and value helpers.
#pragma once

#include "DsValueAssertions.h"
#include "code/ArgReaders.h"
#include "code/BuiltinFunctions.h"
#include "code/ErrorState.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/ProcessExit.h"
#include "core/Random.h"
#include "core/TaggedValue.h"
#include "ds/DsHandles.h"
#include "ds/DsList.h"
#include "ds/DsMap.h"
#include "ds/DsPriority.h"
#include "ds/DsStackQueue.h"
#include "ds/DsValues.h"
#include "support/BuiltinCallByName.h"
#include "support/CapturingConsole.h"

#include "gtest/gtest.h"

#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

using DsArg = CallArg;

// A value owned by the test and released at scope end.
class HeldValue {
public:
    HeldValue() : v(TaggedValue_Undefined()) {}
    explicit HeldValue(const CTaggedValue& prepared) : v(TaggedValue_Undefined()) { TaggedValue_Copy(&v, &prepared); }
    ~HeldValue() { TaggedValue_Release(&v); }
    HeldValue(HeldValue&& other) noexcept : v(other.v) { other.v = TaggedValue_Undefined(); }
    HeldValue(const HeldValue&) = delete;
    HeldValue& operator=(const HeldValue&) = delete;
    HeldValue& operator=(HeldValue&&) = delete;

    bool IsUndefined() const { return v.Kind() == KIND_UNDEFINED; }
    std::string Text() const { return v.Kind() == KIND_STRING && v.str != nullptr ? v.str : "<not a text>"; }
    // The real of a plain real (kind word exactly 0).
    double Real() const {
        EXPECT_EQ(v.kind, static_cast<uint32_t>(KIND_REAL));
        return v.real;
    }
    int32_t Handle() const { return static_cast<int32_t>(Real()); }

    CTaggedValue v;
};

inline ::testing::AssertionResult IsReal(const CTaggedValue* value, double expected) {
    return DsTest_IsReal(value, expected);
}
inline ::testing::AssertionResult IsText(const CTaggedValue* value, const char* expected) {
    return DsTest_IsText(value, expected);
}

inline ::testing::AssertionResult IsReal(const HeldValue& value, double expected) { return IsReal(&value.v, expected); }
inline ::testing::AssertionResult IsText(const HeldValue& value, const char* expected) {
    return IsText(&value.v, expected);
}

inline constexpr const char* kMissingStructure = "Data structure with index does not exist.";

class DsContainerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_blocksAtStart = MemoryManager_LiveBlocks();
        Code_Function_FreeTable();
        RegisterDsStackFunctions();
        RegisterDsQueueFunctions();
        RegisterDsListFunctions();
        RegisterDsMapFunctions();
        RegisterDsPriorityFunctions();
        Code_Error_ResetState();
        Code_ShowErrorDialogs = false;
        Process_SetExitHook([](int) {});
        DsPrecision_Set(kDsDefaultPrecision);
        Random_SetSeed(0);
        m_errors.emplace(g_ErrorConsole);
    }

    void TearDown() override {
        DsList_ResetForTests();
        DsMap_ResetForTests();
        DsStack_ResetForTests();
        DsQueue_ResetForTests();
        DsPriority_ResetForTests();
        DsPrecision_Set(kDsDefaultPrecision);
        m_errors.reset();
        Builtin_SetBeingCalled(-1);
        Code_Function_FreeTable();
        Code_Error_ResetState();
        Process_SetExitHook(nullptr);
        if (m_checkLeaks) {
            EXPECT_EQ(MemoryManager_LiveBlocks(), m_blocksAtStart) << "blocks leaked by the test";
        }
    }

    // Calls a registered built-in by name; the result starts as `prepared`
    // (undefined unless given).
    HeldValue Call(const char* name, std::initializer_list<DsArg> arguments,
                   const CTaggedValue& prepared = TaggedValue_Undefined()) {
        HeldValue result(prepared);
        CallBuiltinByName(name, arguments, result.v);
        return result;
    }

    int32_t Create(const char* name) { return Call(name, {}).Handle(); }

    // How many missing-structure reports reached the error console since the last call.
    int Reports() {
        int count = 0;
        const std::string& text = m_errors->text;
        for (size_t at = text.find(kMissingStructure); at != std::string::npos;
             at = text.find(kMissingStructure, at + 1)) {
            ++count;
        }
        m_errors->text.clear();
        return count;
    }

    std::string ErrorConsoleText() const { return m_errors->text; }

    // After a fatal argument error the error state is set to abort; a fresh one
    // lets later reports through again.
    static void ForgetFatalError() {
        Code_Error_ResetState();
        Code_ShowErrorDialogs = false;
    }

    // Death tests keep blocks of their own in the parent process.
    void SkipLeakCheck() { m_checkLeaks = false; }

    // The prepared result of the "left as received" checks.
    static CTaggedValue Received() { return TaggedValue_Real(77.0); }

private:
    int64_t m_blocksAtStart = 0;
    bool m_checkLeaks = true;
    std::optional<CapturingConsole> m_errors;
};
