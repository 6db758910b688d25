// The flying platform: its start, the rotary gun's bursts and the
// blunderbuss's volleys, smoke by life, the one explosion sound of its fall,
// points once out of the view, and its drawing.
#include "FlyingEnemyFixture.h"

#include <cmath>

namespace {

using namespace fwl;

// Drives the platform by calling its Create, Step and Draw events directly, so other instances do
// not run and a test sees just what the platform's own event did. Two counters, contadorMiniGun
// and contadorTrabuco, time the guns in Step and also choose what Draw shows, so a change to their
// limits affects both. Life governs the rest: smoke, the fall with its one sound, and whether
// leaving the view earns points.
class AndamierTest : public FlyingEnemyTest {
protected:
    CLiveInstance* Platform(float x = 600, float y = 360) {
        return Make(object::Andamier, x, y, fwl_Object_Andamier_Create_0);
    }
    // A Step with the platform held in place, as if the view moved with it.
    static void Step(CLiveInstance* platform) {
        // Undoing the movement keeps the guns at one spot over 1100 steps, so each bullet can be
        // expected to start at x 460, and the platform does not drift out of the view.
        const float x = platform->x, y = platform->y;
        fwl_Object_Andamier_Step_0(platform, platform);
        platform->SetPosition(x, y);
    }
};

TEST_F(AndamierTest, CreateSetsLifeDriftAndTheTwoGunCounters) {
    CLiveInstance* platform = Platform();
    EXPECT_EQ(Real(platform, slot::vida), 500);
    EXPECT_STREQ(Slot(platform, slot::nombre).Text(), "enemigo");
    EXPECT_FLOAT_EQ(platform->hspeed, 5.5f);
    EXPECT_LE(std::abs(platform->vspeed), 0.3);
    // The negative starts delay the first shots: the first burst comes at step 391, which is 200
    // steps on top of the usual 191, and the first volley at 700, which is 400 + 300.
    EXPECT_EQ(Real(platform, slot::contadorMiniGun), -200);
    EXPECT_EQ(Real(platform, slot::contadorTrabuco), -400);
    EXPECT_EQ(Real(platform, slot::color), kWhite);
    EXPECT_EQ(Real(platform, slot::color_tocado), kHitTint);
}

TEST_F(AndamierTest, BurstsOfElevenBulletsAndVolleysOfThreeShellsComeOnTime) {
    CLiveInstance* platform = Platform(600, 360);
    std::vector<int> bulletSteps, volleySteps;
    for (int step = 1; step <= 1100; ++step) {
        // Counted before and after the Step, so a rise belongs to this step. Bullets are noted one
        // per step, while a volley must add three shells at once.
        const size_t bullets = InstancesOf(object::Disparo1).size();
        const size_t shells = InstancesOf(object::Canonazo).size();
        Step(platform);
        if (InstancesOf(object::Disparo1).size() > bullets) bulletSteps.push_back(step);
        if (InstancesOf(object::Canonazo).size() > shells) {
            volleySteps.push_back(step);
            EXPECT_EQ(InstancesOf(object::Canonazo).size() - shells, 3u);
        }
    }
    // Four bursts of eleven fit into 1100 steps. A burst takes steps 391 to 401 and the next
    // starts 191 steps after its last bullet, at 592, so the period is 201; a fifth would start at
    // 1195. Volleys repeat every 321 steps: 700, 1021, then 1342.
    ASSERT_EQ(bulletSteps.size(), 44u);
    EXPECT_EQ(bulletSteps[0], 391);
    EXPECT_EQ(bulletSteps[10], 401);
    EXPECT_EQ(bulletSteps[11], 592);
    EXPECT_EQ(bulletSteps[22], 793);
    EXPECT_EQ(bulletSteps[33], 994);
    EXPECT_EQ(volleySteps, (std::vector<int>{700, 1021}));
    for (CLiveInstance* bullet : InstancesOf(object::Disparo1)) {
        EXPECT_FLOAT_EQ(bullet->xstart, 460);
        // Directions are in degrees with 180 pointing left, so the bullets spread up to 5 degrees
        // either way.
        EXPECT_GE(bullet->direction, 175);
        EXPECT_LE(bullet->direction, 185);
        EXPECT_GE(bullet->speed, 1.5);
        EXPECT_LE(bullet->speed, 2);
    }
    EXPECT_EQ(Played(sound::explo4_SFX), 2u);
}

TEST_F(AndamierTest, SmokeAndFallFollowTheLife) {
    struct Case {
        double life;
        size_t particles;
        bool sound;
    };
    // Smoke starts below 150, so 150 itself gives none. The sound comes at life 0 but not at
    // -10001, the range of a platform that has already begun its fall.
    for (const Case& test : {Case{150, 0, false}, Case{149, 1, false}, Case{0, 1, true}, Case{-10001, 1, false}}) {
        CLiveInstance* platform = Platform(600, 360);
        // Clears the random drift from Create, so that the speed read after the Step is the fall
        // alone.
        platform->SetVSpeed(0);
        Slot(platform, slot::vida) = test.life;
        ClearCalls();
        Step(platform);
        EXPECT_EQ(Bursts().size(), test.particles) << test.life;
        EXPECT_EQ(Played(sound::bigexplo_SFX), test.sound ? 1u : 0u) << test.life;
        if (test.life < 1) {
            EXPECT_NEAR(platform->vspeed, 0.2, 0.1 + 1e-6) << "falls, give or take the wander";
        }
    }
}

TEST_F(AndamierTest, PointsOnlyForAShotDownPlatformOutOfTheView) {
    struct Case {
        float x;
        double life;
        bool gone;
        double points;
    };
    for (const Case& test : {Case{600, -10000, false, 0}, Case{-400, -10000, true, 500}, Case{-400, 300, true, 0}}) {
        SetScore(0);
        CLiveInstance* platform = Platform(test.x, 360);
        Slot(platform, slot::vida) = test.life;
        // Calls the event itself, as the class's own Step would go on to set the position of a
        // platform that this event may have removed.
        fwl_Object_Andamier_Step_0(platform, platform);
        EXPECT_EQ(Gone(platform), test.gone) << test.x;
        EXPECT_EQ(Score(), test.points) << test.x;
    }
}

TEST_F(AndamierTest, DrawingShowsHullPropellersGunsAndTheRecoil) {
    struct Case {
        double miniGun, trabuco;
        bool miniGunShown;
        double trabucoFrame;
    };
    // The rotary gun appears from 187, a little before it fires, and is hidden again at 0. The
    // blunderbuss frame is the whole part of (counter - 300) / 4: 305 gives 1, 319 gives 4 and 320
    // gives 5.
    for (const Case& test : {Case{186, 300, false, 0}, Case{187, 301, true, 0}, Case{195, 305, true, 1},
                             Case{0, 319, false, 4}, Case{0, 320, false, 5}}) {
        CLiveInstance* platform = Platform(600, 360);
        Slot(platform, slot::contadorMiniGun) = test.miniGun;
        Slot(platform, slot::contadorTrabuco) = test.trabuco;
        // The propellers show the whole part, frame 1, and Draw then adds 0.33, which gives the
        // 1.83 checked below.
        Slot(platform, slot::contaAnim) = 1.5;
        ClearCalls();
        fwl_Object_Andamier_Draw_0(platform, platform);
        const std::vector<std::vector<double>> drawn = Drawn();
        ASSERT_EQ(drawn.size(), test.miniGunShown ? 5u : 4u) << test.miniGun;
        EXPECT_EQ(drawn[0], (std::vector<double>{sprite::andamier_SPR, 0, 600, 360, 1, 1, 0, kWhite, 1}));
        EXPECT_EQ(drawn[1], (std::vector<double>{sprite::helicesAnd_SPR, 1, 456, 450, 1, 1, 0, kWhite, 1}));
        EXPECT_EQ(drawn[2], (std::vector<double>{sprite::helicesAnd_SPR, 1, 601, 450, 1, 1, 0, kWhite, 1}));
        if (test.miniGunShown) {
            EXPECT_EQ(drawn[3], (std::vector<double>{sprite::minigun_SPR, 1, 452, 290, 1, 1, 0, kWhite, 1}));
        }
        // Read from the end, because its index depends on whether the rotary gun was drawn before
        // it.
        EXPECT_EQ(drawn.back(),
                  (std::vector<double>{sprite::trabuco_SPR, test.trabucoFrame, 452, 216, 1, 1, 0, kWhite, 1}));
        EXPECT_NEAR(Real(platform, slot::contaAnim), 1.83, 1e-9);
    }
}

}  // namespace
