// The room list: every room definition by room index with a parallel list of
// room names, the room order the game header gives, and the back ends of the
// room-editing built-ins.
#pragma once

#include <cstdint>
#include <span>

#include "world/Room.h"

// Before the chunk walk: the lists become empty (anything still in them freed).
void Room_Reset();
// The room definitions and names become empty; the room order stays.
void Room_ResetDefinitions();
// The list keeps (and frees at shutdown) a room creation code unit made while
// reading a definition.
void Room_KeepCreationCode(CCode* code);
// The room order, as the header gives it.
bool Room_LoadOrder(std::span<const int32_t> order);
// Start-up: compiles room and instance creation code given as source text.
bool Room_Prepare();
// Game end: no current room; every definition, name and the order freed.
void Room_Shutdown();

int32_t Room_Count();
bool Room_IsValid(int32_t room);
CRoomData* Room_Get(int32_t room);
const char* Room_GetName(int32_t room);
int32_t Room_IndexOfName(const char* name);

// The room order. First and Last answer -1 for an empty order (a game always
// has rooms; the caller reports an empty order).
int32_t Room_OrderCount();
int32_t Room_OrderAt(int32_t position);
int32_t Room_First();
int32_t Room_Last();
int32_t Room_Previous(int32_t room);
int32_t Room_Next(int32_t room);

// Room editing.
int32_t Room_Add();
int32_t Room_Duplicate(int32_t room);
bool Room_Assign(int32_t target, int32_t source);
void Room_InsertAt(int32_t index, CRoomData* room, char* name);

// The room-editing and tile built-ins.
void Function_Room_Register();
void Function_Tile_Register();
