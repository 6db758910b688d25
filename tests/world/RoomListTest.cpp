// The room list: queries, the room order, run-time rooms (added, duplicated,
// assigned), definitions added at run time, preparing creation code given as
// source text, and shutdown.
#include "world/FormTestSupport.h"
#include "world/RoomLoaderTestSupport.h"
#include "world/WorldTestSupport.h"

#include "code/Code.h"
#include "code/RuntimeError.h"
#include "world/RoomList.h"
#include "world/Step.h"

#include <string>
#include <vector>

namespace {

using packer::RoomInstanceRecord;
using packer::RoomRecord;

// Sets just object, id and creation code; the other fields keep the record's defaults. Leaving out
// `code` gives kRoomCodeNone, an instance without creation code.
RoomInstanceRecord Instance(int32_t object, int32_t id, uint32_t code = kRoomCodeNone) {
    RoomInstanceRecord instance;
    instance.object = object;
    instance.id = id;
    instance.codeId = code;
    return instance;
}

class RoomList : public RoomLoaderTest {
protected:
    // RoomLoaderTest has no TearDown of its own, so the live copies must be freed here, before
    // Room_Reset drops the definitions they may point into. Clearing the compiler keeps one set by
    // a test from reaching the next test.
    void TearDown() override {
        FreeLiveRooms();
        Code_SetCompiler(nullptr);
        Room_Reset();
        FormLoaderTest::TearDown();
    }

    // The index in `rooms` becomes the room index, and a nullopt leaves that index without a room.
    // Two objects are made so that instance records can name object 0 or 1. Header fields have to
    // be set before this call, because it loads the game at once.
    void LoadRooms(std::vector<std::optional<RoomRecord>> rooms) {
        game.game.objects.resize(2);
        for (auto& object : game.game.objects) {
            object = packer::ObjectRecord{};
            // The element's address minus the start of the array is its index, which gives
            // "object0" and "object1".
            object->name = "object" + std::to_string(&object - game.game.objects.data());
        }
        game.game.rooms = std::move(rooms);
        LoadGame();
    }
};

// Sixteen loaded rooms take indices 0 to 15, so the first added room gets 16 and the duplicate 17.
// The generated names carry the same index.
TEST_F(RoomList, NewAndDuplicatedRoomsTakeTheNextIndicesAndNames) {
    std::vector<std::optional<RoomRecord>> rooms;
    for (int i = 0; i < 16; ++i) rooms.push_back(NamedRoom("room" + std::to_string(i)));
    rooms[3]->speed = 45;
    rooms[3]->instances = {Instance(1, 100001)};
    LoadRooms(rooms);

    EXPECT_EQ(Room_Add(), 16);
    EXPECT_STREQ(Room_GetName(16), "__newroom16");
    EXPECT_EQ(Room_Get(16)->speed, 30);
    EXPECT_EQ(Room_Get(16)->EntrySpeed(), 30);
    EXPECT_EQ(Room_Get(16)->name, nullptr) << "the record's own name stays unset";
    EXPECT_EQ(Room_Duplicate(3), 17);
    EXPECT_STREQ(Room_GetName(17), "__newroom17");
    EXPECT_EQ(Room_Count(), 18);
    // A failed duplicate must not use up an index: the count stays at 18.
    EXPECT_EQ(Room_Duplicate(99), -1);
    EXPECT_EQ(Room_Count(), 18);

    const CRoomData* duplicate = Room_Get(17);
    EXPECT_EQ(duplicate->ownsDefinition, 1);
    EXPECT_EQ(duplicate->speed, 45);
    EXPECT_EQ(duplicate->EntrySpeed(), 45);
    ASSERT_EQ(duplicate->instanceDefinitions.Count(), 1);
    // Different pointers with equal ids show a deep copy that keeps the source's instance ids
    // instead of drawing new ones.
    EXPECT_NE(duplicate->instanceDefinitions.At(0), Room_Get(3)->instanceDefinitions.At(0)) << "its own copy";
    EXPECT_EQ(duplicate->instanceDefinitions.At(0)->id, 100001);
    EXPECT_EQ(duplicate->active.count, 0) << "no live instances";
}

// Edits are made on both sides after the copy, first to the duplicate and then to the source,
// because shared storage could show up in either direction.
TEST_F(RoomList, ADuplicateOwnsItsDefinitionsSoEditingItLeavesTheSourceAlone) {
    LoadRooms({NamedRoom("source")});
    Room_Get(0)->AddInstanceDefinition(1, 2, 0);
    const int32_t copy = Room_Duplicate(0);
    Room_Get(copy)->AddInstanceDefinition(3, 4, 1);
    Room_Get(copy)->AddTileDefinition(0, 0, 0, 8, 8, 0, 0, 10, 1, 1, 0xFFFFFFFFu);
    EXPECT_EQ(Room_Get(0)->instanceDefinitions.Count(), 1);
    EXPECT_EQ(Room_Get(copy)->instanceDefinitions.Count(), 2);
    EXPECT_EQ(Room_Get(0)->tileDefinitions.Count(), 0);
    Room_Get(0)->AddInstanceDefinition(5, 6, 0);
    EXPECT_EQ(Room_Get(copy)->instanceDefinitions.Count(), 2);
}

TEST_F(RoomList, NamesOfInvalidRoomsAndLookupsByName) {
    EXPECT_EQ(Room_IndexOfName("city"), -1) << "empty list";
    // Index 1 is a gap and "city" stands at both 0 and 3, so one list serves the invalid-index
    // checks and the check for equal names.
    LoadRooms({NamedRoom("city"), std::nullopt, NamedRoom("jungle"), NamedRoom("city")});
    EXPECT_STREQ(Room_GetName(-1), "<undefined>");
    EXPECT_STREQ(Room_GetName(1), "<undefined>");
    EXPECT_STREQ(Room_GetName(4), "<undefined>");
    EXPECT_EQ(Room_Get(4), nullptr);
    EXPECT_EQ(Room_Get(-1), nullptr);
    EXPECT_EQ(Room_IndexOfName("city"), 0) << "the first of equal names";
    EXPECT_EQ(Room_IndexOfName("City"), -1) << "case-sensitive";
    EXPECT_EQ(Room_IndexOfName("jungle"), 2);
    EXPECT_EQ(Room_IndexOfName(""), -1);
}

TEST_F(RoomList, TheHeaderGivesTheOrderAndTheIdCounters) {
    // These header values are read during loading, so they are set before LoadRooms.
    game.game.header.roomOrder = {2, 0, 1};
    game.game.header.lastInstanceId = 100661;
    game.game.header.lastTileId = 10009864;
    LoadRooms({NamedRoom("a"), NamedRoom("b"), NamedRoom("c")});
    EXPECT_EQ(Room_OrderCount(), 3);
    EXPECT_EQ(Room_First(), 2);
    EXPECT_EQ(Room_Last(), 1);
    EXPECT_EQ(g_LastInstanceId, 100661);
    EXPECT_EQ(g_LastTileId, 10009864);
    // The counter holds the last id given out, not the next free one: 100661 is raised first and
    // 100662 is returned. Tiles count separately, from 10009864 to 10009865.
    EXPECT_EQ(Room_Get(0)->AddInstanceDefinition(0, 0, 0), 100662) << "ids continue from the container's";
    EXPECT_EQ(Room_Get(0)->AddTileDefinition(0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0), 10009865);
}

// One lookup in a given order, with the neighbours expected for `room`; -1 means there is none on
// that side.
struct OrderCase {
    std::vector<int32_t> order;
    int32_t room;
    int32_t previous;
    int32_t next;
};

// No rooms are loaded here: the neighbours are found from the list of indices alone, so an order
// may name rooms that do not exist.
TEST_F(RoomList, PreviousAndNextFollowTheOrder) {
    const OrderCase cases[] = {
        {{3, 0, 2, 1}, 0, 3, 2},  {{3, 0, 2, 1}, 3, -1, 0}, {{3, 0, 2, 1}, 1, 2, -1},
        {{3, 0, 2, 1}, 7, -1, -1},  // not in the order (an added room)
        {{5}, 5, -1, -1},           // fewer than two entries
        {{}, 0, -1, -1},
        // Repeated rooms: previous takes the first occurrence from position 1 on,
        // next the first found scanning down from the second-to-last position.
        {{1, 2, 1, 3}, 1, 2, 3},
        {{1, 2, 1, 3}, 2, 1, 1},
    };
    // In {1, 2, 1, 3} both scans meet room 1 at position 2, not 0, so its neighbours are 2 and 3.
    // Room 2 stands at position 1 alone, between the two 1s.
    for (const OrderCase& c : cases) {
        Room_LoadOrder(c.order);
        SCOPED_TRACE(c.room);
        EXPECT_EQ(Room_Previous(c.room), c.previous);
        EXPECT_EQ(Room_Next(c.room), c.next);
    }
    Room_LoadOrder({});
    EXPECT_EQ(Room_First(), -1) << "an empty order is answered, not read past";
    EXPECT_EQ(Room_Last(), -1);
}

TEST_F(RoomList, InstanceDefinitionsAddedAtRunTime) {
    LoadRooms({NamedRoom("r")});
    // Set after LoadRooms, since loading takes the counter from the header and would replace this
    // value.
    g_LastInstanceId = 100010;
    CRoomData* room = Room_Get(0);
    EXPECT_FALSE(room->hasInstanceDefinitions);
    // The negative coordinate tells truncation from flooring: -2.9 becomes -2, where flooring
    // would give -3.
    EXPECT_EQ(room->AddInstanceDefinition(2.9f, -2.9f, 1), 100011);
    // Object index -1 is accepted as a definition and still uses up an id, though the live copy
    // below makes no instance from it.
    EXPECT_EQ(room->AddInstanceDefinition(0, 0, -1), 100012);
    ASSERT_EQ(room->instanceDefinitions.Count(), 2);
    const RoomInstanceDef* added = room->instanceDefinitions.At(0);
    EXPECT_EQ(added->x, 2) << "truncated toward zero";
    EXPECT_EQ(added->y, -2);
    EXPECT_EQ(added->objectIndex, 1);
    EXPECT_EQ(added->xscale, 1.0f);
    EXPECT_EQ(added->yscale, 1.0f);
    EXPECT_EQ(added->colour, 0xFFFFFFFFu);
    EXPECT_EQ(added->angle, 0.0f);

    room->ClearInstanceDefinitions();
    EXPECT_EQ(room->instanceDefinitions.Count(), 2) << "room_instance_clear changes nothing";

    CRoomData* live = LiveCopyOf(0);
    // Two definitions but one new id: 100012 names object -1 and is left out of the live room.
    EXPECT_EQ(live->newInstanceIds, std::vector<int32_t>{100011});
    CLiveInstance* made = Instance_FindById(100011);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->x, 2.0f);
    EXPECT_EQ(made->image_alpha, 1.0f);
}

// Code-table index 0 is a real entry here, so a definition without code has to be told apart from
// one whose code index is 0. Otherwise the added instance would get the creation code of instance
// 100001.
TEST_F(RoomList, ADefinitionAddedAtRunTimeDoesNotRunTheFirstContainerInstancesCode) {
    RoomRecord room = NamedRoom("r");
    room.instances = {Instance(0, 100001, 2)};  // its unit takes code-table index 0
    // Starting the counter at the container's own instance id makes the added definition 100002,
    // so the two lookups by id below cannot meet.
    game.game.header.lastInstanceId = 100001;
    LoadRooms({room});
    ASSERT_NE(Code_GetByIndex(0), nullptr);
    const int32_t id = Room_Get(0)->AddInstanceDefinition(0, 0, 1);

    LiveCopyOf(0);
    EXPECT_NE(Instance_FindById(100001)->creation_code, nullptr);
    ASSERT_NE(Instance_FindById(id), nullptr);
    EXPECT_EQ(Instance_FindById(id)->creation_code, nullptr);
}

TEST_F(RoomList, TileDefinitionsAddedAndClearedAtRunTime) {
    LoadRooms({NamedRoom("r")});
    g_LastTileId = 10000005;
    CRoomData* room = Room_Get(0);
    EXPECT_EQ(room->AddTileDefinition(3, 1, 2, 16, 8, 100, 200, 1000, 2, 0.5f, 0x7FFFFFFFu), 10000006);
    ASSERT_EQ(room->tileDefinitions.Count(), 1);
    const RoomTileDef* added = room->tileDefinitions.At(0);
    EXPECT_EQ(added->background, 3);
    EXPECT_EQ(added->left, 1);
    EXPECT_EQ(added->top, 2);
    EXPECT_EQ(added->width, 16);
    EXPECT_EQ(added->height, 8);
    EXPECT_EQ(added->x, 100);
    EXPECT_EQ(added->y, 200);
    EXPECT_EQ(added->depth, 1000);
    EXPECT_EQ(added->xscale, 2.0f);
    EXPECT_EQ(added->yscale, 0.5f);
    EXPECT_EQ(added->colour, 0x7FFFFFFFu);
    CRoomData* live = LiveCopyOf(0);
    ASSERT_EQ(live->tileCount, 1);
    EXPECT_EQ(live->tiles[0].id, 10000006);
    // A live tile's alpha comes from the top byte of the definition's colour: 0x7F is 127, so
    // 127/255, about 0.498.
    EXPECT_FLOAT_EQ(live->tiles[0].alpha, 127.0f / 255.0f);

    room->ClearTileDefinitions();
    // The flag stays set after clearing, so it does not tell whether there are tiles; the count
    // does.
    EXPECT_TRUE(room->hasTileDefinitions);
    EXPECT_EQ(room->tileDefinitions.Count(), 0);
    EXPECT_EQ(LiveCopyOf(0)->tileCount, 0);
}

TEST_F(RoomList, AssignmentReplacesTheTargetWithALiveCopyOfTheSource) {
    RoomRecord source = NamedRoom("source");
    source.width = 1234;
    source.instances = {Instance(1, 100001)};
    LoadRooms({NamedRoom("target"), source});
    // Only rooms 0 and 1 exist, so this call fails on its source and the next on its target.
    EXPECT_FALSE(Room_Assign(0, 5));
    EXPECT_FALSE(Room_Assign(-1, 1));
    // Kept only to compare addresses. The assignment puts another room object in the slot, so this
    // pointer must not be read through afterwards.
    const CRoomData* before = Room_Get(0);

    EXPECT_TRUE(Room_Assign(0, 1));

    const CRoomData* assigned = Room_Get(0);
    EXPECT_NE(assigned, before);
    EXPECT_EQ(assigned->width, 1234);
    EXPECT_EQ(assigned->entry, Room_Get(1)->entry) << "it refers to the source's entry";
    // Unlike Room_Duplicate, which leaves `active` empty, assignment creates the instances, so the
    // one definition yields one live instance.
    EXPECT_EQ(assigned->active.count, 1);
    EXPECT_EQ(Instance_FindById(100001), assigned->active.first) << "registered in the id map";
    EXPECT_STREQ(Room_GetName(0), "target") << "the name list is not touched";
    // Here the room being replaced is also the source, so its data has to survive the replacement;
    // the width of 1234 shows that it does.
    EXPECT_TRUE(Room_Assign(1, 1)) << "a room assigned to itself";
    EXPECT_EQ(Room_Get(1)->width, 1234);
}

// Records the compile name of every unit; fails the units whose text is "bad".
std::vector<std::string> g_CompiledNames;
// Stands in for the real compiler: it produces no code, and only reports and returns false for
// "bad". The report goes through Code_Error_FormatCompile so that tests can look for it in the
// console text. The second parameter is ignored.
bool RecordingCompiler(CCode* code, bool) {
    // A std::string must not be built from a null pointer, so a unit without a name is recorded as
    // an empty string.
    g_CompiledNames.push_back(code->name != nullptr ? code->name : "");
    if (code->text != nullptr && std::string(code->text) == "bad") {
        Code_Error_FormatCompile(code, 0, "syntax");
        return false;
    }
    return true;
}

class SourceTextRooms : public RoomList {
protected:
    void SetUp() override {
        RoomList::SetUp();
        CompiledGame_Free();  // no compiled code and no bytecode: code comes as source text
        // The list is a global and outlives each test, so names from an earlier one would
        // otherwise show up in the comparisons.
        g_CompiledNames.clear();
        Code_SetCompiler(&RecordingCompiler);
    }

    // A null text leaves sourceText unset and stores code id 0 instead, which gives preparation
    // nothing to compile. The instances share one id and name object -1, since these tests look
    // only at which units are compiled and in what order.
    static RoomRecord WithCode(const std::string& name, const char* roomText, std::vector<const char*> instanceTexts) {
        RoomRecord room = NamedRoom(name);
        if (roomText != nullptr) room.sourceText = std::string(roomText);
        else room.codeId = 0;
        for (const char* text : instanceTexts) {
            RoomInstanceRecord instance = Instance(-1, 100001);
            if (text != nullptr) instance.sourceText = std::string(text);
            else instance.codeId = 0;
            room.instances.push_back(instance);
        }
        return room;
    }
};

// The number in an instance's name is its position in the room, counting those without text: the
// null entry at 1 is passed over, yet "third" is still number 2. The gap at room 1 and the
// textless "sea" add no names.
TEST_F(SourceTextRooms, RoomAndInstanceCodeCompileUnderTheirNames) {
    LoadRooms({WithCode("city", "room", {"first", nullptr, "third"}), std::nullopt, WithCode("sea", nullptr, {})});
    EXPECT_TRUE(Room_Prepare());
    EXPECT_EQ(g_CompiledNames, (std::vector<std::string>{"Room.city", "Instance.city.0", "Instance.city.2"}))
        << "the first instance's code (table index 0) is compiled too";
}

// "bad" is instance 0 of room a, so instance 1 is never compiled, but room b is still prepared in
// full. The failure is remembered and returned at the end.
TEST_F(SourceTextRooms, AFailingInstanceSkipsTheRestOfItsRoomAndFailsPreparation) {
    LoadRooms({WithCode("a", nullptr, {"bad", "skipped"}), WithCode("b", "fine", {"also"})});
    FatalErrorWatch watch;
    EXPECT_FALSE(Room_Prepare());
    EXPECT_EQ(g_CompiledNames, (std::vector<std::string>{"Instance.a.0", "Room.b", "Instance.b.0"}));
    EXPECT_TRUE(watch.Reported("COMPILATION ERROR in room script\n")) << watch.console.text;
    EXPECT_FALSE(watch.FatalReported()) << "the message is not fatal";
}

// Stricter than a failing instance: after "Room.a" fails, neither its own instance nor room b is
// tried.
TEST_F(SourceTextRooms, AFailingRoomCodeStopsAtOnce) {
    LoadRooms({WithCode("a", "bad", {"never"}), WithCode("b", "never", {})});
    FatalErrorWatch watch;
    EXPECT_FALSE(Room_Prepare());
    EXPECT_EQ(g_CompiledNames, std::vector<std::string>{"Room.a"});
    EXPECT_TRUE(watch.Reported("COMPILATION ERROR in room script")) << watch.console.text;
}

TEST_F(RoomList, InCodeIndexModeNothingIsCompiled) {
    RoomRecord room = NamedRoom("r");
    room.codeId = 1;
    room.instances = {Instance(0, 100001, 2)};
    LoadRooms({room});
    // Installed after loading, so that only units compiled by Room_Prepare could be recorded. The
    // room and its instance do carry code, ids 1 and 2, but as indices and not as text.
    Code_SetCompiler(&RecordingCompiler);
    g_CompiledNames.clear();
    EXPECT_TRUE(Room_Prepare());
    EXPECT_TRUE(g_CompiledNames.empty());
}

// Every piece of state checked below is first given a value other than its empty one, so that a
// reset which was left out would show.
TEST_F(RoomList, ShutdownEmptiesEverything) {
    game.game.header.roomOrder = {0, 1};
    LoadRooms({NamedRoom("a"), NamedRoom("b")});
    CRoomData* live = LiveCopyOf(0);
    Run_Room = live;
    Step_SetCounter(12);
    Room_Shutdown();
    EXPECT_EQ(Run_Room, nullptr);
    EXPECT_EQ(Room_Count(), 0);
    EXPECT_EQ(Room_OrderCount(), 0);
    EXPECT_EQ(Step_Counter(), 0);
    EXPECT_EQ(Code_TableCount(), 0);
}

}  // namespace
