#include "graphics/ParticleFunctions.h"
#include "world/RoomTransition.h"

#include "code/CodeRun.h"
#include "code/EventNumbers.h"
#include "code/RuntimeError.h"
#include "core/TaggedValue.h"
#include "graphics/Textures.h"
#include "input/VirtualKeyTable.h"
#include "world/EventDispatch.h"
#include "world/GameGlobals.h"
#include "world/InstanceLifecycle.h"
#include "world/ObjectType.h"
#include "world/Room.h"
#include "world/RoomList.h"
#include "world/RoomDraw.h"
#include "world/Step.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace {

constexpr size_t kCarriedInitialSlots = 10;
constexpr int32_t kMessageSize = 128;

std::vector<CRoomData*> g_LiveRooms;
std::vector<CLiveInstance*> g_Carried;

void FreeLiveRoom(CRoomData*& room) {
    if (room == nullptr) return;
    if (room == Run_Room) Run_Room = nullptr;
    room->Free();
    delete room;
    room = nullptr;
}

void DeleteCarried() {
    for (CLiveInstance* instance : g_Carried) delete instance;
    g_Carried.clear();
}

void RunCreationCode(CLiveInstance* self, CCode* code) {
    CTaggedValue result = TaggedValue_Undefined();
    Code_RunReportingErrors(self, self, code, &result);
    TaggedValue_Release(&result);
}

// Room End (and Game End) run although a room change is pending.
void RaiseLeavingEvents(bool gameEnding) {
    const int32_t request = New_Room;
    New_Room = kNewRoomNone;
    Event_RunOnAll(ev_other, kOtherRoomEnd);
    Room_SweepMarkedInstances();
    // The on-screen keys belong to the room that ends.
    VirtualKey_ClearAll();
    if (gameEnding) {
        Event_RunOnAll(ev_other, kOtherGameEnd);
        Room_SweepMarkedInstances();
    }
    New_Room = request;
}

// Copies of the persistent instances travel; the originals are removed
// without Destroy events.
void CarryPersistentInstances() {
    DeleteCarried();
    g_Carried.reserve(kCarriedInitialSlots);
    for (CLiveInstance* instance = Run_Room->active.first; instance != nullptr; instance = instance->chain_next) {
        if (instance->persistent == 0 || instance->marked != 0 || instance->deactivated != 0) continue;
        auto* copy = new CLiveInstance(instance->x, instance->y, instance->id, instance->object_index, false);
        copy->CopyFrom(instance, false);
        g_Carried.push_back(copy);
        Instance_Mark(instance);
    }
    Room_SweepMarkedInstances();
}

// A persistent room waits for the next visit with its instances out of the
// object lists and the id map, so that nothing finds them meanwhile.
void FreezePersistentRoom() {
    for (CLiveInstance* instance = Run_Room->active.first; instance != nullptr; instance = instance->chain_next) {
        if (instance->marked != 0 || instance->deactivated != 0 || instance->persistent != 0) continue;
        if (instance->object != nullptr) instance->object->RemoveInstance(instance);
        InstanceMap_Forget(instance);
    }
}

void ThawPersistentRoom(CRoomData* room) {
    for (CLiveInstance* instance = room->active.first; instance != nullptr; instance = instance->chain_next) {
        if (instance->object != nullptr) instance->object->AddInstance(instance);
        InstanceMap_Insert(instance->id, instance);
    }
}

CLiveInstance* FindInChain(const InstanceChain& chain, int32_t id) {
    for (CLiveInstance* instance = chain.first; instance != nullptr; instance = instance->chain_next) {
        if (instance->id == id) return instance;
    }
    return nullptr;
}

// An arriving instance gets a body in the new room's physics world.
void BringInCarriedInstances(CRoomData* room) {
    for (CLiveInstance*& carried : g_Carried) {
        CLiveInstance* target = FindInChain(room->active, carried->id);
        if (target != nullptr) {
            target->CopyFrom(carried, true);
            target->RebuildPhysicsBody(room);
        } else {
            target = new CLiveInstance(carried->x, carried->y, carried->id, carried->object_index, false);
            target->CopyFrom(carried, true);
            target->RebuildPhysicsBody(room);
            room->active.Insert(target);
            InstanceMap_Insert(target->id, target);
        }
        target->skip_create = 1;
        delete carried;
        carried = nullptr;
    }
    g_Carried.clear();
}

// Create events and creation code of the instances the room's definition made.
void CreateDefinedInstances(CRoomData* room) {
    const std::vector<int32_t> ids = std::move(room->newInstanceIds);
    room->newInstanceIds.clear();
    for (int32_t id : ids) {
        CLiveInstance* instance = Instance_FindById(id);
        if (instance == nullptr) continue;
        if (instance->skip_create != 0) {
            instance->skip_create = 0;
            continue;
        }
        if (instance->marked != 0) continue;
        Event_RunObjectEvent(instance, instance, instance->object_index, ev_create, 0);
        if (instance->creation_code != nullptr) RunCreationCode(instance, instance->creation_code);
        instance->created = 1;
    }
}

// The room's creation code runs with a stand-in instance that is in no list.
void RunRoomCreationCode(CRoomData* room) {
    auto* standIn = new CLiveInstance(0, 0, 0, 0, false);
    RunCreationCode(standIn, room->creationCode);
    delete standIn;
}

void ReportFatal(const char* message) { Code_Error_Report(message, true); }

}  // namespace

void RoomArray_SetLength(int32_t length) {
    if (length < 0) length = 0;
    for (size_t slot = static_cast<size_t>(length); slot < g_LiveRooms.size(); ++slot) FreeLiveRoom(g_LiveRooms[slot]);
    g_LiveRooms.resize(static_cast<size_t>(length), nullptr);
    if (length == 0) g_LiveRooms.shrink_to_fit();
}

int32_t RoomArray_Length() { return static_cast<int32_t>(g_LiveRooms.size()); }

CRoomData* RoomArray_Get(int32_t roomIndex) {
    if (roomIndex < 0 || roomIndex >= RoomArray_Length()) return nullptr;
    return g_LiveRooms[static_cast<size_t>(roomIndex)];
}

void RoomArray_Set(int32_t roomIndex, CRoomData* room) {
    if (roomIndex < 0 || roomIndex >= RoomArray_Length()) return;
    CRoomData*& slot = g_LiveRooms[static_cast<size_t>(roomIndex)];
    if (slot != room) FreeLiveRoom(slot);
    slot = room;
}

// The index is the slot of the live room array that holds the current room:
// kept nowhere else, it cannot outlive the room (a game end, a shutdown).
int32_t Room_CurrentIndex() {
    if (Run_Room == nullptr) return -1;
    for (size_t slot = 0; slot < g_LiveRooms.size(); ++slot) {
        if (g_LiveRooms[slot] == Run_Room) return static_cast<int32_t>(slot);
    }
    return -1;
}

int32_t CarriedInstances_Count() { return static_cast<int32_t>(g_Carried.size()); }

CLiveInstance* CarriedInstances_Get(int32_t index) {
    if (index < 0 || index >= CarriedInstances_Count()) return nullptr;
    return g_Carried[static_cast<size_t>(index)];
}

void CarriedInstances_Free() {
    DeleteCarried();
    g_Carried.shrink_to_fit();
}

// Changes that game code asked for during the leaving events belong to this
// room: they are applied before its instances are carried, frozen or deleted,
// so that no pending list is left holding one of them.
void LeaveRoom(bool gameEnding) {
    if (Run_Room == nullptr) return;
    Room_SweepMarkedInstances();
    RaiseLeavingEvents(gameEnding);
    UpdateActiveLists();
    CarryPersistentInstances();
    const bool keep = Run_Room->persistent != 0;
    if (keep) FreezePersistentRoom();
    // Only a live copy of the room array is this code's to free.
    const int32_t index = Room_CurrentIndex();
    Run_Room = nullptr;
    if (!keep && index >= 0) FreeLiveRoom(g_LiveRooms[static_cast<size_t>(index)]);
}

void EnterRoom(int32_t roomIndex, bool firstRoom) {
    New_Room = kNewRoomNone;
    if (roomIndex < 0) return;
    // The pages the room left behind and this one does not draw at once go
    // after its first frame.
    Texture_NoteRoomChange();
    if (roomIndex >= RoomArray_Length()) RoomArray_SetLength(roomIndex + 1);
    CRoomData*& slot = g_LiveRooms[static_cast<size_t>(roomIndex)];
    const bool fresh = slot == nullptr;
    if (fresh) {
        slot = new CRoomData();
        Run_Room = slot;
        slot->CopyFrom(Room_Get(roomIndex), true);
    } else {
        Run_Room = slot;
        ThawPersistentRoom(slot);
    }
    CRoomData* room = slot;
    Graphics_SizeWindowForRoom();
    Effect_Clear();  // effects never survive a room change

    BringInCarriedInstances(room);
    if (fresh) CreateDefinedInstances(room);
    Room_SweepMarkedInstances();
    if (firstRoom) {
        Event_RunOnAll(ev_other, kOtherGameStart);
        Room_SweepMarkedInstances();
    }
    if (fresh && room->creationCode != nullptr) RunRoomCreationCode(room);
    Event_RunOnAll(ev_other, kOtherRoomStart);
    Room_SweepMarkedInstances();
}

void ChangeRoom(int32_t roomIndex) {
    LeaveRoom(false);
    EnterRoom(roomIndex, false);
}

void RequestRoomGoto(int32_t room) {
    New_Room = room;
    g_TransitionKind = 0;
    if (Room_IsValid(room)) return;
    char message[kMessageSize];
    std::snprintf(message, sizeof message, "Unexisting room number: %d", room);
    ReportFatal(message);
    New_Room = kNewRoomAbort;
}

void RequestRoomPrevious() {
    const int32_t current = Room_CurrentIndex();
    if (current == Room_First()) {
        ReportFatal("Moving to previous room before the first room.");
        New_Room = kNewRoomAbort;
        return;
    }
    RequestRoomGoto(Room_Previous(current));
}

void RequestRoomNext() {
    const int32_t current = Room_CurrentIndex();
    if (current == Room_Last()) {
        ReportFatal("Moving to next room after the last room.");
        New_Room = kNewRoomAbort;
        return;
    }
    RequestRoomGoto(Room_Next(current));
}

void RequestGameEnd() { New_Room = kNewRoomEndGame; }

void RequestGameRestart() { New_Room = kNewRoomRestart; }
