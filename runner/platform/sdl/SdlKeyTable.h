// The one table from SDL keys to virtual-key codes (the codes saved games store).
#pragma once

#include <SDL.h>

#include <cstdint>

struct SdlKeyMapping {
    int32_t virtualKey;  // 0: the key has no code
    bool extended;       // the extended-key bit of the key data
};

SdlKeyMapping SdlKeyTable_Map(SDL_Scancode scancode, SDL_Keycode keycode);
