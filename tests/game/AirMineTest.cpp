// The homing air mine: its launch, blinking trail and later depth, relaxing
// to its cruise, homing on destructible targets within its limits, its own
// hits on anything of the enemies' family, the cave walls, removal behind
// the view and the vertical parallax.
#include "PlayerWeaponsFixture.h"

namespace {

using namespace weapons_test;

// Creates mines, lets the room step, and checks their speed, slots and what they emitted, which
// g_StandIns.calls collects; tests clear that record just before the stretch they count. A mine's
// end goes through its vida: a hit or a cave wall sets it to -1, and the following Step turns that
// into the explosion and the removal. Steering is checked one step at a time, so the expected
// speeds show a single correction. Where one test launches several mines near targets, destroying
// and sweeping the instances between cases keeps a leftover from steering or touching the next
// mine.
class AirMineTest : public PlayerWeaponsTest {
protected:
    // A mine launched with a known motion.
    CLiveInstance* Launch(double x, double y, double hspeed, double vspeed) {
        // Create gives the mine a launch speed from a range, so both components are overwritten
        // here; the exact speeds expected after one step depend on this.
        CLiveInstance* mine = Create(object::AirMine, x, y);
        SetVarOf(mine->id, var::vspeed, vspeed);
        SetVarOf(mine->id, var::hspeed, hspeed);
        return mine;
    }
    CLiveInstance* Target(double x, double y, int32_t object = kTarget) {
        CLiveInstance* target = Create(object, x, y);
        // A hit costs 50, so 100 leaves the target alive with a life that shows exactly one hit.
        Slot(target, slot::vida) = 100;
        return target;
    }
    // Counts since the last clearing of the recorded calls, not over the life of the mine.
    static size_t Blinks() { return BurstsOfType(TypeOf(slot::minaLed2)).size(); }
};

TEST_F(AirMineTest, CreateLaunchesItForwardWithAPuff) {
    // Speed and the position of the second puff are checked as ranges, so twenty launches sample
    // them instead of trusting one draw.
    for (int i = 0; i < 20; ++i) {
        g_StandIns.calls.clear();
        CLiveInstance* mine = Create(object::AirMine, 500, 300);
        EXPECT_GE(mine->hspeed, 5);
        EXPECT_LE(mine->hspeed, 7);
        EXPECT_GE(mine->vspeed, -1);
        EXPECT_LE(mine->vspeed, 1);
        EXPECT_FLOAT_EQ(mine->image_speed, 0.5f);
        EXPECT_TRUE(Slot(mine, slot::nombre).Is("AirMine"));
        EXPECT_EQ(Slot(mine, slot::vida).Real(), 1);
        EXPECT_EQ(Slot(mine, slot::contador).Real(), 0);
        EXPECT_EQ(Slot(mine, slot::desfaseY).Real(), craft->y) << "the player-1 craft's height";
        EXPECT_EQ(mine->alarm[0], 60);
        EXPECT_EQ(mine->depth, -100);
        const auto bursts = Bursts();
        ASSERT_EQ(bursts.size(), 2u);
        EXPECT_EQ(bursts[0], (std::vector<double>{kSystemFront, 500, 300, TypeOf(slot::humoTrail), 1}));
        EXPECT_EQ(bursts[1][3], TypeOf(slot::balazo));
        EXPECT_GE(bursts[1][1], 504);
        EXPECT_LT(bursts[1][1], 508);
        EXPECT_GE(bursts[1][2], 304);
        EXPECT_LT(bursts[1][2], 308);
        // Destroying marks the instance and the sweep then takes it out, so each pass starts
        // without the previous mine.
        instance_destroy_direct(mine);
        Room_SweepMarkedInstances();
    }
}

TEST_F(AirMineTest, ItBlinksForAHundredStepsAndDrawsLaterFromItsSixtiethStep) {
    CLiveInstance* mine = Launch(300, 360, 5.8, 0);
    g_StandIns.calls.clear();
    Steps(59);
    EXPECT_EQ(mine->depth, -100);
    Step();
    EXPECT_EQ(mine->depth, -80);
    // 59 + 1 + 40 makes 100 steps, one blink each. The ten steps that follow must leave both the
    // blink count and contador at 100.
    Steps(40);
    EXPECT_EQ(Blinks(), 100u);
    EXPECT_EQ(Slot(mine, slot::contador).Real(), 100);
    Steps(10);
    EXPECT_EQ(Blinks(), 100u) << "no trail after the first 100 steps without a target";
}

TEST_F(AirMineTest, WithoutANearTargetItRelaxesTowardItsCruise) {
    struct Case {
        double hspeed, vspeed;
        double nextH, nextV;
    };
    // Each component moves by 0.01 per step: 8 falls to 7.99 and 3 rises to 3.01. The last case
    // shows that the vertical step is not cut short at zero, as -0.005 + 0.01 gives 0.005. A
    // vspeed of exactly 0 stays put.
    const Case cases[] = {
        {8, 2.5, 7.99, 2.49}, {3, -3, 3.01, -2.99}, {6, 0, 5.99, 0}, {6, -0.005, 5.99, 0.005},
    };
    // An enemy that is not a destructible target, and a target 250 pixels away (box to box): neither draws it.
    Target(700, 360, kEnemy);
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.hspeed << ", " << test.vspeed);
        CLiveInstance* mine = Launch(300, 360, test.hspeed, test.vspeed);
        Step();
        EXPECT_NEAR(mine->hspeed, test.nextH, 1e-5);
        EXPECT_NEAR(mine->vspeed, test.nextV, 1e-5);
        instance_destroy_direct(mine);
        Room_SweepMarkedInstances();
    }
    // Placed for good a few lines below: x becomes 607, its box starts at 557, and the mine's box
    // ends at 307, which makes the gap exactly 250. The limit is exclusive, so the mine still
    // relaxes from 8 to 7.99.
    CLiveInstance* target = Target(0, 0);
    CLiveInstance* mine = Launch(300, 360, 8, 0);
    // The mine's box is x - 8 .. x + 7; the target's 100 x 100 around its origin.
    SetVarOf(target->id, var::x, 300 + 7 + 250 + 50);
    SetVarOf(target->id, var::y, 360);
    Step();
    EXPECT_NEAR(mine->hspeed, 7.99, 1e-5) << "at 250 the target is not near";
}

TEST_F(AirMineTest, ItHomesOnTheNearestTargetWithinItsLimits) {
    struct Case {
        const char* what;
        double hspeed, vspeed;
        double targetDx, targetDy;
        double nextH, nextV;
    };
    // Homing changes each component by 0.1 toward the target, within 0 to 7 across and -2 to 2
    // down. The upper caps act when the mine speeds up that way: 8 drops to 7 with the target
    // ahead, but 7.9 with the target behind just loses 0.1 and becomes 7.8. The lower ends work
    // alike: 0.05 - 0.1 stops at 0, and -1.95 - 0.1 stops at -2. With no offset on an axis, that
    // speed is left alone.
    const Case cases[] = {
        {"ahead and below", 5, 0, 150, 100, 5.1, 0.1},
        {"ahead, capped at 7", 8, 2.5, 150, 100, 7, 2},
        {"behind and above", 7.9, 2.5, -150, -100, 7.8, 2.4},
        {"braking stops at 0", 0.05, -1.95, -150, -100, 0, -2},
        {"level with it", 4, 1, 0, 0, 4, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        g_StandIns.calls.clear();
        CLiveInstance* target = Target(300 + test.targetDx, 360 + test.targetDy);
        CLiveInstance* mine = Launch(300, 360, test.hspeed, test.vspeed);
        Slot(mine, slot::contador) = 100;  // past the launch trail
        Step();
        EXPECT_NEAR(mine->hspeed, test.nextH, 1e-5);
        EXPECT_NEAR(mine->vspeed, test.nextV, 1e-5);
        EXPECT_EQ(Blinks(), 1u) << "a homing mine blinks";
        // Both must go, or the next mine could home on the target of the previous case.
        instance_destroy_direct(mine);
        instance_destroy_direct(target);
        Room_SweepMarkedInstances();
    }
}

// The launch trail and the homing blink are independent, so a step that qualifies for both emits
// two. The target's box starts at 400 and the mine's ends at 307, a gap of 93, well inside the
// range.
TEST_F(AirMineTest, AHomingStepInTheFirstHundredBlinksTwice) {
    Target(450, 360);
    Launch(300, 360, 5, 0);
    g_StandIns.calls.clear();
    Step();
    EXPECT_EQ(Blinks(), 2u);
}

TEST_F(AirMineTest, TouchingAnyEnemyCostsItFiftyAndSetsTheMineOff) {
    // Two of the enemies' family in the way: a plain enemy and a target.
    CLiveInstance* enemy = Target(360, 360, kEnemy);
    CLiveInstance* target = Target(365, 380);
    Slot(enemy, slot::tocado) = 0;
    CLiveInstance* mine = Launch(360, 360, 0, 0);
    // Kept because the instance is gone after the second Step, when it can be looked up by id
    // alone.
    const int32_t id = mine->id;
    Step();
    EXPECT_EQ(Slot(enemy, slot::vida).Real(), 50);
    EXPECT_EQ(Slot(target, slot::vida).Real(), 50);
    EXPECT_EQ(Slot(enemy, slot::tocado).Real(), 0) << "the mine does not tint what it hits";
    // Set to -1, not reduced per enemy: the two hits here leave the same value as the single hit
    // in the next test. The explosion waits for the next Step, which is why no burst is expected
    // yet.
    EXPECT_EQ(Slot(mine, slot::vida).Real(), -1);
    EXPECT_TRUE(BurstsOfType(TypeOf(slot::simpleExplo)).empty());
    Step();
    EXPECT_FALSE(Alive(id));
    const auto explosions = BurstsOfType(TypeOf(slot::simpleExplo));
    EXPECT_EQ(explosions.size(), 1u);
    EXPECT_TRUE(CallsOf("audio_play_sound").empty()) << "a mine explodes without a sound";
}

// Taking 50 from a text would raise an error, so the hit must skip such a life, report nothing,
// and still set the mine off.
TEST_F(AirMineTest, ALifeThatIsNoNumberIsLeftAlone) {
    CLiveInstance* enemy = Target(360, 360, kEnemy);
    Slot(enemy, slot::vida) = "escudo";
    CLiveInstance* mine = Launch(360, 360, 0, 0);
    Step();
    EXPECT_TRUE(Slot(enemy, slot::vida).Is("escudo"));
    EXPECT_EQ(Slot(mine, slot::vida).Real(), -1);
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

TEST_F(AirMineTest, ItIsRemovedSilentlyBehindTheViewOnly) {
    // The limit is 24 pixels left of the view, here 976, and x must be below it. The other three
    // edges have no limit, so a mine far past them stays.
    room.views[0].xview = 1000;
    const ViewBoxCase cases[] = {
        {"behind the left edge", 975, 360, true},   // 975 < 1000 - 24
        {"at the left edge", 976, 360, false},
        {"right of the view", 2200, 360, false},
        {"above the view", 1500, -100, false},
        {"below the view", 1500, 900, false},
    };
    for (const ViewBoxCase& test : cases) {
        SCOPED_TRACE(test.what);
        g_StandIns.calls.clear();
        EXPECT_EQ(RemovedByOneStep(Launch(test.x, test.y, 0, 0)), test.removed);
        EXPECT_TRUE(BurstsOfType(TypeOf(slot::simpleExplo)).empty());
    }
}

TEST_F(AirMineTest, InTheCavernsAWallTwentyPixelsAheadSetsItOffTheStepAfter) {
    Global(global::fase) = "cavernas";
    AddWallTile(400, 300, 100, 100);
    CLiveInstance* mine = Launch(375, 350, 0, 0);  // probe at 395
    const int32_t id = mine->id;
    Step();
    EXPECT_EQ(Slot(mine, slot::vida).Real(), 1);
    // Moved by hand, since a mine launched at speed 0 gains just 0.01 in a step and would not
    // reach the wall in this test.
    SetVarOf(id, var::x, 381);  // probe at 401, in the wall
    Step();
    EXPECT_EQ(Slot(mine, slot::vida).Real(), -1);
    EXPECT_TRUE(Alive(id));
    Step();
    EXPECT_FALSE(Alive(id));

    // The wall tile is still there and the mine starts at the x that set off the first one, so the
    // level name is the one thing that differs.
    Global(global::fase) = "final";
    CLiveInstance* other = Launch(381, 350, 0, 0);
    Step();
    EXPECT_EQ(Slot(other, slot::vida).Real(), 1) << "walls count only in the caverns";
}

TEST_F(AirMineTest, ItMovesAgainstTheCraftsVerticalMovement) {
    CLiveInstance* mine = Launch(500, 360, 0, 0);
    // The mine shifts by -0.4 times the change since the height kept in desfaseY: 360 to 350 is
    // -10, so 360 becomes 364. Storing the new height each step is what makes the second Step add
    // nothing.
    SetVarOf(craft->id, var::y, 350);  // the craft climbs 10
    Step();
    EXPECT_NEAR(mine->y, 364, 1e-4) << "0.4 of the craft's movement, the other way";
    EXPECT_EQ(Slot(mine, slot::desfaseY).Real(), 350);
    Step();
    EXPECT_NEAR(mine->y, 364, 1e-4);
}

TEST_F(AirMineTest, WithoutThePlayerOneCraftItFliesWithoutParticlesOrParallax) {
    // Must come before the launch, because Create also looks up the craft. The record is cleared
    // before it too, so the empty burst list covers Create's puffs as well as the steps.
    Global(global::JugadorId) = 123456;
    g_StandIns.calls.clear();
    CLiveInstance* mine = Launch(500, 360, 5, 0);
    EXPECT_EQ(Slot(mine, slot::desfaseY).Real(), 360);
    Steps(3);
    EXPECT_NEAR(mine->y, 360, 1e-4);
    // The speed is corrected before the move, so the first step already covers 5.01 and not 5.
    EXPECT_NEAR(mine->x, 500 + 5.01 + 5.02 + 5.03, 1e-3);
    EXPECT_TRUE(Bursts().empty());
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

}  // namespace
