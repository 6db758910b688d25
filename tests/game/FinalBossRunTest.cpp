// The end of the game in the running game, on the null platform: the final
// level from its start, its boss brought next to the view, activated, then
// destroyed by setting its life; the victory runs, the screen fades into the
// ending story, and holding a key skips the story to the score entry.
#include "FrontEndRunSupport.h"
#include "layer/GameLayer.h"

namespace {

using namespace front_end_run;

constexpr int32_t kRunFrames = 900;
constexpr int32_t kHeldKey = 75;         // the fire key: the craft fires, the story skips
constexpr float kBroughtAhead = 1000;    // pixels right of the view's left edge
constexpr int32_t kBringAtFrame = 3;     // frames into the final level
constexpr int32_t kFramesBeforeTheKill = 20;

// What the run saw of the boss.
struct BossTrace {
    int32_t framesInLevel = 0;
    int32_t activatedAt = -1;   // frame (in the level) where jefeactivado was first 1
    int32_t killedAt = -1;
    int32_t victoryAt = -1;     // frame where its victory text started
    int32_t lastVictoryFrame = 0;
    double scoreBeforeKill = 0, scoreAfterVictory = 0;
    bool bossGone = false;
};
BossTrace s_boss;

CLiveInstance* FindIn(CRoom* room, int32_t objectIndex) {
    for (InstanceChain* chain : {&room->active, &room->deactivated}) {
        for (CLiveInstance* i = chain->first; i != nullptr; i = i->chain_next) {
            if (!i->marked && i->object_index == objectIndex) return i;
        }
    }
    return nullptr;
}

// The level's own course but for three interventions: the boss is moved next
// to the view early, the player-1 craft cannot be worn down, and the boss's
// life is set to 0 once it has been activated.
void SteerTheFinalLevel() {
    ++s_boss.framesInLevel;
    const int32_t frame = s_boss.framesInLevel;
    CLiveInstance* boss = FindIn(Run_Room, fwl::object::IronChicken);
    if (boss == nullptr) {
        s_boss.bossGone = true;
        return;
    }
    if (frame == kBringAtFrame) boss->SetPosition(Run_Room->views[0].xview + kBroughtAhead, boss->y);
    const fwl::Cell craft = fwl::Global(fwl::global::JugadorId);
    if (craft.IsNumber() && craft.Real() > 0) fwl::SetSlotOf(craft.Real(), fwl::slot::vida, 100);
    if (s_boss.activatedAt < 0 && fwl::Global(fwl::global::jefeactivado) == 1) s_boss.activatedAt = frame;
    if (s_boss.activatedAt >= 0 && s_boss.killedAt < 0 && frame >= s_boss.activatedAt + kFramesBeforeTheKill) {
        s_boss.scoreBeforeKill = g_Score;
        fwl::SetSlotOf(boss->id, fwl::slot::vida, 0);
        s_boss.killedAt = frame;
    }
    const double victoria = fwl::SlotOf(boss->id, fwl::slot::victoria).Real();
    if (victoria > 0 && s_boss.victoryAt < 0) {
        s_boss.victoryAt = frame;
        s_boss.scoreAfterVictory = g_Score;
    }
    if (victoria > 0) s_boss.lastVictoryFrame = static_cast<int32_t>(victoria);
}

int32_t FinalBossFrame() {
    const int32_t speed = SteeredFrame();
    if (Run_Room != nullptr && Room_CurrentIndex() == fwl::room::final) SteerTheFinalLevel();
    return speed;
}

class FinalBossRun : public FrontEndRun {
protected:
    void SetUp() override {
        FrontEndRun::SetUp();
        Runner_SetFrameRoutine(&FinalBossFrame);
        LimitFrames(kRunFrames);
        s_boss = BossTrace{};
    }
};

TEST_F(FinalBossRun, DestroyingTheBossEndsTheGameInTheStoryAndThenTheScoreEntry) {
    PlaybackScript script;
    script.Hold(kHeldKey, 2, kRunFrames - 1);
    const RunResult result = RunFrom(fwl::room::final, 0, script);
    if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered";
    EXPECT_EQ(result.status, 0) << errors.Text();
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{});
    EXPECT_EQ(From(result.rooms, fwl::room::final),
              (std::vector<int32_t>{fwl::room::final, fwl::room::escenaFinal, fwl::room::enterScores}))
        << Describe(result);
    ASSERT_GE(s_boss.activatedAt, 0) << "the boss next to the view raises the boss flag";
    EXPECT_LE(s_boss.activatedAt, kBringAtFrame + 8) << "activated by the controller within its four-step round";
    ASSERT_GE(s_boss.killedAt, 0);
    EXPECT_EQ(s_boss.victoryAt, s_boss.killedAt + 1) << "the victory comes at its next step";
    EXPECT_EQ(s_boss.scoreAfterVictory - s_boss.scoreBeforeKill, 3000);
    // The fade starts 420 steps after the victory; the victory text is drawn
    // every frame until the room changes.
    EXPECT_GT(s_boss.lastVictoryFrame, 420);
    EXPECT_FALSE(s_boss.bossGone) << "the boss stays to the end of its room";
    // The alarm fires in the 420th step after the victory's and makes the
    // fader; its 100th step (99 later) goes to the next room, so the level's
    // last whole frame is the one before.
    EXPECT_EQ(s_boss.framesInLevel - s_boss.victoryAt, 420 + 99 - 1);
}

}  // namespace
