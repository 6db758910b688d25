// A fixture over the input state: window messages go through the window
// procedure of a scripted window system, and Input_Update makes a frame.
#pragma once

#include <gtest/gtest.h>

#include "input/InputFunctions.h"
#include "input/InputRecording.h"
#include "input/InputState.h"
#include "input/ViewTransform.h"
#include "platform/PlatformWindow.h"
#include "support/BuiltinCallByName.h"
#include "support/ScriptedWindowSystem.h"

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        InputRecording_Close();
        Input_ResetState();
        ViewTransform_ClearAll();
        m_savedMapping = g_ViewMappingServices;
        g_ViewMappingServices = ViewMappingServices{};
        m_savedPump = g_InputPumpServices;
        g_InputPumpServices = InputPumpServices{};
        g_InputPumpServices.pump = [] { return false; };
        Window_SetPendingMouse(0, 0);
        StartInput();
    }
    void TearDown() override {
        TaggedValue_Release(&result);
        InputRecording_Close();
        Input_ResetState();
        ViewTransform_ClearAll();
        g_ViewMappingServices = m_savedMapping;
        g_InputPumpServices = m_savedPump;
        Window_SetPendingMouse(0, 0);
    }

    // A fresh state past its first update (which makes the two copies alike).
    static void StartInput() {
        Input_ResetState();
        Input_Update();
    }

    static void Send(WindowMessageKind kind, int32_t a = 0, int32_t b = 0) { Window_Proc(WindowMessage{kind, a, b}); }

    // A built-in's real result.
    double Call(const char* name, std::initializer_list<CallArg> arguments) {
        TaggedValue_Release(&result);
        result = TaggedValue_Real(-1);
        CallBuiltinByName(name, arguments, result);
        return result.real;
    }

    ScriptedWindowSystem system;
    CTaggedValue result = TaggedValue_Real(-1);

private:
    ViewMappingServices m_savedMapping;
    InputPumpServices m_savedPump;
};
