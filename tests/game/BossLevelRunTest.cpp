// The ends of the jungle and sea levels in the running game, on the null
// platform: the view is carried to the level's boss (as the scrolling would
// after some ten thousand frames), the level controller wakes it, its life is
// taken, and its wreck leaves the screen and fades the game to the story
// screen that follows, without a run-time error.
#include "FrontEndRunSupport.h"
#include "layer/GameLayer.h"

namespace {

using namespace front_end_run;

constexpr int32_t kRunFrames = 900;
constexpr float kBossAheadOfView = 1000;
constexpr int32_t kFramesBeforeTheKill = 12;

struct BossRun {
    int32_t level = -1;
    int32_t bossObject = -1;
    int32_t levelFrames = 0;
    int32_t bossId = -1;
    bool woke = false;       // the controller activated it
    bool flagRaised = false;
    int32_t killedAt = -1;   // frame of the level
    int32_t goneAt = -1;
    int32_t fadersSeen = 0;
};
BossRun s_run;

CLiveInstance* FindBoss(bool* active) {
    for (InstanceChain* chain : {&Run_Room->active, &Run_Room->deactivated}) {
        for (CLiveInstance* i = chain->first; i != nullptr; i = i->chain_next) {
            if (i->object_index != s_run.bossObject || i->marked) continue;
            *active = chain == &Run_Room->active;
            return i;
        }
    }
    return nullptr;
}

int32_t BossFrame() {
    const int32_t speed = SteeredFrame();
    if (Run_Room == nullptr || Room_CurrentIndex() != s_run.level) return speed;
    ++s_run.levelFrames;
    bool active = false;
    CLiveInstance* boss = FindBoss(&active);
    if (boss == nullptr) {
        if (s_run.bossId != -1 && s_run.goneAt < 0) s_run.goneAt = s_run.levelFrames;
        return speed;
    }
    if (s_run.bossId == -1) {
        s_run.bossId = boss->id;
        Run_Room->views[0].xview = boss->x - kBossAheadOfView;
    }
    s_run.woke = s_run.woke || active;
    s_run.flagRaised = s_run.flagRaised || fwl::Global(fwl::global::jefeactivado) == 1;
    if (active && s_run.killedAt < 0 && s_run.levelFrames > kFramesBeforeTheKill) {
        fwl::SetSlotOf(boss->id, fwl::slot::vida, 0);
        s_run.killedAt = s_run.levelFrames;
    }
    for (CLiveInstance* i = Run_Room->active.first; i != nullptr; i = i->chain_next) {
        if (i->object_index == fwl::object::MaderFader && !i->marked) ++s_run.fadersSeen;
    }
    return speed;
}

class BossLevelRun : public FrontEndRun {
protected:
    void SetUp() override {
        FrontEndRun::SetUp();
        Runner_SetFrameRoutine(&BossFrame);
        LimitFrames(kRunFrames);
    }

    void ExpectTheBossEndsTheLevel(int32_t level, int32_t bossObject, int32_t storyScreen) {
        s_run = BossRun{level, bossObject};
        const RunResult result = RunFrom(level, 0, PlaybackScript());
        if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered";
        EXPECT_EQ(result.status, 0) << Describe(result);
        EXPECT_EQ(errors.Text(), "") << Describe(result);
        ASSERT_NE(s_run.bossId, -1) << "the room holds its boss";
        EXPECT_TRUE(s_run.woke) << "the controller wakes the boss in view";
        EXPECT_TRUE(s_run.flagRaised);
        ASSERT_GT(s_run.killedAt, 0) << Describe(result);
        ASSERT_GT(s_run.goneAt, s_run.killedAt) << "the wreck leaves the screen; " << Describe(result);
        EXPECT_GT(s_run.fadersSeen, 0);
        EXPECT_EQ(From(result.rooms, level), (std::vector<int32_t>{level, storyScreen})) << Describe(result);
    }
};

TEST_F(BossLevelRun, TheJungleBossWreckEndsTheLevelWithTheFadeToTheNextStory) {
    ExpectTheBossEndsTheLevel(fwl::room::jungle, fwl::object::Warakant, fwl::room::intermedio4);
}

TEST_F(BossLevelRun, TheSeaBossWreckEndsTheLevelWithTheFadeToTheNextStory) {
    ExpectTheBossEndsTheLevel(fwl::room::mar, fwl::object::Jugger, fwl::room::intermedio3);
}

}  // namespace
