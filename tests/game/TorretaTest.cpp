// The aiming turret: its start, the clamped aim and its six frames, when it is
// armed, the shell every 301 armed steps, the choice of the nearer craft and
// its drawing.
#include "CarrierFixture.h"

#include <cmath>

namespace {

using namespace carrier_test;

// Runs the turret's step and draw events directly on one instance, so turrets left over from
// earlier cases take no part.
class TorretaTest : public CarrierTest {
protected:
    static constexpr float kX = 600, kY = 400;
    CLiveInstance* Turret(float x = kX, float y = kY) { return Create(object::Torreta, x, y); }
    // The player-1 craft 300 pixels from (kX, kY) in the direction.
    void CraftInDirection(double degrees) {
        const double r = degrees * M_PI / 180;
        // The sine is subtracted because y grows downwards: 90 degrees puts the craft at (600,
        // 100), above the turret.
        craft->SetPosition(static_cast<float>(kX + 300 * std::cos(r)), static_cast<float>(kY - 300 * std::sin(r)));
    }
    size_t Shells() const { return InstancesOf(object::Canonazo).size(); }
};

TEST_F(TorretaTest, CreateArmsItWithNoDamageAndTheEnemyTag) {
    CLiveInstance* turret = Turret();
    EXPECT_STREQ(Slot(turret, slot::nombre).Text(), "enemigo");
    // Life 0 here means ready to fire, not dead. The idle cases below show that values on either
    // side of it, -3 as well as 1000, keep the turret from acting.
    EXPECT_EQ(Real(turret, slot::vida), 0);
    EXPECT_EQ(Real(turret, slot::permiso), 1);
    EXPECT_EQ(Real(turret, slot::contador), 0);
    EXPECT_EQ(Real(turret, slot::ant_image_index), 0);
    EXPECT_EQ(Real(turret, slot::tocado), 0);
    EXPECT_EQ(Real(turret, slot::color), kWhite);
    EXPECT_EQ(Real(turret, slot::color_tocado), kHitTint);
}

TEST_F(TorretaTest, TheAimIsClampedToItsArcAndShownAsOneOfSixFrames) {
    struct Case {
        double direction;
        double frame;
    };
    // Directions up to 47 share frame 0, 60 to 120 advance one frame for every 20 degrees, and
    // from 140 on it stays at 5. Even 350, just ten degrees short of 0, ends at frame 5, so the
    // clamp does not pick the nearer end of the arc.
    const Case cases[] = {{0, 0},   {30, 0},   {47, 0},   {60, 1},   {80, 2},  {100, 3},
                          {120, 4}, {140, 5},  {150, 5},  {180, 5},  {270, 5}, {350, 5}};
    for (const Case& test : cases) {
        CLiveInstance* turret = Turret();
        CraftInDirection(test.direction);
        Run(fwl_Object_Torreta_Step_0, turret);
        EXPECT_EQ(Real(turret, slot::ant_image_index), test.frame) << test.direction;
        EXPECT_EQ(turret->image_index, test.frame) << test.direction;
        EXPECT_EQ(Real(turret, slot::contador), 1) << test.direction;
    }
}

TEST_F(TorretaTest, AnIdleTurretNeitherAimsNorCountsButKeepsItsFrame) {
    struct Case {
        const char* what;
        double life, permit;
        float x;
    };
    // The view is 1080 wide here and its edges count as outside: x 0 and x 1080 both leave the
    // turret idle.
    const Case cases[] = {{"damage pending", -3, 1, kX},  {"silenced by its carrier", 1000, 1, kX},
                          {"not allowed", 0, 0, kX},      {"on the view's left edge", 0, 1, 0},
                          {"on the view's right edge", 0, 1, 1080}, {"outside on the right", 0, 1, 1500}};
    for (const Case& test : cases) {
        CLiveInstance* turret = Turret(test.x, kY);
        CraftInDirection(140);
        // Both fields are set so that one armed step would show: the craft at 140 degrees would
        // change frame 2 to 5, and a counter of 300 would fire. The stored frame must still be
        // copied to image_index.
        Slot(turret, slot::ant_image_index) = 2;
        Slot(turret, slot::contador) = 300;
        Slot(turret, slot::vida) = test.life;
        Slot(turret, slot::permiso) = test.permit;
        Run(fwl_Object_Torreta_Step_0, turret);
        EXPECT_EQ(Real(turret, slot::ant_image_index), 2) << test.what;
        EXPECT_EQ(turret->image_index, 2) << test.what;
        EXPECT_EQ(Real(turret, slot::contador), 300) << test.what;
    }
    EXPECT_EQ(Shells(), 0u);
}

TEST_F(TorretaTest, TheFirstShellLeavesOnThe301stArmedStepThenEvery301) {
    CLiveInstance* turret = Turret();
    CraftInDirection(100);
    std::vector<int> shotSteps;
    for (int step = 1; step <= 620; ++step) {
        const size_t before = Shells();
        // Steps 100 to 109 are idle because the permit changes before the step runs. That gives 99
        // armed steps, then 202 from step 110 to 311, which makes 301; the next shell follows at
        // 311 + 301 = 612.
        if (step == 100) Slot(turret, slot::permiso) = 0;  // ten idle steps do not count
        if (step == 110) Slot(turret, slot::permiso) = 1;
        Run(fwl_Object_Torreta_Step_0, turret);
        if (Shells() > before) shotSteps.push_back(step);
    }
    EXPECT_EQ(shotSteps, (std::vector<int>{311, 612}));
}

TEST_F(TorretaTest, AShellLeavesTheMuzzleEllipseTwentyFiveDegreesLowerWithSmokeAndFlash) {
    CLiveInstance* turret = Turret();
    CraftInDirection(180);  // clamped to 150
    // One more step brings the counter to 301, which fires and starts it again from 0.
    Slot(turret, slot::contador) = 300;
    Run(fwl_Object_Torreta_Step_0, turret);
    EXPECT_EQ(Real(turret, slot::contador), 0);
    const std::vector<CLiveInstance*> shells = InstancesOf(object::Canonazo);
    ASSERT_EQ(shells.size(), 1u);
    // The muzzle moves on an ellipse 100 wide and 60 high from the centre. At the clamped 150
    // degrees that is about (513.4, 370), and the shell flies at 150 - 25 = 125 degrees.
    const double sx = kX + 100 * std::cos(150 * M_PI / 180);
    const double sy = kY - 60 * std::sin(150 * M_PI / 180);
    EXPECT_NEAR(shells[0]->x, sx, 1e-3);
    EXPECT_NEAR(shells[0]->y, sy, 1e-3);
    EXPECT_NEAR(shells[0]->direction, 125, 1e-4);
    EXPECT_FLOAT_EQ(shells[0]->speed, 10);
    const std::vector<std::vector<double>> smoke = BurstsOfType(TypeOfCarrier(slot::simpleHumo));
    const std::vector<std::vector<double>> flash = BurstsOfType(TypeOfCarrier(slot::blendExplo));
    ASSERT_EQ(smoke.size(), 1u);
    ASSERT_EQ(flash.size(), 1u);
    EXPECT_EQ(smoke[0][0], kSystemFront);
    // The smoke starts 25 pixels to the left of the muzzle, with 6 particles against 3 for the
    // flash.
    EXPECT_NEAR(smoke[0][1], sx - 25, 1e-3);
    EXPECT_NEAR(smoke[0][2], sy, 1e-3);
    EXPECT_EQ(smoke[0][4], 6);
    EXPECT_EQ(flash[0][4], 3);
}

TEST_F(TorretaTest, ItAimsAtTheNearerCraftAndAtPlayerOneOnATie) {
    struct Case {
        float twoX, twoY;
        double frame;
    };
    // Player 1 straight above, 267 pixels over the turret's box (frame 2); player 2
    // to the left of the box, aimed at 150 degrees (frame 5) when it is nearer.
    const Case cases[] = {{300, 390, 5}, {267, 390, 2}, {200, 390, 2}};
    craft->SetPosition(kX, kY - 300);
    for (const Case& test : cases) {
        PlayerTwoAt(test.twoX, test.twoY);
        CLiveInstance* turret = Turret();
        Run(fwl_Object_Torreta_Step_0, turret);
        EXPECT_EQ(Real(turret, slot::ant_image_index), test.frame) << test.twoX << "," << test.twoY;
    }
}

TEST_F(TorretaTest, TheDrawShowsItsOwnSpriteFrameAndTransformWithoutATint) {
    CLiveInstance* turret = Turret();
    CraftInDirection(120);
    Run(fwl_Object_Torreta_Step_0, turret);
    // The hit mark is set so that a tint would show if the drawing used one; the colour must stay
    // white. The mirrored x scale has to be passed on unchanged, and frame 4 comes from the aim at
    // 120 degrees.
    Slot(turret, slot::tocado) = 1;
    turret->image_xscale = -1;
    g_StandIns.calls.clear();
    Run(fwl_Object_Torreta_Draw_0, turret);
    const std::vector<StandInCall> draws = CallsOf("draw_sprite_ext");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].numbers, (std::vector<double>{sprite::turret_SPR, 4, kX, kY, -1, 1, 0, kWhite, 1}));
}

}  // namespace
