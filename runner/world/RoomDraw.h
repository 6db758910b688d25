// The picture of one frame: Pre-Draw, the views following their instances,
// the room drawn once per visible view with that view's port and projection
// (Draw Begin, instances from the greatest depth to the smallest, Draw End),
// Post-Draw, and the GUI pass (Draw GUI Begin, Draw GUI, Draw GUI End).
#pragma once

#include <cstdint>

class CLiveInstance;
class CRoomData;

void DrawRoom();
// The views of `room` follow their instances, bounded by the room.
void Views_Prepare(CRoomData* room);
// An instance without a Draw handler: its sprite at its place.
void Instance_DrawDefault(CLiveInstance* instance);
