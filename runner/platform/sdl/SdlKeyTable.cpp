/*
 * Maps an SDL key to a virtual-key code by trying rules in a fixed order, where the first match
 * wins: the letter or digit the layout types, the function key ranges, the table of positions, and
 * last the position of a letter or digit key. It keeps no state. Both the event pump and key
 * injection rely on it, and injection searches it backwards for a scancode, so a changed mapping
 * shows in both directions.
 */
#include "platform/sdl/SdlKeyTable.h"

#include "platform/VirtualKeys.h"

namespace {

using namespace VirtualKey;

// Several scancodes may share one virtual key. The extended flag tells Return from keypad Enter
// and left from right Control or Alt, but both Shift rows have it false, so their side can be told
// only from the scancode.
struct ScancodeRow {
    SDL_Scancode scancode;
    int32_t virtualKey;
    bool extended;
};

// Keys found by position; letters and digits go by what the layout types.
constexpr ScancodeRow kScancodeRows[] = {
    {SDL_SCANCODE_BACKSPACE, kBack, false},
    {SDL_SCANCODE_TAB, kTab, false},
    {SDL_SCANCODE_RETURN, kReturn, false},
    {SDL_SCANCODE_KP_ENTER, kReturn, true},
    {SDL_SCANCODE_LSHIFT, kShift, false},
    {SDL_SCANCODE_RSHIFT, kShift, false},
    {SDL_SCANCODE_LCTRL, kControl, false},
    {SDL_SCANCODE_RCTRL, kControl, true},
    {SDL_SCANCODE_LALT, kAlt, false},
    {SDL_SCANCODE_RALT, kAlt, true},
    {SDL_SCANCODE_PAUSE, kPause, false},
    {SDL_SCANCODE_CAPSLOCK, kCapital, false},
    {SDL_SCANCODE_ESCAPE, kEscape, false},
    {SDL_SCANCODE_SPACE, kSpace, false},
    {SDL_SCANCODE_PAGEUP, kPrior, true},
    {SDL_SCANCODE_PAGEDOWN, kNext, true},
    {SDL_SCANCODE_END, kEnd, true},
    {SDL_SCANCODE_HOME, kHome, true},
    {SDL_SCANCODE_LEFT, kLeft, true},
    {SDL_SCANCODE_UP, kUp, true},
    {SDL_SCANCODE_RIGHT, kRight, true},
    {SDL_SCANCODE_DOWN, kDown, true},
    {SDL_SCANCODE_PRINTSCREEN, kPrintScreen, true},
    {SDL_SCANCODE_INSERT, kInsert, true},
    {SDL_SCANCODE_DELETE, kDelete, true},
    {SDL_SCANCODE_LGUI, kLeftWin, true},
    {SDL_SCANCODE_RGUI, kRightWin, true},
    {SDL_SCANCODE_APPLICATION, kApps, true},
    {SDL_SCANCODE_KP_0, kNumpad0, false},
    {SDL_SCANCODE_KP_1, kNumpad0 + 1, false},
    {SDL_SCANCODE_KP_2, kNumpad0 + 2, false},
    {SDL_SCANCODE_KP_3, kNumpad0 + 3, false},
    {SDL_SCANCODE_KP_4, kNumpad0 + 4, false},
    {SDL_SCANCODE_KP_5, kNumpad0 + 5, false},
    {SDL_SCANCODE_KP_6, kNumpad0 + 6, false},
    {SDL_SCANCODE_KP_7, kNumpad0 + 7, false},
    {SDL_SCANCODE_KP_8, kNumpad0 + 8, false},
    {SDL_SCANCODE_KP_9, kNumpad0 + 9, false},
    {SDL_SCANCODE_KP_MULTIPLY, kMultiply, false},
    {SDL_SCANCODE_KP_PLUS, kAdd, false},
    {SDL_SCANCODE_KP_MINUS, kSubtract, false},
    {SDL_SCANCODE_KP_PERIOD, kDecimal, false},
    {SDL_SCANCODE_KP_DIVIDE, kDivide, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, kNumLock, true},
    {SDL_SCANCODE_SCROLLLOCK, kScroll, false},
    {SDL_SCANCODE_SEMICOLON, kOem1, false},
    {SDL_SCANCODE_EQUALS, kOemPlus, false},
    {SDL_SCANCODE_COMMA, kOemComma, false},
    {SDL_SCANCODE_MINUS, kOemMinus, false},
    {SDL_SCANCODE_PERIOD, kOemPeriod, false},
    {SDL_SCANCODE_SLASH, kOem2, false},
    {SDL_SCANCODE_GRAVE, kOem3, false},
    {SDL_SCANCODE_LEFTBRACKET, kOem4, false},
    {SDL_SCANCODE_BACKSLASH, kOem5, false},
    {SDL_SCANCODE_RIGHTBRACKET, kOem6, false},
    {SDL_SCANCODE_APOSTROPHE, kOem7, false},
    {SDL_SCANCODE_NONUSBACKSLASH, kOem102, false},
};

}  // namespace

SdlKeyMapping SdlKeyTable_Map(SDL_Scancode scancode, SDL_Keycode keycode) {
    // Keycodes of letters are lower case, virtual keys upper case. On a French layout the key at
    // SDL_SCANCODE_Q types 'a' and so gives 'A'.
    if (keycode >= 'a' && keycode <= 'z') return {static_cast<int32_t>(keycode - 'a' + 'A'), false};
    // Keypad keys are kept out so that they reach their kNumpad0 rows. SDL places KP_0 right after
    // KP_9, so the range from KP_1 to KP_0 covers all ten.
    if (keycode >= '0' && keycode <= '9' && !(scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0)) {
        return {static_cast<int32_t>(keycode), false};
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return {kF1 + (scancode - SDL_SCANCODE_F1), false};
    // SDL numbers F13 to F24 in a separate run from F1 to F12, hence the second offset: F13 gives
    // kF1 + 12 and F24 gives kF1 + 23.
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) {
        return {kF1 + 12 + (scancode - SDL_SCANCODE_F13), false};
    }
    for (const ScancodeRow& row : kScancodeRows) {
        if (row.scancode == scancode) return {row.virtualKey, row.extended};
    }
    // A letter or digit key whose layout types something else: by position.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return {'A' + (scancode - SDL_SCANCODE_A), false};
    // On a French layout the key at SDL_SCANCODE_1 types '&' and ends up here as '1'. SDL orders
    // the digits 1 to 9 and then 0, so zero needs its own test.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return {'1' + (scancode - SDL_SCANCODE_1), false};
    if (scancode == SDL_SCANCODE_0) return {'0', false};
    return {0, false};
}
