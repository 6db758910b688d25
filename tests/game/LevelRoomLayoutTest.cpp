// The five level rooms as the packed container holds them: the level
// controller first and the player-1 craft second, how many instances of each
// object every room places, the fixed places of the scenery, supply drones,
// escort trains and bosses, the two-player enemies and their creation code
// ids, the cave's tile layer, the sea's front layer along the whole level and
// the final stage's cogwheels laid from their own cells.
#include "GameResourceIds.h"
#include "GameUnitsOnly.h"
#include "support/ContainerLoadFixture.h"

#include "code/Code.h"
#include "resources/Background.h"
#include "code/CompiledGameBinding.h"
#include "world/ObjectType.h"
#include "world/Room.h"
#include "world/RoomList.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>


namespace {

struct Placement {
    const char* object;
    int x, y;
};

struct LevelRoom {
    const char* name;
    int index;
    int width;
    int placed;  // all placed instances (0: not held to a total)
    Placement craft;
    int roomCodeId;
    std::map<std::string, int> counts;          // placed instances by object
    std::map<std::string, int> twoPlayerOnly;   // of those, the ones with removing creation code
    std::vector<Placement> fixed;               // exact places
    Placement boss;
};

const std::map<std::string, int> kCityMarkers = {{"M_0", 2},   {"M_45", 6},  {"M_135", 4},
                                                 {"M_180", 8}, {"M_225", 4}, {"M_315", 6}};

std::map<std::string, int> With(std::map<std::string, int> counts, const std::map<std::string, int>& more) {
    counts.insert(more.begin(), more.end());
    return counts;
}

const std::vector<LevelRoom>& Levels() {
    static const std::vector<LevelRoom> levels = {
        {"city", 3, 15000, 157, {"VoreVevazo", 160, 320}, 319,
         With({{"Control", 1}, {"VoreVevazo", 1}, {"Foco", 3}, {"DeduRodi_drone", 3}, {"HeliKop", 12}, {"Dragon", 4},
               {"Drone1", 74}, {"Drone2", 11}, {"Mina1", 12}, {"Bomber", 2}, {"Zeppelin", 2}, {"CoaLobster", 1},
               {"M_90", 0}, {"Parachuter", 1}, {"Torreta", 0}, {"Rocketeer", 0}},
              kCityMarkers),
         {{"Drone2", 2}, {"Bomber", 2}, {"HeliKop", 3}},
         {{"Foco", 64, 0}, {"Foco", 192, 0}, {"Foco", 832, 0},
          {"DeduRodi_drone", 31744, 352}, {"DeduRodi_drone", 18336, 352}, {"DeduRodi_drone", 54336, 352}},
         {"CoaLobster", 64608, 320}},
        {"mar", 5, 12000, 128, {"VoreVevazo", 160, 320}, 327,
         {{"Control", 1}, {"VoreVevazo", 1}, {"DeduRodi_drone", 3}, {"HeliKop", 12}, {"Dragon", 6}, {"Mina1", 16},
          {"Bomber", 3}, {"Rocketeer", 7}, {"Andamier", 2}, {"Barca", 4}, {"Jugger", 1}, {"Zeppelin", 0},
          {"M_135", 1}, {"M_225", 2}, {"M_270", 9}, {"M_315", 4}, {"M_0", 0}, {"M_90", 0},
          {"Waves0", 1}, {"Waves1", 1}, {"Waves2", 1}, {"Waves3", 1}, {"Waves33", 1}, {"Waves4", 1},
          {"Waves44", 1}, {"Waves5", 1}, {"Waves6", 1}, {"Waves7", 1}, {"FondoMar1", 1}, {"FondoMar2", 1}},
         {{"Drone2", 2}, {"HeliKop", 2}, {"Andamier", 1}, {"Bomber", 1}, {"Rocketeer", 3}},
         {{"Waves0", 0, 640}, {"Waves1", 0, 608}, {"Waves2", 0, 544}, {"Waves3", 0, 480}, {"Waves33", 0, 416},
          {"Waves4", 0, 288}, {"Waves44", 0, 256}, {"Waves5", 0, 224}, {"Waves6", 0, 192}, {"Waves7", 0, 160},
          {"FondoMar1", 0, 416}, {"FondoMar2", -160, 544},
          {"DeduRodi_drone", 51104, 320}, {"DeduRodi_drone", 26528, 288}, {"DeduRodi_drone", 41056, 0}},
         {"Jugger", 63168, 352}},
        {"jungle", 7, 15000, 103, {"VoreVevazo", 192, 384}, 338,
         {{"Control", 1}, {"VoreVevazo", 1}, {"rio", 1}, {"GodRay", 1}, {"DeduRodi_drone", 3}, {"HeliKop", 19},
          {"Dragon", 4}, {"Bomber", 4}, {"Rocketeer", 3}, {"Andamier", 2}, {"Barca", 7}, {"Warakant", 1},
          {"M_45", 1}, {"M_180", 2}, {"M_315", 1}, {"M_0", 0}, {"M_90", 0}, {"Mina1", 0}, {"Walker", 0}},
         {{"Barca", 2}, {"HeliKop", 5}, {"Bomber", 2}},
         {{"rio", 64, 0}, {"GodRay", 128, 0},
          {"DeduRodi_drone", 15040, 320}, {"DeduRodi_drone", 32384, 480}, {"DeduRodi_drone", 49184, 64}},
         {"Warakant", 64544, 448}},
        {"caverns", 9, 15000, 108, {"VoreVevazo", 160, 352}, 348,
         {{"Control", 1}, {"VoreVevazo", 1}, {"DeduRodi_drone", 3}, {"Rocketeer", 7}, {"Walker", 14}, {"Tanque", 3},
          {"MoleTemp", 3}, {"Molestenaut", 1}, {"M_0", 8}, {"M_45", 7}, {"M_135", 1}, {"M_180", 6}, {"M_225", 3},
          {"M_270", 1}, {"M_315", 5}, {"M_90", 0}, {"Mina1", 0}, {"HeliKop", 0}},
         {{"Walker", 4}, {"Rocketeer", 4}},
         {{"MoleTemp", 21568, 480}, {"MoleTemp", 31648, 480}, {"MoleTemp", 45248, 512},
          {"DeduRodi_drone", 10720, 224}, {"DeduRodi_drone", 22400, 544}, {"DeduRodi_drone", 55168, 224}},
         {"Molestenaut", 63456, 352}},
        {"final", 11, 15000, 154, {"VoreVevazo", 160, 320}, 357,
         With({{"Control", 1}, {"VoreVevazo", 1}, {"DeduRodi_drone", 3}, {"HeliKop", 18}, {"Dragon", 5}, {"Bomber", 3},
               {"Rocketeer", 5}, {"Zeppelin", 4}, {"Andamier", 5}, {"Walker", 10}, {"Tanque", 7},
               {"IronChicken", 1}, {"M_90", 0}, {"Mina1", 0}},
              kCityMarkers),
         {{"Dragon", 3}, {"Andamier", 2}, {"Walker", 1}, {"Drone2", 5}, {"HeliKop", 6}, {"Zeppelin", 2}},
         {{"DeduRodi_drone", 31744, 352}, {"DeduRodi_drone", 54336, 352}, {"DeduRodi_drone", 18336, 352}},
         {"IronChicken", 64480, 352}},
    };
    return levels;
}


class LevelRoomLayout : public ContainerLoadFixture {
protected:
    LevelRoomLayout() : ContainerLoadFixture(700) {}

    void SetUp() override {
        ContainerLoadFixture::SetUp();
        ASSERT_TRUE(CompiledGame_Load(&FillUnitsOnly));
        std::ifstream in(TRV2_GAME_CONTAINER, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_GT(bytes.size(), 8u) << TRV2_GAME_CONTAINER;
        Use(bytes);
        ASSERT_TRUE(Load()) << errors.text;
    }
    void TearDown() override {
        ContainerLoadFixture::TearDown();
        CompiledGame_Free();
    }

    static std::string ObjectName(const RoomInstanceDef* placed) {
        const CObjectType* object = Object_FindByIndex(placed->objectIndex);
        return object ? object->name : "?";
    }
    static std::vector<const RoomInstanceDef*> Placed(const LevelRoom& level) {
        const CRoomData* room = Room_Get(level.index);
        std::vector<const RoomInstanceDef*> all;
        if (room == nullptr) return all;
        for (int32_t i = 0; i < room->instanceDefinitions.Count(); ++i) all.push_back(room->instanceDefinitions.At(i));
        return all;
    }
    // Null for an instance without creation code.
    static const CCode* CodeOf(const RoomInstanceDef* placed) {
        return Code_GetByIndex(static_cast<int32_t>(placed->creationCode));
    }
};

TEST_F(LevelRoomLayout, ControlComesFirstAndTheCraftSecondAtItsStart) {
    for (const LevelRoom& level : Levels()) {
        SCOPED_TRACE(level.name);
        EXPECT_STREQ(Room_GetName(level.index), level.name);
        const auto placed = Placed(level);
        ASSERT_GE(placed.size(), 2u);
        EXPECT_EQ(ObjectName(placed[0]), "Control");
        EXPECT_EQ(std::make_pair(placed[0]->x, placed[0]->y), std::make_pair(0, 0));
        EXPECT_EQ(ObjectName(placed[1]), level.craft.object);
        EXPECT_EQ(std::make_pair(placed[1]->x, placed[1]->y), std::make_pair(level.craft.x, level.craft.y));
        EXPECT_EQ(Room_Get(level.index)->width, level.width);
    }
}

TEST_F(LevelRoomLayout, EachRoomPlacesItsCountOfEveryObject) {
    for (const LevelRoom& level : Levels()) {
        SCOPED_TRACE(level.name);
        std::map<std::string, int> found;
        const auto placed = Placed(level);
        for (const RoomInstanceDef* instance : placed) ++found[ObjectName(instance)];
        for (const auto& [object, count] : level.counts) EXPECT_EQ(found[object], count) << object;
        if (level.placed > 0) {
            EXPECT_EQ(static_cast<int>(placed.size()), level.placed);
        }
        EXPECT_EQ(found["Marca"], 0) << "the marker parent is never placed";
    }
}

TEST_F(LevelRoomLayout, ScenerySupplyDronesTrainsAndTheBossSitAtTheirPlaces) {
    for (const LevelRoom& level : Levels()) {
        SCOPED_TRACE(level.name);
        std::vector<std::tuple<std::string, int, int>> placed;
        for (const RoomInstanceDef* instance : Placed(level)) placed.emplace_back(ObjectName(instance), instance->x, instance->y);
        std::vector<Placement> expected = level.fixed;
        expected.push_back(level.boss);
        for (const Placement& at : expected) {
            const std::tuple<std::string, int, int> wanted{at.object, at.x, at.y};
            EXPECT_NE(std::find(placed.begin(), placed.end(), wanted), placed.end())
                << at.object << " at (" << at.x << ", " << at.y << ")";
        }
    }
}

TEST_F(LevelRoomLayout, EnemiesLieBetweenTheStartAndTheBoss) {
    static const char* const kNotEnemies[] = {"Control", "VoreVevazo", "Foco", "DeduRodi_drone", "rio", "GodRay"};
    for (const LevelRoom& level : Levels()) {
        SCOPED_TRACE(level.name);
        for (const RoomInstanceDef* instance : Placed(level)) {
            const std::string object = ObjectName(instance);
            if (object == level.boss.object || object.rfind("Waves", 0) == 0 || object.rfind("FondoMar", 0) == 0) continue;
            if (std::find(std::begin(kNotEnemies), std::end(kNotEnemies), object) != std::end(kNotEnemies)) continue;
            EXPECT_GT(instance->x, level.craft.x + 1080) << object << " waits beyond the first screen";
            EXPECT_LT(instance->x, level.boss.x) << object << " comes before the boss";
        }
    }
}

TEST_F(LevelRoomLayout, TwoPlayerEnemiesCarryTheCodeIdsThatFollowTheRoomCode) {
    for (const LevelRoom& level : Levels()) {
        SCOPED_TRACE(level.name);
        ASSERT_NE(Room_Get(level.index)->creationCode, nullptr);
        EXPECT_EQ(Room_Get(level.index)->creationCode->index, level.roomCodeId);
        std::map<std::string, int> withCode;
        std::vector<int> ids;
        for (const RoomInstanceDef* instance : Placed(level)) {
            const CCode* code = CodeOf(instance);
            if (code == nullptr) continue;
            ids.push_back(code->index);
            const std::string unit = std::string("fwl_RoomCC_") + level.name + "_" + std::to_string(code->index) + "_Create";
            EXPECT_STREQ(code->name, unit.c_str());
            if (code->index == 328) {
                EXPECT_EQ(ObjectName(instance), "DeduRodi_drone");
                EXPECT_EQ(std::make_pair(instance->x, instance->y), std::make_pair(51104, 320));
                continue;
            }
            ++withCode[ObjectName(instance)];
        }
        std::map<std::string, int> expected = level.twoPlayerOnly;
        EXPECT_EQ(withCode, expected);
        for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], level.roomCodeId + 1 + static_cast<int>(i));
    }
}

TEST_F(LevelRoomLayout, TheCaveFloorAndCeilingRunOneRepeatOfTheLevelOnOneLayer) {
    // Both crafts shift the layer 142 pixels down as they are made, so the rows
    // stand 284 pixels above where they show at the start: the ceiling's lower
    // edge at -256 (shown at 28), the floor's upper edge at 384 (shown at 668).
    constexpr int kStartShift = 284;
    const CRoomData* caverns = Room_Get(9);
    ASSERT_NE(caverns, nullptr);
    ASSERT_GT(caverns->tileDefinitions.Count(), 0);
    int leftmost = 1 << 30, rightmost = -(1 << 30);
    int ceilingEdge = -(1 << 30), floorEdge = 1 << 30;
    for (int32_t i = 0; i < caverns->tileDefinitions.Count(); ++i) {
        const RoomTileDef* tile = caverns->tileDefinitions.At(i);
        EXPECT_EQ(tile->depth, 1000000) << "tile " << i;
        leftmost = std::min(leftmost, tile->x);
        rightmost = std::max(rightmost, tile->x + 64);
        if (tile->y < 0) ceilingEdge = std::max(ceilingEdge, tile->y + 64);
        if (tile->y >= 360) floorEdge = std::min(floorEdge, tile->y);
    }
    // The layer moves 15008 pixels ahead each time the view passes another
    // 15000: one stretch of it, with the view's width, covers every view.
    EXPECT_LE(leftmost, 15000 - 15008) << "no gap at the view's left edge just after a re-base";
    EXPECT_GE(rightmost, 15000 + 1080) << "the view's right edge just before a re-base";
    EXPECT_EQ(ceilingEdge + kStartShift, 28);
    EXPECT_EQ(floorEdge + kStartShift, 668);
    // Every column of the stretch has a ceiling and a floor.
    for (int x = 0; x < 16080; x += 64) {
        int ceiling = 0, floor = 0;
        for (int32_t i = 0; i < caverns->tileDefinitions.Count(); ++i) {
            const RoomTileDef* tile = caverns->tileDefinitions.At(i);
            if (tile->x != x) continue;
            if (tile->y + 64 == ceilingEdge) ++ceiling;
            if (tile->y == floorEdge) ++floor;
        }
        ASSERT_EQ(ceiling, 1) << "ceiling at x " << x;
        ASSERT_EQ(floor, 1) << "floor at x " << x;
    }
    // Walkers start between the shown ceiling and floor: their feet (65 pixels
    // below the origin) land on the floor, their tops (38 above) clear the ceiling.
    for (const RoomInstanceDef* instance : Placed(Levels()[3])) {
        if (ObjectName(instance) != "Walker") continue;
        EXPECT_GT(instance->y - 38, ceilingEdge + kStartShift) << "below the ceiling at x " << instance->x;
        EXPECT_LE(instance->y + 65, floorEdge + kStartShift) << "above the floor at x " << instance->x;
    }
}

// The foam and piles in front of the sea (depth 105) are never re-based: they
// run from the level's start past the boss's view, with no column missing.
TEST_F(LevelRoomLayout, TheSeasFrontLayerRunsTheWholeLevel) {
    constexpr int kBossX = 63168;
    const CRoomData* sea = Room_Get(fwl::room::mar);
    ASSERT_NE(sea, nullptr);
    std::map<int, int> foamAt;  // x -> tiles of the foam row
    int piles = 0, lastPile = 0;
    for (int32_t i = 0; i < sea->tileDefinitions.Count(); ++i) {
        const RoomTileDef* tile = sea->tileDefinitions.At(i);
        if (tile->depth != 105) continue;
        if (tile->y == 664) ++foamAt[tile->x];
        if (tile->y == 600) ++piles, lastPile = std::max(lastPile, tile->x);
    }
    for (int x = -64; x < kBossX + 1080; x += 64) ASSERT_EQ(foamAt[x], 1) << "foam at x " << x;
    EXPECT_GE(lastPile, kBossX - 1000) << "the piles stand along the whole level too";
    EXPECT_GT(piles, 60);
}

// A cogwheel is drawn over several cells of its tile set: each of its tiles
// takes its own cell, the right half beside the left, never one cell twice.
TEST_F(LevelRoomLayout, TheFinalStagesCogwheelsAreLaidFromTheirOwnCells) {
    struct Cog {
        int background;
        int firstColumn, row;  // the left cell of a half, as drawn
    };
    // fondo27: the upper half at columns 5-6 of row 0, the lower at columns 0-1
    // of row 1; fondo28: the four quarters along row 1.
    const Cog halves[] = {{fwl::background::fondo27, 5, 0}, {fwl::background::fondo27, 0, 1},
                          {fwl::background::fondo28, 0, 1}, {fwl::background::fondo28, 2, 1}};
    const CRoomData* stage = Room_Get(fwl::room::final);
    ASSERT_NE(stage, nullptr);
    // A tile set's cells lie on the page each in its gutter: its cell pitch is
    // its width over its eight columns.
    const auto cellOf = [](const RoomTileDef* tile, int* column, int* row) {
        const int pitch = Background_Get(tile->background)->width / 8;
        *column = tile->left / pitch;
        *row = tile->top / pitch;
    };
    for (const Cog& cog : halves) {
        SCOPED_TRACE(std::to_string(cog.background) + " " + std::to_string(cog.firstColumn) + "," +
                     std::to_string(cog.row));
        int found = 0;
        for (int32_t i = 0; i < stage->tileDefinitions.Count(); ++i) {
            const RoomTileDef* left = stage->tileDefinitions.At(i);
            int column = 0, row = 0;
            cellOf(left, &column, &row);
            if (left->background != cog.background || column != cog.firstColumn || row != cog.row) continue;
            ++found;
            const RoomTileDef* right = nullptr;
            for (int32_t j = 0; j < stage->tileDefinitions.Count(); ++j) {
                const RoomTileDef* t = stage->tileDefinitions.At(j);
                if (t->background == left->background && t->x == left->x + 64 && t->y == left->y &&
                    t->depth == left->depth) {
                    right = t;
                }
            }
            ASSERT_NE(right, nullptr) << "the right half beside the left at x " << left->x;
            cellOf(right, &column, &row);
            EXPECT_EQ(column, cog.firstColumn + 1) << "the right half's own cell at x " << right->x;
            EXPECT_EQ(row, cog.row);
        }
        EXPECT_GT(found, 10) << "the stage shows this half many times";
    }
}

}  // namespace
