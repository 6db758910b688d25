// The player shot: its pool life (parked deactivated, fired by its owner,
// parked again once spent), the view bounds that end a flight, the cave walls
// of the caverns level and its drawing.
#include "EmptyUnits.h"
#include "PlayerWeaponsFixture.h"

namespace {

using namespace weapons_test;

class DisparoTest : public PlayerWeaponsTest {
protected:
    // A shot of a pool: created far outside the room and deactivated.
    CLiveInstance* PooledShot() {
        CLiveInstance* shot = Create(object::Disparo, -10000, -10000);
        Unit(shot, shot).Call(fn::instance_deactivate_object, shot->id);
        UpdateActiveLists();
        return shot;
    }
    // What the owner does to fire it.
    static void Fire(CLiveInstance* shot, double x, double y, double direction, double super = 0) {
        SetVarOf(shot->id, var::x, x);
        SetVarOf(shot->id, var::y, y);
        SetVarOf(shot->id, var::speed, 35);
        SetVarOf(shot->id, var::direction, direction);
        SetVarOf(shot->id, var::image_angle, direction);
        SetSlotOf(shot->id, slot::super, super);
        SetSlotOf(shot->id, slot::vida, 1);
        Unit(shot, shot).Call(fn::instance_activate_object, shot->id);
        UpdateActiveLists();
    }
    // Steps until the shot is parked; the number of steps it flew.
    int FlyUntilParked(CLiveInstance* shot, int limit = 200) {
        for (int steps = 0; steps < limit; ++steps) {
            Step();
            if (Deactivated(shot)) return steps;
        }
        return -1;
    }
};

TEST_F(DisparoTest, CreateSetsTheTagLifeAndTheLevelNameTimer) {
    CLiveInstance* shot = Create(object::Disparo, -10000, -10000);
    EXPECT_TRUE(Slot(shot, slot::nombre).Is("Disparo"));
    EXPECT_EQ(Slot(shot, slot::vida).Real(), 1);
    EXPECT_EQ(Slot(shot, slot::super).Real(), 0);
    EXPECT_TRUE(Slot(shot, slot::fase).Is(""));
    EXPECT_EQ(Slot(shot, slot::tile).Real(), -1);
    EXPECT_EQ(shot->alarm[0], 1);
    EXPECT_EQ(shot->depth, -100);
    EXPECT_EQ(shot->sprite_index, sprite::disparoJ_SPR);
}

TEST_F(DisparoTest, TheLevelNameIsCopiedOnceWhenTheFirstFlightBegins) {
    CLiveInstance* shot = PooledShot();
    Global(global::fase) = "cavernas";  // the room's creation code runs after the pool exists
    Fire(shot, 400, 360, 0);
    Step();
    EXPECT_TRUE(Slot(shot, slot::fase).Is("cavernas"));
    EXPECT_LE(shot->alarm[0], 0) << "never re-armed";
    Global(global::fase) = "city";
    FlyUntilParked(shot);
    Fire(shot, 400, 360, 0);
    Step();
    EXPECT_TRUE(Slot(shot, slot::fase).Is("cavernas")) << "a shot fired again keeps its first copy";
}

TEST_F(DisparoTest, AParkedShotDoesNothing) {
    CLiveInstance* shot = PooledShot();
    Steps(5);
    EXPECT_TRUE(Deactivated(shot));
    EXPECT_EQ(shot->x, -10000);
    EXPECT_TRUE(Bursts().empty());
}

TEST_F(DisparoTest, AShotFliesAsLaunchedUntilItLeavesTheView) {
    // View 0 at (1000, 0), 1080 x 720: a shot is parked once x >= 1000 + 1080 + 114
    // going right, or x <= 1000 - 64 going left; likewise 32 beyond the top and bottom.
    room.views[0].xview = 1000;
    struct Case {
        const char* what;
        double x, y, direction;
        int steps;
    };
    const Case cases[] = {
        {"right", 2000, 360, 0, 6},     // 2000 + 35 * 6 = 2210 >= 2194
        {"left", 1100, 360, 180, 5},    // 1100 - 35 * 5 = 925 <= 936
        {"up", 1500, 100, 90, 4},       // 100 - 35 * 4 = -40 <= -32
        {"down", 1500, 650, 270, 3},    // 650 + 35 * 3 = 755 >= 752
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        g_StandIns.calls.clear();
        CLiveInstance* shot = PooledShot();
        Fire(shot, test.x, test.y, test.direction);
        EXPECT_EQ(FlyUntilParked(shot), test.steps);
        EXPECT_EQ(shot->x, -10000) << "parked far left, where the level controller never wakes it";
        const auto sparks = BurstsOfType(TypeOf(slot::balazo));
        ASSERT_EQ(sparks.size(), 1u);
        EXPECT_EQ(sparks[0][0], kSystemFront);
        EXPECT_EQ(sparks[0][4], 1);
    }
}

TEST_F(DisparoTest, TheSparkComesWhereTheShotWasLastDrawn) {
    room.views[0].xview = 0;
    CLiveInstance* shot = PooledShot();
    Fire(shot, 1100, 200, 0);  // spent once x >= 0 + 1080 + 64 + 50 = 1194
    Steps(3);                  // Steps at 1100, 1135, 1170; the motion takes it to 1205
    EXPECT_FALSE(Deactivated(shot));
    Step();                    // the Step at 1205
    EXPECT_TRUE(Deactivated(shot));
    const auto sparks = BurstsOfType(TypeOf(slot::balazo));
    ASSERT_EQ(sparks.size(), 1u);
    EXPECT_EQ(sparks[0][1], 1205);
    EXPECT_EQ(sparks[0][2], 200);
}

TEST_F(DisparoTest, ASpentShotParksInItsNextStep) {
    // The collision handler lowers the shot's life; the shot reacts in its next Step.
    for (double life : {0.0, -1.0, 0.5}) {
        SCOPED_TRACE(life);
        CLiveInstance* shot = PooledShot();
        Fire(shot, 500, 360, 0);
        Step();
        ASSERT_FALSE(Deactivated(shot));
        Slot(shot, slot::vida) = life;
        Step();
        EXPECT_TRUE(Deactivated(shot));
        EXPECT_EQ(shot->x, -10000);
    }
}

TEST_F(DisparoTest, AShotHittingAnEnemyIsSpentAndParkedTheStepAfter) {
    if (UnitIsStillEmpty("fwl_Object_Jugador_Collision_53")) GTEST_SKIP() << "the players' hit handler is not written yet";
    BindUnits(Object_FindByIndex(object::Jugador));
    RebuildEventLists();
    CLiveInstance* enemy = Create(kEnemy, 700, 360);
    Slot(enemy, slot::nombre) = "enemigo";
    Slot(enemy, slot::vida) = 10;
    CLiveInstance* shot = PooledShot();
    Fire(shot, 640, 360, 0, 1);
    Step();  // moves onto the enemy; the collision stage settles the hit
    EXPECT_FALSE(Deactivated(shot)) << "drawn in the frame of the hit";
    EXPECT_EQ(Slot(enemy, slot::vida).Real(), 8) << "a super shot takes 2";
    Step();
    EXPECT_TRUE(Deactivated(shot));
}

TEST_F(DisparoTest, InTheCavernsAWallSixteenPixelsAheadStopsTheShot) {
    Global(global::fase) = "cavernas";
    AddWallTile(800, 300, 100, 100);  // x 800 .. 900
    CLiveInstance* shot = PooledShot();
    Fire(shot, 600, 350, 0);
    // Probes at x + 16: 616, 651, 686, 721, 756, 791, then 826 in the wall: parked in the seventh Step.
    EXPECT_EQ(FlyUntilParked(shot), 6);
    EXPECT_NE(Slot(shot, slot::tile).Real(), -1);
    const auto sparks = BurstsOfType(TypeOf(slot::balazo));
    ASSERT_EQ(sparks.size(), 1u);
    EXPECT_EQ(sparks[0][1], 810);
}

TEST_F(DisparoTest, OutsideTheCavernsWallsAreIgnored) {
    Global(global::fase) = "jungla";
    AddWallTile(800, 300, 100, 100);
    CLiveInstance* shot = PooledShot();
    Fire(shot, 600, 350, 0);
    Steps(10);  // through the tile, still in the view
    EXPECT_FALSE(Deactivated(shot));
    EXPECT_EQ(Slot(shot, slot::tile).Real(), -1);
}

TEST_F(DisparoTest, DrawShowsTheSuperFrameOnlyForSuperShots) {
    for (double super : {0.0, 1.0}) {
        SCOPED_TRACE(super);
        g_StandIns.calls.clear();
        CLiveInstance* shot = Create(object::Disparo, 500, 360);
        Slot(shot, slot::super) = super;
        Draw();
        EXPECT_EQ(shot->image_index, super);
        EXPECT_EQ(CallsOf("draw_self").size(), 1u);
        instance_destroy_direct(shot);
        Room_SweepMarkedInstances();
    }
}

TEST_F(DisparoTest, WithoutThePlayerOneCraftTheShotParksWithoutASpark) {
    Global(global::JugadorId) = 123456;  // names no instance
    CLiveInstance* shot = PooledShot();
    Fire(shot, 500, 360, 0);
    Slot(shot, slot::vida) = 0;
    Step();
    EXPECT_TRUE(Deactivated(shot));
    EXPECT_TRUE(Bursts().empty());
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

}  // namespace
