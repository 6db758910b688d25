// The one table from SDL keys to virtual-key codes.
#include <gtest/gtest.h>

#include "platform/VirtualKeys.h"
#include "platform/sdl/SdlKeyTable.h"

namespace {

// Feeds pairs of scancode and keycode through the mapping and compares the virtual-key code and
// the extended flag. The rows show which input decides: a letter follows the keycode, so the Q
// position typing an a gives 65, while the 1 position typing an ampersand still gives 49. Left and
// right Ctrl share code 17 and left and right Alt share 18, with the flag set for the right one.
// The same flag parts the keypad's Enter from the main one, both 13.
TEST(SdlKeyTable, KeysMapToTheirVirtualKeyCodes) {
    const struct {
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        // Zero stands for a key that has no virtual-key code, as in the Mute row.
        int32_t virtualKey;
        // Both Shift rows expect false, so this flag cannot tell the two Shift keys apart.
        bool extended;
    } cases[] = {
        {SDL_SCANCODE_A, SDLK_a, 'A', false},
        {SDL_SCANCODE_Q, SDLK_a, 'A', false},  // the layout decides what a letter key is
        {SDL_SCANCODE_Z, SDLK_z, 'Z', false},
        {SDL_SCANCODE_1, SDLK_1, '1', false},
        {SDL_SCANCODE_0, SDLK_0, '0', false},
        {SDL_SCANCODE_1, SDLK_AMPERSAND, '1', false},  // a digit key typing a symbol goes by position
        {SDL_SCANCODE_KP_0, SDLK_KP_0, 96, false},
        {SDL_SCANCODE_KP_9, SDLK_KP_9, 105, false},
        {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, 106, false},
        {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 107, false},
        {SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, 109, false},
        {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 110, false},
        {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, 111, true},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 13, true},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, 13, false},
        {SDL_SCANCODE_F1, SDLK_F1, 112, false},
        {SDL_SCANCODE_F12, SDLK_F12, 123, false},
        {SDL_SCANCODE_F13, SDLK_F13, 124, false},
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 16, false},
        {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 16, false},
        {SDL_SCANCODE_LCTRL, SDLK_LCTRL, 17, false},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, 17, true},
        {SDL_SCANCODE_LALT, SDLK_LALT, 18, false},
        {SDL_SCANCODE_RALT, SDLK_RALT, 18, true},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, 37, true},
        {SDL_SCANCODE_DOWN, SDLK_DOWN, 40, true},
        {SDL_SCANCODE_DELETE, SDLK_DELETE, 46, true},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, 32, false},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 27, false},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 8, false},
        {SDL_SCANCODE_TAB, SDLK_TAB, 9, false},
        {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 186, false},
        {SDL_SCANCODE_EQUALS, SDLK_EQUALS, 187, false},
        {SDL_SCANCODE_COMMA, SDLK_COMMA, 188, false},
        {SDL_SCANCODE_MINUS, SDLK_MINUS, 189, false},
        {SDL_SCANCODE_PERIOD, SDLK_PERIOD, 190, false},
        {SDL_SCANCODE_SLASH, SDLK_SLASH, 191, false},
        {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, 192, false},
        {SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, 219, false},
        {SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, 220, false},
        {SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, 221, false},
        {SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, 222, false},
        {SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, 226, false},
        {SDL_SCANCODE_PAUSE, SDLK_PAUSE, 19, false},
        {SDL_SCANCODE_MUTE, SDLK_MUTE, 0, false},
    };
    for (const auto& c : cases) {
        const SdlKeyMapping mapping = SdlKeyTable_Map(c.scancode, c.keycode);
        // A failed EXPECT lets the loop go on, so one wrong row does not hide the later ones. The
        // name tells which key failed, though the two rows for the 1 key print the same name.
        EXPECT_EQ(mapping.virtualKey, c.virtualKey) << SDL_GetScancodeName(c.scancode);
        EXPECT_EQ(mapping.extended, c.extended) << SDL_GetScancodeName(c.scancode);
    }
}

}  // namespace
