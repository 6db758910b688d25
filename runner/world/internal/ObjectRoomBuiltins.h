// The bodies of the object and room-definition built-ins that read and change
// object types and room settings; the resource registration enters them.
#pragma once

#include "code/BuiltinFunctions.h"

// Gives each declaration below the same five parameters, so that bodies which read an object,
// change one or set up a room can all sit in one table. A body answers through result and reads
// its argc arguments from args; self and other are the instances passed along with the call. The
// macro is removed after the last declaration, so includers never see it. A parameter changed here
// must change in the definitions too: otherwise they become separate overloads and the declared
// functions fail to link.
#define TRV2_OBJECT_ROOM_BUILTIN(name) \
    void name(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args)

TRV2_OBJECT_ROOM_BUILTIN(F_ObjectGetSprite);
TRV2_OBJECT_ROOM_BUILTIN(F_ObjectGetSolid);
TRV2_OBJECT_ROOM_BUILTIN(F_ObjectGetVisible);
TRV2_OBJECT_ROOM_BUILTIN(F_ObjectGetDepth);
TRV2_OBJECT_ROOM_BUILTIN(F_ObjectGetPersistent);
TRV2_OBJECT_ROOM_BUILTIN(F_ObjectGetMask);
TRV2_OBJECT_ROOM_BUILTIN(F_ObjectGetParent);
TRV2_OBJECT_ROOM_BUILTIN(F_ObjectGetPhysics);
TRV2_OBJECT_ROOM_BUILTIN(F_ObjectIsAncestor);
TRV2_OBJECT_ROOM_BUILTIN(F_ObjectSetSprite);
TRV2_OBJECT_ROOM_BUILTIN(F_ObjectSetSolid);
TRV2_OBJECT_ROOM_BUILTIN(F_ObjectSetVisible);
TRV2_OBJECT_ROOM_BUILTIN(F_ObjectSetDepth);
TRV2_OBJECT_ROOM_BUILTIN(F_ObjectSetPersistent);
TRV2_OBJECT_ROOM_BUILTIN(F_ObjectSetMask);
TRV2_OBJECT_ROOM_BUILTIN(F_ObjectSetParent);
TRV2_OBJECT_ROOM_BUILTIN(F_ObjectAdd);
TRV2_OBJECT_ROOM_BUILTIN(F_ObjectDelete);
TRV2_OBJECT_ROOM_BUILTIN(F_ObjectEventClear);
TRV2_OBJECT_ROOM_BUILTIN(F_ObjectEventAdd);
TRV2_OBJECT_ROOM_BUILTIN(F_RoomSetWidth);
TRV2_OBJECT_ROOM_BUILTIN(F_RoomSetHeight);
TRV2_OBJECT_ROOM_BUILTIN(F_RoomSetCaption);
TRV2_OBJECT_ROOM_BUILTIN(F_RoomSetPersistent);
TRV2_OBJECT_ROOM_BUILTIN(F_RoomSetCode);
TRV2_OBJECT_ROOM_BUILTIN(F_RoomSetBackgroundColour);
TRV2_OBJECT_ROOM_BUILTIN(F_RoomSetBackground);
TRV2_OBJECT_ROOM_BUILTIN(F_RoomSetView);
TRV2_OBJECT_ROOM_BUILTIN(F_RoomSetViewEnabled);

#undef TRV2_OBJECT_ROOM_BUILTIN
