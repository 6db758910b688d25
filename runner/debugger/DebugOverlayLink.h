// What the debug overlay and the audio debug views get from the world: the
// mouse of device 0, the room's size, the panel's game line, the audio views
// and the canvas they draw on. And the on-screen virtual keys drawn in screen
// space with the overlay's begin and end.
#pragma once

#include <cstddef>
#include <cstdint>

// The overlay's host (the app's wiring installs these): device 0's mouse in
// window pixels when its left button was released in this frame; the room's
// size, or the first view's port when views are on and it is visible.
bool DebugOverlayLink_LeftReleased(int32_t* x, int32_t* y);
void DebugOverlayLink_GameSize(int32_t* width, int32_t* height);
// The panel's second line: "Game : <name> v<major>.<minor>"; false without a game header.
bool DebugOverlayLink_GameLine(char* out, size_t capacity);

// The audio views' canvas: outlined white text and the window's client size.
int32_t DebugOverlayLink_OutlinedText(float x, float y, const char* text);
void DebugOverlayLink_WindowSize(int32_t* width, int32_t* height);

// Draws the visible virtual keys as opaque white rectangles over the window.
void VirtualKey_Draw();
