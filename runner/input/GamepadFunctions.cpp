/*
 * Lets game code query and configure the gamepads. Each built-in passes through Prepare, which
 * sets a default result, checks the argument count and looks up the pad; a null pad ends the call
 * with that default. Readings come from the values that Gamepad_Poll last stored, so two calls
 * between polls see the same state. Setters only write fields of the Gamepad, which later polls
 * and queries pick up. Pads exist only between Gamepad_Init and Gamepad_Quit; outside that span
 * every lookup yields null.
 */
#include <algorithm>

#include "code/ArgReaders.h"
#include "code/BuiltinFunctions.h"
#include "code/RuntimeError.h"
#include "core/Console.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"
#include "input/GamepadBackend.h"
#include "input/Gamepads.h"

namespace {

// Cleared again by Function_Gamepad_Register, so registering anew allows one more warning.
bool g_Warned = false;

// The once-per-run warning of the calls that need pad support.
void WarnWithoutSupport() {
    // Support is tested first, so the flag stays unset, and the warning available, for as long as
    // pads are supported.
    if (Gamepad_Supported() || g_Warned) return;
    g_Warned = true;
    g_NormalConsole->Output("!!!!! xinput1_3.dll not found. Gamepad support disabled\n");
}

bool EnoughArguments(int32_t argc, int32_t needed) {
    if (argc >= needed) return true;
    Code_Error_Report("Wrong number of arguments to function or script.", false);
    return false;
}

// The pad the first argument names, or null (an invalid pad: the default result).
Gamepad* PadArg(CTaggedValue* args) { return Gamepad_Get(DoubleToInt32Round(Arg_ReadReal(args, 0))); }

// Starts every built-in: the default result 0 and the argument count.
Gamepad* Prepare(CTaggedValue& result, int32_t argc, CTaggedValue* args, int32_t needed) {
    // Written before any check, so that a handler which returns early still leaves a valid number
    // behind.
    TaggedValue_SetReal(&result, 0.0);
    // With needed == 0 there is no first argument to read, so the lookup is skipped. Callers that
    // pass 0 ignore the null and set their own result.
    if (!EnoughArguments(argc, needed) || needed == 0) return nullptr;
    return PadArg(args);
}

float Number(CTaggedValue* args, int32_t index) { return static_cast<float>(Arg_ReadReal(args, index)); }

RUNNER_BUILTIN(F_GamepadIsSupported) {
    Prepare(result, argc, args, 0);
    TaggedValue_SetReal(&result, Gamepad_Supported() ? 1.0 : 0.0);
}
RUNNER_BUILTIN(F_GamepadGetDeviceCount) {
    Prepare(result, argc, args, 0);
    // Counts slots rather than attached pads: it is 4 even when nothing is plugged in.
    TaggedValue_SetReal(&result, kGamepadSlots);
}
RUNNER_BUILTIN(F_GamepadIsConnected) {
    Gamepad* pad = Prepare(result, argc, args, 1);
    if (pad != nullptr) TaggedValue_SetReal(&result, pad->connected ? 1.0 : 0.0);
}
RUNNER_BUILTIN(F_GamepadGetDescription) {
    Gamepad* pad = Prepare(result, argc, args, 1);
    // Always replaces the numeric default with a string, so an invalid pad gives empty text and
    // not 0.
    TaggedValue_SetString(&result, pad != nullptr ? pad->description : "");
}
RUNNER_BUILTIN(F_GamepadGetButtonThreshold) {
    Gamepad* pad = Prepare(result, argc, args, 1);
    if (pad != nullptr) TaggedValue_SetReal(&result, pad->threshold);
}
RUNNER_BUILTIN(F_GamepadSetButtonThreshold) {
    Gamepad* pad = Prepare(result, argc, args, 2);
    if (pad == nullptr) return;
    const float value = Number(args, 1);
    // Button values lie in 0 to 1, so the threshold is held to the same range. A value outside it
    // is reported and the old threshold stays.
    if (value < 0.0f || value > 1.0f) {
        Code_Error_Report("Button threshold is outside the accepted range", false);
        return;
    }
    pad->threshold = value;
}
RUNNER_BUILTIN(F_GamepadGetAxisDeadzone) {
    Gamepad* pad = Prepare(result, argc, args, 1);
    if (pad != nullptr) TaggedValue_SetReal(&result, pad->deadZone);
}
RUNNER_BUILTIN(F_GamepadSetAxisDeadzone) {
    Gamepad* pad = Prepare(result, argc, args, 2);
    if (pad == nullptr) return;
    const float value = Number(args, 1);
    // The limit of 1 keeps the divisor 1 - deadZone, used when an axis value is rescaled, from
    // going negative. A rejected value leaves the old dead zone in place.
    if (value < 0.0f || value > 1.0f) {
        Code_Error_Report("Axis dead zone is outside the accepted range", false);
        return;
    }
    pad->deadZone = value;
}
RUNNER_BUILTIN(F_GamepadButtonCount) {
    Gamepad* pad = Prepare(result, argc, args, 1);
    // A valid slot without a pad keeps the default 0, whatever count its record holds.
    if (pad != nullptr && pad->connected) TaggedValue_SetReal(&result, pad->buttonCount);
}
RUNNER_BUILTIN(F_GamepadAxisCount) {
    Gamepad* pad = Prepare(result, argc, args, 1);
    if (pad != nullptr && pad->connected) TaggedValue_SetReal(&result, pad->axisCount);
}

// The pad and the button slot of a button built-in, after the warning.
Gamepad* PrepareButton(CTaggedValue& result, int32_t argc, CTaggedValue* args, int32_t* slot) {
    Gamepad* pad = Prepare(result, argc, args, 2);
    // Comes before the null test, so the missing support is announced even when the pad index is
    // invalid.
    WarnWithoutSupport();
    if (pad == nullptr) return nullptr;
    *slot = Gamepad_ButtonSlot(DoubleToInt32Round(Arg_ReadReal(args, 1)));
    return pad;
}

RUNNER_BUILTIN(F_GamepadButtonCheck) {
    int32_t slot = 0;
    Gamepad* pad = PrepareButton(result, argc, args, &slot);
    if (pad == nullptr) return;
    // Buttons are compared as analogue values. With a threshold of 0.5, a trigger reading of 128
    // gives 128 / 256 = 0.5 and counts as down, while 127 gives about 0.496 and does not.
    TaggedValue_SetReal(&result, Gamepad_ButtonValue(*pad, slot, false) >= pad->threshold ? 1.0 : 0.0);
}
RUNNER_BUILTIN(F_GamepadButtonCheckPressed) {
    int32_t slot = 0;
    Gamepad* pad = PrepareButton(result, argc, args, &slot);
    if (pad == nullptr) return;
    // The edge lies between the last two polls and holds until the next one. Both values are
    // tested against the present threshold: a trigger resting at 0.6 gives no release when the
    // threshold is raised from 0.5 to 0.7, because both tests then fail.
    const bool now = Gamepad_ButtonValue(*pad, slot, false) >= pad->threshold;
    const bool before = Gamepad_ButtonValue(*pad, slot, true) >= pad->threshold;
    TaggedValue_SetReal(&result, now && !before ? 1.0 : 0.0);
}
RUNNER_BUILTIN(F_GamepadButtonCheckReleased) {
    int32_t slot = 0;
    Gamepad* pad = PrepareButton(result, argc, args, &slot);
    if (pad == nullptr) return;
    const bool now = Gamepad_ButtonValue(*pad, slot, false) >= pad->threshold;
    const bool before = Gamepad_ButtonValue(*pad, slot, true) >= pad->threshold;
    TaggedValue_SetReal(&result, !now && before ? 1.0 : 0.0);
}
RUNNER_BUILTIN(F_GamepadButtonValue) {
    int32_t slot = 0;
    Gamepad* pad = PrepareButton(result, argc, args, &slot);
    if (pad != nullptr) TaggedValue_SetReal(&result, Gamepad_ButtonValue(*pad, slot, false));
}
RUNNER_BUILTIN(F_GamepadAxisValue) {
    Gamepad* pad = Prepare(result, argc, args, 2);
    WarnWithoutSupport();
    if (pad == nullptr) return;
    // Translates the script's axis constant to an internal index, which may carry a flag that
    // reverses the sign.
    const int32_t index = Gamepad_AxisIndex(DoubleToInt32Round(Arg_ReadReal(args, 1)));
    TaggedValue_SetReal(&result, Gamepad_AxisValue(*pad, index));
}
RUNNER_BUILTIN(F_GamepadSetVibration) {
    Gamepad* pad = Prepare(result, argc, args, 3);
    WarnWithoutSupport();
    if (pad == nullptr) return;
    // Only stored here; Gamepad_Poll sends the speeds to a connected pad. The clamp matters there,
    // since the value is multiplied by 65535 and cast to 16 bits.
    pad->leftMotor = std::clamp(Number(args, 1), 0.0f, 1.0f);
    pad->rightMotor = std::clamp(Number(args, 2), 0.0f, 1.0f);
}
RUNNER_BUILTIN(F_GamepadSetColour) {
    Gamepad* pad = Prepare(result, argc, args, 2);
    WarnWithoutSupport();
    if (pad == nullptr) return;
    g_NormalConsole->Output("setting pad color to 0x%x\n", static_cast<unsigned>(Arg_ReadInt(args, 1)));
}

}  // namespace

void Function_Gamepad_Register() {
    g_Warned = false;
    // The number in each row equals the count its handler passes to Prepare, so the two must
    // change together.
    Code_Function_Register("gamepad_is_supported", &F_GamepadIsSupported, 0);
    Code_Function_Register("gamepad_get_device_count", &F_GamepadGetDeviceCount, 0);
    Code_Function_Register("gamepad_is_connected", &F_GamepadIsConnected, 1);
    Code_Function_Register("gamepad_get_description", &F_GamepadGetDescription, 1);
    Code_Function_Register("gamepad_get_button_threshold", &F_GamepadGetButtonThreshold, 1);
    Code_Function_Register("gamepad_set_button_threshold", &F_GamepadSetButtonThreshold, 2);
    Code_Function_Register("gamepad_get_axis_deadzone", &F_GamepadGetAxisDeadzone, 1);
    Code_Function_Register("gamepad_set_axis_deadzone", &F_GamepadSetAxisDeadzone, 2);
    Code_Function_Register("gamepad_button_count", &F_GamepadButtonCount, 1);
    Code_Function_Register("gamepad_axis_count", &F_GamepadAxisCount, 1);
    Code_Function_Register("gamepad_button_check", &F_GamepadButtonCheck, 2);
    Code_Function_Register("gamepad_button_check_pressed", &F_GamepadButtonCheckPressed, 2);
    Code_Function_Register("gamepad_button_check_released", &F_GamepadButtonCheckReleased, 2);
    Code_Function_Register("gamepad_button_value", &F_GamepadButtonValue, 2);
    Code_Function_Register("gamepad_axis_value", &F_GamepadAxisValue, 2);
    Code_Function_Register("gamepad_set_vibration", &F_GamepadSetVibration, 3);
    // Both spellings share one handler.
    Code_Function_Register("gamepad_set_color", &F_GamepadSetColour, 2);
    Code_Function_Register("gamepad_set_colour", &F_GamepadSetColour, 2);
}
