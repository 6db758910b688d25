// The room record: one type for a room definition (read from the container's
// ROOM chunk, or made at run time) and for a live room made from a definition
// when the room is entered. A live room owns its running instances in two
// chains, its live tiles and its physics world.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/ContainerFormat.h"
#include "world/LiveInstance.h"

class CCode;
struct CRoomPhysicsWorld;
struct CPhysicsFixtureDef;

inline constexpr int32_t kRoomBackgroundSlots = 8;
inline constexpr int32_t kRoomViewCount = 8;

// One background slot (the defaults of a reset room).
struct CRoomBackdrop {
    uint8_t visible = 0;
    uint8_t foreground = 0;
    int32_t index = -1;  // background resource
    float x = 0, y = 0;
    uint8_t htiled = 1, vtiled = 1;
    float hspeed = 0, vspeed = 0;
    float xscale = 1, yscale = 1;
    uint32_t blend = 0xFFFFFF;
    float alpha = 1;
};

// One view (the defaults of a reset room). A reset leaves the surface id alone.
struct CRoomView {
    uint8_t visible = 0;
    float xview = 0, yview = 0, wview = 640, hview = 480;
    int32_t xport = 0, yport = 0, wport = 640, hport = 480;
    float angle = 0;
    int32_t hborder = 32, vborder = 32;
    int32_t hspeed = -1, vspeed = -1;
    int32_t object = -1;
    int32_t surface_id = -1;
};

// An instance placed in a room (36 bytes, read in place from the container).
// The creation-code word is replaced at load time by a code-table index.
struct RoomInstanceDef {
    int32_t x;
    int32_t y;
    int32_t objectIndex;
    int32_t id;
    uint32_t creationCode;
    float xscale;
    float yscale;
    uint32_t colour;  // 0xAARRGGBB
    float angle;
};
static_assert(sizeof(RoomInstanceDef) == 36);

// A tile placed in a room (48 bytes, read in place from the container).
struct RoomTileDef {
    int32_t x;
    int32_t y;
    int32_t background;
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t id;
    float xscale;
    float yscale;
    uint32_t colour;  // 0xAARRGGBB
};
static_assert(sizeof(RoomTileDef) == 48);

// One live tile of a room.
struct CRoomTile {
    float x = 0;
    float y = 0;
    int32_t background = -1;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    float depth = 0;
    int32_t id = 0;
    float xscale = 1;
    float yscale = 1;
    uint32_t blend = 0xFFFFFF;  // 0xBBGGRR
    float alpha = 1;
    uint8_t visible = 1;
};

// A room's list of instance or tile definitions. The records either lie in the
// container (the list only points at them) or belong to the list (definitions
// made or copied at run time).
template <typename Record>
class RoomDefinitionList {
public:
    int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
    Record* At(int32_t index) const { return m_items[static_cast<size_t>(index)]; }
    const std::vector<Record*>& Items() const { return m_items; }

    // Points at records that lie elsewhere.
    void Refer(Record* record) { m_items.push_back(record); }
    // The list becomes its own copy of every record it holds plus `added`.
    void TakeCopiesAndAppend(const Record* added);
    void Clear() {
        m_items.clear();
        m_owned.clear();
    }

private:
    std::vector<Record*> m_items;
    std::vector<Record> m_owned;
};

template <typename Record>
void RoomDefinitionList<Record>::TakeCopiesAndAppend(const Record* added) {
    std::vector<Record> records;
    records.reserve(m_items.size() + (added != nullptr ? 1 : 0));
    for (const Record* item : m_items) records.push_back(*item);
    if (added != nullptr) records.push_back(*added);
    m_owned = std::move(records);
    m_items.clear();
    for (Record& record : m_owned) m_items.push_back(&record);
}

// The private entry of rooms made at run time: an entry and two slots.
inline constexpr uint32_t kRoomPrivateEntryBytes = kRoomEntryByteCount + 8;

class CRoomData {
public:
    CRoomData();
    ~CRoomData();
    CRoomData(const CRoomData&) = delete;
    CRoomData& operator=(const CRoomData&) = delete;
    // Moving hands over what the record owns; the instances stay where they are
    // (the chains only link them).
    CRoomData(CRoomData&& other) noexcept;
    CRoomData& operator=(CRoomData&& other) noexcept;

    void Reset();
    bool LoadFromEntry(uint8_t* roomEntry, uint8_t* base);  // instance records are rewritten
    void SetName(const char* text);
    void CopyFrom(const CRoomData* source, bool withInstances);
    void Free();
    void ScrollBackgrounds();

    // Instances of this room.
    CLiveInstance* CreateInstance(float x, float y, int32_t objectIndex);
    void DeleteInstance(CLiveInstance* instance);
    void RemoveMarkedInstances();
    void ApplyActivation();
    void ClearActiveInstances();
    void ClearDeactivatedInstances();

    // Room editing at run time.
    void CreateEmptyDefinition();
    int32_t AddInstanceDefinition(float x, float y, int32_t objectIndex);
    int32_t AddTileDefinition(int32_t background, int32_t left, int32_t top, int32_t width, int32_t height,
                              int32_t x, int32_t y, int32_t depth, float xscale, float yscale, uint32_t colour);
    void ClearTileDefinitions();
    void ClearInstanceDefinitions();

    // Live tiles.
    int32_t FindTileIndex(int32_t id);
    int32_t AddTile(const CRoomTile& tile);
    void DeleteTileAt(int32_t index);
    void HideTileLayer(double depth);
    void ShowTileLayer(double depth);
    void ShiftTileLayer(double depth, double dx, double dy);
    void SetTileLayerDepth(double depth, double newDepth);
    void DeleteTileLayer(double depth);
    void DeleteTilesInLayerAt(double depth, double x, double y);
    int32_t FindTileInLayerAt(double depth, double x, double y) const;
    void SortTiles();

    // The entry's instance-list and tile-list words (0: the room has no list).
    bool EntryHasInstanceList() const;
    bool EntryHasTileList() const;
    // The entry's speed word (0 without an entry).
    int32_t EntrySpeed() const;

    int32_t lastTileHit = -1;
    char* caption = nullptr;  // owned, or null
    int32_t speed = 30;
    int32_t width = 640;
    int32_t height = 480;
    uint8_t persistent = 0;
    uint32_t colour = 0xC0C0C0;
    uint8_t showColour = 1;
    std::array<CRoomBackdrop, kRoomBackgroundSlots> backgrounds{};
    uint8_t viewsEnabled = 0;
    uint8_t clearBeforeViews = 0;
    uint8_t clearDisplay = 0;
    std::array<CRoomView, kRoomViewCount> views{};
    char* creationCodeText = nullptr;  // owned, or null
    CCode* creationCode = nullptr;     // shared; the room list keeps the unit
    uint8_t physics = 0;
    int32_t gravityX = 0;
    int32_t gravityY = 0;
    float pixelsToMetres = 0;
    InstanceChain active;
    InstanceChain deactivated;
    std::vector<int32_t> newInstanceIds;
    const uint8_t* entry = nullptr;       // the ROOM entry, or the private one
    const uint8_t* offsetBase = nullptr;  // what the entry's offsets count from
    CRoomPhysicsWorld* physicsWorld = nullptr;  // owned, or null
    int32_t tileCount = 0;
    int32_t tileCapacity = 0;
    CRoomTile* tiles = nullptr;  // owned (memory manager)
    RoomDefinitionList<RoomTileDef> tileDefinitions;
    RoomDefinitionList<RoomInstanceDef> instanceDefinitions;
    bool hasTileDefinitions = false;      // a tile list exists (it may be empty)
    bool hasInstanceDefinitions = false;  // an instance list exists
    char* name = nullptr;  // owned, or null
    uint8_t ownsDefinition = 0;

private:
    void ReleaseOwned();
    void TakeFrom(CRoomData& other);
    void ResetSettings();
    void GivePrivateEntry(int32_t entrySpeed);
    void CopyDefinitionsFrom(const CRoomData& source);
    void MakeInstancesFrom(const CRoomData& source);
    void MakeTilesFromDefinitions(const CRoomData& source);
    void CopyLiveTilesFrom(const CRoomData& source);
    void CopyChainsFrom(const CRoomData& source);
    void FreeTiles();

    uint8_t* m_privateEntry = nullptr;  // owned (memory manager), or null
};

// Existing users name the record CRoom.
using CRoom = CRoomData;

// The current room, or null before the first room starts.
extern CRoomData* Run_Room;

// The pending room change, carried out at the end of the frame.
inline constexpr int32_t kNewRoomNone = -1;
inline constexpr int32_t kNewRoomEndGame = -100;
inline constexpr int32_t kNewRoomRestart = -200;
inline constexpr int32_t kNewRoomLoadGame = -300;
inline constexpr int32_t kNewRoomAbort = -400;
extern int32_t New_Room;

// The running game's id counters, continued from the container's last ids:
// every new instance takes ++g_LastInstanceId, every new tile ++g_LastTileId.
extern int32_t g_LastInstanceId;
extern int32_t g_LastTileId;
