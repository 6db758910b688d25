// The rocket soldier: his start and rig, the level name a step later, the
// bobbing, the firing cycle with its alternating launch points, death, the
// caves, leaving, and the launcher overlay that closes the cycle.
#include "FlyingEnemyFixture.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace fwl;

// Drives the soldier through single events or whole frames and checks his motion, launches,
// drawing and removal. A frame runs Step, motion, End Step and Draw in that order, and the firing
// counter depends on it: Step counts up and launches, while Draw shows the overlay and ends the
// cycle. Tests that need one rule alone call Step by itself after setting the life, level, speed
// or tile answer. Rockets stay alive between frames, so launches are found by counting instances.
class RocketeerTest : public FlyingEnemyTest {
protected:
    CLiveInstance* Soldier(float x = 600, float y = 360) {
        return Make(object::Rocketeer, x, y, fwl_Object_Rocketeer_Create_0);
    }
    // A step as the runner orders it: Step, motion, End Step, Draw.
    static void Frame(CLiveInstance* soldier) {
        fwl_Object_Rocketeer_Step_0(soldier, soldier);
        Move(soldier);
        fwl_Object_Rocketeer_Step_2(soldier, soldier);
        fwl_Object_Rocketeer_Draw_0(soldier, soldier);
    }
};

TEST_F(RocketeerTest, CreateSetsTheRigTheFlightAndTheLevelNameOneStepLater) {
    CLiveInstance* soldier = Soldier();
    const Unit me(soldier, soldier);
    EXPECT_EQ(Real(soldier, slot::vida), 60);
    EXPECT_STREQ(Slot(soldier, slot::nombre).Text(), "enemigo");
    EXPECT_FLOAT_EQ(soldier->hspeed, 5.5f);
    EXPECT_FLOAT_EQ(soldier->vspeed, -0.6f);
    EXPECT_EQ(soldier->alarm[0], 1);
    EXPECT_EQ(me[slot::capa].At(0, 0).Real(), -61);
    EXPECT_EQ(me[slot::capa].At(0, 1).Real(), -3);
    EXPECT_EQ(me[slot::capa].At(1, 0).Real(), -80);
    EXPECT_EQ(me[slot::capa].At(1, 1).Real(), 40);
    // Even entries are 10 and odd ones 3, giving 10, 3, 10, 3.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(me[slot::animacion].At(k).Real(), k % 2 == 0 ? 10 : 3);
    EXPECT_STREQ(Slot(soldier, slot::fase).Text(), "");
    EXPECT_EQ(Real(soldier, slot::anguloAnterior), 1) << "the rig is started last";
    // The level is set after Create and before the alarm, which proves that the name is read when
    // the alarm fires and not when the soldier is made.
    Global(global::fase) = "cavernas";
    fwl_Object_Rocketeer_Alarm_0(soldier, soldier);
    EXPECT_STREQ(Slot(soldier, slot::fase).Text(), "cavernas");
}

TEST_F(RocketeerTest, ItBobsWithTheRigFramesWithoutDrifting) {
    CLiveInstance* soldier = Soldier();
    std::vector<double> speeds;
    for (int step = 0; step < 30; ++step) {
        Frame(soldier);
        // Rounding to a tenth removes the float error of repeated small changes, so the extremes
        // below can be compared exactly.
        speeds.push_back(std::round(static_cast<double>(soldier->vspeed) * 10) / 10);
    }
    EXPECT_EQ(speeds.front(), -0.6);
    EXPECT_EQ(*std::max_element(speeds.begin(), speeds.end()), 0.6);
    EXPECT_EQ(*std::min_element(speeds.begin(), speeds.end()), -0.6);
    EXPECT_NEAR(soldier->vspeed, -0.6, 1e-5) << "back where a cycle started";
}

TEST_F(RocketeerTest, RocketsLeaveEvery36StepsAlternatelyFromTwoPoints) {
    CLiveInstance* soldier = Soldier(600, 300);
    std::vector<int> steps;
    std::vector<double> offsets;
    for (int step = 1; step <= 102; ++step) {
        // Step launches the rocket before Move shifts the soldier, so the offset must be measured
        // from his position before the frame. Read afterwards, it would include that step's
        // motion.
        const double x = soldier->x;
        const size_t before = InstancesOf(object::Rocket).size();
        ClearCalls();
        Frame(soldier);
        const std::vector<CLiveInstance*> rockets = InstancesOf(object::Rocket);
        if (rockets.size() > before) {
            steps.push_back(step);
            offsets.push_back(std::round(rockets.back()->x - x));
            const std::vector<std::vector<double>> bursts = Bursts();
            // The log was cleared just before this frame, so both bursts belong to this launch.
            // Fields 2 and 3 of a burst are its particle kind and count.
            ASSERT_EQ(bursts.size(), 2u);
            EXPECT_EQ(bursts[0][2], kRoce);
            EXPECT_EQ(bursts[0][3], 8);
            EXPECT_EQ(bursts[1][2], kSimpleHumo);
            EXPECT_EQ(bursts[1][3], 3);
        }
    }
    // The counter reaches 30 for the first launch and is closed at step 36, so the next one comes
    // at 36 + 30 = 66 and the third at 72 + 30 = 102.
    EXPECT_EQ(steps, (std::vector<int>{30, 66, 102}));
    EXPECT_EQ(offsets, (std::vector<double>{-80, 20, -80}));
}

TEST_F(RocketeerTest, TheOverlayShowsAfterALaunchAndOnlyDrawingClosesTheCycle) {
    CLiveInstance* soldier = Soldier(600, 300);
    std::vector<int> overlaySteps;
    for (int step = 1; step <= 40; ++step) {
        ClearCalls();
        Frame(soldier);
        // One draw is the soldier himself; a second one in the same frame is the overlay.
        if (Drawn().size() == 2) overlaySteps.push_back(step);
    }
    EXPECT_EQ(overlaySteps, (std::vector<int>{31, 32, 33, 34, 35, 36}));
    CLiveInstance* unseen = Soldier(600, 300);
    // Without Draw the counter runs on past the launch value to 80. It passes 30 once, so this
    // soldier fires a single rocket however long he goes undrawn.
    for (int step = 0; step < 80; ++step) fwl_Object_Rocketeer_Step_0(unseen, unseen);
    EXPECT_EQ(Real(unseen, slot::contaDisparo), 80);
    EXPECT_EQ(InstancesOf(object::Rocket).size(), 1u + 1u) << "one for each soldier's first launch";
}

TEST_F(RocketeerTest, ShotDownHeGivesTwoHundredFiftyAndThreeExplosions) {
    SetScore(0);
    CLiveInstance* soldier = Soldier(600, 300);
    // Half a point is still above zero, yet he dies: a fractional remainder of life does not keep
    // him alive.
    Slot(soldier, slot::vida) = 0.5;
    fwl_Object_Rocketeer_Step_0(soldier, soldier);
    EXPECT_TRUE(Gone(soldier));
    EXPECT_EQ(Score(), 250);
    EXPECT_EQ(InstancesOf(object::Explosion).size(), 3u);
}

TEST_F(RocketeerTest, InTheCavesHeDampsTheBobAndKeepsClearOfFloorAndCeiling) {
    struct Case {
        double floorTile, ceilingTile, before, after;
    };
    // A floor tile sets the speed to -4 (up) and a ceiling tile to 4 (down); with both, the floor
    // wins. With neither, the speed moves 0.1 towards zero, 0.5 to 0.4 or -0.5 to -0.4, but 0.05
    // stays as it is, since a full step would carry it across zero.
    for (const Case& test : {Case{3, -1, 0.5, -4}, Case{-1, 3, 0.5, 4}, Case{3, 3, 0, -4}, Case{-1, -1, 0.5, 0.4},
                             Case{-1, -1, -0.5, -0.4}, Case{-1, -1, 0.05, 0.05}}) {
        // The case is captured by copy because the answer stays installed after the loop that owns
        // the cases has ended. The probe lies 100 pixels right of the soldier, at 600 + 100 = 700,
        // and its height tells floor from ceiling.
        g_StandIns.answers["tile_layer_find"] = [test](CTaggedValue& result, const std::vector<double>& numbers) {
            EXPECT_EQ(numbers.at(1), 700);
            TaggedValue_SetReal(&result, numbers.at(2) > 300 ? test.floorTile : test.ceilingTile);
        };
        CLiveInstance* soldier = Soldier(600, 300);
        Slot(soldier, slot::fase) = "cavernas";
        soldier->SetVSpeed(static_cast<float>(test.before));
        fwl_Object_Rocketeer_Step_0(soldier, soldier);
        EXPECT_NEAR(soldier->vspeed, test.after, 1e-5) << test.floorTile << " " << test.ceilingTile << " " << test.before;
    }
}

TEST_F(RocketeerTest, HeLeavesOnlyByTheLeftEdge) {
    struct Case {
        float x, y;
        bool gone;
    };
    // The limit lies between -191 and -193. The far right, top and bottom positions show that no
    // other edge removes him.
    for (const Case& test : {Case{-191, 300, false}, Case{-193, 300, true}, Case{2000, 300, false},
                             Case{600, -900, false}, Case{600, 2000, false}}) {
        CLiveInstance* soldier = Soldier(test.x, test.y);
        fwl_Object_Rocketeer_Step_0(soldier, soldier);
        EXPECT_EQ(Gone(soldier), test.gone) << test.x << "," << test.y;
    }
}

}  // namespace
