// Keys the game sends to the system become SDL key events, which come back
// through the backend's own pump like typed keys.
#include "platform/sdl/SdlKeyInjection.h"

#include <SDL.h>

#include "platform/KeyInjection.h"
#include "platform/PlatformWindow.h"
#include "platform/sdl/SdlEvents.h"
#include "platform/sdl/SdlKeyTable.h"

namespace {

// The first scancode the key table maps to the virtual key.
SDL_Scancode ScancodeOf(int32_t virtualKey) {
    for (int code = SDL_SCANCODE_A; code < SDL_NUM_SCANCODES; ++code) {
        const auto scancode = static_cast<SDL_Scancode>(code);
        if (SdlKeyTable_Map(scancode, SDL_GetKeyFromScancode(scancode)).virtualKey == virtualKey) return scancode;
    }
    return SDL_SCANCODE_UNKNOWN;
}

void SendKey(int32_t virtualKey, bool down) {
    const SDL_Scancode scancode = SDL_WasInit(SDL_INIT_EVENTS) != 0 ? ScancodeOf(virtualKey) : SDL_SCANCODE_UNKNOWN;
    if (scancode == SDL_SCANCODE_UNKNOWN) {
        // No SDL events (or no key for the code): the message goes straight in.
        Window_Proc(WindowMessage{down ? WindowMessageKind::KeyDown : WindowMessageKind::KeyUp, virtualKey, 0});
        return;
    }
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    event.key.keysym.mod = static_cast<Uint16>(SDL_GetModState());
    SDL_PushEvent(&event);
}

bool NumLockOn() { return (SDL_GetModState() & KMOD_NUM) != 0; }

// The side-specific and generic modifier codes come from the pump's record;
// every other key from SDL's keyboard state.
bool HeldNow(int32_t virtualKey) {
    if (SdlEvents_KeyHeld(virtualKey)) return true;
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return false;
    const SDL_Scancode scancode = ScancodeOf(virtualKey);
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    return scancode != SDL_SCANCODE_UNKNOWN && scancode < count && state[scancode] != 0;
}

}  // namespace

void SdlKeyInjection_Install() { g_KeyInjection = KeyInjection{&SendKey, &NumLockOn, &HeldNow}; }
