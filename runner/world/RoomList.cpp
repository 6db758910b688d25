// The room list, the room names and the room order, their queries, the
// preparation of creation code given as source text, and room editing at run
// time (new rooms, duplicates, assignment, added definitions).
#include "world/RoomList.h"

#include "code/Code.h"
#include "code/ErrorState.h"
#include "code/GameCode.h"
#include "code/RuntimeError.h"
#include "core/MemoryManager.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"
#include "world/Step.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct RoomLists {
    std::vector<CRoomData*> rooms;  // owned definitions; null for an empty slot
    std::vector<char*> names;       // owned texts, parallel to rooms
    std::vector<int32_t> order;
    // The rooms' own creation code units. Definitions and their live copies
    // share them, so they live as long as the list, not as any one record.
    std::vector<CCode*> creationCodes;
};

RoomLists& Lists() {
    static RoomLists lists;
    return lists;
}

void DeleteRoom(CRoomData* room) {
    if (room == nullptr) return;
    room->Free();
    delete room;
}

// Frees the vectors' blocks too, so nothing of the lists outlives them.
void EmptyDefinitions() {
    RoomLists& lists = Lists();
    for (CRoomData* room : lists.rooms) DeleteRoom(room);
    for (char* name : lists.names) MemoryManager_FreeBlock(name);
    for (CCode* code : lists.creationCodes) delete code;
    // The code table holds exactly the instance creation code units of the rooms.
    Code_FreeTable();
    std::vector<CCode*>().swap(lists.creationCodes);
    std::vector<CRoomData*>().swap(lists.rooms);
    std::vector<char*>().swap(lists.names);
}

void EmptyLists() {
    EmptyDefinitions();
    std::vector<int32_t>().swap(Lists().order);
}

constexpr size_t kUnitNameSize = 256;
constexpr size_t kCompileMessageSize = 1024;

void ShowCompileError() {
    char message[kCompileMessageSize];
    std::snprintf(message, sizeof message, "COMPILATION ERROR in room script\n%s",
                  Code_ErrorText != nullptr ? Code_ErrorText : "");
    Code_Error_Display(message, false);
}

// Compiles the unit under `name` when it has source text to compile.
bool CompileUnit(CCode* code, const char* name) {
    if (code == nullptr || code->text == nullptr) return true;
    return code->Compile(name);
}

const char* RoomNameForUnits(int32_t room) {
    const CRoomData* definition = Room_Get(room);
    return definition != nullptr && definition->name != nullptr ? definition->name : Room_GetName(room);
}

// False when the room's own creation code does not compile (start-up stops).
bool PrepareRoom(int32_t room, bool* allCompiled) {
    CRoomData* definition = Room_Get(room);
    char unitName[kUnitNameSize];
    if (definition->creationCodeText != nullptr && definition->creationCodeText[0] != '\0') {
        std::snprintf(unitName, sizeof unitName, "Room.%s", RoomNameForUnits(room));
        if (!CompileUnit(definition->creationCode, unitName)) {
            ShowCompileError();
            return false;
        }
    }
    const auto& instances = definition->instanceDefinitions.Items();
    for (size_t i = 0; i < instances.size(); ++i) {
        CCode* code = Code_GetByIndex(static_cast<int32_t>(instances[i]->creationCode));
        std::snprintf(unitName, sizeof unitName, "Instance.%s.%d", RoomNameForUnits(room), static_cast<int32_t>(i));
        if (!CompileUnit(code, unitName)) {
            ShowCompileError();
            *allCompiled = false;
            return true;  // the room's remaining instance codes are skipped
        }
    }
    return true;
}

}  // namespace

void Room_Reset() { EmptyLists(); }

void Room_ResetDefinitions() { EmptyDefinitions(); }

void Room_KeepCreationCode(CCode* code) {
    if (code != nullptr) Lists().creationCodes.push_back(code);
}

bool Room_LoadOrder(std::span<const int32_t> order) {
    Lists().order.assign(order.begin(), order.end());
    return true;
}

// Every unit that has source text is compiled: a unit is known by the unit it
// is, not by its table index, so the first instance's code is compiled as well.
bool Room_Prepare() {
    if (!GameCode_IsSourceTextMode()) return true;
    bool allCompiled = true;
    for (int32_t room = 0; room < Room_Count(); ++room) {
        if (!Room_IsValid(room)) continue;
        if (!PrepareRoom(room, &allCompiled)) return false;
    }
    return allCompiled;
}

void Room_Shutdown() {
    Run_Room = nullptr;
    EmptyLists();
    Step_SetCounter(0);
}

int32_t Room_Count() { return static_cast<int32_t>(Lists().rooms.size()); }

bool Room_IsValid(int32_t room) { return Room_Get(room) != nullptr; }

CRoomData* Room_Get(int32_t room) {
    if (room < 0 || room >= Room_Count()) return nullptr;
    return Lists().rooms[static_cast<size_t>(room)];
}

const char* Room_GetName(int32_t room) {
    if (!Room_IsValid(room)) return "<undefined>";
    const char* name = Lists().names[static_cast<size_t>(room)];
    return name != nullptr ? name : "<undefined>";
}

int32_t Room_IndexOfName(const char* name) {
    if (name == nullptr) return -1;
    const RoomLists& lists = Lists();
    for (size_t i = 0; i < lists.rooms.size(); ++i) {
        if (lists.rooms[i] != nullptr && lists.names[i] != nullptr && std::strcmp(lists.names[i], name) == 0) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

int32_t Room_OrderCount() { return static_cast<int32_t>(Lists().order.size()); }

int32_t Room_OrderAt(int32_t position) {
    if (position < 0 || position >= Room_OrderCount()) return -1;
    return Lists().order[static_cast<size_t>(position)];
}

int32_t Room_First() { return Room_OrderAt(0); }

int32_t Room_Last() { return Room_OrderAt(Room_OrderCount() - 1); }

int32_t Room_Previous(int32_t room) {
    const std::vector<int32_t>& order = Lists().order;
    for (size_t position = 1; position < order.size(); ++position) {
        if (order[position] == room) return order[position - 1];
    }
    return -1;
}

int32_t Room_Next(int32_t room) {
    const std::vector<int32_t>& order = Lists().order;
    if (order.size() < 2) return -1;
    for (size_t position = order.size() - 1; position-- > 0;) {
        if (order[position] == room) return order[position + 1];
    }
    return -1;
}

void Room_InsertAt(int32_t index, CRoomData* room, char* name) {
    RoomLists& lists = Lists();
    if (index < 0) index = 0;
    if (index > Room_Count()) index = Room_Count();
    lists.rooms.insert(lists.rooms.begin() + index, room);
    lists.names.insert(lists.names.begin() + index, name);
}

namespace {

constexpr size_t kNewRoomNameSize = 128;

char* NewRoomName(int32_t index) {
    char name[kNewRoomNameSize];
    std::snprintf(name, sizeof name, "__newroom%d", index);
    return VM_CopyString(name);
}

}  // namespace

int32_t Room_Add() {
    const int32_t index = static_cast<int32_t>(Lists().names.size());
    auto* room = new CRoomData();
    room->CreateEmptyDefinition();
    Room_InsertAt(index, room, NewRoomName(index));
    return index;
}

int32_t Room_Duplicate(int32_t source) {
    const CRoomData* definition = Room_Get(source);
    if (definition == nullptr) return -1;
    const int32_t index = Room_Count();
    auto* room = new CRoomData();
    Room_InsertAt(index, room, NewRoomName(index));
    room->ownsDefinition = 1;
    room->CopyFrom(definition, false);
    return index;
}

bool Room_Assign(int32_t target, int32_t source) {
    if (!Room_IsValid(target) || !Room_IsValid(source)) return false;
    // The source may be the target: the copy is made before the old one goes.
    auto* room = new CRoomData();
    room->CopyFrom(Room_Get(source), true);
    CRoomData*& slot = Lists().rooms[static_cast<size_t>(target)];
    DeleteRoom(slot);
    slot = room;
    return true;
}

void CRoomData::CreateEmptyDefinition() {
    GivePrivateEntry(30);
    instanceDefinitions.Clear();
    tileDefinitions.Clear();
    hasInstanceDefinitions = true;
    hasTileDefinitions = true;
}

// A definition added at run time has no creation code: the code-table index 0
// belongs to the first instance read from the container.
int32_t CRoomData::AddInstanceDefinition(float x, float y, int32_t objectIndex) {
    RoomInstanceDef definition{};
    definition.x = DoubleToInt32(x);
    definition.y = DoubleToInt32(y);
    definition.objectIndex = objectIndex;
    definition.id = ++g_LastInstanceId;
    definition.creationCode = kRoomCodeNone;
    definition.xscale = 1;
    definition.yscale = 1;
    definition.colour = 0xFFFFFFFFu;
    definition.angle = 0;
    instanceDefinitions.TakeCopiesAndAppend(&definition);
    hasInstanceDefinitions = true;
    return definition.id;
}

int32_t CRoomData::AddTileDefinition(int32_t background, int32_t left, int32_t top, int32_t tileWidth,
                                     int32_t tileHeight, int32_t x, int32_t y, int32_t depth, float xscale,
                                     float yscale, uint32_t tileColour) {
    RoomTileDef definition{};
    definition.x = x;
    definition.y = y;
    definition.background = background;
    definition.left = left;
    definition.top = top;
    definition.width = tileWidth;
    definition.height = tileHeight;
    definition.depth = depth;
    definition.id = ++g_LastTileId;
    definition.xscale = xscale;
    definition.yscale = yscale;
    definition.colour = tileColour;
    tileDefinitions.TakeCopiesAndAppend(&definition);
    hasTileDefinitions = true;
    return definition.id;
}

void CRoomData::ClearTileDefinitions() {
    tileDefinitions.Clear();
    hasTileDefinitions = true;
}

// room_instance_clear leaves the instance definitions as they are.
void CRoomData::ClearInstanceDefinitions() {}
