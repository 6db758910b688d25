// The draw events of the room's picture. Draw events are game code: they are
// raised in the order the picture is drawn whether or not a graphics layer
// draws anything. Pre-Draw; per visible view (or once without views) Draw
// Begin, each instance's Draw from the greatest depth to the smallest, Draw
// End; Post-Draw; then Draw GUI Begin, Draw GUI and Draw GUI End.
#pragma once

#include <cstdint>

// Draw sub-events (ev_draw).
inline constexpr int32_t kDrawNormal = 0;
inline constexpr int32_t kDrawGui = 64;
inline constexpr int32_t kDrawBegin = 72;
inline constexpr int32_t kDrawEnd = 73;
inline constexpr int32_t kDrawGuiBegin = 74;
inline constexpr int32_t kDrawGuiEnd = 75;
inline constexpr int32_t kDrawPre = 76;
inline constexpr int32_t kDrawPost = 77;

// The room's draw events of one frame, without drawing.
void Room_RaiseDrawEvents();

// Raises (ev_draw, sub) on every visible instance of the current room that is
// neither marked nor deactivated and whose object has or inherits the handler,
// from the greatest depth to the smallest. True when any handler ran.
bool Room_PerformDrawEvent(int32_t sub);
