// What the debug overlay and the audio debug views get from the world: the
// mouse of device 0, the room's size, the panel's game line, the audio views
// and the canvas they draw on. And the on-screen virtual keys drawn in screen
// space with the overlay's begin and end.
#pragma once

#include <cstddef>
#include <cstdint>

// Installs the overlay's host and the audio views' canvas (world wiring).
void DebugOverlayLink_Install();

// The panel's second line: "Game : <name> v<major>.<minor>"; false without a game header.
bool DebugOverlayLink_GameLine(char* out, size_t capacity);

// Draws the visible virtual keys as opaque white rectangles over the window.
void VirtualKey_Draw();
