// The caverns level in the running game, on the null platform: the boss train
// is brought before the view, comes into view (the boss flag rises), is killed
// through its life, leaves the view and the level fades to the next room.
#include "FrontEndRunSupport.h"
#include "layer/GameLayer.h"

namespace {

using namespace front_end_run;

constexpr int32_t kRunFrames = 420;
constexpr int32_t kBroughtAt = 10;  // level frames
constexpr int32_t kKilledAt = 40;

struct BossWatch {
    int32_t levelFrames = 0;
    bool brought = false, killed = false;
    double flagWhenKilled = -1;
    bool goneAfterKill = false;
    double lastScore = 0;
    double pointsWhenGone = -1;  // added in the frame the boss went
};
BossWatch s_watch;

CLiveInstance* FindBoss() {
    for (InstanceChain* chain : {&Run_Room->active, &Run_Room->deactivated}) {
        for (CLiveInstance* i = chain->first; i != nullptr; i = i->chain_next) {
            if (i->marked == 0 && i->object_index == fwl::object::Molestenaut) return i;
        }
    }
    return nullptr;
}

int32_t BossSteeringFrame() {
    const int32_t speed = SteeredFrame();
    if (Run_Room == nullptr || Room_CurrentIndex() != fwl::room::caverns) return speed;
    ++s_watch.levelFrames;
    CLiveInstance* boss = FindBoss();
    const double viewX = Run_Room->views[0].xview;
    if (s_watch.levelFrames == kBroughtAt && boss != nullptr) {
        // Just right of the view: the controller wakes it and its first step moves it into view.
        s_watch.brought = true;
        fwl::SetVarOf(boss->id, fwl::var::x, viewX + 600);
    }
    if (s_watch.levelFrames == kKilledAt && boss != nullptr) {
        s_watch.killed = true;
        s_watch.flagWhenKilled = fwl::Global(fwl::global::jefeactivado).Real();
        fwl::SetSlotOf(boss->id, fwl::slot::vida, 0);
        fwl::SetVarOf(boss->id, fwl::var::x, viewX - 1200);  // already rolled back behind the view
    }
    if (s_watch.killed && boss == nullptr && !s_watch.goneAfterKill) {
        s_watch.goneAfterKill = true;
        s_watch.pointsWhenGone = g_Score - s_watch.lastScore;
    }
    s_watch.lastScore = g_Score;
    return speed;
}

class CavernsBossRun : public FrontEndRun {
protected:
    void SetUp() override {
        FrontEndRun::SetUp();
        Runner_SetFrameRoutine(&BossSteeringFrame);
        LimitFrames(kRunFrames);
        s_watch = BossWatch{};
    }
};

TEST_F(CavernsBossRun, TheKilledBossEndsTheLevelWithAFadeToTheNextRoom) {
    const RunResult result = RunFrom(fwl::room::caverns, 0, PlaybackScript());
    if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered";
    EXPECT_EQ(result.status, 0) << errors.Text();
    ASSERT_TRUE(s_watch.brought) << Describe(result);
    ASSERT_TRUE(s_watch.killed) << "the boss was gone before it was killed; " << Describe(result);
    EXPECT_EQ(s_watch.flagWhenKilled, 1) << "the boss came into view";
    EXPECT_TRUE(s_watch.goneAfterKill);
    EXPECT_EQ(s_watch.pointsWhenGone, 2000);
    EXPECT_EQ(From(result.rooms, fwl::room::caverns),
              (std::vector<int32_t>{fwl::room::caverns, fwl::room::intermedio5}))
        << Describe(result);
    EXPECT_LT(s_watch.levelFrames, kKilledAt + 130) << "the fade takes about a hundred steps";
    EXPECT_EQ(errors.Text(), "") << Describe(result);
}

}  // namespace
