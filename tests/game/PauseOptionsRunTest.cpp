// A level paused, the options opened from the pause menu and closed again, in
// the running game by input playback: the level controller must take its
// input back. The pause key pauses and resumes again, and when the game is
// then lost the game-over menu's retry restarts the level.
#include "FrontEndRunSupport.h"
#include "layer/GameLayer.h"

namespace {

using namespace front_end_run;

constexpr int32_t kPauseKey = 80;  // the start screen's default pause key
constexpr int32_t kDown = 40;
constexpr int32_t kRunFrames = 1200;

// Frames of the walk (60 a second). The pause menu takes input 90 frames after
// the pause began; the options panel 120 frames after it opened.
constexpr int32_t kFirstPause = 100;
constexpr int32_t kToOptions = 220;
constexpr int32_t kOpenOptions = 230;
constexpr int32_t kBackFromOptions = 400;
constexpr int32_t kSecondPause = 500;
constexpr int32_t kSecondResume = 540;
constexpr int32_t kFatalBlow = 600;   // the craft is given a fatal blow after this frame
constexpr int32_t kRetry = 960;       // the game-over menu shows 180 frames after the death, input 90 later

// The level controller after each frame (none: id -1).
struct ControllerFrame {
    double id = -1, pausa = -1, opciones = -1, gameover = -1;
    double craftLife = 0;
    bool optionsPanel = false;
};
std::vector<ControllerFrame> s_controller;

ControllerFrame ControllerNow() {
    ControllerFrame frame;
    if (Run_Room == nullptr || Room_CurrentIndex() != fwl::room::city) return frame;
    for (InstanceChain* chain : {&Run_Room->active, &Run_Room->deactivated}) {
        for (CLiveInstance* i = chain->first; i != nullptr; i = i->chain_next) {
            if (i->marked) continue;
            if (i->object_index == fwl::object::Opciones) frame.optionsPanel = true;
            if (i->object_index == fwl::object::VoreVevazo) frame.craftLife = fwl::SlotOf(i->id, fwl::slot::vida).Real();
            if (i->object_index != fwl::object::Control) continue;
            frame.id = i->id;
            frame.pausa = fwl::SlotOf(i->id, fwl::slot::pausa).Real();
            frame.opciones = fwl::SlotOf(i->id, fwl::slot::opciones).Real();
            frame.gameover = fwl::SlotOf(i->id, fwl::slot::gameover).Real();
        }
    }
    return frame;
}

int32_t ControllerTracingFrame() {
    const int32_t speed = SteeredFrame();
    if (s_frame == kFatalBlow) {
        const double craft = fwl::Global(fwl::global::JugadorId).Real();
        if (craft > 0) fwl::SetSlotOf(craft, fwl::slot::vida, -100);
    }
    s_controller.push_back(ControllerNow());
    return speed;
}

class PauseOptionsRun : public FrontEndRun {
protected:
    void SetUp() override {
        FrontEndRun::SetUp();
        Runner_SetFrameRoutine(&ControllerTracingFrame);
        TestControls controls = TestControls_Get();
        controls.frameLimit = kRunFrames;
        TestControls_Set(controls);
        s_controller.clear();
    }

    const ControllerFrame& At(int32_t frame) const { return s_controller[static_cast<size_t>(frame - 1)]; }

    // The first frame in [from, to] at which `test` holds, or -1.
    template <class Test>
    int32_t FirstFrame(int32_t from, int32_t to, Test test) const {
        for (int32_t f = from; f <= to && f <= static_cast<int32_t>(s_controller.size()); ++f) {
            if (test(At(f))) return f;
        }
        return -1;
    }
};

TEST_F(PauseOptionsRun, AfterTheOptionsThePauseKeyAndTheGameOverMenuAnswerAgain) {
    PlaybackScript script;
    script.Tap(kPauseKey, kFirstPause);
    script.Tap(kDown, kToOptions);             // resume -> options
    script.Tap(kEnter, kOpenOptions);          // the panel opens on "back"
    script.Tap(kEnter, kBackFromOptions);      // back: the level resumes
    script.Tap(kPauseKey, kSecondPause);       // pause again...
    script.Tap(kPauseKey, kSecondResume);      // ...and resume
    script.Tap(kEnter, kRetry);                // game over: retry
    const RunResult result = RunFrom(fwl::room::city, 1000, script);
    if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered:\n" << errors.Text();
    ASSERT_EQ(result.status, 0) << errors.Text();
    ASSERT_EQ(s_controller.size(), static_cast<size_t>(kRunFrames)) << Describe(result);

    const double controller = At(kFirstPause - 10).id;
    ASSERT_GT(controller, 0) << "the level has its controller";
    EXPECT_EQ(At(kFirstPause - 10).pausa, 0);
    EXPECT_EQ(At(kToOptions).pausa, 1) << "the first pause";
    EXPECT_EQ(At(kOpenOptions + 10).opciones, 0) << "the options panel owns the input";
    EXPECT_TRUE(At(kOpenOptions + 10).optionsPanel);
    const int32_t resumed = FirstFrame(kBackFromOptions, kSecondPause - 1, [](const ControllerFrame& f) {
        return f.pausa == 0;
    });
    ASSERT_NE(resumed, -1) << "closing the options resumes the level";
    EXPECT_EQ(At(kSecondPause - 1).opciones, 4) << "the panel handed the input back to the level controller";

    EXPECT_EQ(At(kSecondPause + 5).pausa, 1) << "the pause key pauses again after the options";
    EXPECT_EQ(At(kSecondResume + 5).pausa, 0) << "and resumes";

    const int32_t lost = FirstFrame(kFatalBlow, kRetry - 1, [](const ControllerFrame& f) { return f.gameover == 1; });
    ASSERT_NE(lost, -1) << "the fatal blow ends in the game-over menu";
    EXPECT_EQ(At(lost).pausa, 1);
    EXPECT_EQ(At(lost).id, controller);
    EXPECT_EQ(At(kRetry - 1).gameover, 1) << "the game-over menu waits for the player";
    const int32_t restarted = FirstFrame(kRetry, kRunFrames, [&](const ControllerFrame& f) {
        return f.id > 0 && f.gameover == 0;
    });
    ASSERT_NE(restarted, -1) << "retry on the game-over menu restarts the level";
    EXPECT_EQ(At(kRunFrames).gameover, 0);
    EXPECT_EQ(At(kRunFrames).pausa, 0) << "the restarted level runs";
    EXPECT_GT(At(kRunFrames).craftLife, 0) << "with a whole craft";
    EXPECT_LT(At(restarted - 1).craftLife, 0) << "the craft was dead until the restart";
    EXPECT_EQ(From(result.rooms, fwl::room::city), std::vector<int32_t>{fwl::room::city}) << Describe(result);
}

}  // namespace
