// The ROOM chunk read by the game loader: room settings, backgrounds, views,
// physics by format version, instance and tile definitions read in place, the
// damage rule; and the live copy made from a definition.
#include "world/FormTestSupport.h"
#include "physics/PhysicsWorld.h"
#include "world/RoomLoaderTestSupport.h"
#include "world/WorldTestSupport.h"

#include "code/Code.h"
#include "resources/Background.h"
#include "world/RoomList.h"

#include <functional>

namespace {

using packer::FindChunk;
using packer::ReadWord;
using packer::RoomInstanceRecord;
using packer::RoomRecord;
using packer::RoomTileRecord;
using packer::WriteWord;

// Builds games in memory, runs them through the loader and checks what became of the ROOM chunk:
// room settings, backgrounds, views, physics, creation code, and the instance and tile
// definitions. Small helpers make the packer records, LoadRooms stores them and loads the game,
// and the tests read the outcome back through Room_Get and the code table. A live room copied from
// a definition is checked as well, and a few cases use rooms made directly. Two tests alter words
// of a good container and expect a refusal that leaves no rooms behind, then load the intact
// bytes.
packer::ObjectRecord Object(const char* name, int32_t depth = 0) {
    packer::ObjectRecord object;
    object.name = std::string(name);
    object.depth = depth;
    return object;
}

// Leaving out the code argument gives an instance without creation code. An object of -1 is
// allowed: such a definition is read but makes no live instance.
RoomInstanceRecord Instance(int32_t x, int32_t y, int32_t object, int32_t id, uint32_t code = kRoomCodeNone) {
    RoomInstanceRecord instance;
    instance.x = x;
    instance.y = y;
    instance.object = object;
    instance.id = id;
    instance.codeId = code;
    return instance;
}

// The source rectangle and background are fixed values that the live copy is compared with. The
// colour holds alpha in its top byte and the blend colour below it: 0x40112233 becomes blend
// 0x112233 and alpha 64/255.
RoomTileRecord Tile(int32_t x, int32_t y, int32_t depth, int32_t id, uint32_t colour = 0xFFFFFFFFu) {
    RoomTileRecord tile;
    tile.x = x;
    tile.y = y;
    tile.background = 2;
    tile.left = 16;
    tile.top = 32;
    tile.width = 8;
    tile.height = 4;
    tile.depth = depth;
    tile.id = id;
    tile.colour = colour;
    return tile;
}

class RoomChunk : public RoomLoaderTest {
protected:
    void TearDown() override {
        // Live rooms go first, because freeing one deletes its instances, and those are tied to
        // the objects and code of the loaded game.
        FreeLiveRooms();
        Background_ResetList();
        FormLoaderTest::TearDown();
    }

    // An empty optional becomes a free slot, so the rooms after it keep their positions.
    void LoadRooms(std::vector<std::optional<RoomRecord>> rooms, uint8_t version = kHeaderCurrentVersion) {
        // The version must be in the header before the game is loaded, since it decides whether
        // the physics words are read.
        game.game.header.version = version;
        game.game.rooms = std::move(rooms);
        LoadGame();
    }
};

TEST_F(RoomChunk, SettingsNamesAndFreeSlotsAreRead) {
    RoomRecord city = NamedRoom("city");
    city.caption = std::string("The City");
    city.width = 15000;
    city.height = 720;
    city.speed = 60;
    city.persistent = true;
    city.colour = 0x123456;
    city.showColour = false;
    city.viewsEnabled = true;
    city.clearBeforeViews = true;
    city.clearDisplay = false;
    RoomRecord plain = NamedRoom("plain");
    plain.clearDisplay = true;
    // The middle slot is free. "plain" therefore stays at index 2 and does not move down to 1.
    LoadRooms({city, std::nullopt, plain});

    EXPECT_EQ(Room_Count(), 3);
    EXPECT_FALSE(Room_IsValid(1));
    EXPECT_EQ(Room_Get(1), nullptr);
    // Asking a free slot for its name gives a placeholder text, while Room_Get gives null.
    EXPECT_STREQ(Room_GetName(1), "<undefined>");
    const CRoomData* room = Room_Get(0);
    ASSERT_NE(room, nullptr);
    EXPECT_STREQ(room->name, "city");
    EXPECT_STREQ(Room_GetName(0), "city");
    EXPECT_STREQ(room->caption, "The City");
    EXPECT_EQ(room->width, 15000);
    EXPECT_EQ(room->height, 720);
    EXPECT_EQ(room->speed, 60);
    EXPECT_EQ(room->persistent, 1);
    EXPECT_EQ(room->colour, 0x123456u);
    EXPECT_EQ(room->showColour, 0);
    EXPECT_EQ(room->viewsEnabled, 1);
    EXPECT_EQ(room->clearBeforeViews, 1);
    EXPECT_EQ(room->clearDisplay, 0) << "bit 2 set means do not clear";
    EXPECT_EQ(Room_Get(2)->clearDisplay, 1);
    EXPECT_EQ(Room_Get(2)->caption, nullptr) << "caption reference 0 is no caption";
    EXPECT_EQ(Room_IndexOfName("plain"), 2);
}

TEST_F(RoomChunk, BackgroundsAndViewsAreReadSlotBySlot) {
    RoomRecord room = NamedRoom("r");
    packer::RoomBackgroundRecord& back = room.backgrounds[3];
    // In order: visible, foreground, background index, x, y, tiled across, tiled down, horizontal
    // speed, vertical speed, stretched.
    back = {true, true, 5, -20, 40, false, true, 2, -3, false};
    packer::RoomViewRecord& view = room.views[1];
    // In order: visible, the view's x, y, width and height, the port's x, y, width and height, the
    // two borders, the two speeds, and the object followed.
    view = {true, 64500, 10, 1080, 720, 1, 2, 1280, 768, 400, 300, 8, 9, 4};
    LoadRooms({room});

    const CRoomData* loaded = Room_Get(0);
    const CRoomBackdrop& b = loaded->backgrounds[3];
    EXPECT_EQ(b.visible, 1);
    EXPECT_EQ(b.foreground, 1);
    EXPECT_EQ(b.index, 5);
    EXPECT_EQ(b.x, -20.0f);
    EXPECT_EQ(b.y, 40.0f);
    EXPECT_EQ(b.htiled, 0);
    EXPECT_EQ(b.vtiled, 1);
    EXPECT_EQ(b.hspeed, 2.0f);
    EXPECT_EQ(b.vspeed, -3.0f);
    // Scale, blend and alpha are not among the values set above. A slot that is not stretched
    // starts at scale 1, white and opaque.
    EXPECT_EQ(b.xscale, 1.0f);
    EXPECT_EQ(b.blend, 0xFFFFFFu);
    EXPECT_EQ(b.alpha, 1.0f);
    // A slot the test left alone names no background.
    EXPECT_EQ(loaded->backgrounds[0].index, -1);
    const CRoomView& v = loaded->views[1];
    EXPECT_EQ(v.visible, 1);
    EXPECT_EQ(v.xview, 64500.0f) << "a view far beyond the room's width is kept";
    EXPECT_EQ(v.yview, 10.0f);
    EXPECT_EQ(v.wview, 1080.0f);
    EXPECT_EQ(v.hview, 720.0f);
    EXPECT_EQ(v.xport, 1);
    EXPECT_EQ(v.yport, 2);
    EXPECT_EQ(v.wport, 1280);
    EXPECT_EQ(v.hport, 768);
    // The angle and the surface id below are live state with no value in the record; they start at
    // 0 and -1.
    EXPECT_EQ(v.angle, 0.0f);
    EXPECT_EQ(v.hborder, 400);
    EXPECT_EQ(v.vborder, 300);
    EXPECT_EQ(v.hspeed, 8);
    EXPECT_EQ(v.vspeed, 9);
    EXPECT_EQ(v.object, 4);
    EXPECT_EQ(v.surface_id, -1);
}

TEST_F(RoomChunk, AStretchedBackgroundIsScaledToTheRoomWhenItsBackgroundExists) {
    // Background 1 of the game is 256 x 128 (its picture's bounding size).
    game.AddTextureRegion(CTextureRegion{0, 0, 256, 128, 0, 0, 256, 128, 256, 128, 0});
    packer::BackgroundRecord sky;
    sky.name = "bg_sky";
    sky.region = 0;
    // Puts the sky at index 1, behind a default record. Index 9, used below, has no background.
    game.game.backgrounds = {packer::BackgroundRecord{}, sky};
    RoomRecord room = NamedRoom("r");
    room.width = 1024;
    room.height = 768;
    room.backgrounds[0] = {true, false, 1, 0, 0, true, true, 0, 0, true};
    room.backgrounds[1] = {true, false, 9, 0, 0, true, true, 0, 0, true};   // no such background
    room.backgrounds[2] = {true, false, 1, 0, 0, true, true, 0, 0, false};  // not stretched
    LoadRooms({room});

    const CRoomData* loaded = Room_Get(0);
    // The scale is room size over background size: 1024 / 256 = 4 across and 768 / 128 = 6 down.
    EXPECT_EQ(loaded->backgrounds[0].xscale, 4.0f);
    EXPECT_EQ(loaded->backgrounds[0].yscale, 6.0f);
    // Without a background there is no size to divide by, so the scale stays 1 although the slot
    // asks for stretching.
    EXPECT_EQ(loaded->backgrounds[1].xscale, 1.0f);
    EXPECT_EQ(loaded->backgrounds[1].yscale, 1.0f);
    EXPECT_EQ(loaded->backgrounds[2].xscale, 1.0f);
}

TEST_F(RoomChunk, PhysicsWordsAreReadFromVersionSixWithGravityTruncated) {
    RoomRecord room = NamedRoom("r");
    room.physics = true;
    // The two values tell truncation from other roundings: -2.7 becomes -2, where rounding down
    // would give -3, and 9.8 becomes 9, where rounding to nearest would give 10.
    room.gravityX = -2.7f;
    room.gravityY = 9.8f;
    room.pixelsToMetres = 0.05f;
    LoadRooms({room});
    const CRoomData* loaded = Room_Get(0);
    EXPECT_EQ(loaded->physics, 1);
    EXPECT_EQ(loaded->gravityX, -2);
    EXPECT_EQ(loaded->gravityY, 9);
    EXPECT_EQ(loaded->pixelsToMetres, 0.05f);
    // The room gets its world, at its scale and with the whole-number gravity.
    ASSERT_NE(loaded->physicsWorld, nullptr);
    EXPECT_FLOAT_EQ(loaded->physicsWorld->Scale(), 0.05f);
    EXPECT_FLOAT_EQ(loaded->physicsWorld->Gravity().x, -2);
    EXPECT_FLOAT_EQ(loaded->physicsWorld->Gravity().y, 9);
}

TEST_F(RoomChunk, BeforeVersionSixThePhysicsWordsAreNotRead) {
    RoomRecord room = NamedRoom("r");
    room.physics = true;
    room.gravityY = 9.8f;
    LoadRooms({room}, 5);
    // The record asks for physics, but at version 5 the fields keep their zero defaults.
    EXPECT_EQ(Room_Get(0)->physics, 0);
    EXPECT_EQ(Room_Get(0)->gravityY, 0);
}

TEST_F(RoomChunk, CreationCodeInCodeIndexModeIsAUnitOfThatIdOrNone) {
    RoomRecord with = NamedRoom("with");
    with.codeId = 2;
    RoomRecord without = NamedRoom("without");
    LoadRooms({with, without});
    ASSERT_NE(Room_Get(0)->creationCode, nullptr);
    EXPECT_EQ(Room_Get(0)->creationCode->index, 2);
    // In this mode the text is an empty string and not null, so it can be read without a null
    // check.
    EXPECT_STREQ(Room_Get(0)->creationCodeText, "");
    EXPECT_EQ(Room_Get(1)->creationCode, nullptr);
}

TEST_F(RoomChunk, InstanceDefinitionsAreReadInPlaceEachTakingACodeTableSlot) {
    game.game.objects = {Object("a"), Object("b")};
    RoomRecord first = NamedRoom("first");
    // Code ids 3, none and 1, unlike the slot numbers 0, 1 and 2, so a mix-up of the two would
    // show.
    first.instances = {Instance(10, 20, 1, 100001, 3), Instance(0, 0, -1, 100002), Instance(5, 6, 0, 100003, 1)};
    RoomRecord empty = NamedRoom("empty");
    LoadRooms({first, empty});

    const CRoomData* room = Room_Get(0);
    ASSERT_TRUE(room->hasInstanceDefinitions);
    ASSERT_EQ(room->instanceDefinitions.Count(), 3);
    const RoomInstanceDef* a = room->instanceDefinitions.At(0);
    EXPECT_EQ(a->x, 10);
    EXPECT_EQ(a->y, 20);
    EXPECT_EQ(a->objectIndex, 1);
    EXPECT_EQ(a->id, 100001);
    // The definitions point into the container's memory, so the bytes must outlive the room list.
    const uint8_t* base = Bytes();
    EXPECT_GE(reinterpret_cast<const uint8_t*>(a), base) << "the record is the container's own";
    EXPECT_LT(reinterpret_cast<const uint8_t*>(a), base + Size());
    EXPECT_EQ(Code_TableCount(), 3) << "the definition with object -1 takes a slot too";
    // After loading, the word holds the slot in the code table and no longer the code id: the
    // first definition went in with id 3 and now reads 0. Slot 0 in turn leads to the unit with
    // index 3.
    EXPECT_EQ(a->creationCode, 0u);
    EXPECT_EQ(room->instanceDefinitions.At(1)->creationCode, 1u);
    EXPECT_EQ(room->instanceDefinitions.At(2)->creationCode, 2u);
    ASSERT_NE(Code_GetByIndex(0), nullptr);
    EXPECT_EQ(Code_GetByIndex(0)->index, 3);
    EXPECT_EQ(Code_GetByIndex(1), nullptr) << "0xFFFFFFFF is no code";
    EXPECT_FALSE(Room_Get(1)->hasInstanceDefinitions) << "an empty list is no list";
    EXPECT_TRUE(Room_Get(1)->hasTileDefinitions) << "an empty tile list is still a list";
}

TEST_F(RoomChunk, ALiveCopyMakesTheInstancesAndTilesOfTheDefinitions) {
    // The second object has the lower depth, so its instance must come first in the chain although
    // it is defined last.
    game.game.objects = {Object("low", 5), Object("high", -5)};
    RoomRecord room = NamedRoom("r");
    RoomInstanceRecord red = Instance(10, 20, 0, 100001, 2);
    red.colour = 0x80FF0000u;  // alpha byte 128, pure red
    red.xscale = 2;
    red.angle = 90;
    room.instances = {red, Instance(1, 1, -1, 100002), Instance(3, 4, 1, 100003)};
    room.tiles = {Tile(32, 48, 1000, 10000001), Tile(0, 0, 10, 10000002, 0x40112233u)};
    room.codeId = 1;
    LoadRooms({room});

    CRoomData* live = LiveCopyOf(0);
    EXPECT_EQ(live->newInstanceIds, (std::vector<int32_t>{100001, 100003})) << "object -1 makes nothing";
    EXPECT_EQ(live->active.count, 2);
    EXPECT_EQ(live->active.first->id, 100003) << "ascending depth";
    CLiveInstance* made = Instance_FindById(100001);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->x, 10.0f);
    EXPECT_EQ(made->y, 20.0f);
    // The colour 0x80FF0000 is split: the low 24 bits give the blend 0xFF0000, and the top byte,
    // 128, gives the alpha 128/255.
    EXPECT_EQ(made->image_blend, 0xFF0000u);
    EXPECT_FLOAT_EQ(made->image_alpha, 128.0f / 255.0f);
    EXPECT_EQ(made->image_xscale, 2.0f);
    EXPECT_EQ(made->image_angle, 90.0f);
    // The bounding box is marked stale, so it gets worked out with the scale and angle just
    // applied.
    EXPECT_EQ(made->bbox_dirty, 1);
    // The instance takes its code through the slot of its definition. This was the first
    // definition, hence slot 0, whose unit has the code id 2.
    EXPECT_EQ(made->creation_code, Code_GetByIndex(0));
    ASSERT_NE(made->creation_code, nullptr);
    EXPECT_EQ(made->creation_code->index, 2);
    EXPECT_EQ(Instance_FindById(100003)->creation_code, nullptr);
    // The same pointers, not duplicates: the definition must stay loaded while a live copy of it
    // is in use.
    EXPECT_EQ(live->creationCode, Room_Get(0)->creationCode) << "shared with the definition";
    EXPECT_EQ(live->entry, Room_Get(0)->entry);
    EXPECT_EQ(live->instanceDefinitions.Count(), 0) << "the copy has no lists of its own";

    ASSERT_EQ(live->tileCount, 2);
    // The tile array is made to fit, with no spare room.
    EXPECT_EQ(live->tileCapacity, 2);
    const CRoomTile& tile = live->tiles[0];
    EXPECT_EQ(tile.x, 32.0f);
    EXPECT_EQ(tile.y, 48.0f);
    EXPECT_EQ(tile.depth, 1000.0f);
    EXPECT_EQ(tile.id, 10000001);
    EXPECT_EQ(tile.background, 2);
    EXPECT_EQ(tile.left, 16);
    EXPECT_EQ(tile.top, 32);
    EXPECT_EQ(tile.width, 8);
    EXPECT_EQ(tile.height, 4);
    EXPECT_EQ(tile.blend, 0xFFFFFFu);
    EXPECT_EQ(tile.alpha, 1.0f);
    EXPECT_EQ(tile.visible, 1);
    EXPECT_EQ(live->tiles[1].blend, 0x112233u);
    EXPECT_FLOAT_EQ(live->tiles[1].alpha, 64.0f / 255.0f);

    live->Free();
    EXPECT_EQ(Instance_FindById(100001), nullptr) << "freeing a live room deletes its instances";
    // The pointer is cleared as well, so the freed room does not hold on to its old tile array.
    EXPECT_EQ(live->tiles, nullptr);
}

TEST_F(RoomChunk, CopyingKeepsDeactivatedInstancesDeactivatedAndInOrder) {
    game.game.objects = {Object("a")};
    LoadRooms({NamedRoom("r")});
    CRoomData source;
    // The ids are neither rising nor falling, so a copy that sorted or reversed the chain would be
    // noticed.
    for (int32_t id : {7, 5, 9}) {
        CLiveInstance* instance = source.CreateInstance(0, 0, 0);
        // Writing the field does not file the instance anew in the id map, which knows it by the
        // id it was created with.
        instance->id = id;
        instance->deactivated = 1;
    }
    source.ApplyActivation();
    ASSERT_EQ(source.deactivated.count, 3);
    // Empties the map but leaves the instances alone: the source still owns them and is copied
    // next.
    InstanceMap_Clear(ContainerDisposal::Keep);  // the copies register the same ids

    CRoomData copy;
    copy.CopyFrom(&source, false);
    std::vector<int32_t> ids;
    for (CLiveInstance* instance = copy.deactivated.first; instance != nullptr; instance = instance->chain_next) {
        ids.push_back(instance->id);
        EXPECT_EQ(instance->deactivated, 1);
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{7, 5, 9}));
    EXPECT_EQ(copy.active.count, 0);
    EXPECT_EQ(Object_FindByIndex(0)->own_instances.First(), nullptr) << "deactivated copies stay out of the lists";
    // The order is 7, 5, 9, so the second link is 5, and the map must lead to the copy's instance
    // and not to the source's.
    EXPECT_EQ(Instance_FindById(5), copy.deactivated.first->chain_next);
    copy.Free();
    InstanceMap_Clear(ContainerDisposal::Keep);
    source.Free();
}

TEST_F(RoomChunk, BackgroundsScrollByTheirSpeedsWithoutBound) {
    CRoomData room;
    room.backgrounds[0].hspeed = 0.5f;
    room.backgrounds[7].vspeed = -1.25f;
    room.backgrounds[7].visible = 0;  // invisible slots scroll too
    // 4000 steps of 0.5 give 2000 and 4000 steps of -1.25 give -5000. Both speeds are exact in
    // binary, so the sums can be compared without a tolerance.
    for (int frame = 0; frame < 4000; ++frame) room.ScrollBackgrounds();
    EXPECT_EQ(room.backgrounds[0].x, 2000.0f);
    EXPECT_EQ(room.backgrounds[7].y, -5000.0f);
    // A slot without speed stays where it was.
    EXPECT_EQ(room.backgrounds[3].x, 0.0f);
}

// Damaged ROOM chunks are refused before anything is read.
struct Damage {
    // Names the case in the failure output.
    const char* name;
    // Edits a private copy of the container. The chunk position comes from the intact bytes and
    // stays right because the edits overwrite words and do not change the size.
    std::function<void(std::vector<uint8_t>&, const ContainerChunk&)> apply;
    // A piece of text the error message must contain, so that the load is refused for the intended
    // reason.
    const char* expected;
};

// The chunk body starts with the room count, followed by one reference per room. This reads the
// first, the container offset of room 0's entry.
uint32_t EntryOffset(const std::vector<uint8_t>& bytes, const ContainerChunk& room) {
    return ReadWord(bytes, room.bodyOffset + kListCountBytes);
}

// The word argument counts words within the entry, not bytes. For a list field the value read is
// itself a container offset.
uint32_t EntryWord(const std::vector<uint8_t>& bytes, const ContainerChunk& room, uint32_t word) {
    return ReadWord(bytes, EntryOffset(bytes, room) + word * kWordBytes);
}

void SetEntryWord(std::vector<uint8_t>& bytes, const ContainerChunk& room, uint32_t word, uint32_t value) {
    WriteWord(bytes, EntryOffset(bytes, room) + word * kWordBytes, value);
}

TEST_F(RoomChunk, DamagedChunksAreRefusedWithAMessage) {
    const std::vector<Damage> damages = {
        {"room count past the chunk", [](auto& b, auto& c) { WriteWord(b, c.bodyOffset, 1000); }, "room list"},
        {"entry outside", [](auto& b, auto& c) { WriteWord(b, c.bodyOffset + 4, 0xFFFFFF00u); }, "room entry 0"},
        {"no name", [](auto& b, auto& c) { SetEntryWord(b, c, kRoomWordName, 0); }, "has no string"},
        {"caption outside", [](auto& b, auto& c) { SetEntryWord(b, c, kRoomWordCaption, 0xFFFFFFF0u); },
         "caption"},
        {"background list outside", [](auto& b, auto& c) { SetEntryWord(b, c, kRoomWordBackgrounds, 0xFFFFFFF0u); },
         "background list"},
        {"view list missing", [](auto& b, auto& c) { SetEntryWord(b, c, kRoomWordViews, 0); }, "view list"},
        {"instance count too large",
         [](auto& b, auto& c) { WriteWord(b, EntryWord(b, c, kRoomWordInstances), 0x10000000u); }, "instance list"},
        {"instance record outside",
         [](auto& b, auto& c) { WriteWord(b, EntryWord(b, c, kRoomWordInstances) + 4, 0xFFFFFFF0u); },
         "instance 0"},
        {"instance record misaligned",
         [](auto& b, auto& c) {
             // A list starts with its count, so the reference to record 0 is at list + 4. Adding 1
             // keeps it near the real record but off the word boundary, which makes alignment the
             // rule that is broken.
             const uint32_t list = EntryWord(b, c, kRoomWordInstances);
             WriteWord(b, list + 4, ReadWord(b, list + 4) + 1);
         },
         "not aligned"},
        {"tile record outside",
         [](auto& b, auto& c) { WriteWord(b, EntryWord(b, c, kRoomWordTiles) + 4, 0xFFFFFFF0u); }, "tile 0"},
    };
    game.game.objects = {Object("a")};
    RoomRecord room = NamedRoom("r");
    // The room has a caption, an instance and a tile, so the damages have something to hit.
    room.caption = std::string("caption");
    room.instances = {Instance(0, 0, 0, 100001)};
    room.tiles = {Tile(0, 0, 0, 10000001)};
    game.game.rooms = {room};
    const std::vector<uint8_t> intact = game.Build();
    const auto chunk = FindChunk(intact, kTagROOM);
    ASSERT_TRUE(chunk.has_value());
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // A fresh copy per case, so damages do not add up.
        std::vector<uint8_t> bytes = intact;
        damage.apply(bytes, *chunk);
        Use(bytes);
        // Clears the last case's message, which could otherwise satisfy the checks below.
        errors.text.clear();
        EXPECT_FALSE(Load());
        EXPECT_TRUE(ErrorSays("ROOM chunk")) << errors.text;
        EXPECT_TRUE(ErrorSays(damage.expected)) << errors.text;
        EXPECT_EQ(Room_Count(), 0) << "nothing of the chunk was read";
    }
    // The undamaged bytes must still load. This shows that the damage caused the refusals, and
    // that a refused load does not block the next one.
    Use(intact);
    EXPECT_TRUE(Load()) << errors.text;
    EXPECT_EQ(Room_Count(), 1);
}

// The reader writes each instance's creation-code index into its record, so a
// record placed over a word the reader reads later (the entry's tile-list
// reference, another list entry, another record, a chunk head) would send it
// outside the container. Such a chunk is refused before anything is read.
TEST_F(RoomChunk, RecordsMustLieInTheChunkApartFromWhatTheReaderReads) {
    constexpr uint32_t kCodeWordBytes = 4 * kWordBytes;  // the creation-code word within an instance record
    // Gives the offset of room 0's instance list: the count at +0, then the references to instance
    // 0 at +4 and instance 1 at +8.
    const auto instanceList = [](const std::vector<uint8_t>& b, const ContainerChunk& c) {
        return EntryWord(b, c, kRoomWordInstances);
    };
    const auto tileList = [](const std::vector<uint8_t>& b, const ContainerChunk& c) {
        return EntryWord(b, c, kRoomWordTiles);
    };
    const std::vector<Damage> damages = {
        {"creation code over the entry's tile-list word",
         [&](auto& b, auto& c) {
             // Places the record so that its creation-code word falls exactly on the entry's
             // tile-list word. Storing slot 0 there would wipe out the reference before the tiles
             // are read.
             WriteWord(b, instanceList(b, c) + 4, EntryOffset(b, c) + kRoomWordTiles * kWordBytes - kCodeWordBytes);
         },
         "room 0: instance 0 (reference"},
        {"creation code over the next list entry",
         [&](auto& b, auto& c) {
             const uint32_t list = instanceList(b, c);
             // The record starts so far ahead of list + 8 that its creation-code word covers the
             // reference to instance 1. Slot 0 written there would send the next read to offset 0.
             WriteWord(b, list + 4, list + 8 - kCodeWordBytes);
         },
         "overlaps a room entry, a list or a text"},
        {"one record listed twice",
         [&](auto& b, auto& c) {
             const uint32_t list = instanceList(b, c);
             // Both references now lead to one record, whose creation-code word would be written
             // twice, first with slot 0 and then with slot 1. The message blames the second
             // listing, instance 1.
             WriteWord(b, list + 8, ReadWord(b, list + 4));
         },
         "room 0: instance 1"},
        {"a tile over an instance",
         [&](auto& b, auto& c) { WriteWord(b, tileList(b, c) + 4, ReadWord(b, instanceList(b, c) + 4)); },
         "overlaps another instance or tile record"},
        {"an instance over the ROOM chunk's head",
         [&](auto& b, auto& c) { WriteWord(b, instanceList(b, c) + 4, c.headOffset); },
         "lies outside the ROOM chunk"},
        {"a tile in another chunk",
         [&](auto& b, auto& c) { WriteWord(b, tileList(b, c) + 4, FindChunk(b, kTagSTRG)->bodyOffset); },
         "room 0: tile 0 (reference"},
        {"an instance over the room's name",
         [&](auto& b, auto& c) {
             // The record's first word (x = 0) reads as the length of an empty text.
             SetEntryWord(b, c, kRoomWordName, ReadWord(b, instanceList(b, c) + 4) + 4);
         },
         "overlaps a room entry, a list or a text"},
    };
    game.game.objects = {Object("a")};
    RoomRecord room = NamedRoom("r");
    // Two instances are needed, since some cases aim at the second list entry. Both have creation
    // code, so a slot written too early would show in the table count.
    room.instances = {Instance(0, 0, 0, 100001, 1), Instance(8, 0, 0, 100002, 2)};
    room.tiles = {Tile(0, 0, 0, 10000001)};
    game.game.rooms = {room};
    const std::vector<uint8_t> intact = game.Build();
    const auto chunk = FindChunk(intact, kTagROOM);
    ASSERT_TRUE(chunk.has_value());
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        std::vector<uint8_t> bytes = intact;
        damage.apply(bytes, *chunk);
        Use(bytes);
        errors.text.clear();
        EXPECT_FALSE(Load());
        EXPECT_TRUE(ErrorSays("ROOM chunk")) << errors.text;
        EXPECT_TRUE(ErrorSays(damage.expected)) << errors.text;
        // The first line break must be the last character, so a refusal gives one message and not
        // a series.
        EXPECT_EQ(errors.text.find('\n'), errors.text.size() - 1) << "one line: " << errors.text;
        EXPECT_EQ(Room_Count(), 0) << "nothing of the chunk was read";
        // An empty code table shows that the records were checked before the first slot was handed
        // out.
        EXPECT_EQ(Code_TableCount(), 0) << "no creation code was written";
    }
    Use(intact);
    ASSERT_TRUE(Load()) << errors.text;
    ASSERT_EQ(Room_Get(0)->instanceDefinitions.Count(), 2);
    // With the intact bytes the second instance takes slot 1, so the numbering starts from 0 after
    // the refused loads.
    EXPECT_EQ(Room_Get(0)->instanceDefinitions.At(1)->creationCode, 1u);
}

TEST_F(RoomChunk, SourceTextCreationCodeIsKeptForPreparation) {
    CompiledGame_Free();  // no compiled code and no bytecode: code comes as source text
    RoomRecord room = NamedRoom("r");
    room.sourceText = std::string("room_text");
    // Both definitions have object -1 and still take code slots, so no objects are needed here.
    room.instances = {Instance(0, 0, -1, 100001), Instance(0, 0, -1, 100002)};
    room.instances[0].codeId = 0;  // no text
    room.instances[1].sourceText = std::string("instance_text");
    LoadRooms({room});
    const CRoomData* loaded = Room_Get(0);
    EXPECT_STREQ(loaded->creationCodeText, "room_text");
    ASSERT_NE(loaded->creationCode, nullptr);
    // The text is kept twice: on the room itself and in the code unit made for it.
    EXPECT_STREQ(loaded->creationCode->text, "room_text");
    ASSERT_NE(Code_GetByIndex(1), nullptr);
    EXPECT_STREQ(Code_GetByIndex(1)->text, "instance_text");
    // Unlike in code-index mode, where no code leaves the slot null, an instance without text gets
    // a unit here whose text is null. Code that walks the table must allow for both.
    ASSERT_NE(Code_GetByIndex(0), nullptr);
    EXPECT_EQ(Code_GetByIndex(0)->text, nullptr);
}

}  // namespace
