// The 3D fixture with the 3D family of built-ins registered, called by name,
// and the error console captured.
#pragma once

#include <string>
#include <vector>

#include "Draw3DTestSupport.h"
#include "code/ErrorState.h"
#include "code/RuntimeError.h"
#include "core/ProcessExit.h"
#include "graphics/D3DFunctions.h"
#include "support/BuiltinCallByName.h"
#include "support/CapturingConsole.h"

// Tests call a built-in by name through Call, which leaves its outcome in a shared result that Row
// can then read as an array. The function table is emptied before the 3D family is registered and
// again afterwards, so registrations do not leak between tests. Error dialogs are off and the exit
// hook does nothing, which lets a test provoke a runtime error and carry on to check the captured
// text.
class Builtin3DTest : public Draw3DTest {
protected:
    void SetUp() override {
        Draw3DTest::SetUp();
        Code_Function_FreeTable();
        Init3DFunctions();
        Code_Error_ResetState();
        Code_ShowErrorDialogs = false;
        Process_SetExitHook([](int) {});
    }
    void TearDown() override {
        Code_Function_FreeTable();
        Code_Error_ResetState();
        Code_ShowErrorDialogs = true;
        Process_SetExitHook(nullptr);
        TaggedValue_Release(&result);
        Draw3DTest::TearDown();
    }

    // The real result, or -99 when the built-in left the result alone.
    double Call(const char* name, std::initializer_list<CallArg> args = {}) {
        // An earlier call may have ended in an error, so the abort flag is cleared before the next
        // one runs.
        Code_Aborting = false;
        TaggedValue_Release(&result);
        result = TaggedValue_Real(-99);
        std::vector<CTaggedValue> values;
        for (const CallArg& arg : args) values.push_back(arg.value());
        CallBuiltinByName(name, values, result);
        // A result of another kind gives -999, which tells it apart from the untouched -99.
        return result.Kind() == KIND_REAL ? result.real : -999;
    }

    // The first row of an array result.
    std::vector<double> Row() const {
        std::vector<double> row;
        // Anything but an array with at least one row gives an empty list, so a failed call shows
        // up as a size mismatch.
        if (result.Kind() != KIND_ARRAY || result.arr == nullptr || result.arr->rowCount < 1) return row;
        const CArrayRow& first = result.arr->rows[0];
        for (int32_t i = 0; i < first.length; ++i) row.push_back(ArrayRow_Cell(first, i).real);
        return row;
    }

    // An array argument holding the numbers.
    static CallArg Array(const std::vector<double>& numbers) {
        CTaggedValue value = TaggedValue_Undefined();
        value.kind = KIND_ARRAY;
        value.arr = SharedArray_Create(&value);
        for (size_t i = 0; i < numbers.size(); ++i) {
            CTaggedValue cell = TaggedValue_Real(numbers[i]);
            SharedArray_SetCell(&value, &cell, static_cast<int32_t>(i));
        }
        CallArg arg = CallArg::Of(value);
        // The argument is built before this local reference to the array is let go.
        TaggedValue_Release(&value);
        return arg;
    }

    // Call does not clear the captured text itself, so a match can come from an earlier call in
    // the same test.
    bool Said(const std::string& text) const { return errors.text.find(text) != std::string::npos; }

    CTaggedValue result = TaggedValue_Real(0);
    CapturingConsole errors{g_ErrorConsole};
};
