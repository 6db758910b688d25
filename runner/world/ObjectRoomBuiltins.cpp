#include "world/ObjectRoomBuiltins.h"

#include <cmath>

#include "code/RuntimeError.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "world/ObjectLists.h"
#include "world/ObjectType.h"
#include "world/Room.h"
#include "world/RoomList.h"
#include "world/WorldBuiltinArgs.h"

namespace {

using Args = CTaggedValue*;

void SetReal(CTaggedValue& result, double value) { TaggedValue_SetReal(&result, value); }
int32_t Int(int32_t argc, const CTaggedValue* a, int32_t at) { return WorldArg_Rounded(argc, a, at); }
int32_t Truncated(int32_t argc, const CTaggedValue* a, int32_t at) { return WorldArg_Truncated(argc, a, at); }
float Float(int32_t argc, const CTaggedValue* a, int32_t at) { return WorldArg_Float(argc, a, at); }
bool Flag(int32_t argc, const CTaggedValue* a, int32_t at) { return WorldArg_Number(argc, a, at) >= 0.5; }
const char* Text(int32_t argc, const CTaggedValue* a, int32_t at) {
    return at < argc && a[at].Kind() == KIND_STRING ? a[at].str : nullptr;
}

CObjectType* ObjectArg(int32_t argc, const CTaggedValue* a) {
    const int32_t index = Int(argc, a, 0);
    return Object_IsValid(index) ? Object_FindByIndex(index) : nullptr;
}

template <typename Read>
void ObjectQuery(CTaggedValue& result, int32_t argc, const CTaggedValue* a, Read read) {
    SetReal(result, -1);
    if (const CObjectType* object = ObjectArg(argc, a)) SetReal(result, read(*object));
}

void SetFlagBit(CObjectType& object, uint32_t bit, bool on) { object.flags = on ? object.flags | bit : object.flags & ~bit; }

// True when `ancestor` stands in the parent chain of `index` (not `index` itself).
// The walk is bounded, so a damaged chain still ends.
bool HasAncestor(int32_t index, int32_t ancestor) {
    const CObjectType* object = Object_FindByIndex(index);
    for (int32_t step = 0; object != nullptr && step < Object_AncestorWalkLimit(); ++step) {
        const int32_t parent = object->parent_index;
        if (!Object_IsValid(parent)) return false;
        if (parent == ancestor) return true;
        object = Object_FindByIndex(parent);
    }
    return false;
}

CRoomData* RoomArg(int32_t argc, const CTaggedValue* a) { return Room_Get(Int(argc, a, 0)); }

void ReplaceText(char*& field, const char* text) {
    MemoryManager_FreeBlock(field);
    field = VM_CopyString(text != nullptr ? text : "");
}

}  // namespace

void F_ObjectGetSprite(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    ObjectQuery(r, argc, a, [](const CObjectType& o) { return o.sprite_index; });
}
void F_ObjectGetSolid(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    ObjectQuery(r, argc, a, [](const CObjectType& o) { return (o.flags & kObjectFlagSolid) != 0 ? 1 : 0; });
}
void F_ObjectGetVisible(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    ObjectQuery(r, argc, a, [](const CObjectType& o) { return (o.flags & kObjectFlagVisible) != 0 ? 1 : 0; });
}
void F_ObjectGetDepth(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    ObjectQuery(r, argc, a, [](const CObjectType& o) { return o.depth; });
}
void F_ObjectGetPersistent(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    ObjectQuery(r, argc, a, [](const CObjectType& o) { return (o.flags & kObjectFlagPersistent) != 0 ? 1 : 0; });
}
void F_ObjectGetMask(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    ObjectQuery(r, argc, a, [](const CObjectType& o) { return o.mask_index; });
}
void F_ObjectGetParent(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    ObjectQuery(r, argc, a, [](const CObjectType& o) { return o.parent_index; });
}
void F_ObjectGetPhysics(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    ObjectQuery(r, argc, a, [](const CObjectType& o) { return o.uses_physics != 0 ? 1 : 0; });
}

void F_ObjectIsAncestor(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    const int32_t index = Int(argc, a, 0);
    if (!Object_IsValid(index)) {
        SetReal(r, -1);
        return;
    }
    SetReal(r, HasAncestor(index, Int(argc, a, 1)) ? 1 : 0);
}

void F_ObjectSetSprite(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (CObjectType* object = ObjectArg(argc, a)) object->sprite_index = Int(argc, a, 1);
}
void F_ObjectSetMask(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (CObjectType* object = ObjectArg(argc, a)) object->mask_index = Int(argc, a, 1);
}
void F_ObjectSetSolid(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (CObjectType* object = ObjectArg(argc, a)) SetFlagBit(*object, kObjectFlagSolid, Flag(argc, a, 1));
}
void F_ObjectSetVisible(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (CObjectType* object = ObjectArg(argc, a)) SetFlagBit(*object, kObjectFlagVisible, Flag(argc, a, 1));
}
void F_ObjectSetPersistent(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (CObjectType* object = ObjectArg(argc, a)) SetFlagBit(*object, kObjectFlagPersistent, Flag(argc, a, 1));
}
void F_ObjectSetDepth(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (CObjectType* object = ObjectArg(argc, a)) object->depth = Truncated(argc, a, 1);
}

void F_ObjectSetParent(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    const int32_t index = Truncated(argc, a, 0), parent = Truncated(argc, a, 1);
    CObjectType* object = Object_IsValid(index) ? Object_FindByIndex(index) : nullptr;
    if (object == nullptr || index == parent) return;
    if (parent >= 0 && !Object_IsValid(parent)) {
        Code_Error_Report("Setting a non-existing parent.", false);
        return;
    }
    if (parent >= 0 && HasAncestor(parent, index)) {
        Code_Error_Report("Creating a cycle in the parent relation.", false);
        return;
    }
    object->parent_index = parent < 0 ? -1 : parent;
    Object_LinkParents();
    ObjectLists_Build();
}

void F_ObjectAdd(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t, Args) { SetReal(r, Object_Add()); }

void F_ObjectDelete(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    SetReal(r, 0);
    const int32_t index = Int(argc, a, 0);
    if (!Object_IsValid(index)) {
        Code_Error_Report("Trying to delete non-existing object.", false);
        return;
    }
    SetReal(r, Object_Delete(index) ? 1 : 0);
}

void F_ObjectEventClear(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    const CObjectType* object = Object_FindByIndex(Int(argc, a, 0));
    if (object == nullptr) return;
    if (object->GetEvent(Int(argc, a, 1), Int(argc, a, 2)) != nullptr) ObjectLists_Build();
}

void F_ObjectEventAdd(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, Args) {
    g_NormalConsole->Output("object_event_add :: deprecated function\n");
}

void F_RoomSetWidth(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (CRoomData* room = RoomArg(argc, a)) room->width = Int(argc, a, 1);
}
void F_RoomSetHeight(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (CRoomData* room = RoomArg(argc, a)) room->height = Int(argc, a, 1);
}
void F_RoomSetCaption(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (CRoomData* room = RoomArg(argc, a)) ReplaceText(room->caption, Text(argc, a, 1));
}
void F_RoomSetPersistent(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (CRoomData* room = RoomArg(argc, a)) room->persistent = Flag(argc, a, 1) ? 1 : 0;
}
void F_RoomSetCode(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (CRoomData* room = RoomArg(argc, a)) ReplaceText(room->creationCodeText, Text(argc, a, 1));
}
void F_RoomSetBackgroundColour(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    CRoomData* room = RoomArg(argc, a);
    if (room == nullptr) return;
    room->colour = static_cast<uint32_t>(Int(argc, a, 1));
    room->showColour = Flag(argc, a, 2) ? 1 : 0;
}

void F_RoomSetBackground(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    CRoomData* room = RoomArg(argc, a);
    const int32_t slot = Int(argc, a, 1);
    if (room == nullptr || slot < 0 || slot >= static_cast<int32_t>(room->backgrounds.size())) return;
    CRoomBackdrop& backdrop = room->backgrounds[static_cast<size_t>(slot)];
    backdrop.visible = Flag(argc, a, 2) ? 1 : 0;
    backdrop.foreground = Flag(argc, a, 3) ? 1 : 0;
    backdrop.index = Int(argc, a, 4);
    backdrop.x = Float(argc, a, 5);
    backdrop.y = Float(argc, a, 6);
    backdrop.htiled = Flag(argc, a, 7) ? 1 : 0;
    backdrop.vtiled = Flag(argc, a, 8) ? 1 : 0;
    backdrop.hspeed = Float(argc, a, 9);
    backdrop.vspeed = Float(argc, a, 10);
    backdrop.xscale = 1.0f;
    backdrop.yscale = 1.0f;
    backdrop.alpha = Float(argc, a, 11);
}

void F_RoomSetView(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    CRoomData* room = RoomArg(argc, a);
    const int32_t slot = Int(argc, a, 1);
    if (room == nullptr || slot < 0 || slot >= static_cast<int32_t>(room->views.size())) return;
    CRoomView& view = room->views[static_cast<size_t>(slot)];
    view.visible = Flag(argc, a, 2) ? 1 : 0;
    view.xview = static_cast<float>(Int(argc, a, 3));
    view.yview = static_cast<float>(Int(argc, a, 4));
    view.wview = static_cast<float>(Int(argc, a, 5));
    view.hview = static_cast<float>(Int(argc, a, 6));
    view.xport = Int(argc, a, 7);
    view.yport = Int(argc, a, 8);
    view.wport = Int(argc, a, 9);
    view.hport = Int(argc, a, 10);
    view.hborder = Int(argc, a, 11);
    view.vborder = Int(argc, a, 12);
    view.hspeed = Int(argc, a, 13);
    view.vspeed = Int(argc, a, 14);
    view.object = Int(argc, a, 15);
}

void F_RoomSetViewEnabled(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (CRoomData* room = RoomArg(argc, a)) room->viewsEnabled = Flag(argc, a, 1) ? 1 : 0;
}
