// Saved games: the instance record byte for byte, round trips through a buffer
// and a file that restore every instance field, room, tile and counter, the
// load queue's rules, and damaged snapshots that restore nothing.
#include "LifecycleTestSupport.h"

#include "code/VariableNames.h"
#include "core/SaveArea.h"
#include "ds/Buffer.h"
#include "ds/BufferHandles.h"
#include "ds/RecordReader.h"
#include "input/VirtualKeyTable.h"
#include "support/CapturingConsole.h"
#include "world/GameGlobals.h"
#include "world/GameHeader.h"
#include "app/internal/GameStart.h"
#include "world/InstanceFunctions.h"
#include "world/internal/InstanceSaveRecord.h"
#include "world/RoomList.h"
#include "world/RoomTransition.h"
#include "world/SavedGame.h"
#include "world/VariableAccess.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <unistd.h>

using namespace lifecycle;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t kPlayer = 0;  // persistent
constexpr int32_t kEnemy = 1;
// SetUp checks that the definitions receive these ids in the order they are added, so adding one
// ahead of them shifts the rest.
constexpr int32_t kPlayerId = 100001;
constexpr int32_t kEnemyId = 100002;
constexpr int32_t kKeeperId = 100003;  // in persistent room 1

// The value is made undefined first, so that SetString works on an initialised value.
CTaggedValue Text(const char* text) {
    CTaggedValue value = TaggedValue_Undefined();
    TaggedValue_SetString(&value, text);
    return value;
}

// Two rooms: room 0 places the player and an enemy, room 1 (persistent) a
// third instance. The game starts in room 0, visits room 1 and comes back, so
// the live room array holds both when a game is saved.
class SavedGameTest : public LifecycleTest {
protected:
    void SetUp() override {
        LifecycleTest::SetUp();
        saveArea = (std::filesystem::temp_directory_path() / "saved-game-XXXXXX").string();
        // mkdtemp replaces the trailing X characters in place, so from here on saveArea holds the
        // real folder name, and each test gets a folder of its own.
        ASSERT_NE(mkdtemp(saveArea.data()), nullptr);
        SaveArea_UseFolder(saveArea);
        // Cleared before the base fixture's room is deleted, so that it does not point at freed
        // memory while the test's own rooms are set up.
        Run_Room = nullptr;
        room->Free();
        delete room;
        room = nullptr;
        Room_Reset();
        Buffer_FreeAll();
        Variable_InitGlobals();
        GameGlobals_SetDefaults();
        LoggingObject(kPlayer);
        LoggingObject(kEnemy);
        Object_FindByIndex(kPlayer)->flags |= kObjectFlagPersistent;
        Object_LinkParents();
        for (int32_t r = 0; r < 2; ++r) EXPECT_EQ(Room_Add(), r);
        const std::array<int32_t, 2> order = {0, 1};
        Room_LoadOrder(order);
        EXPECT_EQ(Room_Get(0)->AddInstanceDefinition(10, 20, kPlayer), kPlayerId);
        EXPECT_EQ(Room_Get(0)->AddInstanceDefinition(50, 60, kEnemy), kEnemyId);
        Room_Get(1)->persistent = 1;
        EXPECT_EQ(Room_Get(1)->AddInstanceDefinition(70, 80, kEnemy), kKeeperId);
        StartGame();
        // Room 0 is not persistent and is rebuilt on the return, while room 1 stays in the live
        // array with its instance frozen. A snapshot therefore has both kinds of room to cover.
        ChangeRoom(1);
        ChangeRoom(0);
        // The function table is emptied before the built-ins are registered, so that CallBuiltin
        // finds the ones registered here.
        Code_Function_FreeTable();
        InitMotionFunctions();
        Game_ClearLoadQueue();
    }

    void TearDown() override {
        // A load that a test left queued is dropped before the rooms and buffers it refers to go
        // away.
        Game_ClearLoadQueue();
        EndGame();
        Room_Shutdown();
        Code_Function_FreeTable();
        Buffer_FreeAll();
        Variable_Shutdown();
        GameGlobals_Free();
        LifecycleTest::TearDown();
        // EndGame logs Room End and Game End lines, which must not show up in the next test's
        // trace.
        Trace().clear();
        SaveArea_Reset();
        // With an error code argument remove_all reports a failure there instead of throwing, so a
        // leftover folder does not break the teardown.
        std::error_code ignored;
        std::filesystem::remove_all(saveArea, ignored);
    }

    std::string saveArea;

    static void SetGlobal(const char* name, double value) {
        const CTaggedValue real = TaggedValue_Real(value);
        Variable_SetGlobal(Code_Variable_Add(name), 0, &real);
    }

    // Returns -1 when the global cannot be read, so a test has to pick other numbers for the
    // values it expects. It uses Find where SetGlobal uses Add, as reading should not declare a
    // name.
    static double Global(const char* name) {
        CTaggedValue value = TaggedValue_Undefined();
        if (!Variable_GetGlobal(Code_Variable_Find(name), 0, &value)) return -1;
        return value.real;
    }

    // Sets a field of every kind on the player, a tile, the counters and the
    // game information: the state that a snapshot must bring back.
    static void Dress() {
        CLiveInstance* player = Instance_FindById(kPlayerId);
        player->x = 12.5f;
        // All 32 bits are set, so a detour through a signed or narrower type on the way to the
        // buffer and back would show.
        player->image_blend = 0xFFFFFFFFu;
        player->alarm[11] = 7;
        player->path_scale = 2.5f;
        player->timeline_loop = 1;
        // The slot's old value is released first, because the plain assignment below just
        // overwrites it.
        TaggedValue_Release(&player->slots[1]);
        player->slots[1] = Text("carried");
        CRoomTile tile;
        tile.x = 3;
        tile.depth = 100;
        // The tile is added without an id. ExpectDressed later finds it carrying the last tile id
        // that was handed out.
        Run_Room->AddTile(tile);
        // The fraction is deliberate: view positions are stored as whole numbers, so 10.75 comes
        // back as 10.
        Run_Room->views[0].xview = 10.75f;
        Run_Room->caption = VM_CopyString("Level");
        g_Score = 1234;
        g_Health = 55.5;
        // A null caption differs from an empty one, and the snapshot has to bring back null even
        // though Disturb sets a text in between.
        GameGlobals_SetCaption(&g_CaptionLives, nullptr);
        SetGlobal("treasure", 9);
    }

    // Changes everything Dress set, so that a restore shows.
    static void Disturb() {
        CLiveInstance* player = Instance_FindById(kPlayerId);
        player->x = 0;
        player->alarm[11] = -1;
        DestroyInstance(Instance_FindById(kEnemyId));
        // Destroying only marks the enemy. The sweep removes it, so the restore has to make it
        // anew and cannot just find it.
        Room_SweepMarkedInstances();
        // The extra enemy uses up a new id and so moves the instance counter. After the restore
        // both the enemy and the higher counter must be gone.
        CreateInstance(kEnemy, 1, 1);
        Run_Room->DeleteTileAt(0);
        g_Score = 0;
        g_Health = 1;
        GameGlobals_SetCaption(&g_CaptionLives, "Lives: ");
        SetGlobal("treasure", 0);
    }

    // The caller has to read both counters after Dress and before Disturb, since Disturb creates
    // another instance.
    static void ExpectDressed(int32_t lastInstanceId, int32_t lastTileId) {
        CLiveInstance* player = Instance_FindById(kPlayerId);
        // A failed ASSERT leaves just this helper, not the test that called it. It keeps the lines
        // below from using a null player.
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->x, 12.5f);
        // Dress does not touch y, so this is still the 20 of the room's definition.
        EXPECT_EQ(player->y, 20.0f);
        EXPECT_EQ(player->image_blend, 0xFFFFFFFFu);
        EXPECT_EQ(player->alarm[11], 7);
        EXPECT_EQ(player->path_scale, 2.5f);
        EXPECT_EQ(player->timeline_loop, 1);
        ASSERT_EQ(player->slots[1].Kind(), KIND_STRING);
        EXPECT_STREQ(player->slots[1].str, "carried");
        EXPECT_NE(Instance_FindById(kEnemyId), nullptr);
        // The list holds exactly the two saved instances in their saved order. The enemy that
        // Disturb created is gone.
        EXPECT_EQ(Ids(Run_Room->active), (std::vector<int32_t>{kPlayerId, kEnemyId}));
        EXPECT_EQ(Room_CurrentIndex(), 0);
        ASSERT_EQ(Run_Room->tileCount, 1);
        EXPECT_EQ(Run_Room->tiles[0].id, lastTileId);
        EXPECT_EQ(Run_Room->tiles[0].depth, 100.0f);
        EXPECT_EQ(Run_Room->views[0].xview, 10.0f);
        EXPECT_STREQ(Run_Room->caption, "Level");
        EXPECT_EQ(g_LastInstanceId, lastInstanceId);
        EXPECT_EQ(g_LastTileId, lastTileId);
        EXPECT_EQ(g_Score, 1234);
        EXPECT_EQ(g_Health, 55.5);
        EXPECT_EQ(g_CaptionLives, nullptr);
        EXPECT_EQ(Global("treasure"), 9);
        // The persistent room comes back with its instance outside the id map.
        CRoomData* keeper = RoomArray_Get(1);
        ASSERT_NE(keeper, nullptr);
        EXPECT_EQ(Ids(keeper->active), (std::vector<int32_t>{kKeeperId}));
        EXPECT_EQ(Instance_FindById(kKeeperId), nullptr);
        // One entry means that the restored player took the place of the old one in its object's
        // list and was not added next to it.
        EXPECT_EQ(Ids(Object_FindByIndex(kPlayer)->own_instances), (std::vector<int32_t>{kPlayerId}));
    }

    // Returns a snapshot of the current game as plain bytes that tests can cut or patch. The
    // buffer starts at 64 bytes and grows, so the length comes from the write position, and the
    // bytes are copied out before the buffer is freed.
    static Bytes SnapshotBytes() {
        const int32_t handle = Buffer_Create(64, eBuffer_Grow, 1);
        EXPECT_TRUE(Game_SaveToBuffer(handle));
        IBuffer* buffer = Buffer_Get(handle);
        Bytes bytes(buffer->Data(), buffer->Data() + buffer->Position());
        Buffer_Free(handle);
        return bytes;
    }

    // Puts the bytes into a new buffer and returns its handle, which the caller has to free if it
    // matters. Tests queue the handle without rewinding it, unlike the buffer round trip, which
    // saves into its buffer and has to seek back to the start.
    static int32_t BufferOf(const Bytes& bytes) {
        const int32_t handle = Buffer_Create(static_cast<int32_t>(bytes.size()), eBuffer_Grow, 1);
        Buffer_Get(handle)->CopyIn(bytes.data(), static_cast<int32_t>(bytes.size()), 0,
                                   static_cast<int32_t>(bytes.size()), 0);
        return handle;
    }

    static CTaggedValue Call(const char* name, CTaggedValue arg) {
        return CallBuiltin(name, nullptr, nullptr, {arg});
    }
};

TEST_F(SavedGameTest, TheInstanceRecordHasItsFieldsInTheStoredOrderAndTypes) {
    CLiveInstance* player = Instance_FindById(kPlayerId);
    player->image_angle = 90;
    // Marks the box as out of date after the rotation, so that saving has to recompute it before
    // writing it.
    player->bbox_dirty = 1;
    IBuffer buffer(16, eBuffer_Grow, 1);
    Instance_SaveToBuffer(player, &buffer);
    // The fixed part is followed by a 4-byte slot count and two slots, each a 4-byte kind and an
    // 8-byte real. With the count in word 63 the fixed part is 63 * 4 = 252 bytes, which makes 252
    // + 4 + 24 = 280 in all.
    ASSERT_EQ(buffer.Position(), kInstanceRecordFixedBytes + 4 + 2 * (4 + 8));
    // Reads the record as 4-byte words, so a field's number times 4 is its byte offset: x in word
    // 14 starts at byte 56. Copying the bytes avoids reading them through a pointer of another
    // type.
    auto s32 = [&](int32_t field) {
        int32_t value;
        std::memcpy(&value, buffer.Data() + field * 4, 4);
        return value;
    };
    auto f32 = [&](int32_t field) {
        float value;
        std::memcpy(&value, buffer.Data() + field * 4, 4);
        return value;
    };
    EXPECT_EQ(s32(0), kPlayerId);
    EXPECT_EQ(s32(2), kPlayer);
    EXPECT_EQ(f32(8), 90.0f);
    EXPECT_EQ(f32(14), 10.0f);  // x
    // The stored box is the recomputed one, in the order left, right, top, bottom.
    EXPECT_EQ(player->bbox_dirty, 0);
    EXPECT_EQ(s32(27), player->bbox_left);
    EXPECT_EQ(s32(28), player->bbox_right);
    EXPECT_EQ(s32(29), player->bbox_top);
    EXPECT_EQ(s32(30), player->bbox_bottom);
    // An alarm that is not running is stored as -1.
    EXPECT_EQ(s32(34), -1);  // alarm 0
    EXPECT_EQ(s32(63), 2);   // slot count
}

TEST_F(SavedGameTest, EveryFieldOfTheInstanceRecordComesBack) {
    CLiveInstance* saved = Instance_FindById(kPlayerId);
    // Each call moves on by 1, so the fields get different values and two fields swapped in the
    // record would show. The first n() makes 2.25 and returns 2, the next f() returns 3.25.
    // Quarters are exact in a float, so plain equality holds after the round trip.
    float next = 1.25f;
    auto f = [&] { return next += 1.0f; };
    auto n = [&] { return static_cast<int32_t>(next += 1.0f); };
    saved->sprite_index = n(), saved->image_index = f(), saved->image_speed = f(), saved->image_xscale = f();
    // The colour has its top bit set, which would expose a signed conversion.
    saved->image_yscale = f(), saved->image_angle = f(), saved->image_alpha = f(), saved->image_blend = 0x80123456u;
    saved->mask_index = n(), saved->depth = f(), saved->bbox_precise = 1, saved->x = f(), saved->y = f();
    saved->xstart = f(), saved->ystart = f(), saved->xprevious = f(), saved->yprevious = f(), saved->direction = f();
    saved->speed = f(), saved->friction = f(), saved->gravity_direction = f(), saved->gravity = f();
    saved->hspeed = f(), saved->vspeed = f(), saved->visible = 0, saved->solid = 1, saved->persistent = 0;
    for (int32_t& alarm : saved->alarm) alarm = n();
    saved->marked = 1, saved->path_index = n(), saved->path_position = f(), saved->path_positionprevious = f();
    saved->path_speed = f(), saved->path_scale = f(), saved->path_orientation = f(), saved->path_endaction = n();
    saved->path_xstart = f(), saved->path_ystart = f(), saved->timeline_index = n();
    saved->timeline_positionprevious = f(), saved->timeline_position = f(), saved->timeline_speed = f();
    saved->timeline_running = 1, saved->timeline_loop = 1, saved->outside_room = 1;
    // A dirty box would be recomputed while saving, and the made-up numbers 1 to 4 below would be
    // lost.
    saved->bbox_dirty = 0;  // the stored box is kept as it is
    saved->bbox_left = 1, saved->bbox_top = 2, saved->bbox_right = 3, saved->bbox_bottom = 4;
    TaggedValue_Release(&saved->slots[0]);
    saved->slots[0] = TaggedValue_Real(6.5);

    IBuffer buffer(16, eBuffer_Grow, 1);
    Instance_SaveToBuffer(saved, &buffer);
    // Saving leaves the position at the end of the record, so it goes back to the start for the
    // load.
    buffer.Seek(0, 0);
    CLiveInstance loaded(0, 0, 0, 0, false);
    ASSERT_TRUE(Instance_LoadFromBuffer(&loaded, &buffer, false));
// The field's name is turned into text, so that a failure names the field that differs.
#define SAME(field) EXPECT_EQ(loaded.field, saved->field) << #field
    SAME(id); SAME(object_index); SAME(sprite_index); SAME(image_index); SAME(image_speed); SAME(image_xscale);
    SAME(image_yscale); SAME(image_angle); SAME(image_alpha); SAME(image_blend); SAME(mask_index); SAME(depth);
    SAME(bbox_precise); SAME(x); SAME(y); SAME(xstart); SAME(ystart); SAME(xprevious); SAME(yprevious);
    SAME(direction); SAME(speed); SAME(friction); SAME(gravity_direction); SAME(gravity); SAME(hspeed); SAME(vspeed);
    SAME(bbox_left); SAME(bbox_right); SAME(bbox_top); SAME(bbox_bottom); SAME(visible); SAME(solid);
    SAME(persistent); SAME(marked); SAME(path_index); SAME(path_position); SAME(path_positionprevious);
    SAME(path_speed); SAME(path_scale); SAME(path_orientation); SAME(path_endaction); SAME(path_xstart);
    SAME(path_ystart); SAME(timeline_index); SAME(timeline_positionprevious); SAME(timeline_position);
    SAME(timeline_speed); SAME(timeline_running); SAME(timeline_loop); SAME(outside_room); SAME(deactivated);
#undef SAME
    for (int32_t i = 0; i < kAlarmCount; ++i) EXPECT_EQ(loaded.alarm[i], saved->alarm[i]) << i;
    EXPECT_EQ(loaded.slots[0].real, 6.5);
    // The loaded numbers match the saved box, but the instance is marked so that the box is
    // computed again when it is needed.
    EXPECT_EQ(loaded.bbox_dirty, 1);  // replaced on first use
    // The load has to use up the record exactly, because in a full snapshot other data follows it
    // directly.
    EXPECT_EQ(buffer.Position(), buffer.UsedSize());
    // The mark was set just for the record. The live player must not be taken for a destroyed
    // instance during the teardown.
    saved->marked = 0;
}

TEST_F(SavedGameTest, AnInstanceRecordKeepsItsOwnSpriteAndDeactivationOutsideTheLists) {
    CLiveInstance* player = Instance_FindById(kPlayerId);
    player->sprite_index = 5;
    // Set only while the record is written and taken back afterwards, since the live player is
    // still in the active list.
    player->deactivated = 1;
    IBuffer buffer(16, eBuffer_Grow, 1);
    Instance_SaveToBuffer(player, &buffer);
    player->deactivated = 0;
    buffer.Seek(0, 0);
    CLiveInstance loaded(0, 0, 0, 0, false);
    ASSERT_TRUE(Instance_LoadFromBuffer(&loaded, &buffer, true));
    // The stored sprite is kept as it is and not replaced by one taken from the object.
    EXPECT_EQ(loaded.sprite_index, 5);
    EXPECT_EQ(loaded.deactivated, 1);
    // Loading a record fills in the instance but does not enter it in its object's list, so the
    // live player remains the only entry.
    EXPECT_EQ(Ids(Object_FindByIndex(kPlayer)->own_instances), (std::vector<int32_t>{kPlayerId}));
    EXPECT_EQ(buffer.Position(), buffer.UsedSize());
}

TEST_F(SavedGameTest, MoreSavedSlotsThanTheGameHasWarnOnceAndKeepTheRecordAligned) {
    CapturingConsole console(g_NormalConsole);
    IBuffer buffer(16, eBuffer_Grow, 1);
    Instance_SaveToBuffer(Instance_FindById(kPlayerId), &buffer);
    // Rewrite the slot count as 4 and append two more values and a marker.
    buffer.Seek(0, kInstanceRecordFixedBytes);
    // Write takes its value as a double even when it stores a 4-byte integer.
    const double four = 4;
    buffer.Write(eType_S32, &four);
    // Goes back to the end of the written data, so that the extra slots follow the two real ones.
    buffer.Seek(0, buffer.UsedSize());
    for (double value : {5.0, 6.0}) {
        const CTaggedValue real = TaggedValue_Real(value);
        const double kind = KIND_REAL;
        buffer.Write(eType_S32, &kind);
        buffer.Write(eType_F64, &real.real);
    }
    const double marker = 77;
    buffer.Write(eType_S32, &marker);
    buffer.Seek(0, 0);
    CLiveInstance loaded(0, 0, 0, 0, false);
    ASSERT_TRUE(Instance_LoadFromBuffer(&loaded, &buffer, false));
    // Two slots too many give a single warning, not one for each.
    EXPECT_EQ(console.text, "WARNING! game_load variable mismatch - unpredictable results!\n");
    CTaggedValue next{};
    buffer.Read(eType_S32, &next);
    // The loader has to read past the surplus slots. Had it stopped after the two the game has,
    // this read would return the kind of the third slot instead of 77.
    EXPECT_EQ(next.real, 77);
}

TEST_F(SavedGameTest, ABufferRoundTripRestoresInstancesRoomsTilesAndCounters) {
    Dress();
    // Both counters are noted before Disturb moves the instance counter on.
    const int32_t lastInstanceId = g_LastInstanceId;
    const int32_t lastTileId = g_LastTileId;
    const int32_t handle = Buffer_Create(64, eBuffer_Grow, 1);
    // The built-in returns -1 even when the save works, so the result alone does not tell success
    // from failure.
    EXPECT_EQ(Call("game_save_buffer", TaggedValue_Real(handle)).real, -1);
    Disturb();
    // Saving left the position at the end of the snapshot, while the load needs it at the start.
    Buffer_Get(handle)->Seek(0, 0);
    EXPECT_EQ(Call("game_load_buffer", TaggedValue_Real(handle)).real, -1);
    // Nothing happens before the step's first stage.
    EXPECT_EQ(g_Score, 0);
    // The call above only queued the load. This is the step that carries it out, and it empties
    // the queue, as the second call below shows.
    ASSERT_TRUE(Game_ApplyQueuedLoad());
    ExpectDressed(lastInstanceId, lastTileId);
    EXPECT_NE(Buffer_Get(handle), nullptr);  // a buffer load never frees the game's buffer
    EXPECT_FALSE(Game_ApplyQueuedLoad());
}

TEST_F(SavedGameTest, AFileRoundTripRestoresTheSameAndFreesItsBuffer) {
    Dress();
    const int32_t lastInstanceId = g_LastInstanceId;
    const int32_t lastTileId = g_LastTileId;
    Call("game_save", Text("slot1.sav"));
    // The bare file name was resolved inside the test's save folder.
    EXPECT_TRUE(std::filesystem::exists(saveArea + "/slot1.sav"));
    Disturb();
    Call("game_load", Text("slot1.sav"));
    {
        // A second load in the same step is ignored and its file not kept.
        CapturingConsole console(g_NormalConsole);
        Call("game_load", Text("slot1.sav"));
        EXPECT_EQ(console.text, "WARNING: Load game being ignored due to load game already queued\n");
        // The first load's buffer is still waiting in the queue. The second load would have taken
        // handle 1, which must be free again.
        EXPECT_EQ(Buffer_Get(1), nullptr);
    }
    ASSERT_TRUE(Game_ApplyQueuedLoad());
    ExpectDressed(lastInstanceId, lastTileId);
    // The game did not create the buffer behind a file load, so applying the load has to free it.
    // Otherwise each load would leak one.
    for (int32_t handle = 0; handle < Buffer_TableSize(); ++handle) EXPECT_EQ(Buffer_Get(handle), nullptr);
}

TEST_F(SavedGameTest, TheQueueKeepsTheFirstFileLoadAndTheLastBufferLoad) {
    SavePrePend();  // logs the prefix on first use
    CapturingConsole console(g_NormalConsole);
    // A null name, a missing file and an unknown buffer are each turned down at once with a
    // warning, and none of them is queued.
    EXPECT_FALSE(Game_LoadFromFile(nullptr));
    EXPECT_FALSE(Game_LoadFromFile("missing.sav"));
    EXPECT_FALSE(Game_QueueLoad(42));
    EXPECT_EQ(console.text,
              "WARNING: Game load failed, null filename passed\n"
              "WARNING: Game load failed, missing.sav not found\n"
              "WARNING: No buffer available for 42\n");

    g_Score = 1;
    // The two snapshots differ only in their score, so the score after the load tells which one
    // was applied.
    const int32_t first = BufferOf(SnapshotBytes());
    g_Score = 2;
    const int32_t second = BufferOf(SnapshotBytes());
    g_Score = 0;
    EXPECT_TRUE(Game_QueueLoad(first));
    EXPECT_TRUE(Game_QueueLoad(second));
    ASSERT_TRUE(Game_ApplyQueuedLoad());
    // A second buffer load replaces the queued one, giving 2, whereas a second file load is turned
    // away while one is waiting.
    EXPECT_EQ(g_Score, 2);
}

TEST_F(SavedGameTest, AQueuedBufferDeletedBeforeTheStepIsNotRead) {
    CapturingConsole console(g_NormalConsole);
    const int32_t handle = BufferOf(SnapshotBytes());
    ASSERT_TRUE(Game_QueueLoad(handle));
    Buffer_Free(handle);
    // The handle is valid again but belongs to another buffer, so checking that the handle exists
    // would not be enough to notice the deletion.
    Buffer_Create(8, eBuffer_Grow, 1);  // another buffer takes the slot
    EXPECT_FALSE(Game_ApplyQueuedLoad());
    EXPECT_NE(console.text.find("its buffer was deleted"), std::string::npos);
}

// Offsets into a snapshot of this fixture: the state block, then the globals,
// then the rooms block.
struct Layout {
    // These are byte offsets from the start of the snapshot. Tests patch or cut the bytes there.
    size_t globals = 0;
    size_t rooms = 0;
    size_t firstRoomTiles = 0;
    size_t keys = 0;
};

TEST_F(SavedGameTest, DamagedSnapshotsRestoreNothingAndWarn) {
    // Only room 0 is live, with no caption and no creation code text.
    ChangeRoom(1);
    ChangeRoom(0);
    // With the second slot empty, the rooms block holds just one room, which keeps the offsets
    // below simple to work out.
    RoomArray_Set(1, nullptr);
    // Writes the same blocks in snapshot order into a spare buffer. The position after each block
    // is the offset at which the next one starts.
    IBuffer probe(64, eBuffer_Grow, 1);
    Layout layout;
    Game_WriteState(&probe);
    layout.globals = static_cast<size_t>(probe.Position());
    Variable_SaveGlobals(&probe);
    layout.rooms = static_cast<size_t>(probe.Position());
    // length, two counters, the slot flag; then caption, 3 + 1 + 1 + 1 words, code text,
    // backgrounds, the views flag and the views.
    layout.firstRoomTiles = layout.rooms + 16 + 1 + 24 + 1 + 8 * 13 * 4 + 4 + 8 * 16 * 4;
    Game_WriteRooms(&probe);
    layout.keys = static_cast<size_t>(probe.Position());
    const Bytes good = SnapshotBytes();
    const auto flagCount = static_cast<size_t>(Variable_DeclaredGlobalFlagCount());
    // The key block: its tag, its count and every record of the input layer's table.
    constexpr size_t kVirtualKeyRecordBytes = 2 * 2 + 10 * 4;
    // Guards the offsets worked out above: if a block gains or loses a field, this stops the test
    // before it patches the wrong place. One key record takes 2 * 2 + 10 * 4 = 44 bytes.
    ASSERT_EQ(good.size(), layout.keys + 8 + kVirtualKeyRecordBytes * static_cast<size_t>(VirtualKey_Count()));

    // Returns a copy of the good snapshot with four bytes replaced, so the cases do not affect one
    // another.
    auto patched = [&](size_t offset, int32_t value) {
        Bytes bytes = good;
        std::memcpy(bytes.data() + offset, &value, 4);
        return bytes;
    };
    struct Case {
        std::string what;
        Bytes bytes;
    };
    // The current room is at byte 8 and the room request at byte 12. The global flags end the
    // globals block, so their count lies one word ahead of them, counted back from the rooms. The
    // room has no tiles, which puts the instance count right after the tile count.
    std::vector<Case> cases = {
        {"current room out of range", patched(8, 99)},
        {"current room below -1", patched(8, -2)},
        {"a room request naming no room", patched(12, 57)},
        {"negative global flag count", patched(layout.rooms - 4 * flagCount - 4, -1)},
        {"negative room array length", patched(layout.rooms, -1)},
        {"room array longer than the bytes", patched(layout.rooms, 1 << 28)},
        {"negative tile count", patched(layout.firstRoomTiles, -3)},
        {"tile count beyond the bytes", patched(layout.firstRoomTiles, 100000)},
        {"negative instance count", patched(layout.firstRoomTiles + 4, -1)},
        {"instance count beyond the bytes", patched(layout.firstRoomTiles + 4, 1000)},
        {"wrong virtual key tag", patched(layout.keys, 850)},
        {"virtual key count beyond the bytes", patched(layout.keys + 4, VirtualKey_Count() + 1)},
    };
    // The cuts fall inside the first word, at the start of the globals, inside the rooms block
    // twice, and one byte before the end. The last one shows that even a nearly complete snapshot
    // is refused.
    for (size_t cut : {size_t{2}, layout.globals, layout.rooms + 6, layout.firstRoomTiles + 40, good.size() - 1})
        cases.push_back({("cut short at " + std::to_string(cut)).c_str(), Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut))});

    // These values are set after the snapshot was taken, so even a partly applied load would
    // change them.
    g_Score = 4321;
    SetGlobal("treasure", 3);
    const std::vector<int32_t> ids = Ids(Run_Room->active);
    for (const Case& c : cases) {
        CapturingConsole console(g_NormalConsole);
        const int32_t handle = BufferOf(c.bytes);
        ASSERT_TRUE(Game_QueueLoad(handle)) << c.what;
        EXPECT_FALSE(Game_ApplyQueuedLoad()) << c.what;
        // The text must match in full, so each damaged snapshot gives exactly one warning.
        EXPECT_EQ(console.text, "WARNING: Game load failed, the saved game is damaged\n") << c.what;
        EXPECT_EQ(g_Score, 4321) << c.what;
        EXPECT_EQ(Global("treasure"), 3) << c.what;
        EXPECT_EQ(Ids(Run_Room->active), ids) << c.what;
        Buffer_Free(handle);
    }
    // The good snapshot itself restores.
    const int32_t handle = BufferOf(good);
    // Shows that the cases failed because of their damage and not because this fixture's snapshot
    // cannot be loaded at all.
    ASSERT_TRUE(Game_QueueLoad(handle));
    EXPECT_TRUE(Game_ApplyQueuedLoad());
}

TEST_F(SavedGameTest, AnotherVersionRestoresNothingSilently) {
    CapturingConsole console(g_NormalConsole);
    Bytes bytes = SnapshotBytes();
    // 850 is 0x352, and only its low byte is written here. The next byte of the stored number is
    // left as the save wrote it.
    bytes[0] = 0x52;  // 850
    g_Score = 9;
    ASSERT_TRUE(Game_QueueLoad(BufferOf(bytes)));
    EXPECT_FALSE(Game_ApplyQueuedLoad());
    EXPECT_EQ(g_Score, 9);
    // Unlike a damaged snapshot, one with another version number is turned down without a warning.
    // It can still be queued, since the number is checked when the load is applied.
    EXPECT_EQ(console.text, "");
}

TEST_F(SavedGameTest, SaveBuiltInsNeedOneArgumentOfTheirKind) {
    const int32_t handle = Buffer_Create(8, eBuffer_Grow, 1);
    EXPECT_EQ(Call("game_save_buffer", Text("0")).real, -1);
    // The text "0" is not converted to a handle, so nothing was written to the buffer.
    EXPECT_EQ(Buffer_Get(handle)->Position(), 0);
    EXPECT_EQ(Call("game_save", TaggedValue_Real(5)).real, -1);
    // The result is -1 here as well, although this call saves. The write position below is what
    // shows the difference.
    EXPECT_EQ(Call("game_save_buffer", TaggedValue_Real(handle)).real, -1);
    EXPECT_GT(Buffer_Get(handle)->Position(), 0);
}

}  // namespace
