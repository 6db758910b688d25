// The level rooms' creation code: the stage names, the per-game resets and
// the Dedov count of city, and the enemies that exist only for two players.
#include "GameUnitFixture.h"

#include <cstring>

// Runs the level rooms' creation code and checks the globals it leaves, the enemies it removes and
// the statistics calls it makes. Rooms are called by function, while the two-player enemies are
// found by walking the unit table, whose index serves as the unit's id. Removal shows as a mark on
// the instance, which stays readable afterwards. The last test follows the background gradient
// from creation through Step to Draw.
extern const ScriptTableEntry g_GameUnitTable[];
extern const int32_t g_GameUnitTableCount;

namespace {

using namespace fwl;

class RoomCodeTest : public GameUnitTest {
protected:
    // Room creation code runs on a temporary instance.
    void RunRoomCode(EventFn code) {
        // The instance dies with this call, so a room's effects can be checked only through
        // globals and recorded calls.
        CLiveInstance temporary(0, 0, 0, -1, false);
        code(&temporary, &temporary);
    }
};

TEST_F(RoomCodeTest, EachRoomNamesItsStage) {
    struct Case {
        EventFn code;
        const char* stage;
    };
    const Case cases[] = {
        {fwl_Room_city_Create, "city"},         {fwl_Room_mar_Create, "mar"},   {fwl_Room_jungle_Create, "jungla"},
        {fwl_Room_caverns_Create, "cavernas"}, {fwl_Room_final_Create, "final"}, {fwl_Room_calidad_Create, "calidad"},
    };
    for (const Case& test : cases) {
        // A name that no room uses, so a room that sets nothing cannot pass on the value left by
        // the one before.
        Global(global::fase) = "nada";
        RunRoomCode(test.code);
        EXPECT_STREQ(Global(global::fase).Text(), test.stage);
    }
}

TEST_F(RoomCodeTest, CityResetsThePerGameFlagsAndCountsTheGameWhenStatsAreReady) {
    for (bool ready : {true, false}) {
        // Without this, the calls recorded in the ready pass would fail the emptiness checks of
        // the pass that is not ready.
        g_StandIns.calls.clear();
        g_StandIns.AnswerReal("dedov_stats_ready", ready ? 1 : 0);
        g_StandIns.AnswerReal("dedov_get_stat_int", 4);
        for (int flag : {global::continua1P, global::muerte2P, global::powerUp}) Global(flag) = 1;
        RunRoomCode(fwl_Room_city_Create);
        for (int flag : {global::continua1P, global::muerte2P, global::powerUp}) EXPECT_EQ(Global(flag).Real(), 0);
        const std::vector<StandInCall> sets = g_StandIns.Named("dedov_set_stat_int");
        if (ready) {
            ASSERT_EQ(sets.size(), 1u);
            EXPECT_EQ(sets[0].texts[0], "partidas");
            // The stored count is read and written back one higher, 4 + 1 = 5. When the statistics
            // are not ready it is not even read.
            EXPECT_EQ(sets[0].numbers[1], 5);
        } else {
            EXPECT_TRUE(sets.empty());
            EXPECT_TRUE(g_StandIns.Named("dedov_get_stat_int").empty());
        }
    }
}

TEST_F(RoomCodeTest, TwoPlayerEnemiesRemoveThemselvesInAOnePlayerGame) {
    ASSERT_EQ(g_GameUnitTableCount, 378);
    int enemies = 0;
    for (int32_t id = 319; id < g_GameUnitTableCount; ++id) {
        const ScriptTableEntry& unit = g_GameUnitTable[id];
        // Of the 59 entries from 319 to 377, six lack the prefix and 328 has a test of its own,
        // which leaves 52.
        if (std::strncmp(unit.name, "fwl_RoomCC_", 11) != 0 || id == 328) continue;
        ++enemies;
        for (double players : {1.0, 2.0}) {
            Global(global::jugadores) = players;
            CLiveInstance* enemy = Spawn(100, 100);
            unit.function.event(enemy, enemy);
            EXPECT_EQ(enemy->marked != 0, players == 1) << unit.name << " with " << players << " players";
        }
    }
    // Guards the loop itself: if the prefix or the table changed, the filter could match nothing
    // and every check above would be skipped unnoticed.
    EXPECT_EQ(enemies, 52);
}

TEST_F(RoomCodeTest, TheSeaDroneWithCodeKeepsItsShooterFlagAtZero) {
    EXPECT_STREQ(g_GameUnitTable[328].name, "fwl_RoomCC_mar_328_Create");
    CLiveInstance* drone = Spawn(100, 100);
    Slot(drone, slot::disparador) = 1;
    // One player is the case that removes the other enemies, so the drone staying unmarked here
    // shows that it has no such check.
    Global(global::jugadores) = 1;
    fwl_RoomCC_mar_328_Create(drone, drone);
    EXPECT_EQ(Slot(drone, slot::disparador).Real(), 0);
    EXPECT_FALSE(drone->marked);
}

TEST_F(RoomCodeTest, TheGradientFollowsTheViewAndStretchesOverIt) {
    CLiveInstance* gradient = Spawn(0, 0, object::degradado);
    fwl_Object_degradado_Create_0(gradient, gradient);
    EXPECT_EQ(Slot(gradient, slot::deg).Real(), background::degCity);
    room.views[0].xview = 4321;
    fwl_Object_degradado_Step_0(gradient, gradient);
    // The gradient sits 10 pixels inside the view, 4321 + 10 = 4331.
    EXPECT_EQ(gradient->x, 4331);
    EXPECT_EQ(gradient->y, 10);
    Slot(gradient, slot::deg) = background::degJungle;
    fwl_Object_degradado_Draw_0(gradient, gradient);
    const std::vector<StandInCall> draws = g_StandIns.Named("draw_background_ext");
    ASSERT_EQ(draws.size(), 1u);
    // Drawing starts 10 pixels left of the view, at 4311, and stretches the picture 110 times in
    // width but not in height. The changed background index shows that Draw takes it from the
    // slot.
    EXPECT_EQ(draws[0].numbers, (std::vector<double>{background::degJungle, 4311, 0, 110, 1, 0, 16777215, 1}));
}

}  // namespace
