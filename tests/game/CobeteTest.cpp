// The player rocket: its launch motion, thrust and wandering heading, the
// ignition with its smoke trail, the box around the view that removes it,
// explosions on a hit or a cave wall, and its drawing along its heading.
#include "PlayerWeaponsFixture.h"

#include <cmath>

namespace {

using namespace weapons_test;

class CobeteTest : public PlayerWeaponsTest {
protected:
    // The heading change from one value to the next, in -180 .. 180.
    static double Turn(double from, double to) {
        // The remainder keeps the sign of the difference, so it can lie anywhere between -360 and
        // 360 and is folded once. From 359 to 1 it is -358, which becomes a turn of 2.
        double d = std::fmod(to - from, 360.0);
        if (d > 180) d -= 360;
        if (d < -180) d += 360;
        return d;
    }
    static size_t SmokePuffs() { return BurstsOfType(TypeOf(slot::humoTrail)).size(); }
};

TEST_F(CobeteTest, CreateDropsItAwaySlowly) {
    CLiveInstance* rocket = Create(object::Cobete, 400, 300);
    EXPECT_TRUE(Slot(rocket, slot::nombre).Is("Cobete"));
    EXPECT_EQ(Slot(rocket, slot::vida).Real(), 1);
    EXPECT_EQ(Slot(rocket, slot::activado).Real(), 0);
    EXPECT_EQ(Slot(rocket, slot::tile).Real(), -1);
    EXPECT_EQ(rocket->alarm[0], 30);
    EXPECT_FLOAT_EQ(rocket->image_speed, 0.5f);
    EXPECT_EQ(rocket->hspeed, 2);
    EXPECT_EQ(rocket->vspeed, 1);
    // Derived from the two components: the square root of 2 * 2 + 1 * 1, heading 26.57 degrees
    // below the right, which is 360 - 26.57 = 333.43.
    EXPECT_NEAR(rocket->speed, std::sqrt(5.0), 1e-5);
    EXPECT_NEAR(rocket->direction, 333.43, 0.01);
    EXPECT_EQ(rocket->depth, -100);
}

TEST_F(CobeteTest, ItAcceleratesWithoutLimitWhileItsHeadingWanders) {
    CLiveInstance* rocket = Create(object::Cobete, 400, 300);
    double heading = rocket->direction;
    // One step fewer than the alarm's 30, so the whole run is before ignition; the speed goes from
    // 2.24 to 2.24 + 29 * 0.15 = 6.59.
    for (int step = 1; step <= 29; ++step) {
        Step();
        EXPECT_NEAR(rocket->speed, std::sqrt(5.0) + 0.15 * step, 1e-3) << step;
        EXPECT_LE(std::fabs(Turn(heading, rocket->direction)), 1.0 + 1e-4) << step;
        heading = rocket->direction;
    }
    EXPECT_EQ(SmokePuffs(), 0u) << "no smoke before ignition";
    EXPECT_EQ(Slot(rocket, slot::activado).Real(), 0);
}

TEST_F(CobeteTest, IgnitionTurnsItRightOnceAndLightsTheTrail) {
    room.views[0].xview = 0;
    CLiveInstance* rocket = Create(object::Cobete, 100, 300);
    Steps(29);
    g_StandIns.calls.clear();
    Step();  // alarm 0 fires before this Step: heading 0, then one wander
    EXPECT_EQ(Slot(rocket, slot::activado).Real(), 1);
    EXPECT_LE(std::fabs(Turn(0, rocket->direction)), 1.0 + 1e-4);
    EXPECT_EQ(SmokePuffs(), 1u);
    const auto puff = BurstsOfType(TypeOf(slot::humoTrail));
    EXPECT_EQ(puff[0][0], kSystemBehind);
    Steps(5);
    // The log still holds the puff of the ignition step, so five more steps make 1 + 5 = 6.
    EXPECT_EQ(SmokePuffs(), 6u) << "one puff every step after ignition";
    EXPECT_LE(rocket->alarm[0], 0) << "ignites only once";
}

TEST_F(CobeteTest, OutsideTheBoxAroundTheViewItEndsWithASilentBurst) {
    room.views[0].xview = 1000;
    room.views[0].yview = 0;
    const ViewBoxCase cases[] = {
        {"left", 899, 300, true},           {"at the left bound", 901, 300, false},
        {"above", 1500, -101, true},        {"at the top bound", 1500, -99, false},
        {"below", 1500, 821, true},         {"at the bottom bound", 1500, 819, false},
        {"right", 2381, 300, true},         {"at the right bound", 2379, 300, false},
    };
    for (const ViewBoxCase& test : cases) {
        SCOPED_TRACE(test.what);
        g_StandIns.calls.clear();
        CLiveInstance* rocket = Create(object::Cobete, test.x, test.y);
        // Without its launch speed the rocket is moved by one step's thrust at most, 0.15 pixels.
        // That is too little to cross a bound from the cases' distance of 1 pixel: the one at 899
        // stays left of 900, the one at 2379 left of 2380.
        SetVarOf(rocket->id, var::speed, 0);
        SetVarOf(rocket->id, var::direction, 0);
        EXPECT_EQ(RemovedByOneStep(rocket), test.removed);
        EXPECT_EQ(BurstsOfType(TypeOf(slot::simpleExplo)).size(), test.removed ? 1u : 0u);
        EXPECT_TRUE(CallsOf("audio_play_sound").empty());
    }
}

TEST_F(CobeteTest, ASpentRocketExplodesWithItsSound) {
    CLiveInstance* rocket = Create(object::Cobete, 500, 300);
    const int32_t id = rocket->id;
    Step();
    // Read before the last step, because the burst is expected where the rocket stood when that
    // step began.
    const double x = rocket->x, y = rocket->y;
    Slot(rocket, slot::vida) = 0;  // as the hit handler leaves it
    Step();
    EXPECT_FALSE(Alive(id));
    const std::vector<StandInCall> sounds = CallsOf("audio_play_sound");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].numbers, (std::vector<double>{sound::explo3_SFX, 10, 0}));
    EXPECT_TRUE(CallsOf("audio_sound_gain").empty());
    const auto bursts = BurstsOfType(TypeOf(slot::simpleExplo));
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0], (std::vector<double>{kSystemFront, x, y, TypeOf(slot::simpleExplo), 1}));
}

TEST_F(CobeteTest, InTheCavernsAWallAheadEndsItInTheSameStep) {
    Global(global::fase) = "cavernas";
    AddWallTile(520, 250, 100, 100);
    // The probe reaches 16 pixels ahead, 510 + 16 = 526, which is inside the wall from 520
    // although the rocket itself is still 10 pixels short of it.
    CLiveInstance* rocket = Create(object::Cobete, 510, 300);  // probe at 526, from the first Step
    const int32_t id = rocket->id;
    Step();
    EXPECT_FALSE(Alive(id));
    EXPECT_EQ(SoundsPlayed(sound::explo3_SFX), 1u);

    Global(global::fase) = "city";
    CLiveInstance* other = Create(object::Cobete, 510, 300);
    const int32_t otherId = other->id;
    Step();
    EXPECT_TRUE(Alive(otherId)) << "walls count only in the caverns";
}

TEST_F(CobeteTest, DrawTurnsTheSpriteWithTheHeading) {
    CLiveInstance* rocket = Create(object::Cobete, 640, 200);
    // An angle off the axes shows that the heading itself is passed on as the sprite's rotation.
    SetVarOf(rocket->id, var::direction, 12.5);
    rocket->image_index = 1;
    Draw();
    const std::vector<StandInCall> draws = CallsOf("draw_sprite_ext");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].numbers,
              (std::vector<double>{sprite::cobete_SPR, 1, 640, 200, 1, 1, 12.5, c_white, 1}));
}

}  // namespace
