// The helicopter: its start, the flight and firing cycle step by step, the
// bullets it fires, death and leaving, the soft bounce, and its drawing.
#include "EnemyFixture.h"

#include <cmath>

namespace {

using namespace fwl;

// Drives one helicopter at a time by calling its units directly. Nothing here runs the units of a
// bullet or an explosion, so these stay as the helicopter's own step left them.
class HeliKopTest : public EnemyTest {
protected:
    // At the default height of 360 Step leaves the vertical speed alone, so the cycle tests see no
    // turn at the edges until the burst sets a drift.
    CLiveInstance* Heli(float x = 600, float y = 360) { return Make(object::HeliKop, x, y, fwl_Object_HeliKop_Create_0); }
    // One step as the runner orders it: Step, motion, End Step.
    static void Step(CLiveInstance* heli) {
        // Step comes first because it sets the speeds that the motion then uses, and End Step then
        // sees the new position.
        fwl_Object_HeliKop_Step_0(heli, heli);
        Move(heli);
        fwl_Object_HeliKop_Step_2(heli, heli);
    }
    // Counts unmarked bullets only, so a count that grows across a step means a shot in that step.
    size_t Bullets() const { return InstancesOf(object::Disparo1).size(); }
};

TEST_F(HeliKopTest, CreateSetsTheTagLifeCycleAndRig) {
    CLiveInstance* heli = Heli();
    EXPECT_STREQ(Slot(heli, slot::nombre).Text(), "enemigo");
    EXPECT_EQ(Real(heli, slot::vida), 15);
    // The craft's height at creation is the reference for the later drift against its movement.
    EXPECT_EQ(Real(heli, slot::desfaseY), kCraftY);
    EXPECT_EQ(Real(heli, slot::contaDisparo), 0);
    EXPECT_EQ(Real(heli, slot::contaDisparo1), 0);
    EXPECT_EQ(Real(heli, slot::animaDis), 2);
    EXPECT_EQ(heli->hspeed, 7);
    EXPECT_EQ(heli->vspeed, 0);
    const Unit me(heli, heli);
    EXPECT_EQ(me[slot::animacion].At(0).Real(), 3);
    EXPECT_EQ(me[slot::animacion].At(1).Real(), 3);
    // Row 0 of capa belongs to the muzzle and row 1 to the gun. Columns 0 and 1 hold these
    // starting numbers, while the bullet and drawing tests read the resulting positions from
    // columns 4 and 5.
    EXPECT_EQ(me[slot::capa].At(0, 0).Real(), -64);
    EXPECT_EQ(me[slot::capa].At(0, 1).Real(), 1);
    EXPECT_EQ(me[slot::capa].At(1, 0).Real(), -66);
    EXPECT_EQ(me[slot::capa].At(1, 1).Real(), -9);
    EXPECT_EQ(Real(heli, slot::color_tocado), kHitTint);
    EXPECT_EQ(Real(heli, slot::anguloAnterior), 1) << "the rig is started last";
}

TEST_F(HeliKopTest, TheFirstCycleBrakesTiltsAcceleratesAndLevelsOut) {
    CLiveInstance* heli = Heli();
    double highestAngle = 0;
    int brakeSteps = 0;
    for (int step = 1; step <= 199; ++step) {
        const float speedBefore = heli->hspeed;
        Step(heli);
        // The speed is compared across the whole step, so this counts the steps that really
        // braked: 58 of the 80 in the window.
        if (step >= 20 && step < 100 && heli->hspeed < speedBefore) ++brakeSteps;
        highestAngle = std::max(highestAngle, Real(heli, slot::angulo));
        if (step == 99) {
            // 7 - 58 * 0.12 = 0.04, so the braking stops just short of zero and the helicopter
            // never turns back.
            EXPECT_NEAR(heli->hspeed, 0.04, 1e-5) << "58 decrements of 0.12 from 7";
        }
        if (step == 19) {
            // The tilt grows by 0.004 a step from the very first step, which makes 0.076 after 19.
            EXPECT_NEAR(Real(heli, slot::angulo), 19 * 0.004, 1e-9);
        }
    }
    EXPECT_EQ(brakeSteps, 58);
    EXPECT_NEAR(highestAngle, 77 * 0.004, 1e-9);
    // The speed regains 7.5 on top of the 0.04 left by the braking.
    EXPECT_NEAR(heli->hspeed, 7.54, 1e-4);
    EXPECT_LT(Real(heli, slot::angulo), 0.01);
    EXPECT_EQ(Bullets(), 0u);
    EXPECT_EQ(heli->vspeed, 0);
}

TEST_F(HeliKopTest, BurstsOfSixShotsLeaveOnTheirStepsFromTheMuzzle) {
    CLiveInstance* heli = Heli();
    std::vector<int> shotSteps;
    std::vector<int> gunFrames;
    for (int step = 1; step <= 560; ++step) {
        const size_t before = Bullets();
        Step(heli);
        if (Bullets() > before) shotSteps.push_back(step);
        if (step >= 200 && step <= 213) gunFrames.push_back(static_cast<int>(Real(heli, slot::animaDis)));
    }
    // Shots are 13 steps apart. The burst ends at 278 with the counter at -1, step 279 brings it
    // to 0 as at creation, and 213 steps later, at 492, the next burst opens.
    const std::vector<int> expected = {213, 226, 239, 252, 265, 278, 492, 505, 518, 531, 544, 557};
    EXPECT_EQ(shotSteps, expected);
    // The gun shows frame 0 from step 205 and frame 1 from 209, and is back at its resting frame 2
    // on step 213, the step of the shot.
    EXPECT_EQ(gunFrames, (std::vector<int>{2, 2, 2, 2, 2, 0, 0, 0, 0, 1, 1, 1, 1, 2}));
}

TEST_F(HeliKopTest, ABulletLeavesTheMuzzleAlongTheBodyAngleAtSpeedMinusTwo) {
    CLiveInstance* heli = Heli(600, 300);
    for (int step = 1; step < 213; ++step) Step(heli);
    // Read before the firing step, because the bullet starts from the position and angle that the
    // previous step left behind.
    const double muzzleX = Slot(heli, slot::capa).At(0, 4);
    const double muzzleY = Slot(heli, slot::capa).At(0, 5);
    const double angle = Real(heli, slot::anguloDeg);
    fwl_Object_HeliKop_Step_0(heli, heli);
    const std::vector<CLiveInstance*> bullets = InstancesOf(object::Disparo1);
    ASSERT_EQ(bullets.size(), 1u);
    CLiveInstance* bullet = bullets[0];
    EXPECT_FLOAT_EQ(bullet->x, static_cast<float>(muzzleX));
    EXPECT_FLOAT_EQ(bullet->y, static_cast<float>(muzzleY));
    EXPECT_FLOAT_EQ(bullet->speed, -2);
    EXPECT_NEAR(bullet->direction, angle, 1e-4);
    EXPECT_NEAR(bullet->image_angle, angle, 1e-4);
    const double radians = angle * M_PI / 180;
    EXPECT_NEAR(bullet->hspeed, -2 * std::cos(radians), 1e-4) << "to the left while nearly level";
    // With y pointing down, a speed of -2 along the angle gives +2 * sin, so the sign is opposite
    // to that of the horizontal part.
    EXPECT_NEAR(bullet->vspeed, 2 * std::sin(radians), 1e-4);
    // A shot sets the counter back to 200 rather than 0, so the next one follows after 13 steps.
    // contaDisparo1 counts the shots of the burst.
    EXPECT_EQ(Real(heli, slot::contaDisparo), 200);
    EXPECT_EQ(Real(heli, slot::contaDisparo1), 1);
}

TEST_F(HeliKopTest, TheBurstEndsWithARandomDriftAndTheCycleRestarts) {
    CLiveInstance* heli = Heli();
    for (int step = 1; step <= 278; ++step) Step(heli);
    EXPECT_EQ(Real(heli, slot::contaDisparo), -1);
    EXPECT_EQ(Real(heli, slot::contaDisparo1), 0);
    EXPECT_GE(heli->vspeed, -2);
    EXPECT_LE(heli->vspeed, 2);
    Step(heli);
    EXPECT_EQ(Real(heli, slot::contaDisparo), 0);
}

TEST_F(HeliKopTest, UsedUpLifeGivesAHundredPointsAndAnExplosion) {
    struct Case {
        double life;
        bool dies;
    };
    // The edge lies between 1, which survives, and 0.5, which dies. Life far below zero still
    // gives a single explosion and the same 100 points.
    for (const Case& test : {Case{15, false}, Case{1, false}, Case{0.5, true}, Case{-49, true}}) {
        // InstancesOf skips marked instances, so explosions of earlier cases don't enter this
        // case's count.
        for (CLiveInstance* explosion : InstancesOf(object::Explosion)) explosion->marked = true;
        SetScore(1000);
        CLiveInstance* heli = Heli(600, 400);
        Slot(heli, slot::vida) = test.life;
        fwl_Object_HeliKop_Step_0(heli, heli);
        EXPECT_EQ(Gone(heli), test.dies) << test.life;
        EXPECT_EQ(Score(), test.dies ? 1100 : 1000) << test.life;
        const std::vector<CLiveInstance*> explosions = InstancesOf(object::Explosion);
        ASSERT_EQ(explosions.size(), test.dies ? 1u : 0u) << test.life;
        if (test.dies) {
            EXPECT_EQ(explosions[0]->x, heli->x);
            EXPECT_EQ(explosions[0]->y, heli->y);
        }
    }
}

TEST_F(HeliKopTest, LeavingTheViewOnTheLeftRemovesItWithoutPoints) {
    SetScore(0);
    ScrollViewTo(2000);
    // The two positions enclose a margin of 128 to the left of the view: 1873 stays and 1871 is
    // removed.
    CLiveInstance* inside = Heli(2000 - 127, 400);
    CLiveInstance* outside = Heli(2000 - 129, 400);
    fwl_Object_HeliKop_Step_0(inside, inside);
    fwl_Object_HeliKop_Step_0(outside, outside);
    EXPECT_FALSE(Gone(inside));
    EXPECT_TRUE(Gone(outside));
    EXPECT_EQ(Score(), 0);
    EXPECT_TRUE(InstancesOf(object::Explosion).empty());
}

TEST_F(HeliKopTest, NearTheTopOrBottomTheVerticalSpeedTurnsBackUpToTwo) {
    struct Case {
        float y;
        float vspeed, expected;
    };
    // Near an edge the speed changes by 0.1 a step towards the middle, capped at 2: 1.95 becomes
    // 2, not 2.05. At 300 it stays as it was.
    const Case cases[] = {
        {50, -1, -0.9f}, {50, 1.95f, 2}, {300, -1, -1}, {300, 1.5f, 1.5f}, {700, 1, 0.9f}, {700, -1.95f, -2},
    };
    for (const Case& test : cases) {
        CLiveInstance* heli = Heli(600, test.y);
        heli->vspeed = test.vspeed;
        fwl_Object_HeliKop_Step_0(heli, heli);
        EXPECT_NEAR(heli->vspeed, test.expected, 1e-5) << test.y << " " << test.vspeed;
    }
}

TEST_F(HeliKopTest, ItDriftsAgainstTheCraftsVerticalMovement) {
    CLiveInstance* heli = Heli(600, 400);
    MoveCraftTo(kCraftY - 20);
    fwl_Object_HeliKop_Step_0(heli, heli);
    // The craft rose by 20 and the helicopter sinks by 0.4 of that, from 400 to 408.
    EXPECT_NEAR(heli->y, 408, 1e-4);
}

TEST_F(HeliKopTest, TheDrawShowsBodyAndGunTintedForOneFrameAfterAContact) {
    CLiveInstance* heli = Heli(600, 400);
    Step(heli);
    struct Case {
        double touched;
        double colour;
    };
    for (const Case& test : {Case{1, kHitTint}, Case{0, kWhite}}) {
        g_StandIns.calls.clear();
        Slot(heli, slot::tocado) = test.touched;
        fwl_Object_HeliKop_Draw_0(heli, heli);
        // Drawing itself clears the contact flag, which limits the tint to one frame.
        EXPECT_EQ(Real(heli, slot::tocado), 0);
        const std::vector<StandInCall> draws = g_StandIns.Named("draw_sprite_ext");
        ASSERT_EQ(draws.size(), 2u);
        const double angle = Real(heli, slot::anguloDeg);
        EXPECT_EQ(draws[0].numbers, (std::vector<double>{sprite::helikop_SP, Real(heli, slot::frameActual), heli->x,
                                                          heli->y, 1, 1, angle, test.colour, 1}));
        // The gun is drawn after the body, at its own position from row 1 of capa, but shares the
        // body's angle and colour.
        EXPECT_EQ(draws[1].numbers,
                  (std::vector<double>{sprite::helikopDis_SP, Real(heli, slot::animaDis), Slot(heli, slot::capa).At(1, 4),
                                       Slot(heli, slot::capa).At(1, 5), 1, 1, angle, test.colour, 1}));
    }
}

}  // namespace
