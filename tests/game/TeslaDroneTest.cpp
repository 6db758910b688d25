// The companion drone and its wreck: their tags and lives, the spin of their
// drawing, the damage particles (a drone below 100 life, a wreck always), the
// wreck's arc and its removal 100 pixels outside the view.
#include "EmptyUnits.h"
#include "PlayerWeaponsFixture.h"

#include <set>

namespace {

using namespace weapons_test;

class TeslaDroneTest : public PlayerWeaponsTest {
protected:
    // Takes the rotation, number 6 counted from 0, out of each recorded draw_sprite_ext call, in
    // call order. A call with fewer numbers makes at() throw instead of giving a false angle.
    static std::vector<double> DrawnAngles() {
        std::vector<double> angles;
        for (const StandInCall& call : CallsOf("draw_sprite_ext")) angles.push_back(call.numbers.at(6));
        return angles;
    }
};

TEST_F(TeslaDroneTest, CreateSetsTagLifeAndMotion) {
    struct Case {
        int32_t object;
        double life, hspeed, vspeed;
    };
    // Drone and wreck share one tag, but the wreck starts with life 0 and already moving: 7 to the
    // right and 1 upwards, as y grows downwards.
    for (const Case& test : {Case{object::TeslaDrone, 300, 0, 0}, Case{object::TeslaDroneDead, 0, 7, -1}}) {
        SCOPED_TRACE(test.object);
        CLiveInstance* drone = Create(test.object, 500, 300);
        EXPECT_TRUE(Slot(drone, slot::nombre).Is("TeslaDrone"));
        EXPECT_EQ(Slot(drone, slot::vida).Real(), test.life);
        EXPECT_EQ(Slot(drone, slot::tocado).Real(), 0);
        EXPECT_EQ(Slot(drone, slot::giro).Real(), 0);
        EXPECT_FLOAT_EQ(drone->image_speed, 0.5f);
        EXPECT_EQ(drone->hspeed, test.hspeed);
        EXPECT_EQ(drone->vspeed, test.vspeed);
        EXPECT_EQ(drone->depth, 0);
    }
}

TEST_F(TeslaDroneTest, TheDrawingTurnsOnceInNinetyFramesAndNeverShows360) {
    CLiveInstance* drone = Create(object::TeslaDrone, 500, 300);
    drone->image_index = 2;
    // No step runs here, so the turning must come from the drawing itself. At 4 degrees a frame,
    // 181 frames are two full turns and one frame more.
    for (int frame = 0; frame < 181; ++frame) Draw();
    const std::vector<double> angles = DrawnAngles();
    ASSERT_EQ(angles.size(), 181u);
    for (size_t i = 0; i < angles.size(); ++i) {
        // The angle grows before it is drawn: the first frame shows 4, the 90th shows 0 in place
        // of 360, and the 91st shows 4 again.
        EXPECT_EQ(angles[i], static_cast<double>(((i + 1) * 4) % 360)) << i;
    }
    const std::vector<double> first = CallsOf("draw_sprite_ext").front().numbers;
    EXPECT_EQ(first, (std::vector<double>{sprite::teslaDrone_SPR, 2, 500, 300, 1, 1, 4, c_white, 1}));
}

TEST_F(TeslaDroneTest, ADroneSmokesOnlyBelowAHundredLife) {
    const std::set<double> types = {TypeOf(slot::balazo), TypeOf(slot::humoTrail), TypeOf(slot::minaLed),
                                    TypeOf(slot::mecha),  TypeOf(slot::roce),      TypeOf(slot::chispa2)};
    struct Case {
        double life;
        size_t particles;
    };
    CLiveInstance* drone = Create(object::TeslaDrone, 500, 300);
    // The limit is strict: exactly 100 gives no particle and 99.9 gives one. A life below zero
    // still gives one, not more.
    for (const Case& test : {Case{300, 0}, Case{100, 0}, Case{99.9, 1}, Case{-20, 1}}) {
        SCOPED_TRACE(test.life);
        g_StandIns.calls.clear();
        Slot(drone, slot::vida) = test.life;
        Draw();
        const auto bursts = Bursts();
        ASSERT_EQ(bursts.size(), test.particles);
        // A burst may lie up to 10 pixels from the drone on each axis and be of any of the six
        // types, so ranges and a set are checked instead of fixed values.
        for (const std::vector<double>& b : bursts) {
            EXPECT_EQ(b[0], kSystemFront);
            EXPECT_GE(b[1], 490);
            EXPECT_LE(b[1], 510);
            EXPECT_GE(b[2], 290);
            EXPECT_LE(b[2], 310);
            EXPECT_TRUE(types.count(b[3])) << b[3];
            EXPECT_EQ(b[4], 1);
        }
    }
}

TEST_F(TeslaDroneTest, AWreckSparksEveryFrameWithEveryKindInTurn) {
    const std::set<double> types = {TypeOf(slot::balazo), TypeOf(slot::humoTrail), TypeOf(slot::minaLed),
                                    TypeOf(slot::mecha),  TypeOf(slot::roce),      TypeOf(slot::chispa2)};
    Create(object::TeslaDroneDead, 500, 300);
    std::set<double> seen;
    for (int frame = 0; frame < 120; ++frame) Draw();
    const auto bursts = Bursts();
    ASSERT_EQ(bursts.size(), 120u);
    for (const std::vector<double>& b : bursts) seen.insert(b[3]);
    EXPECT_EQ(seen, types) << "each of the six kinds comes up";
}

// Both speeds change by 0.02 a step, starting from 7 across and -1 down. After 50 steps they are 6
// and 0, the top of the arc; after 350 they are 0 and 6, and the next step moves the wreck left.
TEST_F(TeslaDroneTest, AWreckClimbsForFiftyStepsThenFallsAndDriftsBack) {
    CLiveInstance* wreck = Create(object::TeslaDroneDead, 200, 500);
    const int32_t id = wreck->id;
    // The view follows it, so that it stays in play.
    auto followedStep = [&] {
        room.views[0].xview = wreck->x - 540;
        room.views[0].yview = wreck->y - 360;
        Step();
        ASSERT_TRUE(Alive(id));
    };
    for (int step = 0; step < 50; ++step) followedStep();
    EXPECT_NEAR(wreck->vspeed, 0, 1e-4);
    EXPECT_NEAR(wreck->hspeed, 6, 1e-4);
    const double top = wreck->y;
    followedStep();
    EXPECT_GT(wreck->y, top) << "falling from here on";
    for (int step = 0; step < 299; ++step) followedStep();
    EXPECT_NEAR(wreck->hspeed, 0, 1e-3);
    EXPECT_NEAR(wreck->vspeed, 6, 1e-3);
    const double x = wreck->x;
    followedStep();
    EXPECT_LT(wreck->x, x) << "drifting backwards";
}

TEST_F(TeslaDroneTest, AWreckIsRemovedAHundredPixelsOutsideTheViewOnAnySide) {
    room.views[0].xview = 1000;
    room.views[0].yview = 0;
    // With the view at (1000, 0) and 1080 by 720 in size, the bounds are x 900 and 2180, y -100
    // and 820. They apply to the place where the wreck is created, not to one already moved by its
    // speed: 2179 stays although 2186 would be outside.
    const ViewBoxCase cases[] = {
        {"left", 899, 300, true},     {"at the left bound", 901, 300, false},
        {"above", 1500, -101, true},  {"at the top bound", 1500, -99, false},
        {"below", 1500, 821, true},   {"at the bottom bound", 1500, 819, false},
        {"right", 2181, 300, true},   {"at the right bound", 2179, 300, false},
    };
    for (const ViewBoxCase& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(RemovedByOneStep(Create(object::TeslaDroneDead, test.x, test.y)), test.removed);
    }
}

TEST_F(TeslaDroneTest, ADroneHasNoStepOfItsOwn) {
    CLiveInstance* drone = Create(object::TeslaDrone, -1000, -1000);
    Steps(5);
    EXPECT_EQ(drone->x, -1000);
    EXPECT_TRUE(Alive(drone->id)) << "the owner parks it; it never removes itself";
}

TEST_F(TeslaDroneTest, WithoutThePlayerOneCraftNothingIsBurst) {
    // The id matches no craft made here. A wreck is used because it would otherwise burst on every
    // draw; only the burst may drop out, while the sprite is still drawn and no error is reported.
    Global(global::JugadorId) = 123456;
    Create(object::TeslaDroneDead, 500, 300);
    Draw();
    EXPECT_TRUE(Bursts().empty());
    EXPECT_EQ(CallsOf("draw_sprite_ext").size(), 1u);
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

TEST_F(TeslaDroneTest, AWreckPassingThroughAnEnemyStillCostsItOneLifePerStep) {
    if (UnitIsStillEmpty("fwl_Object_Jugador_Collision_53")) GTEST_SKIP() << "the players' hit handler is not written yet";
    BindUnits(Object_FindByIndex(object::Jugador));
    RebuildEventLists();
    CLiveInstance* enemy = Create(kEnemy, 500, 300);
    Slot(enemy, slot::nombre) = "enemigo";
    Slot(enemy, slot::vida) = 100;
    CLiveInstance* wreck = Create(object::TeslaDroneDead, 470, 300);
    Steps(3);
    // Three steps of overlap take 3 from the enemy and 15 from the wreck, so a step costs them 1
    // and 5.
    EXPECT_EQ(Slot(enemy, slot::vida).Real(), 97);
    EXPECT_EQ(Slot(wreck, slot::vida).Real(), -15) << "its life goes negative without effect";
    EXPECT_TRUE(Alive(wreck->id));
}

}  // namespace
