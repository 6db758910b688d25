// Turning SDL events into window messages: the part of the message pump that
// tests drive with pushed events.
#pragma once

#include <SDL.h>

#include <cstdint>

// Feeds the messages an event stands for to the window procedure; true when
// the event is a quit.
bool SdlEvents_Dispatch(const SDL_Event& event);
// Whether a key (a side-specific virtual-key code: 160..165) is held, as the
// key events dispatched so far say.
bool SdlEvents_KeyHeld(int32_t virtualKey);
void SdlEvents_Reset();
