// Player 1's craft and the level around it: the pace of its animation, the
// exhaust puffs, the parallax of backgrounds and tile layers, the re-basing
// of the tile layer, splashes, the cave walls and the fog and smoke.
#include "VoreVevazoFixture.h"

namespace {

using namespace fwl;
using namespace craft_test;

// Each test makes a craft alone in a named level, runs its events and compares the level's
// variables or the logged tile and particle calls. The level name decides which scenery code runs,
// so most cases pair a level with the calls it should produce. The tests share one room, so the
// view position carries over from one craft to the next within a test.
class VoreVevazoSceneryTest : public VoreVevazoTest {
protected:
    CLiveInstance* Craft(const char* level, float y = 320) {
        CLiveInstance* craft = MakeCraftIn(level, 160, y);
        Find(Slot(craft, slot::deduRodi).Real())->marked = 1;  // one player
        return craft;
    }
    std::vector<double> Pace(CLiveInstance* craft) const {
        std::vector<double> pace;
        // The table has six entries in which the second three repeat the first three.
        for (int32_t frame = 0; frame < 6; ++frame) pace.push_back(Slot(craft, slot::animacion).At(frame).Real());
        return pace;
    }
    static std::vector<std::vector<double>> Shifts() {
        std::vector<std::vector<double>> shifts;
        // Each entry is depth, x shift and y shift, in the order the calls were made.
        for (const StandInCall& call : g_StandIns.Named("tile_layer_shift")) shifts.push_back(call.numbers);
        return shifts;
    }
};

TEST_F(VoreVevazoSceneryTest, TheAnimationRunsFasterForwardsAndSlowerBackwards) {
    struct Case {
        double hspeed;
        std::vector<double> pace;
    };
    // Moving forwards takes 1 off each neutral delay of 6, 4 and 3, and moving backwards adds 1. A
    // speed of 0.1 still counts as standing still.
    for (const Case& c : {Case{1, {5, 3, 2, 5, 3, 2}}, Case{-1, {7, 5, 4, 7, 5, 4}}, Case{0, {6, 4, 3, 6, 4, 3}},
                          Case{0.1, {6, 4, 3, 6, 4, 3}}}) {
        CLiveInstance* craft = Craft("mar");
        SetVar(craft, var::hspeed, c.hspeed);
        Step(craft);
        EXPECT_EQ(Pace(craft), c.pace) << c.hspeed;
        craft->marked = 1;
    }
    CLiveInstance* dead = Craft("mar");
    Slot(dead, slot::vida) = -95;
    // Would select the fast pace in a living craft, so an unchanged table shows that the dead one
    // is skipped.
    SetVar(dead, var::hspeed, 2);
    Step(dead);
    EXPECT_EQ(Pace(dead), (std::vector<double>{8, 5, 4, 8, 5, 4})) << "a dead craft keeps its pace";
}

TEST_F(VoreVevazoSceneryTest, APuffLeavesTheChimneyOncePerAnimationCycle) {
    CLiveInstance* craft = Craft("mar");
    // End Step places the craft's parts; without it the table that gives the chimney's position
    // would not be filled in for this craft.
    fwl_Object_VoreVevazo_Step_2(craft, craft);
    CLiveInstance* first = PoolEntry(craft, slot::humos, 0);
    Step(craft);
    EXPECT_EQ(first->x, -10000) << "not at the cycle's start";
    // A puff needs both counters at 1, which marks the start of an animation cycle.
    Slot(craft, slot::contaFrame) = 1;
    Slot(craft, slot::frameActual) = 1;
    Step(craft);
    EXPECT_EQ(first->x, Slot(craft, slot::capa).At(3, 4).Real());
    EXPECT_EQ(first->y, Slot(craft, slot::capa).At(3, 5).Real());
    EXPECT_NEAR(Var(first, var::speed), 3, 1e-5);
    EXPECT_GE(Var(first, var::direction), 130);
    EXPECT_LE(Var(first, var::direction), 150);
    EXPECT_EQ(Slot(craft, slot::contaTabHum).Real(), 1);
    // 6 is the last index of the puff pool, so using it has to bring the counter back to 0.
    Slot(craft, slot::contaTabHum) = 6;
    Step(craft);
    // End Step has not run again, so the chimney is where it was and both puffs start at the same
    // x.
    EXPECT_EQ(PoolEntry(craft, slot::humos, 6)->x, first->x);
    EXPECT_EQ(Slot(craft, slot::contaTabHum).Real(), 0) << "the pool wraps after its last puff";
}

TEST_F(VoreVevazoSceneryTest, BackgroundsFollowTheCraftBelowTheParallaxFloorOnly) {
    // Each layer's y is its base less the craft's height times its vertical factor. Layer 0 at
    // height 639 gives 534 - 31.95 = 502.05.
    const double bases[] = {534, 340, 336, 100, 2};
    const double vertical[] = {0.05, 0.1, 0.2, 0.3, 0.4};
    const double horizontal[] = {0.8, 0.6, 0.4, 0.2, 0.1};
    CLiveInstance* craft = Craft("city", 639);
    // tilesY remembers the height of the last shift. Going from 700 to 639 moves the tiles by 61 *
    // 0.4 = 24.4, and the slot then holds 639.
    Slot(craft, slot::tilesY) = 700;
    Step(craft);
    for (int32_t layer = 0; layer < 5; ++layer) {
        EXPECT_NEAR(Var(craft, var::background_y, layer), bases[layer] - 639 * vertical[layer], 1e-3) << layer;
        EXPECT_NEAR(Var(craft, var::background_x, layer), 6 * horizontal[layer], 1e-4) << layer;
    }
    ASSERT_EQ(Shifts().size(), 1u);
    EXPECT_NEAR(Shifts()[0][2], (700 - 639) * 0.4, 1e-9);
    EXPECT_EQ(Slot(craft, slot::tilesY).Real(), 639);

    CLiveInstance* low = Craft("city", 640);
    // 7 is a marker no formula here produces, so finding it again proves that the offsets were not
    // written.
    for (int32_t layer = 0; layer < 5; ++layer) SetVar(low, var::background_y, 7, layer);
    Step(low);
    for (int32_t layer = 0; layer < 5; ++layer) {
        EXPECT_EQ(Var(low, var::background_y, layer), 7) << "at 640 the layers keep their offsets";
        // The view moves 6 pixels a step and has now had two steps, so layer 0 is at 12 * 0.8 =
        // 9.6.
        EXPECT_NEAR(Var(low, var::background_x, layer), 12 * horizontal[layer], 1e-4) << "but still scroll";
    }
    EXPECT_TRUE(Shifts().empty());
    EXPECT_EQ(Slot(low, slot::tilesY).Real(), 640);
}

TEST_F(VoreVevazoSceneryTest, TheSeaAndTheFinalLevelMoveTheirOwnTileLayers) {
    struct Case {
        const char* level;
        std::vector<std::vector<double>> shifts;
    };
    // Rising from 310 to 300 shifts the main and sea layers by 10 * 0.4 = 4 and the final level's
    // own layer by 10 * 0.5 = 5. That last layer also creeps one pixel left in a separate call.
    const Case cases[] = {
        {"city", {{1000000, 0, 4}}},
        {"mar", {{1000000, 0, 4}, {105, 0, 4}}},
        {"final", {{1000000, 0, 4}, {-1001, 0, 5}, {-1001, -1, 0}}},
    };
    for (const Case& c : cases) {
        CLiveInstance* craft = Craft(c.level, 300);
        Slot(craft, slot::tilesY) = 310;
        Step(craft);
        EXPECT_EQ(Shifts(), c.shifts) << c.level;
        craft->marked = 1;
    }
}

TEST_F(VoreVevazoSceneryTest, TheMainTileLayerMovesAheadEachTimeTheViewPassesAnotherFifteenThousandPixels) {
    for (const char* level : {"city", "final"}) {
        CLiveInstance* craft = Craft(level, 700);  // below the floor: no vertical shifts
        // At 6 pixels a step the view reaches 14996, just short of the mark, and then 15002, just
        // past it.
        SetVar(craft, var::view_xview, 14990, 0);
        Step(craft);
        EXPECT_TRUE(Shifts().empty()) << "at 14996";
        Step(craft);
        const bool final = std::string(level) == "final";
        std::vector<std::vector<double>> expected = {{1000000, 15008, 0}};
        if (final) expected.push_back({-1001, 17500, 0});
        EXPECT_EQ(Shifts(), expected) << level << " at 15002";
        // Holds the next mark the view has to pass, which is what keeps the shift from repeating
        // in the five steps below.
        EXPECT_EQ(Slot(craft, slot::tilesX).Real(), 30000);
        g_StandIns.calls.clear();
        Steps(craft, 5);
        EXPECT_TRUE(Shifts().empty()) << "once";
        craft->marked = 1;
    }
}

TEST_F(VoreVevazoSceneryTest, TheCraftSplashesOnlyLowInTheWaterLevels) {
    struct Case {
        const char* level;
        float y;
        bool splash;
    };
    // The limit is strict: 601 splashes and 600 does not. The levels without water are tried at
    // 700, so height cannot be the reason they stay dry.
    for (const Case& c : {Case{"mar", 601, true}, Case{"mar", 600, false}, Case{"jungla", 620, true},
                          Case{"city", 700, false}, Case{"cavernas", 700, false}, Case{"final", 700, false}}) {
        CLiveInstance* craft = Craft(c.level, c.y);
        Step(craft);
        const std::vector<StandInCall> splashes = Bursts(craft, slot::splash);
        ASSERT_EQ(splashes.size(), c.splash ? 1u : 0u) << c.level << " " << c.y;
        if (c.splash) {
            EXPECT_EQ(splashes[0].numbers[0], Slot(craft, slot::ParticulasSobre).Real());
            EXPECT_GE(splashes[0].numbers[1], craft->x);
            EXPECT_LT(splashes[0].numbers[1], craft->x + 40);
            EXPECT_EQ(splashes[0].numbers[2], c.y + 30);
            EXPECT_EQ(splashes[0].numbers[4], 10);
        }
        craft->marked = 1;
    }
}

TEST_F(VoreVevazoSceneryTest, CaveWallsBounceTheCraftHurtItAndSpark) {
    struct Case {
        bool floor, ceiling;
        double vspeed;
        size_t lookups;
    };
    // The floor is looked up first and a hit ends the search, hence one lookup. Otherwise the
    // ceiling is tried too, which makes two even when nothing is found.
    const Case cases[] = {
        {true, false, -4, 1},
        {false, true, 4, 2},
        {true, true, -4, 1},  // squeezed: the floor wins and the ceiling is not looked at
        {false, false, 0, 2},
    };
    for (const Case& c : cases) {
        CLiveInstance* craft = Craft("cavernas");
        tilesBelowOrAbove.clear();
        // The craft probes 44 pixels below and above its centre: 320 + 44 = 364 and 320 - 44 =
        // 276. The answer matches y exactly, so these keys have to change if the probe distance
        // does.
        if (c.floor) tilesBelowOrAbove[364] = 71;
        if (c.ceiling) tilesBelowOrAbove[276] = 72;
        // Installed anew for each case because it refers to that case's craft, as the next answer
        // refers to the case itself.
        g_StandIns.answers["tile_get_x"] = [craft](CTaggedValue& result, const std::vector<double>&) {
            TaggedValue_SetReal(&result, craft->x);
        };
        g_StandIns.answers["tile_get_y"] = [&c](CTaggedValue& result, const std::vector<double>&) {
            TaggedValue_SetReal(&result, c.floor ? 380 : 260);
        };
        Step(craft);
        const bool hit = c.floor || c.ceiling;
        EXPECT_NEAR(Var(craft, var::vspeed), c.vspeed, 1e-6) << c.floor << c.ceiling;
        EXPECT_EQ(g_StandIns.Named("tile_layer_find").size(), c.lookups);
        // A hit costs 2 of the starting 145, and only once when the craft is squeezed between
        // floor and ceiling.
        EXPECT_EQ(Slot(craft, slot::vida).Real(), hit ? 143 : 145);
        EXPECT_EQ(Slot(craft, slot::tocado).Real(), hit ? 1 : 0);
        EXPECT_EQ(craft->alarm[3], hit ? 10 : -1);
        const std::vector<StandInCall> sparks = Bursts(craft, slot::chispa2);
        ASSERT_EQ(sparks.size(), hit ? 1u : 0u);
        if (hit) {
            EXPECT_EQ(sparks[0].numbers[4], 4);
            // The sparks are scattered by up to 6 pixels each way; the extra 0.001 allows for
            // float rounding.
            EXPECT_NEAR(sparks[0].numbers[1], craft->x, 6.001);
            EXPECT_NEAR(sparks[0].numbers[2], c.floor ? 360 : 280, 6.001) << "40 pixels towards the tile";
        }
        craft->marked = 1;
    }
}

TEST_F(VoreVevazoSceneryTest, FogDriftsInOverTheCityAndSmokeOverTheCaverns) {
    struct Case {
        const char* level;
        std::vector<int32_t> types;
    };
    for (const Case& c : {Case{"city", {slot::niebla}}, Case{"cavernas", {slot::humaco1, slot::humaco2}},
                          Case{"mar", {}}}) {
        CLiveInstance* craft = Craft(c.level);
        // Drifts are rare and random, so many steps are needed for each type to turn up.
        Steps(craft, 600);
        // Fog and smoke go into the craft's ParticulasBajo system, while splashes use
        // ParticulasSobre, so filtering by system leaves the drifts alone.
        const std::vector<StandInCall> drifts = CallsWith("part_particles_create", Slot(craft, slot::ParticulasBajo).Real());
        std::set<double> allowed, seen;
        for (int32_t type : c.types) allowed.insert(Slot(craft, type).Real());
        for (const StandInCall& drift : drifts) {
            EXPECT_EQ(allowed.count(drift.numbers[3]), 1u) << c.level;
            EXPECT_GE(drift.numbers[2], 0);
            EXPECT_LT(drift.numbers[2], 800);
            EXPECT_EQ(drift.numbers[4], 1);
            seen.insert(drift.numbers[3]);
        }
        if (c.types.empty()) {
            EXPECT_TRUE(drifts.empty());
        } else {
            EXPECT_GE(drifts.size(), 1u) << c.level;
            EXPECT_LE(drifts.size(), 30u) << c.level;
            // Both cavern smokes have to appear, not just one of them.
            EXPECT_EQ(seen, allowed) << c.level;
        }
        craft->marked = 1;
    }
}

}  // namespace
