// The walking machine: its start and level name, dust at the footfalls, a
// rocket every 101 steps, bursting into flames, leaving, hopping on the cave
// tiles, and its mirrored drawing.
#include "FlyingEnemyFixture.h"

namespace {

using namespace fwl;

// Runs the walker's events by calling them directly on one instance: Walker creates it through its
// Create event and Step runs its Step event alone. A test therefore sets the slot or picture frame
// that matters, runs the event and reads the walker, the bursts or the new instances.
class WalkerTest : public FlyingEnemyTest {
protected:
    CLiveInstance* Walker(float x = 600, float y = 400) { return Make(object::Walker, x, y, fwl_Object_Walker_Create_0); }
    static void Step(CLiveInstance* walker) { fwl_Object_Walker_Step_0(walker, walker); }
};

TEST_F(WalkerTest, CreateMarchesRightAndLearnsTheLevelOneStepLater) {
    CLiveInstance* walker = Walker();
    EXPECT_EQ(Real(walker, slot::vida), 100);
    EXPECT_STREQ(Slot(walker, slot::nombre).Text(), "enemigo");
    EXPECT_FLOAT_EQ(walker->speed, 4.5f);
    EXPECT_FLOAT_EQ(walker->hspeed, 4.5f);
    EXPECT_FLOAT_EQ(walker->direction, 0);
    EXPECT_FLOAT_EQ(walker->image_speed, 0.4f);
    // An alarm of 1 runs out on the next step, so the level name may be set after the walker is
    // created; until then its own copy is empty.
    EXPECT_EQ(walker->alarm[0], 1);
    EXPECT_STREQ(Slot(walker, slot::fase).Text(), "");
    Global(global::fase) = "final";
    fwl_Object_Walker_Alarm_0(walker, walker);
    EXPECT_STREQ(Slot(walker, slot::fase).Text(), "final");
}

TEST_F(WalkerTest, DustRisesOnlyWhileTheFeetAreDown) {
    struct Case {
        float frame;
        bool dust;
    };
    // Dust needs a frame strictly between 2 and 5 or strictly between 6 and 10; the four limits
    // themselves give none.
    for (const Case& test : {Case{2, false}, Case{2.4f, true}, Case{4.8f, true}, Case{5, false}, Case{6, false},
                             Case{6.4f, true}, Case{9.6f, true}, Case{10, false}, Case{12.6f, false}}) {
        CLiveInstance* walker = Walker(600, 400);
        walker->image_index = test.frame;
        ClearCalls();
        Step(walker);
        const std::vector<std::vector<double>> bursts = Bursts();
        ASSERT_EQ(bursts.size(), test.dust ? 1u : 0u) << test.frame;
        if (test.dust) {
            EXPECT_EQ(bursts[0][2], kHumoTrail);
            // The burst lies 70 to 90 below the walker's y of 400, at its feet.
            EXPECT_GE(bursts[0][1], 470);
            EXPECT_LT(bursts[0][1], 490);
        }
    }
}

TEST_F(WalkerTest, ARocketLeavesUpAndRightEvery101Steps) {
    CLiveInstance* walker = Walker(600, 400);
    std::vector<int> steps;
    for (int step = 1; step <= 303; ++step) {
        const size_t before = InstancesOf(object::Rocket).size();
        Step(walker);
        // Putting the walker back after each step keeps it in view and gives every rocket the same
        // start.
        walker->SetPosition(600, 400);
        if (InstancesOf(object::Rocket).size() > before) steps.push_back(step);
    }
    EXPECT_EQ(steps, (std::vector<int>{101, 202, 303}));
    // The counter returns to 0 on the firing step itself, which is why the gaps are exactly 101.
    EXPECT_EQ(Real(walker, slot::contadisparo), 0);
    for (CLiveInstance* rocket : InstancesOf(object::Rocket)) {
        // Rockets start 20 to the right of the walker. xstart is used because it keeps the place
        // of creation when x changes.
        EXPECT_FLOAT_EQ(rocket->xstart, 620);
        EXPECT_GE(rocket->direction, 50);
        EXPECT_LE(rocket->direction, 80);
        EXPECT_GE(rocket->speed, 5);
        EXPECT_LE(rocket->speed, 9);
    }
}

TEST_F(WalkerTest, DestroyedItBurstsIntoAnExplosionAndTenFallingFlames) {
    SetScore(0);
    CLiveInstance* walker = Walker(600, 400);
    // Life need not reach 0: anything left below 1, such as 0.5, already destroys it.
    Slot(walker, slot::vida) = 0.5;
    Step(walker);
    EXPECT_TRUE(Gone(walker));
    EXPECT_EQ(Score(), 150);
    EXPECT_EQ(InstancesOf(object::Explosion).size(), 1u);
    const std::vector<CLiveInstance*> flames = InstancesOf(object::Llama);
    ASSERT_EQ(flames.size(), 10u);
    for (CLiveInstance* flame : flames) {
        EXPECT_STREQ(Slot(flame, slot::status).Text(), "raruno");
        EXPECT_EQ(Real(flame, slot::escala), 1);
        EXPECT_FLOAT_EQ(flame->image_alpha, 1);
        EXPECT_GE(flame->hspeed, 2);
        EXPECT_LE(flame->hspeed, 4);
        // The upward speed is negative, so the flames are first thrown up and to the right.
        EXPECT_GE(flame->vspeed, -8);
        EXPECT_LE(flame->vspeed, -2);
    }
}

TEST_F(WalkerTest, ItLeavesTheViewWithoutPoints) {
    SetScore(0);
    CLiveInstance* walker = Walker(-200, 400);
    Step(walker);
    EXPECT_TRUE(Gone(walker));
    // Leaving removes the walker just as dying does, but must not pay the 150 points.
    EXPECT_EQ(Score(), 0);
}

TEST_F(WalkerTest, OnlyInTheCavesItHopsAlongTheGroundTiles) {
    struct Case {
        const char* level;
        double tile;
        double vspeed;
    };
    // In the caves a tile under the feet sets the vertical speed to -4, a hop, while no tile adds
    // 0.4 of fall: 1 becomes 1.4. In the jungle the speed stays 1 with or without a tile.
    for (const Case& test : {Case{"cavernas", 9, -4}, Case{"cavernas", -1, 1.4}, Case{"jungla", -1, 1},
                             Case{"jungla", 9, 1}}) {
        g_StandIns.answers["tile_layer_find"] = [test](CTaggedValue& result, const std::vector<double>& numbers) {
            // The tile is looked for 65 below the walker: 400 + 65. A result of -1 means there is
            // none.
            EXPECT_EQ(numbers.at(2), 465);
            TaggedValue_SetReal(&result, test.tile);
        };
        CLiveInstance* walker = Walker(600, 400);
        Slot(walker, slot::fase) = test.level;
        walker->SetVSpeed(1);
        Step(walker);
        EXPECT_NEAR(walker->vspeed, test.vspeed, 1e-5) << test.level << " " << test.tile;
    }
}

TEST_F(WalkerTest, DrawnMirroredToFaceItsMarchWithTheHitTint) {
    CLiveInstance* walker = Walker(600, 400);
    walker->image_index = 7;
    Slot(walker, slot::tocado) = 1;
    fwl_Object_Walker_Draw_0(walker, walker);
    // The mirroring is done by the scale of -1 in the draw call alone; image_xscale stays 1, so
    // the collision mask is not flipped.
    EXPECT_EQ(Drawn().at(0), (std::vector<double>{sprite::walker_SPR, 7, 600, 400, -1, 1, 0, kHitTint, 1}));
    EXPECT_FLOAT_EQ(walker->image_xscale, 1);
}

}  // namespace
