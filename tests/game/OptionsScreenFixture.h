// The options panel and the story screen driven step by step: a scripted
// input (keys pressed and held, the pointer, its button, gamepad buttons and
// sticks) answers the input built-ins the units call.
#pragma once

#include "GameUnitFixture.h"

#include <set>
#include <utility>

// What the player does during one step.
struct ScriptedInput {
    // Pressed and held are separate sets, because the units ask about them with different
    // built-ins. A fresh press belongs in both; a key named just in heldKeys is one that went down
    // in an earlier step.
    std::set<int> pressedKeys;
    std::set<int> heldKeys;
    // The default pointer lies left of the panel's hover zones, so a step scripted with keys alone
    // does not change the selection by hovering.
    double mouseX = -500;
    double mouseY = -500;
    bool clicked = false;
    bool buttonHeld = false;
    std::set<std::pair<int, int>> padPressed;  // (pad, button)
    std::set<std::pair<int, int>> padHeld;
    // An axis without an entry reads 0, a centred stick.
    std::map<std::pair<int, int>, double> padAxes;  // (pad, axis)
};
inline ScriptedInput g_Input;

inline constexpr int kAnyKeyCode = 1;

// Answers from heldKeys alone. Code 1 asks for any key and is true when the set is not empty; a
// call without arguments asks for key 0.
inline void KeyboardCheckStandIn(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc,
                                 CTaggedValue* args) {
    RecordStandInCall("keyboard_check", result, argc, args);
    const int key = argc > 0 ? fwl::Cell(&args[0]).Int() : 0;
    const bool held = key == kAnyKeyCode ? !g_Input.heldKeys.empty() : g_Input.heldKeys.count(key) != 0;
    TaggedValue_SetReal(&result, held ? 1 : 0);
}
inline void HalignStandIn(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    RecordStandInCall("draw_set_halign", result, argc, args);
}

class ScreenTest : public GameUnitTest {
protected:
    void SetUp() override {
        GameUnitTest::SetUp();
        g_Input = ScriptedInput{};
        Code_Function_Register("keyboard_check", &KeyboardCheckStandIn, -1);
        Code_Function_Register("draw_set_halign", &HalignStandIn, -1);
        using Numbers = const std::vector<double>&;
        auto& answers = g_StandIns.answers;
        answers["keyboard_check_pressed"] = [](CTaggedValue& result, Numbers n) {
            // at() throws if a unit passes too few arguments, so a wrong call cannot quietly read
            // a neighbouring value.
            const int key = static_cast<int>(n.at(0));
            const bool pressed =
                key == kAnyKeyCode ? !g_Input.pressedKeys.empty() : g_Input.pressedKeys.count(key) != 0;
            TaggedValue_SetReal(&result, pressed ? 1 : 0);
        };
        answers["device_mouse_x"] = [](CTaggedValue& result, Numbers) { TaggedValue_SetReal(&result, g_Input.mouseX); };
        answers["device_mouse_y"] = [](CTaggedValue& result, Numbers) { TaggedValue_SetReal(&result, g_Input.mouseY); };
        answers["device_mouse_check_button_pressed"] = [](CTaggedValue& result, Numbers) {
            TaggedValue_SetReal(&result, g_Input.clicked ? 1 : 0);
        };
        answers["device_mouse_check_button"] = [](CTaggedValue& result, Numbers) {
            TaggedValue_SetReal(&result, g_Input.buttonHeld ? 1 : 0);
        };
        answers["gamepad_button_check_pressed"] = [](CTaggedValue& result, Numbers n) {
            const std::pair<int, int> key{static_cast<int>(n.at(0)), static_cast<int>(n.at(1))};
            TaggedValue_SetReal(&result, g_Input.padPressed.count(key) != 0 ? 1 : 0);
        };
        answers["gamepad_button_check"] = [](CTaggedValue& result, Numbers n) {
            const std::pair<int, int> key{static_cast<int>(n.at(0)), static_cast<int>(n.at(1))};
            TaggedValue_SetReal(&result, g_Input.padHeld.count(key) != 0 ? 1 : 0);
        };
        answers["gamepad_axis_value"] = [](CTaggedValue& result, Numbers n) {
            const auto found = g_Input.padAxes.find({static_cast<int>(n.at(0)), static_cast<int>(n.at(1))});
            TaggedValue_SetReal(&result, found == g_Input.padAxes.end() ? 0 : found->second);
        };
        // io_clear forgets every key and button, as the runner's does.
        answers["io_clear"] = [](CTaggedValue& result, Numbers) {
            // The clearing takes effect within the running step: a check made after io_clear no
            // longer sees the press that came before it. Gamepad entries and the pointer's
            // position stay as they are.
            g_Input.pressedKeys.clear();
            g_Input.heldKeys.clear();
            g_Input.clicked = false;
            g_Input.buttonHeld = false;
            TaggedValue_SetReal(&result, 0);
        };
        // Fixed handles for the particle system and type. With part_system_exists answering 1, the
        // units take the branch that destroys the system; a test of the other branch overrides the
        // answer with 0.
        g_StandIns.AnswerReal("part_system_create", 3);
        g_StandIns.AnswerReal("part_type_create", 4);
        g_StandIns.AnswerReal("part_system_exists", 1);
        g_StandIns.AnswerReal("audio_play_sound", 77);
    }
    void TearDown() override {
        g_Input = ScriptedInput{};
        GameUnitTest::TearDown();
    }

    // Reads a built-in variable such as alarm or view_xview, with the instance as both self and
    // other. Pass an index for an array element, as in Var(panel, var::alarm, 1).
    static double Var(CLiveInstance* instance, int32_t position, int32_t index = fwl::kPlain) {
        return fwl::Unit(instance, instance).Get(position, index);
    }
    static void SetVar(CLiveInstance* instance, int32_t position, double value, int32_t index = fwl::kPlain) {
        fwl::Unit(instance, instance).Set(position, value, index);
    }
};
