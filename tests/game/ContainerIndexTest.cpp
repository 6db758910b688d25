// The container packed at build time, loaded by the runner's own loader, held
// against the content index: every resource at its index with the name, size,
// frames, origin, mask, parent, depth and room layout the index gives it, and
// the creation code of rooms and placed instances at the units of those names.
#include "ContentIndexReader.h"
#include "GameDescriptor.h"
#include "GameResourceIds.h"
#include "ShippedContainerTest.h"

#include "code/Code.h"
#include "code/CompiledGameBinding.h"
#include "core/MemoryManager.h"
#include "resources/Background.h"
#include "resources/Font.h"
#include "resources/Sprite.h"
#include "world/Room.h"
#include "world/RoomList.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>


namespace {

// Walks the content index entry by entry, looks up the loaded resource at the entry's index and
// compares the two. The index is read from the content directory, while the loaded resources are
// reached through the runner's global lookups. Placed instances bring in a third party, the table
// of compiled units, whose ids must agree with the code ids stored in the container. The test of
// unpacking depends on masks being untouched when it begins, since reading one unpacks it. The
// last test looks at the descriptor that hands the container to the runner.
class GameContainer : public ShippedContainerTest {
protected:

    // Searches the unit table by name; the position found is the code id, and -1 means that no
    // unit has the name.
    static int32_t CodeIdOf(const std::string& unit) {
        for (int32_t id = 0; id < g_GameUnitTableCount; ++id) {
            if (unit == g_GameUnitTable[id].name) return id;
        }
        return -1;
    }

    ContentIndexReader index{TRV2_CONTENT_DIR};
};

TEST_F(GameContainer, EverySpriteHasItsIndexedNameSizeFramesAndOrigin) {
    const auto& sprites = index.Of("sprite");
    ASSERT_EQ(sprites.size(), 164u);
    ASSERT_EQ(Sprite_Count(), 164);
    for (const IndexEntry& entry : sprites) {
        SCOPED_TRACE(entry.name);
        const CSprite* sprite = Sprite_Get(entry.index);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->name, entry.name);
        EXPECT_EQ(std::make_pair(sprite->width, sprite->height), entry.Pair("size"));
        EXPECT_EQ(sprite->frameCount, std::stoi(entry.Field("frames", "1")));
        EXPECT_EQ(std::make_pair(sprite->xorigin, sprite->yorigin), entry.Pair("origin"));
        ASSERT_EQ(sprite->pageEntries.size(), static_cast<size_t>(sprite->frameCount));
        for (const auto* region : sprite->pageEntries) {
            ASSERT_NE(region, nullptr) << "every frame has its picture on a texture page";
            // The source size is held against the sprite's full size, for every frame and not just
            // the first.
            const std::pair<int, int> regionSize{region->sourceWidth, region->sourceHeight};
            EXPECT_EQ(regionSize, entry.Pair("size"));
        }
    }
}

TEST_F(GameContainer, MasksFollowTheIndex) {
    for (const IndexEntry& entry : index.Of("sprite")) {
        SCOPED_TRACE(entry.name);
        const CSprite* sprite = Sprite_Get(entry.index);
        ASSERT_NE(sprite, nullptr);
        const std::string mask = entry.Field("mask", "precise");
        if (mask == "precise") {
            EXPECT_TRUE(sprite->precise);
            EXPECT_EQ(sprite->MaskCount(), sprite->frameCount) << "one mask per frame, from its opaque pixels";
        } else if (mask == "pixel") {
            ASSERT_EQ(sprite->MaskCount(), 1);
            const std::vector<uint8_t>& bytes = sprite->Mask(0).bytes;
            EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 1), 1) << "exactly one solid pixel";
            EXPECT_EQ(bytes[0], 1) << "at the top-left corner";
        } else if (mask.rfind("rectangle:", 0) == 0 || mask.rfind("ellipse:", 0) == 0) {
            // One shape for every frame: its box is the sprite's, filled at its
            // centre and (for an ellipse) clear at the box's corner.
            int left = 0, top = 0, right = 0, bottom = 0;
            // The four numbers after the colon are left, top, right and bottom; a result other
            // than 4 means the entry could not be read in full.
            ASSERT_EQ(std::sscanf(mask.c_str() + mask.find(':') + 1, "%d,%d,%d,%d", &left, &top, &right, &bottom), 4);
            EXPECT_EQ(sprite->box.left, left);
            EXPECT_EQ(sprite->box.top, top);
            EXPECT_EQ(sprite->box.right, right);
            EXPECT_EQ(sprite->box.bottom, bottom);
            ASSERT_EQ(sprite->MaskCount(), 1);
            const std::vector<uint8_t>& bytes = sprite->Mask(0).bytes;
            // An unpacked mask has one byte per pixel, row after row, so a pixel is found at y *
            // width + x.
            const auto at = [&](int x, int y) { return bytes[static_cast<size_t>(y * sprite->width + x)]; };
            EXPECT_EQ(at((left + right) / 2, (top + bottom) / 2), 1);
            // The corner of the box tells the two shapes apart: solid in a rectangle, clear in an
            // ellipse.
            EXPECT_EQ(at(left, top), mask[0] == 'r' ? 1 : 0);
            // With left at 0 there is no pixel before it in the row; the index would fall into the
            // row above or before the first byte.
            if (left > 0) {
                EXPECT_EQ(at(left - 1, top), 0);
            }
        }
    }
    // The explosion's single pixel lies 32 pixels left of and above its origin.
    const CSprite* explosion = Sprite_Get(fwl::sprite::explo_SPR);
    ASSERT_NE(explosion, nullptr);
    EXPECT_EQ(explosion->xorigin, 32);
    EXPECT_EQ(explosion->yorigin, 32);
    // One byte for each pixel of the whole 64 by 64 picture, although a single one is solid.
    EXPECT_EQ(explosion->Mask(0).bytes.size(), 64u * 64u);
}

// The start screen tests no mask, and a level tests a few of its sprites': a
// mask stays in the container's packed rows until it is first read, so the
// load holds none of the unpacked bytes (9 MB for the shipped sprites).
TEST_F(GameContainer, MasksAreUnpackedAtTheirFirstReadNotAtLoad) {
    int64_t unpackedBytes = 0;
    int32_t masks = 0;
    for (int32_t i = 0; i < Sprite_Count(); ++i) {
        const CSprite* sprite = Sprite_Get(i);
        if (sprite == nullptr) continue;
        SCOPED_TRACE(sprite->name);
        // This has to be checked before the first call of Mask(), because that call unpacks what
        // is being counted.
        EXPECT_EQ(sprite->PackedMaskCount(), sprite->MaskCount()) << "no mask unpacked by the load";
        masks += sprite->MaskCount();
        unpackedBytes += int64_t{sprite->width} * sprite->height * sprite->MaskCount();
    }
    // These two floors keep the test meaningful: with few or tiny masks, the growth in memory
    // checked at the end would prove little.
    ASSERT_GT(masks, 100);
    ASSERT_GT(unpackedBytes, int64_t{4} << 20);

    const int64_t before = MemoryManager_BytesInUse();
    for (int32_t i = 0; i < Sprite_Count(); ++i) {
        const CSprite* sprite = Sprite_Get(i);
        if (sprite == nullptr) continue;
        for (int32_t m = 0; m < sprite->MaskCount(); ++m) {
            const SpriteMask& mask = sprite->Mask(m);
            ASSERT_EQ(mask.bytes.size(), static_cast<size_t>(sprite->width) * sprite->height) << sprite->name;
            // A second read must give the same object, so a reference taken earlier still points
            // at the mask in use.
            EXPECT_EQ(&mask, &sprite->Mask(m)) << "unpacked once, then kept";
        }
        EXPECT_EQ(sprite->PackedMaskCount(), 0) << sprite->name;
    }
    // At least, not exactly: the bytes in use may also grow by whatever else the unpacking
    // allocates.
    EXPECT_GE(MemoryManager_BytesInUse() - before, unpackedBytes) << "the unpacked masks were not held before";

    // A frame's test reads its mask through the same first read.
    const CSprite* explosion = Sprite_Get(fwl::sprite::explo_SPR);
    ASSERT_NE(explosion, nullptr);
    // Equal addresses show that the frame lookup hands out the kept mask and not a copy.
    EXPECT_EQ(explosion->MaskForFrame(0), explosion->Mask(0).bytes.data());
}

TEST_F(GameContainer, BackgroundsAndFontsAreTheIndexedOnes) {
    const auto& backgrounds = index.Of("background");
    ASSERT_GE(backgrounds.size(), 29u);
    ASSERT_EQ(Background_Count(), static_cast<int32_t>(backgrounds.size()));
    for (const IndexEntry& entry : backgrounds) {
        SCOPED_TRACE(entry.name);
        // The lookup by name is checked here and the one by index just below, so both must lead to
        // the same entry.
        EXPECT_EQ(Background_IndexOfName(entry.name.c_str()), entry.index);
        const CBackdrop* background = Background_Get(entry.index);
        ASSERT_NE(background, nullptr);
        const auto [width, height] = entry.Pair("size");
        const auto [cellWidth, cellHeight] = entry.Pair("tiles");
        // A cell width of 0 stands for a plain picture, compared by its size alone. Leaving here
        // also keeps the divisions below from dividing by zero.
        if (cellWidth == 0) {
            EXPECT_EQ(std::make_pair(background->width, background->height), std::make_pair(width, height));
            continue;
        }
        // A tile set's cells each keep a gutter of their own edge pixels on the
        // page, so that no cell's filtered edge takes in its neighbour's.
        const int columns = width / cellWidth, rows = height / cellHeight;
        ASSERT_EQ(background->width % columns, 0) << background->width;
        // The gutter is worked out from the loaded width, as the index does not give it. It lies
        // on both sides of a cell, hence the half: a cell of 32 that takes up 36 on the page has
        // (36 - 32) / 2 = 2.
        const int gutter = (background->width / columns - cellWidth) / 2;
        EXPECT_GE(gutter, 2);
        // Multiplying back catches an uneven gutter that the halving rounded away: 37 for a cell
        // of 32 also gives 2, but 32 + 2 * 2 is 36.
        EXPECT_EQ(background->width, columns * (cellWidth + 2 * gutter));
        EXPECT_EQ(background->height, rows * (cellHeight + 2 * gutter));
    }
    const auto& fonts = index.Of("font");
    ASSERT_EQ(fonts.size(), 3u);
    ASSERT_EQ(Font_Count(), 3);
    for (const IndexEntry& entry : fonts) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(Font_IndexOfName(entry.name.c_str()), entry.index);
        const CFontFW* font = Font_Get(entry.index);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->size, std::stoi(entry.Field("size")));
    }
}

TEST_F(GameContainer, ObjectsCarryTheirParentsDepthsAndSprites) {
    const auto& objects = index.Of("object");
    ASSERT_EQ(objects.size(), 92u);
    ASSERT_EQ(Object_Count(), 92);
    for (const IndexEntry& entry : objects) {
        SCOPED_TRACE(entry.name);
        const CObjectType* object = Object_FindByIndex(entry.index);
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->name, entry.name.c_str());
        EXPECT_EQ(object->parent_index, index.IndexOf("object", entry.Field("parent")));
        EXPECT_EQ(object->sprite_index, index.IndexOf("sprite", entry.Field("sprite")));
        EXPECT_EQ(object->depth, std::stoi(entry.Field("depth", "0")));
    }
    // Three facts written out by hand, through the ids in the game's own headers, so they hold
    // those ids against the container as well.
    EXPECT_EQ(Object_FindByIndex(fwl::object::VoreVevazo)->parent_index, fwl::object::Jugador);
    EXPECT_EQ(Object_FindByIndex(fwl::object::VoreVevazo)->depth, -90);
    EXPECT_EQ(Object_FindByIndex(fwl::object::PowerUps)->parent_index, fwl::object::Enemigo);
}

TEST_F(GameContainer, RoomsArePlacedAsTheirFilesSay) {
    const auto& rooms = index.Of("room");
    ASSERT_EQ(rooms.size(), 16u);
    ASSERT_EQ(Room_Count(), 16);
    for (const IndexEntry& entry : rooms) {
        SCOPED_TRACE(entry.name);
        const IndexRoom expected = index.Room(entry);
        const CRoomData* room = Room_Get(entry.index);
        ASSERT_NE(room, nullptr);
        EXPECT_STREQ(Room_GetName(entry.index), entry.name.c_str());
        // The room's own file holds its settings; wrapping them in an entry lets Pair() read the
        // size as it does for other resources.
        const IndexEntry settings{"room", entry.index, entry.name, expected.settings};
        EXPECT_EQ(std::make_pair(room->width, room->height), settings.Pair("size"));
        EXPECT_EQ(room->speed, std::stoi(expected.settings.at("speed")));
        ASSERT_EQ(room->instanceDefinitions.Count(), static_cast<int32_t>(expected.instances.size()));
        EXPECT_EQ(room->tileDefinitions.Count(), expected.tileCount);
        // Instances are compared position by position, so their order in the container must be
        // that of the room file.
        for (size_t i = 0; i < expected.instances.size(); ++i) {
            const RoomInstanceDef* placed = room->instanceDefinitions.At(static_cast<int32_t>(i));
            EXPECT_EQ(placed->objectIndex, index.IndexOf("object", expected.instances[i].object)) << "instance " << i;
            EXPECT_EQ(placed->x, expected.instances[i].x);
            EXPECT_EQ(placed->y, expected.instances[i].y);
            if (!expected.instances[i].code) continue;
            const CCode* code = Code_GetByIndex(static_cast<int32_t>(placed->creationCode));
            ASSERT_NE(code, nullptr) << "instance " << i << " has creation code";
            ASSERT_NE(code->name, nullptr);
            // The code's own index is part of the unit's name: code 320, placed in the city, must
            // be called fwl_RoomCC_city_320_Create.
            const std::string unit = "fwl_RoomCC_" + entry.name + "_" + std::to_string(code->index) + "_Create";
            EXPECT_EQ(code->name, unit) << "instance " << i;
            // The same name is looked up in the compiled table. If the two ids differed, the
            // instance would be tied to another unit's code.
            EXPECT_EQ(CodeIdOf(unit), code->index);
        }
        EXPECT_EQ(room->creationCode != nullptr, expected.settings.at("code") == "yes");
    }
}

TEST_F(GameContainer, UnitsRunInTheDescriptorsCodeIdOrder) {
    ASSERT_EQ(g_GameUnitTableCount, 378);
    // The landmarks sit mostly where one kind of unit gives way to the next: a script at 15 and an
    // object event at 16, an object event at 318 and a room at 319. A unit added or dropped shifts
    // the ids after it, so the next landmark fails and shows roughly where. The last id is 377,
    // one less than the count.
    const std::vector<std::pair<int32_t, std::string>> landmarks = {
        {0, "fwl_Script_Tween"},
        {15, "fwl_Script_DrawActor"},
        {16, "fwl_Object_Control_Create_0"},
        {44, "fwl_Object_Inicio_Create_0"},
        {151, "fwl_Object_VoreVevazo_Create_0"},
        {318, "fwl_Object_IronTorret_Draw_0"},
        {319, "fwl_Room_city_Create"},
        {320, "fwl_RoomCC_city_320_Create"},
        {327, "fwl_Room_mar_Create"},
        {328, "fwl_RoomCC_mar_328_Create"},
        {357, "fwl_Room_final_Create"},
        {376, "fwl_RoomCC_final_376_Create"},
        {377, "fwl_Room_calidad_Create"},
    };
    for (const auto& [id, name] : landmarks) EXPECT_EQ(g_GameUnitTable[id].name, name) << "code id " << id;
}

TEST(GameDescriptor, NamesTheEmbeddedContainerUnlessAGameFileIsGiven) {
    CompiledGameInfo info{};
    FillCompiledGameInfo(&info);
    ASSERT_NE(info.container, nullptr);
    // The container begins with the four letters FORM; they are not followed by a terminator, so
    // the length is given.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.container), 4), "FORM");
    EXPECT_EQ(info.containerSize, ReadShippedContainer().size());
    EXPECT_EQ(info.globalSlotCount, 77);
    EXPECT_EQ(info.instanceSlotCount, 288);
    EXPECT_EQ(info.unitCount, 378);
    // Both reference lists end with a null pointer and are counted by walking to it; the last
    // entries are then at 399 and 138.
    int32_t variables = 0, functions = 0;
    while (info.variableReferences[variables] != nullptr) ++variables;
    while (info.functionReferences[functions] != nullptr) ++functions;
    EXPECT_EQ(variables, 400);
    EXPECT_EQ(functions, 139);
    EXPECT_STREQ(info.variableReferences[399]->name, "victoria");
    EXPECT_STREQ(info.functionReferences[138]->name, "dedov_get_stat_int");

    // The switch is global to the process and takes effect when the descriptor is next filled, so
    // a second one is filled while it is off.
    Game_UseEmbeddedContainer(false);
    CompiledGameInfo fromFile{};
    FillCompiledGameInfo(&fromFile);
    // Switched back before the checks, so that tests run later in this process get the embedded
    // container again.
    Game_UseEmbeddedContainer(true);
    EXPECT_EQ(fromFile.container, nullptr) << "a null container word makes the runner read the game file";
    EXPECT_EQ(fromFile.containerSize, 0u);
}

}  // namespace
