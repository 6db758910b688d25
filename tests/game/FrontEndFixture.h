// The unit fixture with what the level controller, the HUD and the quality
// screen need besides it: stand-ins for the drawing-state built-ins they reach
// by name, and one step's worth of input (keys, mouse, pads) answered to them.
#pragma once

#include "GameUnitFixture.h"
#include "world/InstanceFunctions.h"

#include <cstdio>
#include <set>
#include <utility>

namespace frontend {

inline constexpr char kHalign[] = "draw_set_halign";
inline constexpr char kSetTarget[] = "surface_set_target";
inline constexpr char kResetTarget[] = "surface_reset_target";
inline constexpr char kBlendMode[] = "draw_set_blend_mode";

template <const char* Name>
void Recorded(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    RecordStandInCall(Name, result, argc, args);
}

// string(): a whole number without decimals, any other with two, as the runner writes them.
inline void StringOfValue(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const fwl::Cell value(&args[0]);
    if (argc > 0 && value.IsText()) {
        TaggedValue_SetString(&result, value.Text());
        return;
    }
    const double number = argc > 0 ? value.Real() : 0;
    char text[64];
    std::snprintf(text, sizeof text, number == static_cast<double>(static_cast<long long>(number)) ? "%.0f" : "%.2f",
                  number);
    TaggedValue_SetString(&result, text);
}

// The input of one step.
struct StepInput {
    std::set<double> keys;                  // pressed this step
    std::set<std::pair<double, double>> padButtons;  // (device, button) pressed this step
    double stick = 0;                       // every pad's left stick, vertical
    double mouseX = 0, mouseY = 0;
    bool mouseReleased = false;
};

}  // namespace frontend

class FrontEndTest : public GameUnitTest {
protected:
    void SetUp() override {
        GameUnitTest::SetUp();
        using namespace frontend;
        Code_Function_Register(kHalign, &Recorded<kHalign>, -1);
        Code_Function_Register(kSetTarget, &Recorded<kSetTarget>, -1);
        Code_Function_Register(kResetTarget, &Recorded<kResetTarget>, -1);
        Code_Function_Register(kBlendMode, &Recorded<kBlendMode>, -1);
        Code_Function_Replace("string", &StringOfValue);
        AnswerInput();
    }

    // The stand-ins answer from `input`, which a test changes between steps.
    void AnswerInput() {
        g_StandIns.answers["keyboard_check_pressed"] = [this](CTaggedValue& result, const std::vector<double>& n) {
            TaggedValue_SetReal(&result, !n.empty() && input.keys.count(n[0]) ? 1 : 0);
        };
        g_StandIns.answers["gamepad_button_check_pressed"] = [this](CTaggedValue& result,
                                                                    const std::vector<double>& n) {
            TaggedValue_SetReal(&result, n.size() == 2 && input.padButtons.count({n[0], n[1]}) ? 1 : 0);
        };
        g_StandIns.answers["gamepad_axis_value"] = [this](CTaggedValue& result, const std::vector<double>&) {
            TaggedValue_SetReal(&result, input.stick);
        };
        g_StandIns.answers["device_mouse_x"] = [this](CTaggedValue& result, const std::vector<double>&) {
            TaggedValue_SetReal(&result, input.mouseX);
        };
        g_StandIns.answers["device_mouse_y"] = [this](CTaggedValue& result, const std::vector<double>&) {
            TaggedValue_SetReal(&result, input.mouseY);
        };
        g_StandIns.answers["device_mouse_check_button_released"] = [this](CTaggedValue& result,
                                                                          const std::vector<double>&) {
            TaggedValue_SetReal(&result, input.mouseReleased ? 1 : 0);
        };
    }

    // The texts a drawing built-in was given at `argument`, in call order.
    static std::vector<std::string> TextsOf(const std::string& builtin, size_t argument) {
        std::vector<std::string> texts;
        for (const StandInCall& call : g_StandIns.Named(builtin)) {
            if (argument < call.texts.size()) texts.push_back(call.texts[argument]);
        }
        return texts;
    }
    // The sprite calls of draw_sprite_ext for one sprite.
    static std::vector<StandInCall> SpriteDraws(double sprite) {
        std::vector<StandInCall> draws;
        for (const StandInCall& call : g_StandIns.Named("draw_sprite_ext")) {
            if (!call.numbers.empty() && call.numbers[0] == sprite) draws.push_back(call);
        }
        return draws;
    }

    frontend::StepInput input;
};
