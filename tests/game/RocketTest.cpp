// The enemy rocket: its start and launch sound, the acceleration, wobble and
// smoke, burning out, exploding on a hit or a cave wall, and its drawing.
#include "FlyingEnemyFixture.h"

namespace {

using namespace fwl;

class RocketTest : public FlyingEnemyTest {
protected:
    CLiveInstance* Rocket(float x = 600, float y = 360) { return Make(object::Rocket, x, y, fwl_Object_Rocket_Create_0); }
    static void Step(CLiveInstance* rocket) {
        fwl_Object_Rocket_Step_0(rocket, rocket);
        Move(rocket);
    }
};

TEST_F(RocketTest, CreateDriftsLeftAndPlaysTheLaunchAtTheEffectsVolume) {
    CLiveInstance* rocket = Rocket();
    EXPECT_EQ(Real(rocket, slot::vida), 1);
    EXPECT_STREQ(Slot(rocket, slot::nombre).Text(), "Rocket");
    EXPECT_FLOAT_EQ(rocket->hspeed, -1);
    EXPECT_FLOAT_EQ(rocket->vspeed, 0);
    EXPECT_FLOAT_EQ(rocket->direction, 180);
    EXPECT_FLOAT_EQ(rocket->image_speed, 0.4f);
    EXPECT_EQ(rocket->alarm[0], 180);
    EXPECT_EQ(Real(rocket, slot::tile), -1);
    EXPECT_STREQ(Slot(rocket, slot::fase).Text(), "city");
    EXPECT_EQ(Played(sound::rocketeer_SFX), 1u);
    const std::vector<StandInCall> gains = g_StandIns.Named("audio_sound_gain");
    ASSERT_EQ(gains.size(), 1u);
    EXPECT_DOUBLE_EQ(gains[0].numbers.at(1), 0.7);
}

TEST_F(RocketTest, ItAcceleratesLeftWobblesAndSmokesEveryStep) {
    CLiveInstance* rocket = Rocket(600, 300);
    for (int step = 0; step < 100; ++step) Step(rocket);
    // Each step takes 0.1 off the speed: -1 - 100 * 0.1 = -11, with a tolerance for the summed
    // float error.
    EXPECT_NEAR(rocket->hspeed, -11, 1e-4);
    EXPECT_LE(std::abs(rocket->vspeed), 50);
    EXPECT_EQ(Bursts().size(), 100u);
    EXPECT_FALSE(Gone(rocket));
}

TEST_F(RocketTest, ARocketThrownRightSmokesOnlyOnceSlowerThanTwo) {
    CLiveInstance* rocket = Rocket(600, 300);
    rocket->SetHSpeed(2.5);
    for (int step = 0; step < 4; ++step) Step(rocket);
    EXPECT_TRUE(Bursts().empty()) << "2.4 down to 2.1";
    for (int step = 0; step < 3; ++step) Step(rocket);
    // The fifth step lands on about 2.0, where float rounding decides whether it counts as slower
    // than two, so both two and three bursts are accepted.
    EXPECT_GE(Bursts().size(), 2u) << "1.9 and 1.8 smoke";
    EXPECT_LE(Bursts().size(), 3u);
}

TEST_F(RocketTest, BurningOutIsSilent) {
    CLiveInstance* rocket = Rocket();
    ClearCalls();
    fwl_Object_Rocket_Alarm_0(rocket, rocket);
    EXPECT_TRUE(Gone(rocket));
    EXPECT_TRUE(g_StandIns.calls.empty());
}

TEST_F(RocketTest, AHitOrACaveWallMakesItExplodeAtTheSoundsOwnGain) {
    struct Case {
        const char* level;
        double tile;
        double life;
        bool explodes;
        float x;
    };
    // A tile of -1 means no wall. City ignores tile 7, while the caves explode on it after moving
    // the rocket back 32 pixels, 600 to 568. Zero life explodes without a wall and without that
    // shift.
    for (const Case& test : {Case{"city", 7, 1, false, 600}, Case{"city", -1, 0, true, 600},
                             Case{"cavernas", 7, 1, true, 568}, Case{"cavernas", -1, 1, false, 600}}) {
        Global(global::fase) = test.level;
        g_StandIns.AnswerReal("tile_layer_find", test.tile);
        CLiveInstance* rocket = Rocket(600, 300);
        Slot(rocket, slot::vida) = test.life;
        // Drops the launch's own gain call, which would otherwise fail the check that the
        // explosion sets none.
        ClearCalls();
        fwl_Object_Rocket_Step_0(rocket, rocket);
        EXPECT_EQ(Gone(rocket), test.explodes) << test.level << " " << test.tile;
        EXPECT_EQ(Played(sound::explo3_SFX), test.explodes ? 1u : 0u);
        EXPECT_FLOAT_EQ(rocket->x, test.x);
        if (test.explodes) {
            EXPECT_TRUE(g_StandIns.Named("audio_sound_gain").empty());
            EXPECT_EQ(Bursts().back(), (std::vector<double>{test.x, 300, kSimpleExplo, 1}));
            EXPECT_TRUE(InstancesOf(object::Explosion).empty());
        }
    }
}

TEST_F(RocketTest, DrawnAlongItsFlight) {
    CLiveInstance* rocket = Rocket(600, 300);
    rocket->SetHSpeed(-3);
    rocket->SetVSpeed(-3);
    fwl_Object_Rocket_Draw_0(rocket, rocket);
    // Equal speeds left and up give 135 degrees, because y grows downwards while angles run
    // counter-clockwise.
    EXPECT_EQ(Drawn().at(0), (std::vector<double>{sprite::rocket_SPR, 0, 600, 300, 1, 1, 135, kWhite, 1}));
}

}  // namespace
