// Room transitions: entering and leaving rooms, carrying persistent instances
// from one room to the next, keeping the live copies of persistent rooms, and
// the requests through which game code asks for a room change (carried out by
// the frame after the step).
#pragma once

#include <cstdint>

struct CRoomData;
struct CLiveInstance;

// Enters room `roomIndex`: its live copy is made (or a persistent one taken
// up again), carried instances arrive, then Create events and creation code,
// Game Start (first room only), the room's creation code and Room Start.
void EnterRoom(int32_t roomIndex, bool firstRoom);
// Leaves the current room: Room End (and Game End), persistent instances
// carried, the live copy kept (persistent room) or freed.
void LeaveRoom(bool gameEnding);
// LeaveRoom, then EnterRoom of `roomIndex`.
void ChangeRoom(int32_t roomIndex);

// The live room array: one slot per room index, the live copy of a room that
// is current or persistent and was entered. Shrinking frees the copies of the
// slots that go.
void RoomArray_SetLength(int32_t length);
int32_t RoomArray_Length();
CRoomData* RoomArray_Get(int32_t roomIndex);
// The slot takes over the room (a restored saved game); a room held there
// before is freed. An index outside the array does nothing.
void RoomArray_Set(int32_t roomIndex, CRoomData* room);

// The current room index (-1 without a current room).
int32_t Room_CurrentIndex();

// Instances in transit between two rooms, in the order they were carried.
int32_t CarriedInstances_Count();
CLiveInstance* CarriedInstances_Get(int32_t index);
// Deletes the copies in transit and releases the list.
void CarriedInstances_Free();

// The new-room requests of game code. A missing room, or a step past either
// end of the room order, is a fatal error and leaves the main loop (-400).
void RequestRoomGoto(int32_t room);
void RequestRoomPrevious();
void RequestRoomNext();
void RequestGameEnd();
void RequestGameRestart();
