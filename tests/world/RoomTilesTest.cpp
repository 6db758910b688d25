// A room's live tiles: the store (add, find by id, delete, growth), layers
// (hide, show, shift, depth, delete, delete at a point, find at a point), the
// per-frame sort, and the tile and room-editing built-ins.
#include "world/WorldTestSupport.h"

#include "support/BuiltinCallByName.h"
#include "resources/Background.h"
#include "world/RoomList.h"

#include <optional>
#include <vector>

namespace {

// The id is left alone, because AddTile gives the tile a new one.
CRoomTile TileAt(float x, float y, float depth, int32_t width = 16, int32_t height = 16) {
    CRoomTile tile;
    tile.x = x;
    tile.y = y;
    tile.depth = depth;
    tile.width = width;
    tile.height = height;
    return tile;
}

// Works on a bare CRoomData without loading a game or filling the room list, so the tests see only
// the tile store itself.
class RoomTiles : public testing::Test {
protected:
    // The id counter is global; a fixed start makes the first tile of each test 10000001.
    void SetUp() override { g_LastTileId = 10000000; }
    void TearDown() override { room.Free(); }

    // Returns the id, while AddTile returns the index. The id is read from the array after the
    // call, since growth may have moved it; for the same reason a test should not keep a pointer
    // to a tile across an add.
    int32_t Add(const CRoomTile& tile) {
        const int32_t index = room.AddTile(tile);  // the array may move
        return room.tiles[index].id;
    }

    // Ids in array order, which is how the tests observe sorting and deletion.
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < room.tileCount; ++i) ids.push_back(room.tiles[i].id);
        return ids;
    }

    CRoomData room;
};

// Ten adds fill slots 0 to 9 without growth. The eleventh returns index 10, raises the capacity to
// 20 and gets id 10000011.
TEST_F(RoomTiles, AddingGivesNextIdsAndGrowsByTenSlots) {
    EXPECT_EQ(room.tiles, nullptr);
    EXPECT_EQ(room.AddTile(TileAt(0, 0, 0)), 0);
    EXPECT_EQ(room.tiles[0].id, 10000001) << "the record's own id is replaced";
    EXPECT_EQ(room.tileCapacity, 10);
    EXPECT_EQ(room.lastTileHit, 0);
    for (int i = 1; i < 10; ++i) Add(TileAt(0, 0, 0));
    EXPECT_EQ(room.tileCapacity, 10);
    EXPECT_EQ(room.AddTile(TileAt(0, 0, 0)), 10);
    EXPECT_EQ(room.tileCapacity, 20);
    EXPECT_EQ(room.tiles[10].id, 10000011);
    EXPECT_EQ(g_LastTileId, 10000011);
}

TEST_F(RoomTiles, DeletingTheLastTileFreesTheArrayAndTheNextAddStartsANewOne) {
    const int32_t first = Add(TileAt(0, 0, 0));
    const int32_t second = Add(TileAt(0, 0, 0));
    // Deleting by index closes the gap: the second tile moves from index 1 to 0, so an index found
    // earlier may name another tile afterwards.
    room.DeleteTileAt(room.FindTileIndex(first));
    EXPECT_EQ(Ids(), std::vector<int32_t>{second});
    room.DeleteTileAt(5);   // outside: ignored
    room.DeleteTileAt(-1);  // outside: ignored
    EXPECT_EQ(room.tileCount, 1);
    room.DeleteTileAt(0);
    EXPECT_EQ(room.tileCount, 0);
    EXPECT_EQ(room.tiles, nullptr);
    EXPECT_EQ(room.tileCapacity, 0);
    Add(TileAt(0, 0, 0));
    EXPECT_EQ(room.tileCapacity, 10);
}

TEST_F(RoomTiles, FindingByIdTriesTheRememberedIndexFirst) {
    const int32_t a = Add(TileAt(0, 0, 0));
    const int32_t b = Add(TileAt(0, 0, 0));
    const int32_t c = Add(TileAt(0, 0, 0));
    EXPECT_EQ(room.FindTileIndex(a), 0);
    EXPECT_EQ(room.lastTileHit, 0);
    EXPECT_EQ(room.FindTileIndex(c), 2);
    EXPECT_EQ(room.lastTileHit, 2);
    EXPECT_EQ(room.FindTileIndex(12345), -1);
    EXPECT_EQ(room.lastTileHit, 2) << "a miss leaves the remembered index";
    // The ids are now a, b, b with index 2 remembered. A plain scan from the start would answer 1,
    // so the answer 2 proves that the remembered index is tried first.
    room.tiles[2].id = b;  // two tiles with one id: the remembered one answers
    EXPECT_EQ(room.FindTileIndex(b), 2);
    room.DeleteTileAt(2);
    EXPECT_EQ(room.FindTileIndex(b), 1) << "a remembered index past the end is not used";
}

// The two deep tiles stand on either side of the near one, so an operation that stopped at its
// first match would miss index 2.
TEST_F(RoomTiles, LayerOperationsActOnTilesOfExactlyThatDepth) {
    const int32_t deep = Add(TileAt(0, 0, 1000));
    const int32_t near = Add(TileAt(10, 20, 10));
    const int32_t deep2 = Add(TileAt(5, 5, 1000));
    room.HideTileLayer(1000);
    EXPECT_EQ(room.tiles[0].visible, 0);
    EXPECT_EQ(room.tiles[1].visible, 1);
    EXPECT_EQ(room.tiles[2].visible, 0);
    room.ShowTileLayer(1000);
    EXPECT_EQ(room.tiles[2].visible, 1);
    // The offsets are added to the position: 10 - 2.5 = 7.5 and 20 + 64500 = 64520.
    room.ShiftTileLayer(10, -2.5, 64500);
    EXPECT_EQ(room.tiles[1].x, 7.5f);
    EXPECT_EQ(room.tiles[1].y, 64520.0f) << "nothing clamps to the room";
    EXPECT_EQ(room.tiles[0].x, 0.0f);
    room.DeleteTileLayer(1000);
    EXPECT_EQ(Ids(), std::vector<int32_t>{near});
    room.DeleteTileLayer(10);
    EXPECT_EQ(room.tiles, nullptr) << "no tile left: the array goes";
    (void)deep;
    (void)deep2;
}

// Scripts pass depths as doubles, while a tile stores a float. A float holds whole numbers exactly
// up to 16777216 (2 to the 24th), so 1000001 stays distinct from 1000000, but 16777217 rounds to
// 16777216 and matches the second tile.
TEST_F(RoomTiles, ADepthGivenAsADoubleMatchesTheSinglePrecisionDepth) {
    Add(TileAt(0, 0, 1000000.0f));
    Add(TileAt(0, 0, 16777216.0f));
    EXPECT_EQ(room.FindTileInLayerAt(1000000.0, 1, 1), 0);
    EXPECT_EQ(room.FindTileInLayerAt(1000001.0, 1, 1), -1);
    // 16777217 has no single-precision form: converted first, it is 16777216.
    EXPECT_EQ(room.FindTileInLayerAt(16777217.0, 1, 1), 1);
    room.HideTileLayer(16777217.0);
    EXPECT_EQ(room.tiles[1].visible, 0);
    EXPECT_EQ(room.tiles[0].visible, 1);
}

TEST_F(RoomTiles, ChangingALayerDepthReordersOnTheNextSortKeepingEqualDepthsInOrder) {
    const int32_t a = Add(TileAt(0, 0, 1000));
    const int32_t b = Add(TileAt(0, 0, 500));
    const int32_t c = Add(TileAt(0, 0, 1000));
    const int32_t d = Add(TileAt(0, 0, 10));
    const int32_t e = Add(TileAt(0, 0, 500));
    room.SortTiles();
    EXPECT_EQ(Ids(), (std::vector<int32_t>{a, c, b, e, d})) << "largest depth first, stable";
    // Tiles a and c now share depth 10 with d. The sort keeps their stored order, where a and c
    // already stood before d, so the result is b, e, a, c, d.
    room.SetTileLayerDepth(1000, 10);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{a, c, b, e, d})) << "the depth change alone moves nothing";
    room.SortTiles();
    EXPECT_EQ(Ids(), (std::vector<int32_t>{b, e, a, c, d}));
    // Sorting again must change nothing; tiles of equal depth that swapped places between frames
    // would be drawn in a different order.
    room.SortTiles();
    EXPECT_EQ(Ids(), (std::vector<int32_t>{b, e, a, c, d}));
}

TEST_F(RoomTiles, APointIsInsideFromTheLeftAndTopEdgesUpToButNotOnTheRightAndBottom) {
    // Covers x from 100 up to but not including 110, and y from 200 up to but not including 220.
    // With half-open ranges, two tiles side by side do not both claim the edge they share.
    Add(TileAt(100, 200, 0, 10, 20));
    struct Case {
        double x, y;
        bool inside;
    };
    const Case cases[] = {{100, 200, true},  {109.99, 219.99, true}, {110, 205, false},
                          {105, 220, false}, {99.99, 205, false},    {105, 199.99, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // The only tile has index 0 and a miss gives -1, so comparing with 0 yields inside or
        // outside.
        EXPECT_EQ(room.FindTileInLayerAt(0, c.x, c.y) == 0, c.inside);
    }
}

TEST_F(RoomTiles, ANegativeScaleCoversNoPoint) {
    CRoomTile mirrored = TileAt(100, 100, 0);
    mirrored.xscale = -1;
    const int32_t id = Add(mirrored);
    // Mirrored about x = 100, the 16-pixel tile would span 84 to 100, and unmirrored 100 to 116.
    // The points try both spans and the shared edge, at a y of 104 that lies within the height,
    // and neither finding nor deleting reaches the tile.
    for (double x : {84.0, 92.0, 100.0, 108.0}) {
        EXPECT_EQ(room.FindTileInLayerAt(0, x, 104), -1) << x;
        room.DeleteTilesInLayerAt(0, x, 104);
    }
    EXPECT_EQ(Ids(), std::vector<int32_t>{id});
}

// At x = 15 both centres are 5 away, so the earlier tile wins. At 16 the distances are 6 and 4, so
// the right one does. At 5 only the left tile covers the point, since the right one starts at 10.
TEST_F(RoomTiles, FindingAtAPointTakesTheNearestCentreAndTheFirstOfEquallyNearOnes) {
    const int32_t left = Add(TileAt(0, 0, 5, 20, 20));    // centre (10, 10)
    const int32_t right = Add(TileAt(10, 0, 5, 20, 20));  // centre (20, 10)
    const int32_t other = Add(TileAt(0, 0, 6, 40, 40));   // another layer
    EXPECT_EQ(room.tiles[room.FindTileInLayerAt(5, 15, 10)].id, left) << "equally near: the first";
    EXPECT_EQ(room.tiles[room.FindTileInLayerAt(5, 16, 10)].id, right);
    EXPECT_EQ(room.tiles[room.FindTileInLayerAt(5, 5, 10)].id, left);
    const int32_t remembered = room.lastTileHit;
    room.FindTileInLayerAt(6, 1, 1);
    EXPECT_EQ(room.lastTileHit, remembered) << "finding by position does not touch the remembered index";
    // Unlike finding, which picks one tile, deleting takes both overlapping tiles of depth 5. The
    // tile at depth 6 also covers the point and stays.
    room.DeleteTilesInLayerAt(5, 15, 5);
    EXPECT_EQ(Ids(), std::vector<int32_t>{other}) << "every tile of the layer covering the point goes";
}

// The built-ins act on the current room.
class TileBuiltins : public RoomTiles {
protected:
    // The built-ins must be registered before Call can look them up by name, and Run_Room must
    // point at the fixture's room, because they take no room argument for tiles.
    void SetUp() override {
        RoomTiles::SetUp();
        families.emplace(std::initializer_list<void (*)()>{&Function_Tile_Register, &Function_Room_Register});
        Run_Room = &room;
        PlaceOnlyBackgroundFour();
    }
    // Run_Room is cleared before the base class frees the room, so the global does not keep
    // pointing at freed tiles. The last result may hold an array and is released too.
    void TearDown() override {
        Run_Room = nullptr;
        Background_ResetList();
        TaggedValue_Release(&result);
        Room_Reset();
        families.reset();
        RoomTiles::TearDown();
    }

    // Of backgrounds 0 .. 4 only 4 exists (32 x 32); the others were deleted.
    static void PlaceOnlyBackgroundFour() {
        Background_ResetList();
        // Index 4 is reached by creating five backgrounds in turn; the first four are deleted only
        // afterwards. A failed assertion here leaves this function, not the calling test.
        for (int32_t index = 0; index <= 4; ++index) ASSERT_EQ(Background_CreateEmpty(), index);
        for (int32_t index = 0; index < 4; ++index) ASSERT_TRUE(Background_DeleteSlot(index));
        CBackdrop* four = Background_Get(4);
        four->width = four->height = 32;
    }

    // The result starts at -99, so a built-in that writes nothing can be told from one that
    // returns 0 or -1. A result that is not a real number yields -1000 and stays in `result`,
    // where ArrayResult can read it until the next Call releases it.
    double Call(const char* name, std::initializer_list<CallArg> args) {
        TaggedValue_Release(&result);
        result = TaggedValue_Real(-99);
        CallBuiltinByName(name, args, result);
        return result.Kind() == KIND_REAL ? result.real : -1000;
    }

    // The room list holds one room made at run time, index 0.
    static void LoadOneRoom() {
        Room_Reset();
        ASSERT_EQ(Room_Add(), 0);
    }

    // Reads from index 0 until the first index that cannot be read, so no length is needed. An
    // empty vector means that the result was not an array, or held no elements.
    std::vector<double> ArrayResult() {
        std::vector<double> values;
        if (result.Kind() != KIND_ARRAY) return values;
        for (int32_t i = 0;; ++i) {
            CTaggedValue cell = TaggedValue_Real(0);
            if (!TaggedValue_ReadIndexed(&cell, &result, i)) break;
            values.push_back(cell.real);
        }
        return values;
    }

    FatalErrorWatch watch;
    CTaggedValue result = TaggedValue_Real(0);
    // Optional, so that SetUp can register the families and TearDown can drop them at a set point,
    // before the room is freed.
    std::optional<RegisteredFamilies> families;
};

// Both tiles cover the same square, so depth alone separates them. The wall spans x 64000 to
// 64032, which 63990 misses. The shift by (100, -44) moves it to (64100, 256), and the last search
// uses a point inside the new square.
TEST_F(TileBuiltins, TheCaveWallsAreFoundByPositionAndShifted) {
    const int32_t wall = Add(TileAt(64000, 300, 1000000, 32, 32));
    Add(TileAt(64000, 300, 10, 32, 32));
    EXPECT_EQ(Call("tile_layer_find", {1000000, 64010, 310}), wall);
    EXPECT_EQ(Call("tile_layer_find", {1000000, 63990, 310}), -1);
    Call("tile_layer_shift", {1000000, 100, -44});
    EXPECT_EQ(Call("tile_get_x", {wall}), 64100);
    EXPECT_EQ(Call("tile_get_y", {wall}), 256);
    EXPECT_EQ(Call("tile_layer_find", {1000000, 64110, 260}), wall);
    EXPECT_FALSE(watch.Reported("Tile does not exist."));
}

// The getter reports the missing tile yet still writes 0 over the -99, so a script carries on with
// a number. The message is an ordinary one, not a fatal error.
TEST_F(TileBuiltins, AMissingTileIsReportedAndReadsZero) {
    EXPECT_EQ(Call("tile_get_x", {777}), 0);
    EXPECT_TRUE(watch.Reported("Tile does not exist.")) << watch.console.text;
    EXPECT_FALSE(watch.FatalReported());
    watch.Clear();
    EXPECT_EQ(Call("tile_exists", {777}), 0);
    EXPECT_FALSE(watch.Reported("Tile does not exist.")) << "tile_exists asks quietly";
    Call("tile_delete", {777});
    EXPECT_TRUE(watch.Reported("Tile does not exist."));
}

TEST_F(TileBuiltins, SettersAndGettersOfOneTile) {
    const int32_t id = Add(TileAt(0, 0, 0));
    Call("tile_set_position", {id, 12.5, -3});
    // Region values are rounded to the nearest whole number, 1.4 to 1 and 2.6 to 3, unlike the
    // room indices and coordinates of room_instance_add, which are truncated.
    Call("tile_set_region", {id, 1.4, 2.6, 30, 40});
    Call("tile_set_scale", {id, 2, -1});
    Call("tile_set_blend", {id, 255.0});
    Call("tile_set_alpha", {id, 1.5});
    // The flag does not follow the rule that any nonzero value is true: 0.4 reads back as 0.
    Call("tile_set_visible", {id, 0.4});
    Call("tile_set_depth", {id, 77});
    // Background 9 does not exist, and the setter stores it all the same; tile_add is the one that
    // checks.
    Call("tile_set_background", {id, 9});
    EXPECT_EQ(Call("tile_get_x", {id}), 12.5);
    EXPECT_EQ(Call("tile_get_y", {id}), -3);
    EXPECT_EQ(Call("tile_get_left", {id}), 1);
    EXPECT_EQ(Call("tile_get_top", {id}), 3);
    EXPECT_EQ(Call("tile_get_width", {id}), 30);
    EXPECT_EQ(Call("tile_get_height", {id}), 40);
    EXPECT_EQ(Call("tile_get_xscale", {id}), 2);
    EXPECT_EQ(Call("tile_get_yscale", {id}), -1);
    EXPECT_EQ(Call("tile_get_blend", {id}), 255);
    EXPECT_EQ(Call("tile_get_alpha", {id}), 1.5) << "not clamped";
    EXPECT_EQ(Call("tile_get_visible", {id}), 0);
    EXPECT_EQ(Call("tile_get_depth", {id}), 77);
    EXPECT_EQ(Call("tile_get_background", {id}), 9);
    EXPECT_EQ(Call("tile_get_count", {}), 1);
    // The argument is a position in the tile array, not an id; position 1 is past the single tile
    // and gives -1.
    EXPECT_EQ(Call("tile_get_id", {0}), id);
    EXPECT_EQ(Call("tile_get_id", {1}), -1);
}

TEST_F(TileBuiltins, AddingNeedsAnExistingBackground) {
    // Background 3 was deleted in SetUp. The refused call uses up no id, as the next tile still
    // gets 10000001.
    EXPECT_EQ(Call("tile_add", {3, 0, 0, 16, 16, 0, 0, 100}), -1);
    EXPECT_TRUE(watch.Reported("Background does not exist."));
    EXPECT_EQ(room.tileCount, 0);
    const double id = Call("tile_add", {4, 1, 2, 16, 8, 10, 20, 100});
    EXPECT_EQ(id, 10000001);
    ASSERT_EQ(room.tileCount, 1);
    EXPECT_EQ(room.tiles[0].background, 4);
    EXPECT_EQ(room.tiles[0].blend, 0xFFFFFFu);
    EXPECT_EQ(room.tiles[0].visible, 1);
}

TEST_F(TileBuiltins, IdListsOfTheRoomAndOfADepth) {
    Call("tile_get_ids", {});
    // Reading -99 here means that the built-in left the result as Call had prepared it.
    EXPECT_EQ(result.real, -99) << "no tiles: nothing is written";
    Call("tile_get_ids_at_depth", {5});
    EXPECT_EQ(result.real, -99);
    const int32_t a = Add(TileAt(0, 0, 5));
    const int32_t b = Add(TileAt(0, 0, 6));
    const int32_t c = Add(TileAt(0, 0, 5));
    Call("tile_get_ids", {});
    EXPECT_EQ(ArrayResult(), (std::vector<double>{double(a), double(b), double(c)}));
    Call("tile_get_ids_at_depth", {5});
    EXPECT_EQ(ArrayResult(), (std::vector<double>{double(a), double(c)}));
    // Differs from the empty room above: once the room has tiles, a depth without any gives a
    // one-element array holding 0. A length of 1 therefore does not prove that a tile was found.
    Call("tile_get_ids_at_depth", {7});
    EXPECT_EQ(ArrayResult(), std::vector<double>{0}) << "no tile at that depth: the array (0)";
    // A string is not converted to a number, even when it holds digits.
    Call("tile_get_ids_at_depth", {"5"});
    EXPECT_TRUE(watch.Reported("Incorrect arguments"));
}

TEST_F(TileBuiltins, RoomTileAddExtMakesTheBlendFromTheAlpha) {
    LoadOneRoom();
    struct Case {
        double alpha;
        uint32_t blend;
    };
    // The alpha is limited to 0 to 1 and scaled to the top byte, over a white 0xFFFFFF: 0.5 * 255
    // = 127.5 is cut to 127, or 0x7F. So 2 gives 0xFF and -1 gives 0x00.
    for (const Case& c : {Case{0.5, 0x7FFFFFFFu}, Case{2, 0xFFFFFFFFu}, Case{-1, 0x00FFFFFFu}}) {
        const double id = Call("room_tile_add_ext", {0, 4, 0, 0, 8, 8, 0, 0, 10, 2, 3, c.alpha});
        ASSERT_GT(id, 0);
        // The cases add to the same room, so the newest definition is the last one.
        const RoomTileDef* added = Room_Get(0)->tileDefinitions.At(Room_Get(0)->tileDefinitions.Count() - 1);
        EXPECT_EQ(added->colour, c.blend) << c.alpha;
        EXPECT_EQ(added->xscale, 2.0f);
    }
    EXPECT_EQ(Call("room_tile_add", {0, 3, 0, 0, 8, 8, 0, 0, 10}), -1);
    EXPECT_TRUE(watch.Reported("Background does not exist."));
    watch.Clear();
    EXPECT_EQ(Call("room_tile_add", {5, 4, 0, 0, 8, 8, 0, 0, 10}), -1) << "an invalid room: no message";
    EXPECT_FALSE(watch.Reported("Background does not exist."));
}

TEST_F(TileBuiltins, RoomEditingBuiltinsReportInvalidRooms) {
    LoadOneRoom();
    EXPECT_EQ(Call("room_add", {}), 1);
    EXPECT_EQ(Call("room_duplicate", {0}), 2);
    Call("room_duplicate", {9});
    EXPECT_TRUE(watch.Reported("Trying to duplicate non-existing room."));
    Call("room_assign", {0, 9});
    EXPECT_TRUE(watch.Reported("Error assigning a room."));
    EXPECT_EQ(Call("room_instance_add", {7, 0, 0, 0}), -1);
    g_LastInstanceId = 100000;
    // Truncation matters here: 1.9 selects room 1 and 0.9 object 0, where rounding would give room
    // 2 and object 1. The x of 2.7 is stored as 2.
    EXPECT_EQ(Call("room_instance_add", {1.9, 2.7, 3.2, 0.9}), 100001) << "room index and object truncated";
    EXPECT_EQ(Room_Get(1)->instanceDefinitions.At(0)->objectIndex, 0);
    EXPECT_EQ(Room_Get(1)->instanceDefinitions.At(0)->x, 2);
    Call("room_instance_clear", {1});
    EXPECT_EQ(Room_Get(1)->instanceDefinitions.Count(), 1);
    Call("room_tile_add", {1, 4, 0, 0, 8, 8, 0, 0, 10});
    Call("room_tile_clear", {1});
    EXPECT_EQ(Room_Get(1)->tileDefinitions.Count(), 0);
}

}  // namespace
