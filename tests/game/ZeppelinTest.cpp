// The airship: its start, the soldiers it drops, smoke by life, the one
// explosion sound of its fall, points only once out of the view, and the
// propellers it draws.
#include "FlyingEnemyFixture.h"

#include <cmath>
#include <set>

namespace {

using namespace fwl;

// The fixture builds an airship at a chosen place, and the tests call its event functions directly
// instead of running a game loop. They overwrite slots such as vida before an event, then read
// back the instance, the recorded bursts and draws, or the score. Recorded calls and score outlive
// one ship, so the loops over cases clear what they measure before stepping the next one.
class ZeppelinTest : public FlyingEnemyTest {
protected:
    CLiveInstance* Airship(float x = 600, float y = 300) {
        return Make(object::Zeppelin, x, y, fwl_Object_Zeppelin_Create_0);
    }
    static void Step(CLiveInstance* ship) { fwl_Object_Zeppelin_Step_0(ship, ship); }
    static constexpr double kDarkTint = 5263540;  // make_colour_rgb(180, 80, 80)
};

TEST_F(ZeppelinTest, CreateSetsLifeTintSpeedAndTheFirstDrop) {
    CLiveInstance* ship = Airship();
    EXPECT_EQ(Real(ship, slot::vida), 200);
    EXPECT_STREQ(Slot(ship, slot::nombre).Text(), "enemigo");
    EXPECT_EQ(Real(ship, slot::color_tocado), kDarkTint);
    EXPECT_FLOAT_EQ(ship->hspeed, 5.5f);
    EXPECT_FLOAT_EQ(ship->image_speed, 0.5f);
    EXPECT_EQ(ship->alarm[0], 120);
    EXPECT_EQ(Real(ship, slot::desfaseY), kCraftY);
}

TEST_F(ZeppelinTest, TheAlarmDropsASoldierBehindAndBelowAndRearms) {
    CLiveInstance* ship = Airship(600, 300);
    // A life this far below zero belongs to a ship already falling, so the drop does not depend on
    // the ship being alive.
    Slot(ship, slot::vida) = -10050;
    fwl_Object_Zeppelin_Alarm_0(ship, ship);
    const std::vector<CLiveInstance*> soldiers = InstancesOf(object::Parachuter);
    ASSERT_EQ(soldiers.size(), 1u);
    // The soldier starts 90 to the left and 40 below: 600 - 90 = 510, 300 + 40 = 340.
    EXPECT_FLOAT_EQ(soldiers[0]->x, 510);
    EXPECT_FLOAT_EQ(soldiers[0]->y, 340);
    EXPECT_EQ(ship->alarm[0], 120);
}

TEST_F(ZeppelinTest, SmokeAndFallFollowTheLife) {
    struct Case {
        double life;
        size_t particles;
        bool sound;
        double vspeed;
    };
    // The rows sit on the thresholds: smoke starts below 75 and the fall below 1. At 0.5 the step
    // also takes 10000 off the life, and the last row shows that a life already that low keeps
    // falling without a second sound.
    for (const Case& test : {Case{75, 0, false, 0}, Case{74, 1, false, 0}, Case{1, 1, false, 0},
                             Case{0.5, 1, true, 0.2}, Case{-10000, 1, false, 0.2}}) {
        CLiveInstance* ship = Airship(600, 300);
        Slot(ship, slot::vida) = test.life;
        ClearCalls();
        Step(ship);
        const std::vector<std::vector<double>> bursts = Bursts();
        ASSERT_EQ(bursts.size(), test.particles) << test.life;
        for (const std::vector<double>& burst : bursts) {
            EXPECT_LE(std::abs(burst[0] - 600), 100);
            if (test.life < 1) {
                EXPECT_TRUE(burst[2] == kSimpleExplo || burst[2] == kSimpleHumo);
            }
        }
        EXPECT_EQ(Played(sound::bigexplo_SFX), test.sound ? 1u : 0u) << test.life;
        EXPECT_NEAR(ship->vspeed, test.vspeed, 1e-6);
        if (test.sound) {
            EXPECT_EQ(Real(ship, slot::vida), 0.5 - 10000);
            EXPECT_EQ(g_StandIns.Named("audio_sound_pitch").size(), 1u);
        }
    }
}

TEST_F(ZeppelinTest, TheDamagedHullSmokesInAllSevenKinds) {
    CLiveInstance* ship = Airship(600, 300);
    Slot(ship, slot::vida) = 50;
    for (int step = 0; step < 400; ++step) {
        Step(ship);
        // Putting the ship back keeps the height limits below fixed at 240 and 420 through the 400
        // steps.
        ship->SetPosition(600, 300);
    }
    std::set<double> kinds;
    for (const std::vector<double>& burst : Bursts()) {
        kinds.insert(burst[2]);
        EXPECT_GE(burst[1], 300 - 60 - 1e-9);
        EXPECT_LE(burst[1], 300 + 120 + 1e-9);
    }
    // Equal sets mean that no kind is missing and that kSimpleExplo, accepted below a life of 1,
    // does not appear at 50.
    EXPECT_EQ(kinds, (std::set<double>{kBalazo, kHumoTrail, kMinaLed, kMecha, kRoce, kChispa2, kSimpleHumo}));
}

TEST_F(ZeppelinTest, PointsOnlyForAShotDownAirshipOutOfTheView) {
    struct Case {
        float y;
        double life;
        bool gone;
        double points;
    };
    // Being out of the view removes the ship whether or not it was shot down, but the 200 points
    // also need the fallen life.
    for (const Case& test : {Case{300, -10000, false, 0}, Case{1000, -10000, true, 200}, Case{1000, 100, true, 0}}) {
        SetScore(0);
        CLiveInstance* ship = Airship(600, test.y);
        Slot(ship, slot::vida) = test.life;
        Step(ship);
        EXPECT_EQ(Gone(ship), test.gone) << test.y;
        EXPECT_EQ(Score(), test.points) << test.y;
    }
}

TEST_F(ZeppelinTest, DrawingShowsPropellersHalfATurnApartTintedForOneFrame) {
    CLiveInstance* ship = Airship(600, 300);
    Slot(ship, slot::tocado) = 1;
    Slot(ship, slot::contaAnim) = 3;
    fwl_Object_Zeppelin_Draw_0(ship, ship);
    fwl_Object_Zeppelin_Draw_0(ship, ship);
    const std::vector<std::vector<double>> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 6u);
    // The hull goes between the two propellers, whose frames are contaAnim and contaAnim + 2, here
    // 3 and 5.
    EXPECT_EQ(drawn[0], (std::vector<double>{sprite::helices_SPR, 3, 586, 427, 1, 1, 0, kDarkTint, 1}));
    EXPECT_EQ(drawn[1], (std::vector<double>{sprite::zeppelin_SPR, 0, 600, 300, 1, 1, 0, kDarkTint, 1}));
    EXPECT_EQ(drawn[2], (std::vector<double>{sprite::helices_SPR, 5, 698, 427, 1, 1, 0, kDarkTint, 1}));
    // A draw adds 0.25 to contaAnim and the frame drops the fraction, so 3.25 still shows frame 3.
    EXPECT_EQ(drawn[3][1], 3) << "3.25";
    EXPECT_EQ(drawn[3][7], kWhite);
    EXPECT_EQ(Real(ship, slot::contaAnim), 3.5);
    Slot(ship, slot::contaAnim) = 4;
    fwl_Object_Zeppelin_Draw_0(ship, ship);
    EXPECT_EQ(Real(ship, slot::contaAnim), 0);
}

}  // namespace
