/*
 * Implements script functions that read and change object types and stored room data. Each takes a
 * result slot, two instances that it ignores, and an argument count with the argument array; the
 * WorldArg helpers turn arguments into numbers, flags or text. Object getters share ObjectQuery,
 * and the plain setters find their target with ObjectArg or RoomArg and do nothing if there is
 * none. Changing a parent also relinks the objects and rebuilds the event lists, because these
 * depend on inheritance.
 */
#include "world/internal/ObjectRoomBuiltins.h"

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

CObjectType* ObjectArg(int32_t argc, const CTaggedValue* a) {
    const int32_t index = WorldArg_Rounded(argc, a, 0);
    return Object_IsValid(index) ? Object_FindByIndex(index) : nullptr;
}

template <typename Read>
void ObjectQuery(CTaggedValue& result, int32_t argc, const CTaggedValue* a, Read read) {
    // Set before the lookup, so a missing object answers -1. For sprite, mask and parent, -1 can
    // also be the stored value, so the answer alone does not tell the two cases apart.
    SetReal(result, -1);
    if (const CObjectType* object = ObjectArg(argc, a)) SetReal(result, read(*object));
}

void SetFlagBit(CObjectType& object, uint32_t bit, bool on) { object.flags = on ? object.flags | bit : object.flags & ~bit; }

// True when `ancestor` stands in the parent chain of `index` (not `index` itself).
// The walk is bounded, so a damaged chain still ends.
bool HasAncestor(int32_t index, int32_t ancestor) {
    // Follows parent_index rather than the parent pointers, so it does not depend on
    // Object_LinkParents having run. With 7 under 4 and 4 under 1, asking 7 for 1 reads 4, then 1,
    // and returns true; asking 7 for 7 returns false.
    const CObjectType* object = Object_FindByIndex(index);
    for (int32_t step = 0; object != nullptr && step < Object_AncestorWalkLimit(); ++step) {
        const int32_t parent = object->parent_index;
        // A parent index that names no object ends the chain, even if it equals the one asked for.
        if (!Object_IsValid(parent)) return false;
        if (parent == ancestor) return true;
        object = Object_FindByIndex(parent);
    }
    return false;
}

CRoomData* RoomArg(int32_t argc, const CTaggedValue* a) { return Room_Get(WorldArg_Rounded(argc, a, 0)); }

// The room owns this string, so the old block is freed and a copy is stored; a null text becomes
// an empty string rather than a null field.
void ReplaceText(char*& field, const char* text) {
    MemoryManager_FreeBlock(field);
    field = VM_CopyString(text != nullptr ? text : "");
}

}  // namespace

void F_ObjectGetSprite(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    ObjectQuery(r, argc, a, [](const CObjectType& o) { return o.sprite_index; });
}
// Three answers are possible: 1, 0, or -1 when the object does not exist.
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
    const int32_t index = WorldArg_Rounded(argc, a, 0);
    // Only the first index is checked here: a missing object gives -1, while a missing ancestor
    // gives 0 because HasAncestor finds no match.
    if (!Object_IsValid(index)) {
        SetReal(r, -1);
        return;
    }
    SetReal(r, HasAncestor(index, WorldArg_Rounded(argc, a, 1)) ? 1 : 0);
}

// Changes the object only, as the next setters do: instances that already exist are not touched
// here, and a missing object is ignored without an error.
void F_ObjectSetSprite(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (CObjectType* object = ObjectArg(argc, a)) object->sprite_index = WorldArg_Rounded(argc, a, 1);
}
void F_ObjectSetMask(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (CObjectType* object = ObjectArg(argc, a)) object->mask_index = WorldArg_Rounded(argc, a, 1);
}
void F_ObjectSetSolid(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (CObjectType* object = ObjectArg(argc, a))
        SetFlagBit(*object, kObjectFlagSolid, WorldArg_FlagFromHalf(argc, a, 1));
}
void F_ObjectSetVisible(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (CObjectType* object = ObjectArg(argc, a))
        SetFlagBit(*object, kObjectFlagVisible, WorldArg_FlagFromHalf(argc, a, 1));
}
void F_ObjectSetPersistent(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (CObjectType* object = ObjectArg(argc, a))
        SetFlagBit(*object, kObjectFlagPersistent, WorldArg_FlagFromHalf(argc, a, 1));
}
void F_ObjectSetDepth(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    // Depth is read with the truncating helper, where sprite and mask are rounded: 2.7 becomes 2
    // here but 3 there.
    if (CObjectType* object = ObjectArg(argc, a)) object->depth = WorldArg_Truncated(argc, a, 1);
}

void F_ObjectSetParent(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    const int32_t index = WorldArg_Truncated(argc, a, 0), parent = WorldArg_Truncated(argc, a, 1);
    CObjectType* object = Object_IsValid(index) ? Object_FindByIndex(index) : nullptr;
    // A missing object, or an object named as its own parent, is ignored without a report.
    if (object == nullptr || index == parent) return;
    if (parent >= 0 && !Object_IsValid(parent)) {
        Code_Error_Report("Setting a non-existing parent.", false);
        return;
    }
    // Looks upward from the new parent. If 4 is already under 7, giving 7 the parent 4 finds 7
    // among the ancestors of 4 and is refused, so this call cannot close a loop.
    if (parent >= 0 && HasAncestor(parent, index)) {
        Code_Error_Report("Creating a cycle in the parent relation.", false);
        return;
    }
    object->parent_index = parent < 0 ? -1 : parent;
    // Linking comes before the rebuild, since the lists are filled by lookups that follow the
    // parents.
    Object_LinkParents();
    ObjectLists_Build();
}

void F_ObjectAdd(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t, Args) { SetReal(r, Object_Add()); }

void F_ObjectDelete(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    // Stays 0 when the index names no object; 1 means the object was deleted.
    SetReal(r, 0);
    if (const auto index = WorldArg_ExistingIndex(argc, a, Object_IsValid, "Trying to delete non-existing object."))
        SetReal(r, Object_Delete(*index) ? 1 : 0);
}

void F_ObjectEventClear(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    const CObjectType* object = Object_FindByIndex(WorldArg_Rounded(argc, a, 0));
    if (object == nullptr) return;
    if (object->GetEvent(WorldArg_Rounded(argc, a, 1), WorldArg_Rounded(argc, a, 2)) != nullptr) ObjectLists_Build();
}

// Changes nothing and leaves the result untouched; it only writes the notice.
void F_ObjectEventAdd(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, Args) {
    g_NormalConsole->Output("object_event_add :: deprecated function\n");
}

// Writes the stored room record; a room that Room_Get does not find is ignored, here and in the
// other room setters.
void F_RoomSetWidth(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (CRoomData* room = RoomArg(argc, a)) room->width = WorldArg_Rounded(argc, a, 1);
}
void F_RoomSetHeight(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (CRoomData* room = RoomArg(argc, a)) room->height = WorldArg_Rounded(argc, a, 1);
}
void F_RoomSetCaption(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (CRoomData* room = RoomArg(argc, a)) ReplaceText(room->caption, WorldArg_Text(argc, a, 1));
}
void F_RoomSetPersistent(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (CRoomData* room = RoomArg(argc, a)) room->persistent = WorldArg_FlagFromHalf(argc, a, 1) ? 1 : 0;
}
void F_RoomSetCode(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (CRoomData* room = RoomArg(argc, a)) ReplaceText(room->creationCodeText, WorldArg_Text(argc, a, 1));
}
void F_RoomSetBackgroundColour(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    CRoomData* room = RoomArg(argc, a);
    if (room == nullptr) return;
    // The rounded value keeps its bit pattern when made unsigned, so -1 is stored as 4294967295.
    room->colour = static_cast<uint32_t>(WorldArg_Rounded(argc, a, 1));
    room->showColour = WorldArg_FlagFromHalf(argc, a, 2) ? 1 : 0;
}

void F_RoomSetBackground(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    CRoomData* room = RoomArg(argc, a);
    const int32_t slot = WorldArg_Rounded(argc, a, 1);
    // Slots run from 0 to the size of the array less one. The check comes before the first write,
    // so a slot out of range changes nothing.
    if (room == nullptr || slot < 0 || slot >= static_cast<int32_t>(room->backgrounds.size())) return;
    CRoomBackdrop& backdrop = room->backgrounds[static_cast<size_t>(slot)];
    backdrop.visible = WorldArg_FlagFromHalf(argc, a, 2) ? 1 : 0;
    backdrop.foreground = WorldArg_FlagFromHalf(argc, a, 3) ? 1 : 0;
    backdrop.index = WorldArg_Rounded(argc, a, 4);
    backdrop.x = WorldArg_Float(argc, a, 5);
    backdrop.y = WorldArg_Float(argc, a, 6);
    backdrop.htiled = WorldArg_FlagFromHalf(argc, a, 7) ? 1 : 0;
    backdrop.vtiled = WorldArg_FlagFromHalf(argc, a, 8) ? 1 : 0;
    backdrop.hspeed = WorldArg_Float(argc, a, 9);
    backdrop.vspeed = WorldArg_Float(argc, a, 10);
    // No argument carries a scale, so a scale set earlier goes back to 1.
    backdrop.xscale = 1.0f;
    backdrop.yscale = 1.0f;
    backdrop.alpha = WorldArg_Float(argc, a, 11);
}

void F_RoomSetView(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    CRoomData* room = RoomArg(argc, a);
    const int32_t slot = WorldArg_Rounded(argc, a, 1);
    if (room == nullptr || slot < 0 || slot >= static_cast<int32_t>(room->views.size())) return;
    CRoomView& view = room->views[static_cast<size_t>(slot)];
    view.visible = WorldArg_FlagFromHalf(argc, a, 2) ? 1 : 0;
    // The view rectangle is held as floats but set in whole numbers, so 10.6 is stored as 11.0.
    view.xview = static_cast<float>(WorldArg_Rounded(argc, a, 3));
    view.yview = static_cast<float>(WorldArg_Rounded(argc, a, 4));
    view.wview = static_cast<float>(WorldArg_Rounded(argc, a, 5));
    view.hview = static_cast<float>(WorldArg_Rounded(argc, a, 6));
    view.xport = WorldArg_Rounded(argc, a, 7);
    view.yport = WorldArg_Rounded(argc, a, 8);
    view.wport = WorldArg_Rounded(argc, a, 9);
    view.hport = WorldArg_Rounded(argc, a, 10);
    view.hborder = WorldArg_Rounded(argc, a, 11);
    view.vborder = WorldArg_Rounded(argc, a, 12);
    view.hspeed = WorldArg_Rounded(argc, a, 13);
    view.vspeed = WorldArg_Rounded(argc, a, 14);
    // Argument 15 is the last one read; the index is stored without a check that the object
    // exists.
    view.object = WorldArg_Rounded(argc, a, 15);
}

void F_RoomSetViewEnabled(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (CRoomData* room = RoomArg(argc, a)) room->viewsEnabled = WorldArg_FlagFromHalf(argc, a, 1) ? 1 : 0;
}
