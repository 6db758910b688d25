// The room record: construction, reset, copying a definition into a live room,
// freeing, and the per-frame background scroll. Reading a definition from the
// container is in RoomChunk.cpp, the instance chains in RoomChains.cpp, the
// tiles in RoomTiles.cpp and run-time editing in RoomList.cpp.
#include "world/Room.h"

#include "code/Code.h"
#include "core/LittleEndian.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "world/PhysicsLink.h"

#include <utility>

CRoomData* Run_Room = nullptr;
int32_t New_Room = kNewRoomNone;
int32_t g_LastInstanceId = 0;
int32_t g_LastTileId = 0;

namespace {

// Takes the pointer by reference so that the field is null afterwards. The same field can be
// released again later, for instance by Reset and then by the destructor.
void FreeText(char*& text) {
    MemoryManager_FreeBlock(text);
    text = nullptr;
}

// Counts in words, not bytes: word 3 starts at entry + 3 * kWordBytes. The entry must not be null;
// the Entry... methods check that first.
uint32_t EntryWord(const uint8_t* entry, uint32_t word) {
    return static_cast<uint32_t>(LoadLittleEndian(entry + word * kWordBytes, kWordBytes));
}

void DestroyPhysicsWorld(CRoomPhysicsWorld*& world) {
    if (world != nullptr) PhysicsLink_DestroyWorld(world);
    world = nullptr;
}

}  // namespace

// Reset releases what the fields hold before it sets them, so the owned pointers must already be
// null from their initialisers at this point.
CRoomData::CRoomData() { Reset(); }

CRoomData::~CRoomData() { ReleaseOwned(); }

CRoomData::CRoomData(CRoomData&& other) noexcept { TakeFrom(other); }

CRoomData& CRoomData::operator=(CRoomData&& other) noexcept {
    // Without this test a self-move would release everything and then take over the emptied
    // fields. Releasing has to come first, because TakeFrom overwrites the pointers.
    if (this != &other) {
        ReleaseOwned();
        TakeFrom(other);
    }
    return *this;
}

// Everything the record owns except its instances, which the chains only link.
void CRoomData::ReleaseOwned() {
    FreeText(caption);
    FreeText(creationCodeText);
    FreeText(name);
    FreeTiles();
    DestroyPhysicsWorld(physicsWorld);
    MemoryManager_FreeBlock(m_privateEntry);
    m_privateEntry = nullptr;
    // Only forgotten, not freed, since a copied room shares the code with its definition. entry
    // and offsetBase may point into the private entry freed above, so they are cleared with it.
    creationCode = nullptr;
    entry = nullptr;
    offsetBase = nullptr;
    tileDefinitions.Clear();
    instanceDefinitions.Clear();
    hasTileDefinitions = false;
    hasInstanceDefinitions = false;
    newInstanceIds.clear();
}

// Plain settings are copied; whatever is owned or linked is exchanged for an empty value, so only
// one record releases it. The target's own holdings must be gone already. A new owned field has to
// be added here and in ReleaseOwned.
void CRoomData::TakeFrom(CRoomData& other) {
    lastTileHit = other.lastTileHit;
    caption = std::exchange(other.caption, nullptr);
    speed = other.speed;
    width = other.width;
    height = other.height;
    persistent = other.persistent;
    colour = other.colour;
    showColour = other.showColour;
    backgrounds = other.backgrounds;
    viewsEnabled = other.viewsEnabled;
    clearBeforeViews = other.clearBeforeViews;
    clearDisplay = other.clearDisplay;
    views = other.views;
    creationCodeText = std::exchange(other.creationCodeText, nullptr);
    creationCode = std::exchange(other.creationCode, nullptr);
    physics = other.physics;
    gravityX = other.gravityX;
    gravityY = other.gravityY;
    pixelsToMetres = other.pixelsToMetres;
    active = std::exchange(other.active, InstanceChain{});
    deactivated = std::exchange(other.deactivated, InstanceChain{});
    newInstanceIds = std::move(other.newInstanceIds);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    other.newInstanceIds.clear();
    entry = std::exchange(other.entry, nullptr);
    offsetBase = std::exchange(other.offsetBase, nullptr);
    physicsWorld = std::exchange(other.physicsWorld, nullptr);
    tileCount = std::exchange(other.tileCount, 0);
    tileCapacity = std::exchange(other.tileCapacity, 0);
    tiles = std::exchange(other.tiles, nullptr);
    tileDefinitions = std::move(other.tileDefinitions);
    other.tileDefinitions.Clear();
    instanceDefinitions = std::move(other.instanceDefinitions);
    other.instanceDefinitions.Clear();
    hasTileDefinitions = std::exchange(other.hasTileDefinitions, false);
    hasInstanceDefinitions = std::exchange(other.hasInstanceDefinitions, false);
    name = std::exchange(other.name, nullptr);
    ownsDefinition = other.ownsDefinition;
    m_privateEntry = std::exchange(other.m_privateEntry, nullptr);
}

void CRoomData::ResetSettings() {
    lastTileHit = -1;
    speed = 30;
    width = 640;
    height = 480;
    persistent = 0;
    colour = 0xC0C0C0;
    showColour = 1;
    for (CRoomBackdrop& backdrop : backgrounds) backdrop = CRoomBackdrop{};
    viewsEnabled = 0;
    clearBeforeViews = 0;
    clearDisplay = 0;
    for (CRoomView& view : views) {
        // The surface number outlives the reset: the view goes back to its defaults, then gets its
        // surface back.
        const int32_t surface = view.surface_id;
        view = CRoomView{};
        view.surface_id = surface;
    }
    physics = 0;
    gravityX = 0;
    gravityY = 0;
    pixelsToMetres = 0;
}

// A reset releases what the record still holds, so resetting a record that was
// in use leaks nothing. The own name and the owns-definition flag survive it.
void CRoomData::Reset() {
    // Taken out of the record so that ReleaseOwned, which frees the name, finds null there.
    char* keptName = std::exchange(name, nullptr);
    ClearActiveInstances();
    ClearDeactivatedInstances();
    ReleaseOwned();
    name = keptName;
    ResetSettings();
    tileCount = 0;
}

// The old name is freed before the text is copied, so text must not point to this record's own
// name.
void CRoomData::SetName(const char* text) {
    FreeText(name);
    name = VM_CopyString(text);
}

// Reset keeps the name, so it takes a separate release here.
void CRoomData::Free() {
    Reset();
    FreeText(name);
}

void CRoomData::ScrollBackgrounds() {
    for (CRoomBackdrop& backdrop : backgrounds) {
        // The sum is made in double and narrowed to float for storage. An x of 10 with hspeed -0.5
        // becomes 9.5; positions are not wrapped here.
        backdrop.x = static_cast<float>(static_cast<double>(backdrop.x) + backdrop.hspeed);
        backdrop.y = static_cast<float>(static_cast<double>(backdrop.y) + backdrop.vspeed);
    }
}

bool CRoomData::EntryHasInstanceList() const {
    // A zero list word means the room has no such list; a record without an entry counts the same.
    return entry != nullptr && EntryWord(entry, kRoomWordInstances) != 0;
}

bool CRoomData::EntryHasTileList() const { return entry != nullptr && EntryWord(entry, kRoomWordTiles) != 0; }

int32_t CRoomData::EntrySpeed() const {
    return entry != nullptr ? static_cast<int32_t>(EntryWord(entry, kRoomWordSpeed)) : 0;
}

// A private entry: zeros except the speed and the two list words, which say
// that the room has instance and tile definition lists (they are the record's).
void CRoomData::GivePrivateEntry(int32_t entrySpeed) {
    MemoryManager_FreeBlock(m_privateEntry);
    m_privateEntry = static_cast<uint8_t*>(MM_ALLOC(kRoomPrivateEntryBytes, true));
    // The list words get offsets just past the fixed part of the entry. Being non-zero is what
    // makes EntryHasInstanceList and EntryHasTileList answer true.
    const uint32_t words[][2] = {{kRoomWordSpeed, static_cast<uint32_t>(entrySpeed)},
                                 {kRoomWordInstances, kRoomEntryByteCount},
                                 {kRoomWordTiles, kRoomEntryByteCount + kWordBytes}};
    for (const auto& [word, value] : words) StoreLittleEndian(m_privateEntry + word * kWordBytes, value, kWordBytes);
    entry = m_privateEntry;
    offsetBase = m_privateEntry;
}

// Makes this record a copy of source. It is reset first, so source must be a different record; a
// null source leaves just the reset record.
void CRoomData::CopyFrom(const CRoomData* source, bool withInstances) {
    Reset();
    if (source == nullptr) return;
    caption = VM_CopyString(source->caption);
    width = source->width;
    height = source->height;
    speed = source->speed;
    persistent = source->persistent;
    colour = source->colour;
    showColour = source->showColour;
    creationCodeText = VM_CopyString(source->creationCodeText);
    creationCode = source->creationCode;  // shared: the definition keeps it
    physics = source->physics;
    gravityX = source->gravityX;
    gravityY = source->gravityY;
    pixelsToMetres = source->pixelsToMetres;
    backgrounds = source->backgrounds;
    viewsEnabled = source->viewsEnabled;
    clearBeforeViews = source->clearBeforeViews;
    clearDisplay = source->clearDisplay;
    for (int32_t v = 0; v < kRoomViewCount; ++v) {
        // The view settings come from the source, but the surface stays the one this record
        // already had.
        const int32_t surface = views[v].surface_id;
        views[v] = source->views[v];
        views[v].surface_id = surface;
    }
    if (source->physicsWorld != nullptr) physicsWorld = PhysicsLink_CopyWorld(*source->physicsWorld);
    // Three cases: a record that owns its definition copies the lists, a source with a private
    // entry leads to a private entry here too, and otherwise both records point to the same entry.
    if (ownsDefinition != 0) {
        CopyDefinitionsFrom(*source);
    } else if (source->m_privateEntry != nullptr) {
        // A private entry goes with its record; the copy keeps its own.
        GivePrivateEntry(source->EntrySpeed());
    } else {
        entry = source->entry;
        offsetBase = source->offsetBase;
    }
    // With instances wanted and an entry present, instances and tiles are built from the source's
    // definitions. Otherwise the live tiles are copied, unless this record owns its definition.
    // The chains are copied in either case.
    if (withInstances && source->entry != nullptr) {
        tileCount = source->EntryHasTileList() && source->hasTileDefinitions ? source->tileDefinitions.Count() : 0;
        MakeInstancesFrom(*source);
        MakeTilesFromDefinitions(*source);
    } else if (ownsDefinition == 0) {
        CopyLiveTilesFrom(*source);
    }
    CopyChainsFrom(*source);
}

void CRoomData::CopyDefinitionsFrom(const CRoomData& source) {
    GivePrivateEntry(source.EntrySpeed());
    // Set even when the source has no lists, to agree with the list words of the new private
    // entry; the lists are then simply empty and tileCount ends as 0.
    hasInstanceDefinitions = true;
    hasTileDefinitions = true;
    if (source.EntryHasInstanceList() && source.hasInstanceDefinitions) {
        // The source's definitions are first only referred to; TakeCopiesAndAppend then makes them
        // this record's own. Without that step the list would still point at the source's
        // definitions.
        for (RoomInstanceDef* definition : source.instanceDefinitions.Items()) instanceDefinitions.Refer(definition);
        instanceDefinitions.TakeCopiesAndAppend(nullptr);
    }
    if (source.EntryHasTileList() && source.hasTileDefinitions) {
        for (RoomTileDef* definition : source.tileDefinitions.Items()) tileDefinitions.Refer(definition);
        tileDefinitions.TakeCopiesAndAppend(nullptr);
    }
    tileCount = tileDefinitions.Count();
}
