// The ROOM writer: its bytes against the container's word table, its rooms read
// back by the runner's loader (settings, backgrounds, views, physics, placed
// instances and tiles), and the manifest's "rooms" with code ids from the unit
// list.
#include "LoadedContainer.h"
#include "ManifestTestSupport.h"

#include "code/Code.h"
#include "packer/ContainerBytes.h"
#include "packer/ContainerPacker.h"
#include "packer/FixtureGame.h"
#include "packer/Manifest.h"
#include "packer/RoomChunk.h"
#include "world/GameHeader.h"
#include "world/RoomList.h"

#include <bit>
#include <string>
#include <vector>

namespace {

using packer::ReadWord;
using packer::RoomRecord;

// Floats sit in the container as 32-bit words, so the writer test compares bit patterns: 1.5f must
// be stored as 0x3FC00000. Comparing words also avoids any rounding or tolerance.
uint32_t F32Bits(float value) { return std::bit_cast<uint32_t>(value); }

// A room with every field away from its default.
RoomRecord FullRoom(const char* name) {
    // The same record feeds the raw word test and the loader test, so both must be changed
    // together when a value here changes. Paired fields mostly hold different numbers, such as
    // left 16 and top 48, so that swapping them in the writer or the loader fails an expectation.
    RoomRecord room;
    room.name = std::string(name);
    room.caption = std::string("Caption of ") + name;
    room.width = 15000;
    room.height = 720;
    room.speed = 60;
    room.persistent = true;
    room.colour = 0x203040;
    room.showColour = false;
    room.codeId = 5;
    room.viewsEnabled = true;
    room.clearBeforeViews = true;
    room.clearDisplay = false;
    room.physics = true;
    // The fractions matter: the writer has to keep 1.5 and -9.8 as floats, while the loader hands
    // back whole numbers.
    room.gravityX = 1.5f;
    room.gravityY = -9.8f;
    // 0.03125 is 1/32, which a float holds exactly, so the loader test can compare it with plain
    // equality.
    room.pixelsToMetres = 0.03125f;
    // Slot 7 is the last of the eight, so a reader that stops early or steps by a wrong entry size
    // misses these values. Slots 0 to 6 keep their defaults and are still written. The initialiser
    // is positional; its order is visible, foreground, index, x, y, htiled, vtiled, hspeed,
    // vspeed, as the loader test reads them back.
    room.backgrounds[7] = {true, true, 3, -64, 32, false, true, -2, 1, false};
    // Also positional: visible, the view's x and y, two sizes around the port position, the
    // borders 540 and 360, the speeds -1 and 12, and last the object, 2. Reordering the record's
    // members would silently move these values.
    room.views[0] = {true, 64500, -20, 1080, 720, 0, 0, 1080, 720, 540, 360, -1, 12, 2};
    packer::RoomInstanceRecord instance;
    // 64500 does not fit a signed 16-bit number; cut down to one it would come back as -1036. The
    // negative y checks the sign in the same record.
    instance.x = 64500;
    instance.y = -40;
    instance.object = 1;
    instance.id = 100077;
    instance.codeId = 6;
    instance.xscale = -1;
    instance.yscale = 2.5f;
    // The top bit is set, so the value has to travel as an unsigned word from the writer to the
    // loader.
    instance.colour = 0x80FF0000u;
    instance.angle = 45;
    room.instances = {instance};
    packer::RoomTileRecord tile;
    tile.x = 320;
    tile.y = 640;
    tile.background = 2;
    tile.left = 16;
    tile.top = 48;
    tile.width = 32;
    tile.height = 8;
    tile.depth = 1000000;
    tile.id = 10000042;
    tile.xscale = 0.5f;
    tile.yscale = 3;
    tile.colour = 0x40ABCDEFu;
    room.tiles = {tile};
    return room;
}

TEST(RoomChunkWriter, AnEntryHasTheWordsOfTheContainersTable) {
    packer::FixtureGame game;
    // An empty slot comes first, so the room has index 1 and its offset is the second word of the
    // table, not the first.
    game.game.rooms = {std::nullopt, FullRoom("city")};
    // The chunk body starts with the slot count, followed by one offset for each slot. Here that
    // is 2, then 0 for the empty slot, then the offset of the city entry.
    const std::vector<uint8_t> bytes = game.Build();
    const auto chunk = packer::FindChunk(bytes, kTagROOM);
    ASSERT_TRUE(chunk);
    EXPECT_EQ(ReadWord(bytes, chunk->bodyOffset), 2u);
    EXPECT_EQ(ReadWord(bytes, chunk->bodyOffset + 4), 0u) << "an empty slot";
    // Offsets in the table count from the start of the container, not of the chunk, so the entry
    // can be read without adding bodyOffset.
    const uint32_t entry = ReadWord(bytes, chunk->bodyOffset + 8);
    // Turns a field's index in the room entry into a byte position: word(9) reads the four bytes
    // at entry + 36.
    const auto word = [&](uint32_t index) { return ReadWord(bytes, entry + 4 * index); };
    EXPECT_EQ(packer::ReadText(bytes, word(0)), "city");
    EXPECT_EQ(packer::ReadText(bytes, word(1)), "Caption of city");
    EXPECT_EQ(word(2), 15000u);
    EXPECT_EQ(word(3), 720u);
    EXPECT_EQ(word(4), 60u);
    EXPECT_EQ(word(5), 1u);
    EXPECT_EQ(word(6), 0x203040u);
    EXPECT_EQ(word(7), 0u);
    EXPECT_EQ(word(8), 5u);
    // Three flags share this word, and the third is stored the other way round: its bit is set
    // because clearDisplay is false. A room that does clear its display would lose that bit.
    EXPECT_EQ(word(9), 0x7u) << "views on, clear before views, do not clear the display";
    EXPECT_EQ(word(14), 1u);
    // The container keeps the full fraction of the gravity; it is the loader that drops it, as
    // EveryFieldComesBack shows.
    EXPECT_EQ(word(19), F32Bits(1.5f));
    EXPECT_EQ(word(20), F32Bits(-9.8f));
    EXPECT_EQ(word(21), F32Bits(0.03125f));
    // Words 10 to 13 are the offsets of the four lists: backgrounds, views, instances and tiles. A
    // list opens with its count. Backgrounds and views have eight entries although FullRoom fills
    // just one of each.
    EXPECT_EQ(ReadWord(bytes, word(10)), 8u) << "eight background entries";
    EXPECT_EQ(ReadWord(bytes, word(11)), 8u) << "eight views";
    // The word after the count is the offset of the first element, hence the + 4 and the second
    // ReadWord.
    const uint32_t instance = ReadWord(bytes, word(12) + 4);
    EXPECT_EQ(ReadWord(bytes, word(12)), 1u);
    // Byte offsets within the instance: x at 0, id at 12, creation code at 16 and colour at 28.
    // They are fixed by the container's layout, so a new field must not shift them.
    EXPECT_EQ(ReadWord(bytes, instance), 64500u);
    EXPECT_EQ(ReadWord(bytes, instance + 12), 100077u);
    EXPECT_EQ(ReadWord(bytes, instance + 16), 6u);
    EXPECT_EQ(ReadWord(bytes, instance + 28), 0x80FF0000u);
    const uint32_t tile = ReadWord(bytes, word(13) + 4);
    EXPECT_EQ(ReadWord(bytes, tile + 28), 1000000u) << "depth";
    EXPECT_EQ(ReadWord(bytes, tile + 32), 10000042u) << "id";
    EXPECT_EQ(ReadWord(bytes, tile + 44), 0x40ABCDEFu) << "colour";
}

// With an empty room list the chunk is left out altogether rather than written with a count of 0,
// so readers must cope with finding no ROOM chunk.
TEST(RoomChunkWriter, AGameWithoutRoomsHasNoRoomChunk) {
    packer::FixtureGame game;
    EXPECT_FALSE(packer::FindChunk(game.Build(), kTagROOM));
}

// Loads packed rooms through the runner with a compiled game in place, so that the code ids in a
// room can be resolved to code entries and compared by index.
class RoomChunkRoundTrip : public LoadedContainerTest {
protected:
    void SetUp() override {
        LoadedContainerTest::SetUp();
        // Sixteen covers the code ids these tests refer to, of which 6 is the highest. A test that
        // uses a higher id needs a larger number here.
        UseCompiledGameOf(16);
    }
};

TEST_F(RoomChunkRoundTrip, EveryFieldComesBack) {
    packer::FixtureGame game;
    // Matches the id of the one instance FullRoom places, so the header and the room agree on the
    // highest id in use.
    game.game.header.lastInstanceId = 100077;
    game.game.rooms = {std::nullopt, FullRoom("city")};
    ASSERT_TRUE(Load(game.Build())) << errors.text;

    // The empty slot counts and keeps its index. City therefore stays at index 1, and references
    // to rooms by number remain right.
    ASSERT_EQ(Room_Count(), 2);
    EXPECT_FALSE(Room_IsValid(0));
    const CRoomData* room = Room_Get(1);
    ASSERT_NE(room, nullptr);
    EXPECT_STREQ(room->name, "city");
    EXPECT_STREQ(Room_GetName(1), "city");
    EXPECT_STREQ(room->caption, "Caption of city");
    EXPECT_EQ(room->width, 15000);
    EXPECT_EQ(room->height, 720);
    EXPECT_EQ(room->speed, 60);
    EXPECT_EQ(room->persistent, 1);
    EXPECT_EQ(room->colour, 0x203040u);
    EXPECT_EQ(room->showColour, 0);
    ASSERT_NE(room->creationCode, nullptr);
    // The loader has already turned the room's code id into a pointer to the code entry. Placed
    // instances differ: they keep a number that must still be looked up.
    EXPECT_EQ(room->creationCode->index, 5);
    EXPECT_EQ(room->viewsEnabled, 1);
    EXPECT_EQ(room->clearBeforeViews, 1);
    EXPECT_EQ(room->clearDisplay, 0);
    EXPECT_EQ(room->physics, 1);
    // The loaded gravity is cut towards zero: 1.5 becomes 1 and -9.8 becomes -9. Rounding down
    // would give -10. The scale below keeps its fraction.
    EXPECT_EQ(room->gravityX, 1);
    EXPECT_EQ(room->gravityY, -9);
    EXPECT_EQ(room->pixelsToMetres, 0.03125f);

    const CRoomBackdrop& back = room->backgrounds[7];
    EXPECT_EQ(back.visible, 1);
    EXPECT_EQ(back.foreground, 1);
    EXPECT_EQ(back.index, 3);
    EXPECT_EQ(back.x, -64.0f);
    EXPECT_EQ(back.y, 32.0f);
    EXPECT_EQ(back.htiled, 0);
    EXPECT_EQ(back.vtiled, 1);
    EXPECT_EQ(back.hspeed, -2.0f);
    EXPECT_EQ(back.vspeed, 1.0f);
    const CRoomView& view = room->views[0];
    EXPECT_EQ(view.visible, 1);
    // The position arrives as a float, while the borders and speeds below are compared as whole
    // numbers. 64500 is exact in a float, so equality holds.
    EXPECT_EQ(view.xview, 64500.0f);
    EXPECT_EQ(view.yview, -20.0f);
    EXPECT_EQ(view.hborder, 540);
    EXPECT_EQ(view.vborder, 360);
    EXPECT_EQ(view.hspeed, -1);
    EXPECT_EQ(view.vspeed, 12);
    EXPECT_EQ(view.object, 2);

    // The count is asserted before At(0), so a missing instance stops the test here instead of
    // being dereferenced below.
    ASSERT_EQ(room->instanceDefinitions.Count(), 1);
    const RoomInstanceDef* instance = room->instanceDefinitions.At(0);
    EXPECT_EQ(instance->x, 64500);
    EXPECT_EQ(instance->y, -40);
    EXPECT_EQ(instance->objectIndex, 1);
    EXPECT_EQ(instance->id, 100077);
    EXPECT_EQ(instance->xscale, -1.0f);
    EXPECT_EQ(instance->yscale, 2.5f);
    EXPECT_EQ(instance->colour, 0x80FF0000u);
    EXPECT_EQ(instance->angle, 45.0f);
    // creationCode holds an index here, not a pointer, so the test goes through Code_GetByIndex.
    // The null check must come first because the next line reads the entry's index.
    ASSERT_NE(Code_GetByIndex(static_cast<int32_t>(instance->creationCode)), nullptr);
    EXPECT_EQ(Code_GetByIndex(static_cast<int32_t>(instance->creationCode))->index, 6);

    ASSERT_EQ(room->tileDefinitions.Count(), 1);
    // tileCount is kept beside the list's own count, and the two have to agree.
    EXPECT_EQ(room->tileCount, 1);
    const RoomTileDef* tile = room->tileDefinitions.At(0);
    EXPECT_EQ(tile->x, 320);
    EXPECT_EQ(tile->y, 640);
    EXPECT_EQ(tile->background, 2);
    EXPECT_EQ(tile->left, 16);
    EXPECT_EQ(tile->top, 48);
    EXPECT_EQ(tile->width, 32);
    EXPECT_EQ(tile->height, 8);
    EXPECT_EQ(tile->depth, 1000000);
    EXPECT_EQ(tile->id, 10000042);
    EXPECT_EQ(tile->xscale, 0.5f);
    EXPECT_EQ(tile->yscale, 3.0f);
    EXPECT_EQ(tile->colour, 0x40ABCDEFu);
}

TEST_F(RoomChunkRoundTrip, SourceTextCreationCodeComesBackWithItsText) {
    // SetUp installed a compiled game. It has to go before loading, because this test expects code
    // entries that carry source text.
    CompiledGame_Free();
    RoomRecord room;
    room.name = std::string("texty");
    room.sourceText = std::string("global.fase = \"city\";");
    packer::RoomInstanceRecord instance;
    // The instance names no object of the game; just its creation code matters in this test.
    instance.object = -1;
    instance.sourceText = std::string("speed = 2;");
    room.instances = {instance};
    packer::FixtureGame game;
    game.game.rooms = {room};
    ASSERT_TRUE(Load(game.Build())) << errors.text;
    // The two texts end up in different places. The room's own text hangs on the room, while the
    // instance's text becomes code entry 0, so the room's text has not taken that index.
    EXPECT_STREQ(Room_Get(0)->creationCodeText, "global.fase = \"city\";");
    EXPECT_STREQ(Code_GetByIndex(0)->text, "speed = 2;");
}

// --- The manifest ------------------------------------------------------------

TEST_F(RoomChunkRoundTrip, ManifestRoomsArePackedAndLoadedWithCodeIdsFromTheUnitList) {
    // A unit's code id is its position in this list, counted from 0: the script is 0, the object
    // event 1, the room's creation code 2 and the instance's creation code 3. Inserting a line
    // shifts the ids expected below.
    packer::UnitList units = ParsedUnits(
        "fwl_Script_s\nfwl_Object_Probe_Create_0\nfwl_Room_city_Create\nfwl_RoomCC_city_100001_Create\n");
    // The manifest mixes given and omitted values. Objects are named both by name and by index,
    // one tile brings its own id and the other entries get one, and a null keeps slot 1 empty. The
    // order [1, 0] lists slot numbers, so the first room is the empty slot.
    const char* json = R"({
        "header": { "room_order": [1, 0] },
        "objects": [ { "name": "Probe" }, { "name": "Wall", "depth": 1000000 } ],
        "rooms": [
          { "name": "city", "caption": "City", "width": 15000, "height": 720, "speed": 60, "persistent": true,
            "colour": "0x102030", "show_colour": false, "creation_code": "fwl_Room_city_Create",
            "views_enabled": true, "clear_display": false,
            "physics": { "gravity": [0, 9.8], "pixels_to_metres": 0.1 },
            "backgrounds": [ { "visible": true, "index": 2, "x": 5, "hspeed": -1, "htiled": false, "stretch": true } ],
            "views": [ { "visible": true, "view": [64000, 0, 1080, 720], "port": [0, 0, 1080, 720],
                         "border": [540, 360], "speed": [-1, -1], "object": 0 } ],
            "instances": [ { "x": 10, "y": 20, "object": "Probe", "creation_code": "fwl_RoomCC_city_100001_Create",
                             "colour": "0x80FF0000", "angle": 90 },
                           { "x": 30, "y": 40, "object": 1, "xscale": -1 } ],
            "tiles": [ { "x": 0, "y": 640, "background": 2, "source": [0, 0, 32, 32], "depth": 1000000 },
                       { "x": 32, "y": 640, "background": 2, "source": [32, 0, 32, 32], "depth": 1000000,
                         "id": 10000100, "colour": "0x7FFFFFFF" } ] },
          null,
          { "name": "sea" }
        ]
    })";
    packer::Manifest manifest;
    std::string error;
    ASSERT_TRUE(packer::Manifest_Parse(json, ".", &units, &manifest, &error)) << error;
    // Neither instance has an id, so they are numbered 100001 and 100002 in the order they are
    // placed, and the header follows. For tiles the given id 10000100 is the highest and sets the
    // header's value.
    EXPECT_EQ(manifest.game.header.lastInstanceId, 100002u) << "raised to the highest id placed";
    EXPECT_EQ(manifest.game.header.lastTileId, 10000100u);
    std::vector<uint8_t> bytes;
    // Parsing, packing and loading are asserted one after another, as each step works on the
    // result of the one before and reports its own error text.
    ASSERT_TRUE(packer::Packer_Build(manifest.game, &bytes, &error)) << error;
    ASSERT_TRUE(Load(bytes)) << errors.text;

    EXPECT_EQ(Room_First(), 1);
    EXPECT_EQ(Room_Last(), 0);
    EXPECT_EQ(g_LastInstanceId, 100002);
    ASSERT_EQ(Room_Count(), 3);
    EXPECT_FALSE(Room_IsValid(1));
    EXPECT_STREQ(Room_GetName(2), "sea");
    const CRoomData* city = Room_Get(0);
    EXPECT_STREQ(city->caption, "City");
    EXPECT_EQ(city->width, 15000);
    EXPECT_EQ(city->colour, 0x102030u);
    EXPECT_EQ(city->showColour, 0);
    ASSERT_NE(city->creationCode, nullptr);
    EXPECT_EQ(city->creationCode->index, 2);
    EXPECT_EQ(city->viewsEnabled, 1);
    EXPECT_EQ(city->clearDisplay, 0);
    EXPECT_EQ(city->physics, 1);
    // 9.8 in the manifest reaches the room as 9, cut towards zero like the gravity of the
    // hand-made room.
    EXPECT_EQ(city->gravityY, 9);
    EXPECT_EQ(city->backgrounds[0].index, 2);
    EXPECT_EQ(city->backgrounds[0].x, 5.0f);
    EXPECT_EQ(city->backgrounds[0].hspeed, -1.0f);
    EXPECT_EQ(city->backgrounds[0].htiled, 0);
    EXPECT_EQ(city->views[0].xview, 64000.0f);
    EXPECT_EQ(city->views[0].object, 0);
    ASSERT_EQ(city->instanceDefinitions.Count(), 2);
    const RoomInstanceDef* probe = city->instanceDefinitions.At(0);
    // Ids start at 100001 and follow the order of the array.
    EXPECT_EQ(probe->id, 100001);
    // The name Probe was resolved to its place in the manifest's objects, 0. The second instance
    // gives the index 1 directly.
    EXPECT_EQ(probe->objectIndex, 0);
    EXPECT_EQ(Code_GetByIndex(static_cast<int32_t>(probe->creationCode))->index, 3);
    EXPECT_EQ(probe->colour, 0x80FF0000u);
    const RoomInstanceDef* wall = city->instanceDefinitions.At(1);
    EXPECT_EQ(wall->id, 100002);
    EXPECT_EQ(wall->objectIndex, 1);
    EXPECT_EQ(wall->xscale, -1.0f);
    EXPECT_EQ(Code_GetByIndex(static_cast<int32_t>(wall->creationCode)), nullptr) << "no creation code";
    ASSERT_EQ(city->tileDefinitions.Count(), 2);
    // The first tile gets the first tile id, 10000001; the id given by the second tile does not
    // influence it.
    EXPECT_EQ(city->tileDefinitions.At(0)->id, 10000001);
    EXPECT_EQ(city->tileDefinitions.At(1)->id, 10000100);
    EXPECT_EQ(city->tileDefinitions.At(1)->colour, 0x7FFFFFFFu);
    EXPECT_EQ(Room_Get(2)->creationCode, nullptr);
}

TEST(RoomManifest, RefusesWhatItCannotTakeAndNamesTheField) {
    // Pairs of a manifest and the message it must produce. The message starts with the path to the
    // field, with array indices, so a mistake can be found in a long manifest. The cases cover
    // wrong types, a missing name, unknown keys, references that do not resolve and a list that is
    // too long: nine backgrounds for eight slots.
    const ManifestRefusal cases[] = {
        {R"({"rooms": {}})", "rooms: expected an array"},
        {R"({"rooms": [3]})", "rooms[0]: expected an object"},
        {R"({"rooms": [{"width": 3}]})", "rooms[0].name: expected the room's name"},
        {R"({"rooms": [{"name": "r", "size": 3}]})", "rooms[0].size: unknown key"},
        {R"({"rooms": [{"name": "r", "creation_code": "fwl_Room_x_Create"}]})",
         "rooms[0].creation_code: the unit list has no unit fwl_Room_x_Create"},
        {R"({"rooms": [{"name": "r", "creation_code": "fwl_Script_s"}]})",
         "rooms[0].creation_code: fwl_Script_s is a script"},
        {R"({"rooms": [{"name": "r", "backgrounds": [{}, {}, {}, {}, {}, {}, {}, {}, {}]}]})",
         "rooms[0].backgrounds: a room has 8 background slots"},
        {R"({"rooms": [{"name": "r", "views": [{"view": [1, 2, 3]}]}]})",
         "rooms[0].views[0].view: expected an array of 4 integers"},
        {R"({"rooms": [{"name": "r", "instances": [{"object": "Nobody"}]}]})",
         "rooms[0].instances[0].object: the manifest has no object Nobody"},
        {R"({"rooms": [{"name": "r", "instances": [{"x": 1.5}]}]})", "rooms[0].instances[0].x: expected an integer"},
        {R"({"rooms": [{"name": "r", "tiles": [{"source": [0, 0]}]}]})",
         "rooms[0].tiles[0].source: expected an array of 4 integers"},
        {R"({"rooms": [{"name": "r", "physics": {"gravity": 3}}]})", "rooms[0].physics.gravity: expected [x, y]"},
        // Beyond the float range: refused rather than converted.
        {R"({"rooms": [{"name": "r", "physics": {"gravity": [0, 1e300]}}]})",
         "rooms[0].physics.gravity: expected [x, y]"},
    };
    // The list has a script and the creation code of room r, but no unit for a room x. That is why
    // one creation_code case fails as missing and the other as a unit of the wrong kind.
    ExpectManifestsRefused(cases, ParsedUnits("fwl_Script_s\nfwl_Room_r_Create\n"));
}

}  // namespace
