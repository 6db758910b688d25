// The floating mine: its start by level, the hover (target, slowing a drop,
// the return to cruise, homing, beeping near a craft), the bouncing cave mine,
// leaving and dying, and the drawing.
#include "FlyingEnemyFixture.h"

namespace {

using namespace fwl;

// Runs the mine's events with the surroundings under control: the level name chooses between
// hovering and bouncing, set distances replace real ones to each craft, and prepared answers stand
// for tile and sound queries. The Step helper runs the event without a separate movement, so
// speeds can be read directly as the event left them.
class Mina1Test : public FlyingEnemyTest {
protected:
    CLiveInstance* Mine(float x = 600, float y = 360) { return Make(object::Mina1, x, y, fwl_Object_Mina1_Create_0); }
    static void Step(CLiveInstance* mine) { fwl_Object_Mina1_Step_0(mine, mine); }
};

TEST_F(Mina1Test, CreateDriftsRightInTheOpenAndIsThrownUpInTheCaves) {
    CLiveInstance* open = Mine();
    EXPECT_EQ(Real(open, slot::vida), 5);
    EXPECT_STREQ(Slot(open, slot::nombre).Text(), "Mina");
    EXPECT_STREQ(Slot(open, slot::fase).Text(), "city");
    EXPECT_FLOAT_EQ(open->hspeed, 5);
    EXPECT_FLOAT_EQ(open->vspeed, 0);
    EXPECT_FLOAT_EQ(open->image_speed, 0.2f);
    EXPECT_EQ(Real(open, slot::rota), 0);
    EXPECT_EQ(Real(open, slot::desfaseY), kCraftY);
    // Must be set before the next mines are made, since Create picks the starting speeds by level.
    Global(global::fase) = "cavernas";
    // The upward throw is random, so many mines are made to test its range of -14 to -8.
    for (int i = 0; i < 50; ++i) {
        CLiveInstance* cave = Mine();
        EXPECT_FLOAT_EQ(cave->hspeed, 1);
        EXPECT_GE(cave->vspeed, -14);
        EXPECT_LE(cave->vspeed, -8);
    }
}

TEST_F(Mina1Test, TheTargetIsTheNearerCraftWithTiesToPlayerOne) {
    struct Case {
        double toOne, toTwo;
        bool two;
    };
    // One pixel decides: at 500 each, player one is kept, while 499 switches to the second craft.
    for (const Case& test : {Case{500, 800, false}, Case{500, 500, false}, Case{500, 499, true}}) {
        SetGaps(test.toOne, test.toTwo);
        CLiveInstance* mine = Mine();
        Step(mine);
        EXPECT_EQ(Real(mine, slot::objetivo), test.two ? second->id : craft->id) << test.toTwo;
    }
    // Removes the second craft's distance; player one's stays at 500 from the last case.
    gaps.erase(second->id);
    CLiveInstance* mine = Mine();
    Step(mine);
    EXPECT_EQ(Real(mine, slot::objetivo), craft->id) << "a missing second craft is never nearer";
}

TEST_F(Mina1Test, FarAwayItSlowsItsDropReturnsToCruiseAndCreepsTowardsTheTarget) {
    SetGaps(600, 900);
    CLiveInstance* mine = Mine(600, 200);  // the craft is left of and below it
    mine->SetHSpeed(6);
    mine->SetVSpeed(4);
    Step(mine);
    // One 0.1 goes to the return from 6 towards the cruising speed of 5, the other to homing on a
    // craft to the left.
    EXPECT_NEAR(mine->hspeed, 6 - 0.1 - 0.1, 1e-5);
    EXPECT_FLOAT_EQ(mine->vspeed, 2) << "still above 2 after slowing, the homing caps it";
    EXPECT_EQ(Bursts().size(), 1u) << "light while still dropping";
    // Slow enough that the braking resets the drop to 0, which also ends the light.
    mine->SetVSpeed(0.5);
    // Without this, the burst of the first step would still be counted below.
    ClearCalls();
    Step(mine);
    EXPECT_NEAR(mine->vspeed, 0.1, 1e-5) << "reset to 0, then nudged down towards the craft";
    EXPECT_TRUE(Bursts().empty());
    EXPECT_EQ(Played(sound::bleep_SFX), 0u);
}

TEST_F(Mina1Test, NearATargetItBeepsOnceAtATimeAndHomesWithinItsLimits) {
    SetGaps(250, 900);
    CLiveInstance* mine = Mine(600, 200);
    // The answer 0 says that no beep is playing, which lets the mine start one.
    g_StandIns.AnswerReal("audio_is_playing", 0);
    Step(mine);
    EXPECT_EQ(Played(sound::bleep_SFX), 1u);
    EXPECT_EQ(Bursts(), (std::vector<std::vector<double>>{{600, 200, kMinaLed, 1}}));
    g_StandIns.AnswerReal("audio_is_playing", 1);
    for (int step = 0; step < 100; ++step) {
        Step(mine);
        // Putting it back keeps the craft on the same side for all 100 steps, so the speeds run up
        // to their limits.
        mine->SetPosition(600, 200);
    }
    EXPECT_EQ(Played(sound::bleep_SFX), 1u) << "no new beep while one plays";
    EXPECT_FLOAT_EQ(mine->hspeed, 0) << "slows towards a craft on its left but never reverses";
    EXPECT_FLOAT_EQ(mine->vspeed, 2);
    // The opposite side: with the craft to the right and above, the limits are 7 across and -2
    // upwards.
    CLiveInstance* behind = Mine(100, 500);
    for (int step = 0; step < 100; ++step) {
        Step(behind);
        behind->SetPosition(100, 500);
    }
    EXPECT_FLOAT_EQ(behind->hspeed, 7);
    EXPECT_FLOAT_EQ(behind->vspeed, -2);
}

TEST_F(Mina1Test, InTheCavesItBouncesOnTheFloorIsPushedFromTheCeilingAndSpins) {
    Global(global::fase) = "cavernas";
    struct Case {
        double floorTile, ceilingTile;
        double low, high;
    };
    // A floor tile throws the mine up at -14 to -8, a ceiling tile sets 4 downwards, and with
    // neither (-1) the fall grows from 1 to 1.4.
    for (const Case& test : {Case{5, -1, -14, -8}, Case{-1, 5, 4, 4}, Case{-1, -1, 1.4, 1.4}}) {
        // The case is captured by value because the answer stays installed after the loop, where
        // the spinning mine still uses it. Queries below the mine's height of 300 get the floor
        // answer, others the ceiling one.
        g_StandIns.answers["tile_layer_find"] = [test](CTaggedValue& result, const std::vector<double>& numbers) {
            TaggedValue_SetReal(&result, numbers.at(2) > 300 ? test.floorTile : test.ceilingTile);
        };
        CLiveInstance* mine = Mine(600, 300);
        mine->SetVSpeed(1);
        mine->SetHSpeed(1);
        Step(mine);
        EXPECT_GE(mine->vspeed, test.low - 1e-5);
        EXPECT_LE(mine->vspeed, test.high + 1e-5);
        EXPECT_FLOAT_EQ(mine->hspeed, 1);
    }
    CLiveInstance* mine = Mine();
    std::vector<double> spins;
    for (int step = 0; step < 73; ++step) {
        Step(mine);
        spins.push_back(Real(mine, slot::rota));
    }
    // Each step adds 5 degrees: step 71 gives 355, step 72 reaches 360 and wraps to 0, step 73
    // gives 5 again.
    EXPECT_EQ(spins[0], 5);
    EXPECT_EQ(spins[70], 355);
    EXPECT_EQ(spins[71], 0);
    EXPECT_EQ(spins[72], 5);
}

TEST_F(Mina1Test, ASpentMineExplodesForThirtyPointsAndAFarOneLeaves) {
    SetScore(0);
    CLiveInstance* spent = Mine();
    Slot(spent, slot::vida) = 0;
    Step(spent);
    EXPECT_TRUE(Gone(spent));
    EXPECT_EQ(Score(), 30);
    EXPECT_EQ(InstancesOf(object::Explosion).size(), 1u);
    CLiveInstance* far = Mine(-201, 300);
    Step(far);
    EXPECT_TRUE(Gone(far));
    // Unchanged from the exploded mine, so leaving the view earns nothing.
    EXPECT_EQ(Score(), 30);
}

TEST_F(Mina1Test, DrawingTintsInTheOpenAndSpinsInAquaInTheCaves) {
    CLiveInstance* open = Mine(400, 300);
    Slot(open, slot::tocado) = 1;
    fwl_Object_Mina1_Draw_0(open, open);
    Global(global::fase) = "cavernas";
    CLiveInstance* cave = Mine(500, 200);
    Slot(cave, slot::rota) = 45;
    Slot(cave, slot::tocado) = 1;
    fwl_Object_Mina1_Draw_0(cave, cave);
    const std::vector<std::vector<double>> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], (std::vector<double>{sprite::mina1_SPR, 0, 400, 300, 1, 1, 0, kHitTint, 1}));
    // The cave mine was touched too, yet it keeps its aqua colour and takes its angle from the
    // rota slot instead of showing the hit tint.
    EXPECT_EQ(drawn[1], (std::vector<double>{sprite::mina1_SPR, 0, 500, 200, 1, 1, 45, 16776960, 1}));
}

}  // namespace

namespace {

using namespace fwl;

TEST_F(Mina1Test, WithoutAPlayerCraftItOnlyCruises) {
    Global(global::JugadorId) = -4;
    CLiveInstance* mine = Mine(600, 300);
    mine->SetHSpeed(3);
    fwl_Object_Mina1_Step_0(mine, mine);
    // Only the 0.1 towards the cruising speed of 5 is applied. Without a target there is no homing
    // part, so the vertical speed stays 0.
    EXPECT_NEAR(mine->hspeed, 3.1, 1e-5);
    EXPECT_FLOAT_EQ(mine->vspeed, 0);
    EXPECT_EQ(Real(mine, slot::objetivo), 0);
}

}  // namespace
