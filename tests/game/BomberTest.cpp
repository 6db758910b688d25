// The bomber: its start, the mine drops on its alarm, the break-up with its
// explosions and scattered mines, leaving, the bounce off the top, and the
// propellers it draws.
#include "FlyingEnemyFixture.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace fwl;

// Each test makes a bomber through its Create unit, sets the slots or speeds it needs, calls one
// event unit directly and reads back the instance, the score or the recorded bursts and draws. No
// frame loop runs in between, so the expected values are those left by that single call.
class BomberTest : public FlyingEnemyTest {
protected:
    CLiveInstance* Bomber(float x = 600, float y = 360) { return Make(object::Bomber, x, y, fwl_Object_Bomber_Create_0); }
};

TEST_F(BomberTest, CreateFliesRightWithADriftAndTheFirstDropInAHundredSteps) {
    CLiveInstance* bomber = Bomber();
    EXPECT_EQ(Real(bomber, slot::vida), 100);
    EXPECT_STREQ(Slot(bomber, slot::nombre).Text(), "enemigo");
    EXPECT_FLOAT_EQ(bomber->hspeed, 5.6f);
    EXPECT_GE(bomber->vspeed, -1);
    EXPECT_LE(bomber->vspeed, 1);
    EXPECT_FLOAT_EQ(bomber->image_speed, 0.6f);
    EXPECT_EQ(bomber->alarm[0], 100);
    EXPECT_EQ(Real(bomber, slot::contaAnim), 0);
    EXPECT_EQ(Real(bomber, slot::color_tocado), kHitTint);
}

TEST_F(BomberTest, TheAlarmDropsAFallingMineWithThreePuffsAndRearmsForTwoHundred) {
    CLiveInstance* bomber = Bomber(600, 300);
    fwl_Object_Bomber_Alarm_0(bomber, bomber);
    const std::vector<CLiveInstance*> mines = InstancesOf(object::Mina1);
    ASSERT_EQ(mines.size(), 1u);
    // The drop point is offset from the bomber by 20 to the right and 100 down: 600 + 20 and 300 +
    // 100.
    EXPECT_FLOAT_EQ(mines[0]->x, 620);
    EXPECT_FLOAT_EQ(mines[0]->y, 400);
    EXPECT_GE(mines[0]->vspeed, 2);
    EXPECT_LE(mines[0]->vspeed, 6);
    EXPECT_EQ(Bursts(), (std::vector<std::vector<double>>(3, {620, 400, kSimpleHumo, 1})));
    EXPECT_EQ(bomber->alarm[0], 200);
}

TEST_F(BomberTest, ShotDownItBreaksUpIntoThreeExplosionsAndUpToSixMines) {
    // Both start outside the expected counts, so the first run replaces fewest whatever it finds.
    size_t fewest = 100, most = 0;
    // The mine count varies from one break-up to the next, so a single run could show neither the
    // upper bound nor the variation.
    for (int run = 0; run < 60; ++run) {
        // Mines and explosions of the previous run are marked so that the counts below cover this
        // bomber alone.
        for (CLiveInstance* old : InstancesOf(object::Mina1)) old->marked = true;
        for (CLiveInstance* old : InstancesOf(object::Explosion)) old->marked = true;
        SetScore(0);
        CLiveInstance* bomber = Bomber(600, 300);
        Slot(bomber, slot::vida) = 0;
        fwl_Object_Bomber_Step_0(bomber, bomber);
        EXPECT_TRUE(Gone(bomber));
        EXPECT_EQ(Score(), 150);
        const std::vector<CLiveInstance*> explosions = InstancesOf(object::Explosion);
        ASSERT_EQ(explosions.size(), 3u);
        for (CLiveInstance* explosion : explosions) {
            EXPECT_LE(std::abs(explosion->x - 600), 100);
            EXPECT_LE(std::abs(explosion->y - 300), 100);
        }
        const std::vector<CLiveInstance*> mines = InstancesOf(object::Mina1);
        fewest = std::min(fewest, mines.size());
        most = std::max(most, mines.size());
        for (CLiveInstance* mine : mines) {
            EXPECT_GE(mine->vspeed, 0);
            EXPECT_LT(mine->vspeed, 8);
            // The sideways range is centred on 3, not 0, so the mines scatter mostly to the right,
            // the way the bomber flies.
            EXPECT_GE(mine->hspeed, -3);
            EXPECT_LE(mine->hspeed, 9);
        }
    }
    EXPECT_LE(most, 6u);
    EXPECT_LT(fewest, most) << "the number of mines varies";
}

TEST_F(BomberTest, ItLeavesFarOutsideAndTurnsBackDownNearTheTop) {
    CLiveInstance* far = Bomber(600, -201);
    fwl_Object_Bomber_Step_0(far, far);
    EXPECT_TRUE(Gone(far));
    CLiveInstance* high = Bomber(600, 100);
    // Replaces the drift from Create, which is only known to lie between -1 and 1, so that the
    // result is exact: one step adds 0.1, slowing the climb rather than reversing it at once.
    high->SetVSpeed(-1);
    fwl_Object_Bomber_Step_0(high, high);
    EXPECT_FALSE(Gone(high));
    EXPECT_NEAR(high->vspeed, -0.9, 1e-5);
}

TEST_F(BomberTest, DrawingShowsTheHullAndTwoCounterTurningPropellersTintedOnAHit) {
    CLiveInstance* bomber = Bomber(600, 300);
    Slot(bomber, slot::tocado) = 1;
    fwl_Object_Bomber_Draw_0(bomber, bomber);
    const std::vector<std::vector<double>> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0], (std::vector<double>{sprite::bomber_SPR, 0, 600, 300, 1, 1, 0, kHitTint, 1}));
    EXPECT_EQ(drawn[1], (std::vector<double>{sprite::helices2_SPR, 0, 530, 294, 1, 1, 0, kHitTint, 1}));
    // At a counter of 0 the two propellers already show different images, 0 and 6.
    EXPECT_EQ(drawn[2], (std::vector<double>{sprite::helices2_SPR, 6, 558, 294, 1, 1, 0, kHitTint, 1}));
    EXPECT_EQ(Real(bomber, slot::contaAnim), 0.25);
    // A further 0.25 from 4 passes the end of the cycle, so the counter returns to 0.
    Slot(bomber, slot::contaAnim) = 4;
    fwl_Object_Bomber_Draw_0(bomber, bomber);
    EXPECT_EQ(Real(bomber, slot::contaAnim), 0);
    // The recorded draws accumulate: rows 0 to 2 are the first call's, row 3 is the second call's
    // hull, and column 7 is its colour. White shows that the first draw used up the hit mark.
    EXPECT_EQ(Drawn()[3][7], kWhite);
}

}  // namespace
