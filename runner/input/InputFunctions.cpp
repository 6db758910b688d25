/*
 * Connects script-visible names to the input layer: a handler turns its tagged arguments into
 * integers, asks the input state, joystick source or key injection, and writes a real or a string
 * into the result. The keyboard and mouse checks read the current copy, which Input_Update
 * refreshes, so messages pumped in mid-step do not show in them until the next update. The clear
 * and wait handlers pump the message queue themselves, and the waits poll the pending copy because
 * their loops run no update. The registration functions at the end bind the handlers to names,
 * some under two sets of names.
 */
#include "input/InputFunctions.h"

#include <cmath>

#include "code/ArgReaders.h"
#include "code/BuiltinFunctions.h"
#include "code/RuntimeError.h"
#include "core/HookCensus.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"
#include "core/Timer.h"
#include "input/InputState.h"
#include "input/Joysticks.h"
#include "input/ViewTransform.h"
#include "platform/KeyInjection.h"
#include "platform/PlatformWindow.h"
#include "platform/VirtualKeys.h"

// Holds a null pump until one is installed; Pump() then falls back to the window's own message
// pump.
InputPumpServices g_InputPumpServices;
HOOK_CENSUS_TABLE(g_InputPumpServices, "input.InputPumpServices", pump);

namespace {

// Sleep between two pumps of a wait loop: a key or button is noticed about 50 ms late at worst,
// and the loop does not spin in the meantime.
constexpr int32_t kWaitStepMs = 50;
bool g_DoubleClickEnabled = false;

// An installed pump replaces Window_PumpMessages rather than running beside it. The wait loops
// take true as the order to stop.
bool Pump() { return g_InputPumpServices.pump != nullptr ? g_InputPumpServices.pump() : Window_PumpMessages(); }

void SetBool(CTaggedValue& result, bool value) { TaggedValue_SetReal(&result, value ? 1.0 : 0.0); }

// The argument as the nearest integer (0 when missing).
int32_t RoundedArg(int32_t argc, const CTaggedValue* args, int32_t index) {
    // A missing argument becomes 0, which the queries below read as "no key" or "no button", and
    // the device built-ins as device 0.
    if (index >= argc) return 0;
    return DoubleToInt32Round(Arg_ReadReal(args, index));
}

// keyboard_check on one of the three arrays: 0 no key, 1 any key, 2-255 the key.
bool KeyQuery(bool (*entry)(int32_t), int32_t key) {
    // Codes 0 and 1 are questions about the whole array, so they are answered before the range
    // check. With only key 65 down, code 1 gives true and code 0 gives false.
    if (key == 0 || key == 1) {
        bool any = false;
        for (int32_t k = 0; k < kInputKeys && !any; ++k) any = entry(k);
        return key == 1 ? any : !any;
    }
    // A code below 2 or past the array is plainly "not down", not an error.
    return key >= 2 && key < kInputKeys && entry(key);
}

// mouse_check_button on one of the three arrays: -1 any, 0 none, 1-3 the button.
bool ButtonQuery(bool (*entry)(int32_t, int32_t), int32_t device, int32_t button) {
    // An invalid device makes each entry false, so on device -1 the "any" question gives false and
    // the "none" question gives true.
    if (button == -1 || button == 0) {
        bool any = false;
        for (int32_t b = 1; b <= kInputButtons; ++b) any = any || entry(b, device);
        return button == -1 ? any : !any;
    }
    // The entry function checks the button and device ranges itself, so a number such as 7 simply
    // yields false.
    return entry(button, device);
}

// Gives 1 only while the toggle is on and the key itself is up; during the press the answer is 0
// whatever the toggle says.
RUNNER_BUILTIN(F_KeyboardGetNumlock) {
    SetBool(result, KeyInjection_NumLockOn() && !KeyInjection_HeldNow(VirtualKey::kNumLock));
}
RUNNER_BUILTIN(F_KeyboardSetNumlock) {
    const bool wanted = argc > 0 && Arg_ReadReal(args, 0) >= 0.5;
    // The key flips the toggle, so sending it when the state already matches would switch it the
    // wrong way.
    if (wanted == KeyInjection_NumLockOn()) return;
    // Down and up make one full keystroke, hence one flip; without the release the key would stay
    // held.
    KeyInjection_Send(VirtualKey::kNumLock, true);
    KeyInjection_Send(VirtualKey::kNumLock, false);
}
RUNNER_BUILTIN(F_KeyboardKeyPress) { KeyInjection_Send(RoundedArg(argc, args, 0), true); }
RUNNER_BUILTIN(F_KeyboardKeyRelease) { KeyInjection_Send(RoundedArg(argc, args, 0), false); }
// The map is applied when a key message arrives, not when a check is made: after mapping 65 to 66,
// pressing 65 sets entry 66, and keyboard_check must ask for 66.
RUNNER_BUILTIN(F_KeyboardSetMap) { Input_SetKeyMap(RoundedArg(argc, args, 0), RoundedArg(argc, args, 1)); }
RUNNER_BUILTIN(F_KeyboardGetMap) { TaggedValue_SetReal(&result, Input_MapKey(RoundedArg(argc, args, 0))); }
RUNNER_BUILTIN(F_KeyboardUnsetMap) { Input_ResetKeyMap(); }
RUNNER_BUILTIN(F_KeyboardCheck) { SetBool(result, KeyQuery(&Input_KeyDown, RoundedArg(argc, args, 0))); }
RUNNER_BUILTIN(F_KeyboardCheckPressed) { SetBool(result, KeyQuery(&Input_KeyPressed, RoundedArg(argc, args, 0))); }
RUNNER_BUILTIN(F_KeyboardCheckReleased) { SetBool(result, KeyQuery(&Input_KeyReleased, RoundedArg(argc, args, 0))); }
// Asks for the key's state at this moment, past the current copy and the key map. Codes 0 and 1
// have no special meaning here, and the argument is truncated, not rounded: 65.9 asks for key 65,
// where keyboard_check would ask for 66.
RUNNER_BUILTIN(F_KeyboardCheckDirect) {
    const int32_t key = argc > 0 ? static_cast<int32_t>(std::trunc(Arg_ReadReal(args, 0))) : 0;
    SetBool(result, key >= 0 && key < kInputKeys && KeyInjection_HeldNow(key));
}

RUNNER_BUILTIN(F_MouseCheckButton) { SetBool(result, ButtonQuery(&Input_MouseDown, 0, RoundedArg(argc, args, 0))); }
RUNNER_BUILTIN(F_MouseCheckButtonPressed) {
    SetBool(result, ButtonQuery(&Input_MousePressed, 0, RoundedArg(argc, args, 0)));
}
RUNNER_BUILTIN(F_MouseCheckButtonReleased) {
    SetBool(result, ButtonQuery(&Input_MouseReleased, 0, RoundedArg(argc, args, 0)));
}
RUNNER_BUILTIN(F_MouseWheelUp) { SetBool(result, Input_WheelUp(0)); }
RUNNER_BUILTIN(F_MouseWheelDown) { SetBool(result, Input_WheelDown(0)); }

// The joystick's capabilities or position; false when it cannot be read.
bool JoystickCapsOf(int32_t argc, const CTaggedValue* args, JoystickCaps* caps) {
    // There may be no source at all. On false the caller must not rely on the struct, which may
    // not have been filled.
    IJoystickSource* source = Joysticks_Source();
    return source != nullptr && source->Caps(Joystick_IndexOf(RoundedArg(argc, args, 0)), caps);
}
bool JoystickPositionOf(int32_t argc, const CTaggedValue* args, JoystickPosition* position) {
    IJoystickSource* source = Joysticks_Source();
    return source != nullptr && source->Position(Joystick_IndexOf(RoundedArg(argc, args, 0)), position);
}

// A stick exists when its position can be read right now; its capabilities are not consulted.
RUNNER_BUILTIN(F_JoystickExists) {
    JoystickPosition position;
    SetBool(result, JoystickPositionOf(argc, args, &position));
}
// Only the first two axes decide the direction; 101 is the fixed answer for a stick that cannot be
// read.
RUNNER_BUILTIN(F_JoystickDirection) {
    JoystickPosition position;
    const bool read = JoystickPositionOf(argc, args, &position);
    TaggedValue_SetReal(&result, read ? Joystick_Direction(position.axis[0], position.axis[1]) : 101);
}
RUNNER_BUILTIN(F_JoystickName) {
    JoystickCaps caps;
    TaggedValue_SetString(&result, JoystickCapsOf(argc, args, &caps) ? caps.name.c_str() : "");
}
RUNNER_BUILTIN(F_JoystickAxes) {
    JoystickCaps caps;
    TaggedValue_SetReal(&result, JoystickCapsOf(argc, args, &caps) ? caps.axes : 0);
}
RUNNER_BUILTIN(F_JoystickButtons) {
    JoystickCaps caps;
    TaggedValue_SetReal(&result, JoystickCapsOf(argc, args, &caps) ? caps.buttons : 0);
}
RUNNER_BUILTIN(F_JoystickHasPov) {
    JoystickCaps caps;
    SetBool(result, JoystickCapsOf(argc, args, &caps) && caps.hasHat);
}
RUNNER_BUILTIN(F_JoystickCheckButton) {
    JoystickPosition position;
    const int32_t button = RoundedArg(argc, args, 1);
    // Buttons count from 1 and bits from 0, so button 5 tests bit 4. The range check comes first
    // because it keeps the shift within 0-31; a missing button argument arrives as 0 and gives
    // false.
    const bool read = button >= 1 && button <= 32 && JoystickPositionOf(argc, args, &position);
    SetBool(result, read && ((position.buttons >> (button - 1)) & 1u) != 0);
}
// One body for six built-ins; Axis indexes JoystickPosition::axis. The raw value is scaled around
// 32767: 0 gives -1, 32767 gives 0 and 65534 gives 1. An unreadable stick gives 0, the same as a
// centred axis.
template <int Axis>
RUNNER_BUILTIN(F_JoystickAxis) {
    JoystickPosition position;
    const bool read = JoystickPositionOf(argc, args, &position);
    TaggedValue_SetReal(&result, read ? position.axis[Axis] / 32767.0 - 1.0 : 0.0);
}
RUNNER_BUILTIN(F_JoystickPov) {
    JoystickPosition position;
    const bool read = JoystickPositionOf(argc, args, &position);
    // A hat value outside 0-36000 counts as centred and gives -1, as does an unreadable stick.
    // Within the range it is divided by 100, so 9000 becomes 90.
    const bool centred = !read || position.hat < 0 || position.hat > 36000;
    TaggedValue_SetReal(&result, centred ? -1.0 : position.hat / 100.0);
}

RUNNER_BUILTIN(F_KeyboardClear) {
    // Pumping first brings messages still in the queue into the pending copy, so the clear removes
    // them too; otherwise an older key-down would arrive after the clear and appear in the next
    // update.
    Pump();
    Input_ClearKey(RoundedArg(argc, args, 0));
}
RUNNER_BUILTIN(F_MouseClear) {
    Pump();
    const int32_t button = RoundedArg(argc, args, 0);
    // Only -1 means each button; 0 falls through to Input_ClearMouseButton, which ignores it.
    if (button == -1) {
        for (int32_t b = 1; b <= kInputButtons; ++b) Input_ClearMouseButton(b, 0);
    } else {
        Input_ClearMouseButton(button, 0);
    }
}
RUNNER_BUILTIN(F_IoClear) {
    Pump();
    Input_ClearAll();
}
// Fills the pending copy only: this body does no copying, so the checks see the new events after
// the next update.
RUNNER_BUILTIN(F_IoHandle) { Pump(); }
RUNNER_BUILTIN(F_DeviceMouseDbclickEnable) { g_DoubleClickEnabled = argc > 0 && Arg_ReadReal(args, 0) > 0.5; }

// Waits until the window procedure records a key (or a button); a quit message
// ends the wait with 0, so a closed window never hangs the game.
RUNNER_BUILTIN(F_KeyboardWait) {
    // Zeroes the last key in both copies so that a key from an earlier step cannot end the wait. A
    // key-down still in the message queue does end it, since the pump comes afterwards.
    Input_SetLastKey(0);
    bool quit = Pump();
    while (!quit && Input_PendingLastKey() == 0) {
        Thread_Sleep(kWaitStepMs);
        quit = Pump();
    }
    // The pending value is returned because the current last key is still 0 until the next update.
    TaggedValue_SetReal(&result, quit ? 0 : Input_PendingLastKey());
}
RUNNER_BUILTIN(F_MouseWait) {
    // The ordinary setter refuses button 0 and leaves the pending copy alone, so the wait needs
    // this separate reset.
    Input_ForgetLastButton();
    bool quit = Pump();
    while (!quit && Input_PendingLastButton() == 0) {
        Thread_Sleep(kWaitStepMs);
        quit = Pump();
    }
    TaggedValue_SetReal(&result, quit ? 0 : Input_PendingLastButton());
}
// Does nothing and leaves the result untouched; it is registered so that the name can be called.
RUNNER_BUILTIN(F_BrowserInputCapture) {}

int32_t DeviceArg(int32_t argc, const CTaggedValue* args) { return RoundedArg(argc, args, 0); }

// The device comes first and the button second, while mouse_check_button takes the button alone
// and uses device 0.
RUNNER_BUILTIN(F_DeviceMouseCheckButton) {
    SetBool(result, ButtonQuery(&Input_MouseDown, DeviceArg(argc, args), RoundedArg(argc, args, 1)));
}
RUNNER_BUILTIN(F_DeviceMouseCheckButtonPressed) {
    SetBool(result, ButtonQuery(&Input_MousePressed, DeviceArg(argc, args), RoundedArg(argc, args, 1)));
}
RUNNER_BUILTIN(F_DeviceMouseCheckButtonReleased) {
    SetBool(result, ButtonQuery(&Input_MouseReleased, DeviceArg(argc, args), RoundedArg(argc, args, 1)));
}
RUNNER_BUILTIN(F_DeviceMouseX) { TaggedValue_SetReal(&result, Input_MouseRoomX(DeviceArg(argc, args))); }
RUNNER_BUILTIN(F_DeviceMouseY) { TaggedValue_SetReal(&result, Input_MouseRoomY(DeviceArg(argc, args))); }
RUNNER_BUILTIN(F_DeviceMouseRawX) { TaggedValue_SetReal(&result, Input_MouseClientX(DeviceArg(argc, args))); }
RUNNER_BUILTIN(F_DeviceMouseRawY) { TaggedValue_SetReal(&result, Input_MouseClientY(DeviceArg(argc, args))); }

// Exactly one number, else the non-fatal report.
bool OneNumber(int32_t argc, const CTaggedValue* args, const char* message) {
    // The count is tested first, so args[0] is not read in an empty call. On false the callers
    // return without writing the result.
    if (argc == 1 && Arg_NumberOf(args[0]).has_value()) return true;
    Code_Error_Report(message, false);
    return false;
}
RUNNER_BUILTIN(F_DeviceMouseXToGui) {
    if (!OneNumber(argc, args, "Too few arguments to device_mouse_x_to_gui()")) return;
    TaggedValue_SetReal(&result, Input_MouseGuiX(DeviceArg(argc, args)));
}
RUNNER_BUILTIN(F_DeviceMouseYToGui) {
    if (!OneNumber(argc, args, "Too few arguments to device_mouse_y_to_gui()")) return;
    TaggedValue_SetReal(&result, Input_MouseGuiY(DeviceArg(argc, args)));
}

}  // namespace

void RegisterInputInteractionFunctions() {
    Code_Function_Register("keyboard_get_numlock", &F_KeyboardGetNumlock, 0);
    Code_Function_Register("keyboard_set_numlock", &F_KeyboardSetNumlock, 1);
    Code_Function_Register("keyboard_key_press", &F_KeyboardKeyPress, 1);
    Code_Function_Register("keyboard_key_release", &F_KeyboardKeyRelease, 1);
    Code_Function_Register("keyboard_set_map", &F_KeyboardSetMap, 2);
    Code_Function_Register("keyboard_get_map", &F_KeyboardGetMap, 1);
    Code_Function_Register("keyboard_unset_map", &F_KeyboardUnsetMap, 0);
    Code_Function_Register("keyboard_check", &F_KeyboardCheck, 1);
    Code_Function_Register("keyboard_check_pressed", &F_KeyboardCheckPressed, 1);
    Code_Function_Register("keyboard_check_released", &F_KeyboardCheckReleased, 1);
    Code_Function_Register("keyboard_check_direct", &F_KeyboardCheckDirect, 1);
    Code_Function_Register("mouse_check_button", &F_MouseCheckButton, 1);
    Code_Function_Register("mouse_check_button_pressed", &F_MouseCheckButtonPressed, 1);
    Code_Function_Register("mouse_check_button_released", &F_MouseCheckButtonReleased, 1);
    Code_Function_Register("mouse_wheel_up", &F_MouseWheelUp, 0);
    Code_Function_Register("mouse_wheel_down", &F_MouseWheelDown, 0);
    Code_Function_Register("joystick_exists", &F_JoystickExists, 1);
    Code_Function_Register("joystick_direction", &F_JoystickDirection, 1);
    Code_Function_Register("joystick_name", &F_JoystickName, 1);
    Code_Function_Register("joystick_axes", &F_JoystickAxes, 1);
    Code_Function_Register("joystick_buttons", &F_JoystickButtons, 1);
    Code_Function_Register("joystick_has_pov", &F_JoystickHasPov, 1);
    Code_Function_Register("joystick_check_button", &F_JoystickCheckButton, 2);
    // The template index picks the stick axis behind each name, so these six lines must keep step
    // with the order of JoystickPosition::axis.
    Code_Function_Register("joystick_xpos", &F_JoystickAxis<0>, 1);
    Code_Function_Register("joystick_ypos", &F_JoystickAxis<1>, 1);
    Code_Function_Register("joystick_zpos", &F_JoystickAxis<2>, 1);
    Code_Function_Register("joystick_rpos", &F_JoystickAxis<3>, 1);
    Code_Function_Register("joystick_upos", &F_JoystickAxis<4>, 1);
    Code_Function_Register("joystick_vpos", &F_JoystickAxis<5>, 1);
    Code_Function_Register("joystick_pov", &F_JoystickPov, 1);
    Code_Function_Register("keyboard_clear", &F_KeyboardClear, 1);
    Code_Function_Register("mouse_clear", &F_MouseClear, 1);
    Code_Function_Register("io_clear", &F_IoClear, 0);
    Code_Function_Register("io_handle", &F_IoHandle, 0);
    Code_Function_Register("device_mouse_dbclick_enable", &F_DeviceMouseDbclickEnable, 1);
    Code_Function_Register("keyboard_wait", &F_KeyboardWait, 0);
    Code_Function_Register("mouse_wait", &F_MouseWait, 0);
    Code_Function_Register("browser_input_capture", &F_BrowserInputCapture, 1);
}

// These names share the handlers of the device_mouse_* names, so a change to one of those handlers
// changes both sets. The two to_gui handlers have no name here.
void RegisterQuiloMouseFunctions() {
    Code_Function_Register("Quilo_MouseCheckButton", &F_DeviceMouseCheckButton, 2);
    Code_Function_Register("Quilo_MouseCheckButtonPressed", &F_DeviceMouseCheckButtonPressed, 2);
    Code_Function_Register("Quilo_MouseCheckButtonReleased", &F_DeviceMouseCheckButtonReleased, 2);
    Code_Function_Register("Quilo_MouseX", &F_DeviceMouseX, 1);
    Code_Function_Register("Quilo_MouseY", &F_DeviceMouseY, 1);
    Code_Function_Register("Quilo_MouseXRaw", &F_DeviceMouseRawX, 1);
    Code_Function_Register("Quilo_MouseYRaw", &F_DeviceMouseRawY, 1);
}

void RegisterDeviceMouseFunctions() {
    Code_Function_Register("device_mouse_check_button", &F_DeviceMouseCheckButton, 2);
    Code_Function_Register("device_mouse_check_button_pressed", &F_DeviceMouseCheckButtonPressed, 2);
    Code_Function_Register("device_mouse_check_button_released", &F_DeviceMouseCheckButtonReleased, 2);
    Code_Function_Register("device_mouse_x", &F_DeviceMouseX, 1);
    Code_Function_Register("device_mouse_y", &F_DeviceMouseY, 1);
    Code_Function_Register("device_mouse_raw_x", &F_DeviceMouseRawX, 1);
    Code_Function_Register("device_mouse_raw_y", &F_DeviceMouseRawY, 1);
    Code_Function_Register("device_mouse_x_to_gui", &F_DeviceMouseXToGui, 1);
    Code_Function_Register("device_mouse_y_to_gui", &F_DeviceMouseYToGui, 1);
}
