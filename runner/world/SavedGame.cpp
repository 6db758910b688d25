/*
 * Writes the running game into a buffer as one snapshot (state, globals, live rooms with their
 * tiles and instances, virtual keys) and restores it later. Saving happens at once; loading only
 * queues a buffer, which Game_ApplyQueuedSnapshot restores when it is called. A restore has two
 * phases: the whole buffer is first parsed into plain records, and those are applied to the game
 * only if every part was sound. The writing and parsing functions mirror each other field by
 * field, so a field added, dropped or moved on one side needs the same change on the other.
 */
#include "world/SavedGame.h"

#include "code/RuntimeError.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"
#include "ds/Buffer.h"
#include "ds/BufferHandles.h"
#include "ds/RecordReader.h"
#include "input/VirtualKeyTable.h"
#include "world/GameGlobals.h"
#include "world/GameHeader.h"
#include "world/InstanceFunctions.h"
#include "world/internal/InstanceSaveRecord.h"
#include "world/ObjectType.h"
#include "world/PendingLists.h"
#include "world/Room.h"
#include "world/RoomDraw.h"
#include "world/RoomList.h"
#include "world/RoomTransition.h"
#include "world/Step.h"
#include "world/VariableAccess.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

namespace {

// Only the starting size: the buffer is made as a growing one, so a larger snapshot still fits.
constexpr int32_t kFileSaveBufferBytes = 131072;
// This and the sizes below are the least bytes an item can take, used to check a stored count
// before memory is set aside for it. A room slot takes at least its flag.
constexpr int32_t kFlagBytes = 4;
// Fourteen fields of four bytes, 56 in all; it has to follow WriteTile when the fields there
// change.
constexpr int32_t kTileRecordBytes = 14 * 4;
// Two 16-bit values and ten 32-bit words, 44 bytes: with 100 bytes left a count of 2 fits (88) and
// a count of 3 (132) is refused.
constexpr int32_t kVirtualKeyRecordBytes = 2 * 2 + 10 * 4;
// An instance record is its fixed fields and at least a variable count.
constexpr int32_t kMinInstanceRecordBytes = kInstanceRecordFixedBytes + 4;

// The queue: the buffer to restore at the next step (its handle and serial, so
// that a buffer game code deletes meanwhile is never read), and the buffer a
// file load made, which the restore frees.
struct LoadQueue {
    int32_t handle = -1;
    uint64_t serial = 0;
    int32_t fileBuffer = -1;
};
LoadQueue g_Queue;

// Writing ---------------------------------------------------------------------

void WriteS32(IBuffer* buffer, double value) { buffer->Write(eType_S32, &value); }
// The value travels as a double in all these writers, which holds any 32-bit integer exactly.
void WriteU32(IBuffer* buffer, double value) { buffer->Write(eType_U32, &value); }
void WriteF32(IBuffer* buffer, double value) { buffer->Write(eType_F32, &value); }
void WriteF64(IBuffer* buffer, double value) { buffer->Write(eType_F64, &value); }
void WriteFlag(IBuffer* buffer, bool flag) { WriteS32(buffer, flag ? 1.0 : 0.0); }

void WriteBackdrop(const CRoomBackdrop& b, IBuffer* buffer) {
    WriteFlag(buffer, b.visible != 0);
    WriteFlag(buffer, b.foreground != 0);
    WriteS32(buffer, b.index);
    WriteF32(buffer, b.x);
    WriteF32(buffer, b.y);
    WriteFlag(buffer, b.htiled != 0);
    WriteFlag(buffer, b.vtiled != 0);
    WriteF32(buffer, b.hspeed);
    WriteF32(buffer, b.vspeed);
    WriteF32(buffer, b.xscale);
    WriteF32(buffer, b.yscale);
    // The unsigned colour is written by its signed bit pattern: 4294967295 goes out as -1, and the
    // cast in ParseBackdrop turns it back into 4294967295.
    WriteS32(buffer, static_cast<int32_t>(b.blend));
    WriteF32(buffer, b.alpha);
}

// The view's area is stored as whole numbers, truncated toward zero.
void WriteView(const CRoomView& v, IBuffer* buffer) {
    WriteFlag(buffer, v.visible != 0);
    // A view at 10.75 is saved as 10 and comes back from ParseView as 10.0.
    WriteS32(buffer, DoubleToInt32(v.xview));
    WriteS32(buffer, DoubleToInt32(v.yview));
    WriteS32(buffer, DoubleToInt32(v.wview));
    WriteS32(buffer, DoubleToInt32(v.hview));
    WriteS32(buffer, v.xport);
    WriteS32(buffer, v.yport);
    WriteS32(buffer, v.wport);
    WriteS32(buffer, v.hport);
    WriteF32(buffer, v.angle);
    WriteS32(buffer, v.hborder);
    WriteS32(buffer, v.vborder);
    WriteS32(buffer, v.hspeed);
    WriteS32(buffer, v.vspeed);
    WriteS32(buffer, v.object);
    WriteS32(buffer, v.surface_id);
}

void WriteTile(const CRoomTile& t, IBuffer* buffer) {
    WriteF32(buffer, t.x);
    WriteF32(buffer, t.y);
    WriteS32(buffer, t.background);
    WriteS32(buffer, t.left);
    WriteS32(buffer, t.top);
    WriteS32(buffer, t.width);
    WriteS32(buffer, t.height);
    WriteF32(buffer, t.depth);
    WriteS32(buffer, t.id);
    WriteF32(buffer, t.xscale);
    WriteF32(buffer, t.yscale);
    WriteS32(buffer, static_cast<int32_t>(t.blend));
    WriteF32(buffer, t.alpha);
    WriteFlag(buffer, t.visible != 0);
}

void WriteChain(const InstanceChain& chain, IBuffer* buffer) {
    // ParseChain reads as many records as this count says, so it has to equal the number of
    // instances linked through chain_next; otherwise everything after the chain is read from the
    // wrong place.
    WriteS32(buffer, chain.count);
    for (CLiveInstance* instance = chain.first; instance != nullptr; instance = instance->chain_next)
        Instance_SaveToBuffer(instance, buffer);
}

// ParseSnapshot reads the four parts in this same order.
void WriteSnapshot(IBuffer* buffer) {
    Game_WriteState(buffer);
    Variable_SaveGlobals(buffer);
    Game_WriteRooms(buffer);
    VirtualKey_Save(buffer);
}

// Parsing ---------------------------------------------------------------------

// Reads the typed values of a record in order; the first failure sticks, so a
// record is read straight through and checked once at its end.
class SnapshotReader {
public:
    explicit SnapshotReader(IBuffer* buffer) : m_buffer(buffer), m_reader(buffer) {}

    int32_t S32() { return DoubleToInt32(Number(eType_S32)); }
    int16_t S16() { return static_cast<int16_t>(DoubleToInt32(Number(eType_S16))); }
    // Goes through 64 bits because the upper half of the range, such as 4278190080, does not fit a
    // signed 32-bit integer.
    uint32_t U32() { return static_cast<uint32_t>(DoubleToInt64(Number(eType_U32))); }
    float F32() { return static_cast<float>(Number(eType_F32)); }
    double F64() { return Number(eType_F64); }
    // A failed read also gives 0, so a caller that acts on 0 has to check Ok first.
    uint8_t Flag() { return S32() != 0 ? 1 : 0; }
    // A managed copy (null for the stored null text); the caller owns it.
    char* Text() {
        char* text = nullptr;
        if (m_ok && !m_reader.ReadText(&text)) m_ok = false;
        return text;
    }
    // A count that is not negative and whose items of at least `bytesEach`
    // bytes fit in what remains.
    int32_t Count(int32_t bytesEach) {
        const int32_t count = S32();
        // A bad count fails the reader and comes back as 0, so no resize or loop runs on a damaged
        // number.
        if (m_ok && !m_reader.CountFits(count, bytesEach)) m_ok = false;
        return m_ok ? count : 0;
    }
    void Fail() { m_ok = false; }
    bool Ok() const { return m_ok; }
    IBuffer* Buffer() { return m_buffer; }
    CRecordReader& Records() { return m_reader; }

private:
    double Number(int32_t type) {
        double value = 0;
        // After the first failure the buffer is not read again and each later value is 0.
        if (m_ok && !m_reader.ReadNumber(type, &value)) m_ok = false;
        return m_ok ? value : 0.0;
    }

    IBuffer* m_buffer;
    CRecordReader m_reader;
    bool m_ok = true;
};

// An owned text of the snapshot.
struct OwnedText {
    char* text = nullptr;
    OwnedText() = default;
    explicit OwnedText(char* owned) : text(owned) {}
    ~OwnedText() { MemoryManager_FreeBlock(text); }
    OwnedText(const OwnedText&) = delete;
    OwnedText& operator=(const OwnedText&) = delete;
    OwnedText(OwnedText&& other) noexcept : text(std::exchange(other.text, nullptr)) {}
    OwnedText& operator=(OwnedText&& other) noexcept {
        // The old text passes to the other object, whose destructor frees it.
        std::swap(text, other.text);
        return *this;
    }
    // Gives up ownership: whoever receives the text has to store or free it.
    char* Release() { return std::exchange(text, nullptr); }
};

// Parsed form of what Game_WriteState writes. It owns the caption texts until ApplyState releases
// them into the globals; when a load is turned down they are freed with it.
struct SavedState {
    int32_t gameId = 0, room = -1, newRoom = kNewRoomNone, transition = 0, score = 0;
    bool showScore = false, captionShows = false;
    OwnedText captionScore;
    int32_t lives = 0;
    bool showLives = false;
    OwnedText captionLives;
    double health = 0;
    bool showHealth = false;
    OwnedText captionHealth;
    int32_t cursorSprite = -1, steps = 0;
    bool drawEvents = true;
};

// Parsed form of one live room, kept apart from CRoomData so that a damaged snapshot can be
// dropped before any room or instance has been built.
struct SavedRoom {
    OwnedText caption;
    int32_t width = 0, height = 0, speed = 0;
    uint8_t persistent = 0;
    uint32_t colour = 0;
    uint8_t showColour = 0;
    OwnedText creationCodeText;
    CRoomBackdrop backgrounds[kRoomBackgroundSlots];
    uint8_t viewsEnabled = 0;
    CRoomView views[kRoomViewCount];
    std::vector<CRoomTile> tiles;
    std::vector<InstanceRecord> active;
    std::vector<InstanceRecord> deactivated;
};

// The position in the slots is the room index, so empty slots have to stay in place.
struct SavedRooms {
    int32_t lastInstanceId = 0, lastTileId = 0;
    std::vector<std::unique_ptr<SavedRoom>> slots;  // null: no live room there
};

struct Snapshot {
    SavedState state;
    SavedGlobals globals;
    SavedRooms rooms;
    std::vector<SavedVirtualKey> keys;
};

// The two failures are kept apart because Game_ApplyQueuedSnapshot prints a warning for Damaged
// only.
enum class ParseResult { Sound, WrongVersion, Damaged };

// A room index of the snapshot is -1 or a room of this game.
bool IsRoomOrNone(int32_t room) { return room == -1 || Room_IsValid(room); }

// The special requests pass as they are; any other number has to be a room of this game, because
// ApplyState puts it into New_Room.
bool IsRoomRequest(int32_t request) {
    switch (request) {
        case kNewRoomNone:
        case kNewRoomEndGame:
        case kNewRoomRestart:
        case kNewRoomLoadGame:
        case kNewRoomAbort: return true;
        default: return Room_IsValid(request);
    }
}

ParseResult ParseState(SnapshotReader& in, SavedState& s) {
    const int32_t version = in.S32();
    // Tested before the version is compared, because a failed read gives 0, which could pass for a
    // version number.
    if (!in.Ok()) return ParseResult::Damaged;
    // Another version may lay out its fields differently, so nothing after the number is read.
    if (version != kSavedGameVersion) return ParseResult::WrongVersion;
    s.gameId = in.S32();
    s.room = in.S32();
    s.newRoom = in.S32();
    s.transition = in.S32();
    s.score = in.S32();
    s.showScore = in.Flag() != 0;
    s.captionShows = in.Flag() != 0;
    s.captionScore = OwnedText(in.Text());
    s.lives = in.S32();
    s.showLives = in.Flag() != 0;
    s.captionLives = OwnedText(in.Text());
    s.health = in.F64();
    s.showHealth = in.Flag() != 0;
    s.captionHealth = OwnedText(in.Text());
    s.cursorSprite = in.S32();
    s.steps = in.S32();
    s.drawEvents = in.Flag() != 0;
    // One test covers all the reads above, since a failure sticks in the reader.
    if (!in.Ok() || !IsRoomOrNone(s.room) || !IsRoomRequest(s.newRoom)) return ParseResult::Damaged;
    return ParseResult::Sound;
}

void ParseBackdrop(SnapshotReader& in, CRoomBackdrop& b) {
    b.visible = in.Flag();
    b.foreground = in.Flag();
    b.index = in.S32();
    b.x = in.F32();
    b.y = in.F32();
    b.htiled = in.Flag();
    b.vtiled = in.Flag();
    b.hspeed = in.F32();
    b.vspeed = in.F32();
    b.xscale = in.F32();
    b.yscale = in.F32();
    b.blend = static_cast<uint32_t>(in.S32());
    b.alpha = in.F32();
}

void ParseView(SnapshotReader& in, CRoomView& v) {
    v.visible = in.Flag();
    v.xview = static_cast<float>(in.S32());
    v.yview = static_cast<float>(in.S32());
    v.wview = static_cast<float>(in.S32());
    v.hview = static_cast<float>(in.S32());
    v.xport = in.S32();
    v.yport = in.S32();
    v.wport = in.S32();
    v.hport = in.S32();
    v.angle = in.F32();
    v.hborder = in.S32();
    v.vborder = in.S32();
    v.hspeed = in.S32();
    v.vspeed = in.S32();
    v.object = in.S32();
    v.surface_id = in.S32();
}

void ParseTile(SnapshotReader& in, CRoomTile& t) {
    t.x = in.F32();
    t.y = in.F32();
    t.background = in.S32();
    t.left = in.S32();
    t.top = in.S32();
    t.width = in.S32();
    t.height = in.S32();
    t.depth = in.F32();
    t.id = in.S32();
    t.xscale = in.F32();
    t.yscale = in.F32();
    t.blend = static_cast<uint32_t>(in.S32());
    t.alpha = in.F32();
    t.visible = in.Flag();
}

bool ParseChain(SnapshotReader& in, std::vector<InstanceRecord>& out) {
    const int32_t count = in.Count(kMinInstanceRecordBytes);
    if (!in.Ok()) return false;
    // The count was already held against the bytes that remain, which bounds this allocation.
    out.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        out.emplace_back();
        // Parsed in place; a record that fails stays in the vector half read and goes away with
        // the whole snapshot.
        if (!InstanceRecord_Parse(in.Records(), in.Buffer(), &out.back())) return false;
    }
    return true;
}

bool ParseRoom(SnapshotReader& in, SavedRoom& r) {
    r.caption = OwnedText(in.Text());
    r.width = in.S32();
    r.height = in.S32();
    r.speed = in.S32();
    r.persistent = in.Flag();
    r.colour = in.U32();
    r.showColour = in.Flag();
    r.creationCodeText = OwnedText(in.Text());
    for (CRoomBackdrop& backdrop : r.backgrounds) ParseBackdrop(in, backdrop);
    r.viewsEnabled = in.Flag();
    for (CRoomView& view : r.views) ParseView(in, view);
    const int32_t tiles = in.Count(kTileRecordBytes);
    // Covers every read since the caption, so tiles are not set up for a room that has already
    // failed.
    if (!in.Ok()) return false;
    r.tiles.resize(static_cast<size_t>(tiles));
    for (CRoomTile& tile : r.tiles) ParseTile(in, tile);
    return in.Ok() && ParseChain(in, r.active) && ParseChain(in, r.deactivated);
}

bool ParseRooms(SnapshotReader& in, SavedRooms& rooms) {
    const int32_t length = in.Count(kFlagBytes);
    rooms.lastInstanceId = in.S32();
    rooms.lastTileId = in.S32();
    if (!in.Ok()) return false;
    rooms.slots.resize(static_cast<size_t>(length));
    // Five slots with only room 2 live are stored as the flags 0, 0, 1, then the room's data, then
    // 0, 0.
    for (auto& slot : rooms.slots) {
        const uint8_t held = in.Flag();
        // Without this test a failed flag, read as 0, would look like an empty slot.
        if (!in.Ok()) return false;
        if (held == 0) continue;
        slot = std::make_unique<SavedRoom>();
        if (!ParseRoom(in, *slot)) return false;
    }
    return true;
}

bool ParseVirtualKeys(SnapshotReader& in, std::vector<SavedVirtualKey>& keys) {
    // The keys carry a version number of their own; a mismatch here counts as damage, not as
    // another version.
    if (in.S32() != kSavedGameVersion || !in.Ok()) return false;
    const int32_t count = in.Count(kVirtualKeyRecordBytes);
    if (!in.Ok()) return false;
    keys.resize(static_cast<size_t>(count));
    for (SavedVirtualKey& key : keys) {
        key.flags = in.S16();
        key.index = in.S16();
        for (int32_t& word : key.words) word = in.S32();
    }
    return in.Ok();
}

// Stops at the first part that is not sound; whatever was read until then is freed with the
// snapshot.
ParseResult ParseSnapshot(IBuffer* buffer, Snapshot& snapshot) {
    SnapshotReader in(buffer);
    const ParseResult state = ParseState(in, snapshot.state);
    if (state != ParseResult::Sound) return state;
    // The globals lie between the state and the rooms and are read from the buffer directly, not
    // through `in`.
    if (!Variable_ParseGlobals(buffer, &snapshot.globals)) return ParseResult::Damaged;
    if (!ParseRooms(in, snapshot.rooms) || !ParseVirtualKeys(in, snapshot.keys)) return ParseResult::Damaged;
    // A current room must be one the snapshot holds.
    const int32_t room = snapshot.state.room;
    // With three slots, room 2 passes if its slot is filled and room 3 is refused; -1 skips the
    // test.
    if (room >= 0 && (room >= static_cast<int32_t>(snapshot.rooms.slots.size()) ||
                      snapshot.rooms.slots[static_cast<size_t>(room)] == nullptr))
        return ParseResult::Damaged;
    return ParseResult::Sound;
}

// Applying --------------------------------------------------------------------

void ApplyState(SavedState& s) {
    g_GameHeader.gameId = s.gameId;
    // A room change that was waiting when the game was saved is waiting again after the restore.
    New_Room = s.newRoom;
    g_TransitionKind = s.transition;
    g_Score = s.score;
    g_ShowScore = s.showScore;
    g_CaptionShowsGameInfo = s.captionShows;
    // The new text is in place before the old one is freed, so the global never points at freed
    // memory. The other two captions are replaced in the same way.
    MemoryManager_FreeBlock(std::exchange(g_CaptionScore, s.captionScore.Release()));
    g_Lives = s.lives;
    g_ShowLives = s.showLives;
    MemoryManager_FreeBlock(std::exchange(g_CaptionLives, s.captionLives.Release()));
    g_Health = s.health;
    g_ShowHealth = s.showHealth;
    MemoryManager_FreeBlock(std::exchange(g_CaptionHealth, s.captionHealth.Release()));
    g_CursorSprite = s.cursorSprite;
    Step_SetCounter(s.steps);
    g_DrawEventEnabled = s.drawEvents;
}

// Every running instance goes: the current room's chains, the object lists,
// whatever else the id map holds, and the pending lists that point at them.
void DeleteRunningInstances() {
    PendingLists_Clear();
    ActivationList.Reset();
    // Run_Room still has to be the old room here; ApplyRooms clears the pointer only after this
    // function returns.
    if (Run_Room != nullptr) {
        Run_Room->ClearActiveInstances();
        Run_Room->ClearDeactivatedInstances();
    }
    Object_ClearInstanceLists();
    DeleteAllInstances();
}

// Starts from a blank instance and fills it from the record; adding it to a chain and to the id
// map is left to the caller.
CLiveInstance* MakeInstance(InstanceRecord& record, bool isCurrent) {
    auto* instance = new CLiveInstance(0, 0, 0, 0, false);
    InstanceRecord_Apply(record, instance, isCurrent);
    return instance;
}

// The tiles keep their saved ids; the tile counter is left as it was.
void ApplyRoom(SavedRoom& r, CRoomData* room, bool isCurrent) {
    // The room takes the text over and the record is left with null, so it is not freed twice.
    room->caption = r.caption.Release();
    room->width = r.width;
    room->height = r.height;
    room->speed = r.speed;
    room->persistent = r.persistent;
    room->colour = r.colour;
    room->showColour = r.showColour;
    room->creationCodeText = r.creationCodeText.Release();
    for (int32_t i = 0; i < kRoomBackgroundSlots; ++i) room->backgrounds[static_cast<size_t>(i)] = r.backgrounds[i];
    room->viewsEnabled = r.viewsEnabled;
    for (int32_t i = 0; i < kRoomViewCount; ++i) room->views[static_cast<size_t>(i)] = r.views[i];
    // Neither of these two flags is part of the saved layout, so a restored room gets 0 for both.
    room->clearBeforeViews = 0;
    room->clearDisplay = 0;
    for (const CRoomTile& tile : r.tiles) {
        const int32_t index = room->AddTile(tile);
        room->tiles[index].id = tile.id;
        // Takes back the step AddTile made: a counter restored as 50 is still 50 after any number
        // of tiles.
        --g_LastTileId;
    }
    for (InstanceRecord& record : r.active) {
        CLiveInstance* instance = MakeInstance(record, isCurrent);
        room->active.Insert(instance);
        // Instances of the other live rooms are not entered in the id map here.
        if (isCurrent) InstanceMap_Insert(instance->id, instance);
    }
    for (InstanceRecord& record : r.deactivated) room->deactivated.Append(MakeInstance(record, isCurrent));
}

void ApplyRooms(SavedRooms& rooms, int32_t currentRoom) {
    DeleteRunningInstances();
    g_LastInstanceId = rooms.lastInstanceId;
    // Set before the rooms are built, because ApplyRoom corrects this counter for each tile it
    // adds.
    g_LastTileId = rooms.lastTileId;
    // The old current room is freed with the array below, so the pointer is dropped first.
    Run_Room = nullptr;
    const auto length = static_cast<int32_t>(rooms.slots.size());
    // Going to 0 first frees every old room; setting the new length directly would keep those in
    // the slots both lengths share.
    RoomArray_SetLength(0);
    RoomArray_SetLength(length);
    for (int32_t i = 0; i < length; ++i) {
        std::unique_ptr<SavedRoom>& saved = rooms.slots[static_cast<size_t>(i)];
        if (saved == nullptr) continue;
        auto* room = new CRoomData();
        ApplyRoom(*saved, room, i == currentRoom);
        // The array owns the room from here on.
        RoomArray_Set(i, room);
    }
    Run_Room = RoomArray_Get(currentRoom);
    Graphics_SizeWindowForRoom();
    // The case of a snapshot saved without a current room (-1).
    if (Run_Room == nullptr) return;
    for (CLiveInstance* instance = Run_Room->active.first; instance != nullptr; instance = instance->chain_next) {
        // An id of 0 or more that already resolves was entered by ApplyRoom and is not inserted
        // again.
        if (instance->id < 0 || Instance_FindById(instance->id) == nullptr) InstanceMap_Insert(instance->id, instance);
    }
}

// Meant for a snapshot that parsed as sound, since the old state is gone once this has begun. It
// moves the texts out, so a snapshot can be applied only once.
void ApplySnapshot(Snapshot& snapshot) {
    ApplyState(snapshot.state);
    Variable_ApplyGlobals(snapshot.globals);
    ApplyRooms(snapshot.rooms, snapshot.state.room);
    SavedGame_RestoreVirtualKeys(snapshot.keys);
}

void FreeFileBuffer() {
    // Concerns only a buffer made by Game_LoadFromFile; one that game code queued itself is not
    // freed.
    if (g_Queue.fileBuffer < 0) return;
    Buffer_Free(g_Queue.fileBuffer);
    g_Queue.fileBuffer = -1;
}

}  // namespace

void Game_WriteState(IBuffer* buffer) {
    WriteS32(buffer, kSavedGameVersion);
    WriteS32(buffer, g_GameHeader.gameId);
    WriteS32(buffer, Room_CurrentIndex());
    WriteS32(buffer, New_Room);
    WriteS32(buffer, g_TransitionKind);
    WriteS32(buffer, g_Score);
    WriteFlag(buffer, g_ShowScore);
    WriteFlag(buffer, g_CaptionShowsGameInfo);
    buffer->WriteString(g_CaptionScore);
    WriteS32(buffer, g_Lives);
    WriteFlag(buffer, g_ShowLives);
    buffer->WriteString(g_CaptionLives);
    WriteF64(buffer, g_Health);
    WriteFlag(buffer, g_ShowHealth);
    buffer->WriteString(g_CaptionHealth);
    WriteS32(buffer, g_CursorSprite);
    WriteS32(buffer, Step_Counter());
    WriteFlag(buffer, g_DrawEventEnabled);
}

void Game_WriteRooms(IBuffer* buffer) {
    const int32_t length = RoomArray_Length();
    WriteS32(buffer, length);
    // With both counters saved, ids handed out after a load go on from the saved ones instead of
    // repeating them.
    WriteS32(buffer, g_LastInstanceId);
    WriteS32(buffer, g_LastTileId);
    for (int32_t i = 0; i < length; ++i) {
        CRoomData* room = RoomArray_Get(i);
        WriteFlag(buffer, room != nullptr);
        if (room != nullptr) Room_WriteToBuffer(room, buffer);
    }
}

void VirtualKey_Save(IBuffer* buffer) {
    const std::vector<SavedVirtualKey> keys = SavedGame_CollectVirtualKeys();
    WriteS32(buffer, kSavedGameVersion);
    WriteS32(buffer, static_cast<double>(keys.size()));
    for (const SavedVirtualKey& key : keys) {
        // Write takes a pointer to a double whatever the stored type, so the 16-bit fields are
        // widened first.
        const double flags = key.flags, index = key.index;
        buffer->Write(eType_S16, &flags);
        buffer->Write(eType_S16, &index);
        for (int32_t word : key.words) WriteS32(buffer, word);
    }
}

void Room_WriteToBuffer(CRoomData* room, IBuffer* buffer) {
    // The layout below has no place for physics state, so such a room is reported before any of it
    // is written.
    if (room->physics != 0) Code_Error_Display("ERROR: game_save unavailable for rooms using physics", true);
    buffer->WriteString(room->caption);
    WriteS32(buffer, room->width);
    WriteS32(buffer, room->height);
    WriteS32(buffer, room->speed);
    WriteFlag(buffer, room->persistent != 0);
    WriteU32(buffer, room->colour);
    WriteFlag(buffer, room->showColour != 0);
    buffer->WriteString(room->creationCodeText);
    for (const CRoomBackdrop& backdrop : room->backgrounds) WriteBackdrop(backdrop, buffer);
    WriteFlag(buffer, room->viewsEnabled != 0);
    for (const CRoomView& view : room->views) WriteView(view, buffer);
    WriteS32(buffer, room->tileCount);
    for (int32_t i = 0; i < room->tileCount; ++i) WriteTile(room->tiles[i], buffer);
    WriteChain(room->active, buffer);
    WriteChain(room->deactivated, buffer);
}

bool Game_SaveToFile(const char* fileName) {
    const int32_t handle = Buffer_Create(kFileSaveBufferBytes, eBuffer_Grow, 1);
    IBuffer* buffer = Buffer_Get(handle);
    if (buffer == nullptr) return false;
    WriteSnapshot(buffer);
    // Position marks the end of what was written, so the unused rest of the buffer stays out of
    // the file. A null name answers false, though the snapshot has been built by then.
    const bool written = fileName != nullptr && Buffer_WriteFile(fileName, buffer->Data(), buffer->Position());
    Buffer_Free(handle);
    return written;
}

bool Game_SaveToBuffer(int32_t bufferIndex) {
    IBuffer* buffer = Buffer_Get(bufferIndex);
    if (buffer == nullptr) return false;
    // The buffer belongs to the caller, so nothing is freed here, unlike in Game_SaveToFile.
    WriteSnapshot(buffer);
    return true;
}

bool Game_LoadFromFile(const char* fileName) {
    if (fileName == nullptr) {
        g_NormalConsole->Output("WARNING: Game load failed, null filename passed\n");
        return false;
    }
    int32_t size = 0;
    uint8_t* data = Buffer_ReadFile(fileName, &size);
    if (data == nullptr) {
        g_NormalConsole->Output("WARNING: Game load failed, %s not found\n", fileName);
        return false;
    }
    const int32_t handle = Buffer_Create(size > 0 ? size : 1, eBuffer_Grow, 1);
    IBuffer* buffer = Buffer_Get(handle);
    if (buffer != nullptr) buffer->CopyIn(data, size, 0, size, 0);
    // The buffer has its own copy by now. Freeing before the null test below covers both outcomes.
    MemoryManager_FreeBlock(data);
    if (buffer == nullptr) return false;
    // When the queue refuses, the buffer still belongs to this function and has to be freed here.
    if (!Game_QueueLoad(handle)) {
        Buffer_Free(handle);
        return false;
    }
    // Set only after queueing; set earlier, it would make Game_QueueLoad refuse this very buffer.
    g_Queue.fileBuffer = handle;
    return true;
}

bool Game_QueueLoad(int32_t bufferIndex) {
    // A waiting file load blocks every later request, while a waiting buffer of game code is
    // replaced: after queueing 4 and then 7, only 7 is restored.
    if (g_Queue.fileBuffer >= 0) {
        g_NormalConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
        return false;
    }
    if (Buffer_Get(bufferIndex) == nullptr) {
        g_NormalConsole->Output("WARNING: No buffer available for %d\n", bufferIndex);
        return false;
    }
    g_Queue.handle = bufferIndex;
    // If buffer 4 is deleted and a new buffer gets handle 4, the serial differs and the restore
    // turns it down.
    g_Queue.serial = Buffer_Serial(bufferIndex);
    return true;
}

bool Game_ApplyQueuedSnapshot() {
    if (g_Queue.handle < 0) return false;
    IBuffer* buffer = Buffer_GetIfSame(g_Queue.handle, g_Queue.serial);
    // The queue is emptied before parsing, so a load that fails is not tried again at the next
    // step.
    g_Queue.handle = -1;
    g_Queue.serial = 0;
    bool restored = false;
    if (buffer == nullptr) {
        g_NormalConsole->Output("WARNING: Game load failed, its buffer was deleted\n");
    } else {
        // Destroyed at the end of this block, before FreeFileBuffer below releases the bytes it
        // was read from.
        Snapshot snapshot;
        const ParseResult parsed = ParseSnapshot(buffer, snapshot);
        if (parsed == ParseResult::Damaged) g_NormalConsole->Output("WARNING: Game load failed, the saved game is damaged\n");
        if (parsed == ParseResult::Sound) {
            ApplySnapshot(snapshot);
            restored = true;
        }
    }
    // Runs after success and failure alike; a file buffer left in the queue would block all later
    // loads.
    FreeFileBuffer();
    return restored;
}

// Drops a waiting load without restoring it.
void Game_ClearLoadQueue() {
    g_Queue.handle = -1;
    g_Queue.serial = 0;
    FreeFileBuffer();
}

std::vector<SavedVirtualKey> SavedGame_CollectVirtualKeys() {
    std::vector<SavedVirtualKey> keys(static_cast<size_t>(VirtualKey_Count()));
    for (int32_t i = 0; i < VirtualKey_Count(); ++i) {
        const VirtualKeyRecord& r = *VirtualKey_Get(i);
        SavedVirtualKey& key = keys[static_cast<size_t>(i)];
        // The low half holds the flags and the high half the index: 0x00030005 gives flags 5 and
        // index 3.
        key.flags = static_cast<int16_t>(r.flagsAndIndex & 0xFFFFu);
        key.index = static_cast<int16_t>(r.flagsAndIndex >> 16);
        // This order has to match w[0] to w[9] in SavedGame_RestoreVirtualKeys.
        const int32_t words[10] = {r.x, r.y, r.right, r.bottom, r.w, r.h, r.u, r.v, r.key, r.button};
        std::copy(std::begin(words), std::end(words), key.words);
    }
    return keys;
}

// A snapshot with more keys than the table holds was not written by this
// runner: the table stays as it is.
void SavedGame_RestoreVirtualKeys(const std::vector<SavedVirtualKey>& keys) {
    if (keys.size() > static_cast<size_t>(kVirtualKeyRecords)) return;
    // Full-size and zeroed, but only the first keys.size() records are handed on.
    VirtualKeyRecord records[kVirtualKeyRecords] = {};
    for (size_t i = 0; i < keys.size(); ++i) {
        const SavedVirtualKey& key = keys[i];
        const int32_t* w = key.words;
        // The casts to uint16_t drop the sign: flags 0x8001 are saved as -32767 and come back as
        // 0x8001, where plain widening would fill the index half with ones.
        records[i] = VirtualKeyRecord{(static_cast<uint32_t>(static_cast<uint16_t>(key.index)) << 16) |
                                          static_cast<uint16_t>(key.flags),
                                      w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9]};
    }
    VirtualKey_Restore(records, static_cast<int32_t>(keys.size()));
}
