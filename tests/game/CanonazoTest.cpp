// The cannon shell: its start and report, the ballistic fall and trail, the
// explosion after a contact or at a cave wall, and the silent removals.
#include "EnemyFixture.h"

namespace {

using namespace fwl;

// Shells are made through their Create unit and then stepped by calling the Step unit directly, so
// a check sees the effects of that one unit. The speeds it sets move the shell only in tests that
// use StepAndMove.
class CanonazoTest : public EnemyTest {
protected:
    CLiveInstance* Shell(float x, float y) { return Make(object::Canonazo, x, y, fwl_Object_Canonazo_Create_0); }
    static void Step(CLiveInstance* shell) { fwl_Object_Canonazo_Step_0(shell, shell); }
    static void StepAndMove(CLiveInstance* shell) {
        Step(shell);
        Move(shell);
    }
};

TEST_F(CanonazoTest, CreateSetsTheTagAndLevelAndPlaysTheReport) {
    // Set before the shell is made, because Create copies the level's name into the shell's own
    // slot, which is checked below.
    Global(global::fase) = "final";
    CLiveInstance* shell = Shell(500, 300);
    EXPECT_STREQ(Slot(shell, slot::nombre).Text(), "Canonazo");
    EXPECT_EQ(Real(shell, slot::vida), 1);
    EXPECT_EQ(Real(shell, slot::desfaseY), kCraftY);
    EXPECT_FLOAT_EQ(shell->image_speed, 0.5f);
    EXPECT_STREQ(Slot(shell, slot::fase).Text(), "final");
    EXPECT_EQ(Real(shell, slot::tile), -1);
    const std::vector<StandInCall> plays = g_StandIns.Named("audio_play_sound");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].numbers, (std::vector<double>{sound::explo4_SFX, 10, 0}));
    ASSERT_EQ(g_StandIns.Named("audio_sound_gain").size(), 1u);
    EXPECT_EQ(g_StandIns.Named("audio_sound_gain")[0].numbers, (std::vector<double>{12, 0.7, 0}));
}

TEST_F(CanonazoTest, AShellSinksUnderAConstantPullAndTrailsOneSparkPerStep) {
    CLiveInstance* shell = Shell(500, 300);
    shell->hspeed = -10;
    struct After {
        int steps;
        double sunk;
    };
    // Carried over between the two cases, so the second adds ten more steps to the same shell.
    // Each step adds 0.05 to the falling speed before the move: 0.05 * (1 + ... + 10) = 2.75
    // pixels after ten steps and 0.05 * 210 = 10.5 after twenty.
    int done = 0;
    for (const After& after : {After{10, 2.75}, After{20, 10.5}}) {
        for (; done < after.steps; ++done) StepAndMove(shell);
        EXPECT_NEAR(shell->y - 300, after.sunk, 1e-3) << after.steps;
        EXPECT_NEAR(shell->x, 500 - 10 * after.steps, 1e-3);
    }
    const std::vector<std::vector<double>> bursts = Bursts();
    ASSERT_EQ(bursts.size(), 20u);
    // The spark is left before the move, so the first one lies at the starting point.
    EXPECT_EQ(bursts[0], (std::vector<double>{500, 300, kRoce, 1}));
    EXPECT_FALSE(Gone(shell));
}

TEST_F(CanonazoTest, AShellWhoseLifeIsUsedUpExplodes) {
    CLiveInstance* shell = Shell(500, 300);
    Slot(shell, slot::vida) = -4;  // a craft's contact costs it 5
    // Drops the report played at creation, so that the single sound and the absent gain call below
    // belong to the explosion.
    g_StandIns.calls.clear();
    Step(shell);
    EXPECT_TRUE(Gone(shell));
    const std::vector<StandInCall> plays = g_StandIns.Named("audio_play_sound");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].numbers, (std::vector<double>{sound::explo3_SFX, 10, 0}));
    EXPECT_TRUE(g_StandIns.Named("audio_sound_gain").empty()) << "at the sound's own gain";
    // The trail's single spark comes last: the step that explodes the shell still runs on to its
    // trail.
    const std::vector<std::vector<double>> expected = {
        {500, 300, kBlendExplo, 1}, {500, 300, kSimpleHumo, 3}, {500, 300, kRoce, 20}, {500, 300, kRoce, 1}};
    EXPECT_EQ(Bursts(), expected);
}

TEST_F(CanonazoTest, InTheCavesAShellInsideAWallExplodesThirtyTwoPixelsToTheLeft) {
    Global(global::fase) = "cavernas";
    // A found tile puts the shell inside a wall. Its life is still 1, so the wall alone causes the
    // explosion.
    g_StandIns.AnswerReal("tile_layer_find", 77);
    CLiveInstance* shell = Shell(500, 300);
    Step(shell);
    EXPECT_TRUE(Gone(shell));
    EXPECT_EQ(shell->x, 468);
    ASSERT_FALSE(Bursts().empty());
    // The shift comes before the bursts, so they too appear at 500 - 32 = 468.
    EXPECT_EQ(Bursts()[0], (std::vector<double>{468, 300, kBlendExplo, 1}));
}

TEST_F(CanonazoTest, ShellsGoSilentlyPastTheViewsLeftEdgeOrBelowTheLine) {
    ScrollViewTo(1000);
    struct Case {
        float x, y;
        bool gone;
    };
    // With the view's left edge at 1000, a shell 33 pixels behind it stays and one 34 behind goes;
    // y 800 stays and 801 goes. Neither the far height of -2000 nor the far right of 5000 removes
    // a shell.
    const Case cases[] = {
        {1000 - 33, 300, false}, {1000 - 34, 300, true}, {1500, 800, false},
        {1500, 801, true},       {1500, -2000, false},   {5000, 300, false},
    };
    for (const Case& test : cases) {
        g_StandIns.calls.clear();
        CLiveInstance* shell = Shell(test.x, test.y);
        g_StandIns.calls.clear();
        Step(shell);
        EXPECT_EQ(Gone(shell), test.gone) << test.x << "," << test.y;
        EXPECT_TRUE(g_StandIns.Named("audio_play_sound").empty());
        EXPECT_EQ(Bursts().size(), 1u) << "only the trail";
    }
}

TEST_F(CanonazoTest, AShellDrawsItself) {
    CLiveInstance* shell = Shell(500, 300);
    fwl_Object_Canonazo_Draw_0(shell, shell);
    EXPECT_EQ(g_StandIns.Named("draw_self").size(), 1u);
}

}  // namespace
