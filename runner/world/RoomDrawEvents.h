// The draw events of the room's picture. Draw events are game code: they are
// raised in the order the picture is drawn whether or not a graphics layer
// draws anything. Pre-Draw; per visible view (or once without views) Draw
// Begin, each instance's Draw from the greatest depth to the smallest, Draw
// End; Post-Draw; then Draw GUI Begin, Draw GUI and Draw GUI End.
#pragma once

#include <cstdint>

#include "code/EventNumbers.h"


// The room's draw events of one frame, without drawing.
void Room_RaiseDrawEvents();

// Raises (ev_draw, sub) on every visible instance of the current room that is
// neither marked nor deactivated and whose object has or inherits the handler,
// from the greatest depth to the smallest. True when any handler ran.
bool Room_PerformDrawEvent(int32_t sub);
// The same; with `clearFirst` the current target is cleared to the window
// colour once, just before the first handler runs (not at all when none runs).
bool Room_PerformDrawEventClearing(int32_t sub, bool clearFirst);
