// Frame timing as a pure function of the clock readings, the virtual clock,
// and the test controls read from the environment.
#include "world/FrameTiming.h"

#include "core/Console.h"
#include "core/Random.h"
#include "support/CapturingConsole.h"
#include "world/TestControls.h"

#include "gtest/gtest.h"

#include <cstdlib>
#include <string>

namespace {

// Each row is one call of FrameTiming_Wait. The times are in microseconds, and `speed` is in
// frames per second.
struct WaitCase {
    const char* name;
    int64_t now;
    int64_t frameStart;
    int32_t speed;
    int64_t profiler;
    int64_t expected;
};

// The expected waits fit one sum: 1,000,000 / speed, minus the time since the frame start, plus
// the profiler's time, with the fraction cut off and the result held between 0 and 1,000,000. At
// speed 60 after 4,000 microseconds that is 16,666.67 - 4,000 = 12,666. With 12,000 elapsed and
// 8,000 of it the profiler's, the frame itself used 4,000, so the wait is again 12,666. The last
// row would come to 500,000 + 600,000 and is capped at a second.
TEST(FrameTiming, TheWaitIsTheRestOfTheFramesBudget) {
    const WaitCase cases[] = {
        {"speed 0 counts as 1: a whole second", 0, 0, 0, 0, 1000000},
        {"a negative speed counts as 1", 500, 500, -7, 0, 1000000},
        {"speed 60 after 4,000 microseconds", 4000, 0, 60, 0, 12666},
        {"the fraction is cut off", 1, 0, 30, 0, 33332},
        {"a budget used up to its last fraction", 16666, 0, 60, 0, 0},
        {"a frame over its budget does not wait", 50000, 0, 60, 0, 0},
        {"the frame start is where the time is measured from", 1010000, 1000000, 50, 0, 10000},
        {"the profiler's time is not the frame's", 12000, 0, 60, 8000, 12666},
        {"never longer than a second", 0, 0, 2, 600000, 1000000},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FrameTiming_Wait(c.now, c.frameStart, c.speed, c.profiler), c.expected);
    }
}

TEST(FrameTiming, SpeedsBelowOneCountAsOne) {
    // These are checked while compiling, so the function has to stay usable in constant
    // expressions. Raising 0 and negative speeds to 1 is also what keeps the budget division away
    // from zero.
    static_assert(FrameTiming_EffectiveSpeed(0) == 1);
    static_assert(FrameTiming_EffectiveSpeed(-30) == 1);
    static_assert(FrameTiming_EffectiveSpeed(1) == 1);
    static_assert(FrameTiming_EffectiveSpeed(60) == 60);
    SUCCEED();
}

// Runs `frames` frames at `speed`, each taking `work` microseconds before the
// wait, as the frame loop does; answers the time after the last wait.
int64_t RunFrames(FrameClock& clock, int64_t start, int32_t frames, int32_t speed, int64_t work) {
    // `time` stands in for the real clock and moves only by the work and by the planned wait, so a
    // run gives the same numbers on each machine.
    int64_t time = start;
    for (int32_t frame = 0; frame < frames; ++frame) {
        time += work;
        // The clock is followed before the wait is worked out, because the wait is measured from
        // clock.frameStart. Counting comes last, since it needs the wait to know when the next
        // frame starts.
        FrameTiming_FollowClock(clock, time);
        const int64_t wait = FrameTiming_Wait(time, clock.frameStart, speed, 0);
        FrameTiming_CountFrame(clock, time, wait);
        time += wait;
    }
    return time;
}

// A frame is booked under the time its successor is planned to start. When that time falls in
// another whole second than secondStart, the frames counted so far become fps and the count
// restarts at 1 for the frame that crossed over.
TEST(FrameTiming, FramesAreCountedPerWholeSecond) {
    FrameClock clock;
    FrameClock_Start(clock, 0);
    // 60 frames of 16,666 microseconds plan the next frame at 999,960: still the first second.
    RunFrames(clock, 0, 60, 60, 0);
    // 60 * 16,666 = 999,960 is still within second 0, so no rate has been published yet although
    // 60 frames are counted.
    EXPECT_EQ(clock.fps, 0);
    EXPECT_EQ(clock.frameCount, 60);
    EXPECT_EQ(clock.frameStart, 999960);
    // The 61st frame plans its successor at 999,960 + 16,666 = 1,016,626, which is in second 1.
    // The 60 frames before it become fps.
    RunFrames(clock, clock.frameStart, 1, 60, 0);
    EXPECT_EQ(clock.fps, 60);
    EXPECT_EQ(clock.frameCount, 1);
    EXPECT_EQ(clock.secondStart, 1016626);
    // Second 1 already holds one frame. 59 more bring the count to 60 with the plan at 1,999,920,
    // and the last one plans 2,016,586, crosses into second 2 and publishes 60. Measured from
    // secondStart only 999,960 microseconds have passed, so it is the whole second that decides
    // and not a full second of elapsed time.
    RunFrames(clock, clock.frameStart, 60, 60, 0);
    EXPECT_EQ(clock.fps, 60);
    EXPECT_EQ(clock.frameCount, 1);

    // Slow frames: 100,000 microseconds of work at speed 60 give 10 frames a second.
    FrameClock slow;
    FrameClock_Start(slow, 0);
    // Each frame is over its budget, so the waits are 0 and the plans fall on multiples of
    // 100,000. The first second closes with 9 frames, because the tenth already lands on
    // 1,000,000. 25 frames are needed to get past 2,000,000, where a full second of 10 is
    // published.
    RunFrames(slow, 0, 25, 60, 100000);
    EXPECT_EQ(slow.fps, 10);
}

// Lost time is not made up. The frame began at 1,000 and is looked at 60,000 microseconds later,
// so the wait is 0 and the next frame starts at 61,000 with a full budget of 16,666. Planning from
// the old start plus the budget would leave the following frames late as well.
TEST(FrameTiming, AFrameOverItsBudgetPlansTheNextFromItsOwnStart) {
    FrameClock clock;
    FrameClock_Start(clock, 1000);
    const int64_t wait = FrameTiming_Wait(61000, clock.frameStart, 60, 0);
    EXPECT_EQ(wait, 0);
    FrameTiming_CountFrame(clock, 61000, wait);
    EXPECT_EQ(clock.frameStart, 61000);
    EXPECT_EQ(FrameTiming_Wait(61000, clock.frameStart, 60, 0), 16666);
}

TEST(FrameTiming, TheFrameAndSecondStartsFollowTheClockBack) {
    FrameClock clock;
    FrameClock_Start(clock, 5000000);
    // Three frames move the frame start to 5,049,998, well ahead of the time the clock is then set
    // back to.
    RunFrames(clock, 5000000, 3, 60, 0);
    const int64_t back = 1000000;
    // Without this step the elapsed time would be about minus four seconds, and the wait would
    // grow to its cap of a whole second instead of one frame.
    FrameTiming_FollowClock(clock, back);
    EXPECT_EQ(clock.frameStart, back);
    const int64_t wait = FrameTiming_Wait(back, clock.frameStart, 60, 0);
    EXPECT_EQ(wait, 16666);  // never more than one frame
    FrameTiming_CountFrame(clock, back, wait);
    // The second's start moves back along with the clock, but the frame is still added to the
    // three before it and no rate is published. A jump backwards is not taken for a finished
    // second.
    EXPECT_EQ(clock.secondStart, back + wait);
    EXPECT_EQ(clock.frameCount, 4);
    EXPECT_EQ(clock.fps, 0);
    // A clock that did not go back leaves the frame start alone.
    FrameTiming_FollowClock(clock, back + 20000);
    EXPECT_EQ(clock.frameStart, back + wait);
}

// The environment and the remembered controls belong to the whole process, so each test has to
// leave both empty for the next one.
class TestControlsTest : public testing::Test {
protected:
    // Both halves are needed: forgetting drops the values already read or set, and unsetting the
    // variables keeps the next first use from reading them again. This also runs after a test that
    // failed.
    void TearDown() override {
        TestControls_Forget();
        unsetenv(kTestControlFrameLimit);
        unsetenv(kTestControlVirtualClock);
        unsetenv(kTestControlRandomSeed);
        unsetenv(kTestControlSlowFrame);
    }
};

// A null text means that the variable is not set. The expected fields describe the parsed result,
// in which a refused value leaves its field as if the variable were missing.
struct ControlsCase {
    const char* frameLimit;
    const char* virtualClock;
    const char* randomSeed;
    int64_t expectedLimit;
    bool expectedVirtual;
    bool expectedSeeded;
    uint32_t expectedSeed;
    const char* complaint;  // the variable named on the error console, or null
};

// Strict means that the whole text must be a number in range: no sign, no leading space, no
// trailing letters. The two limits are accepted and one past each is refused, 9223372036854775808
// for the frame limit and 4294967296 for the seed. A seed of "0" is a real seed, which is why a
// separate flag tells it from no seed.
TEST_F(TestControlsTest, TheValuesAreReadStrictly) {
    const ControlsCase cases[] = {
        {nullptr, nullptr, nullptr, 0, false, false, 0, nullptr},
        {"120", "1", "42", 120, true, true, 42, nullptr},
        {"0", "0", "0", 0, false, true, 0, nullptr},
        {"9223372036854775807", nullptr, "4294967295", INT64_MAX, false, true, 4294967295u, nullptr},
        {"-3", nullptr, nullptr, 0, false, false, 0, "TRV2_FRAME_LIMIT"},
        {"12x", nullptr, nullptr, 0, false, false, 0, "TRV2_FRAME_LIMIT"},
        {" 5", nullptr, nullptr, 0, false, false, 0, "TRV2_FRAME_LIMIT"},
        {"9223372036854775808", nullptr, nullptr, 0, false, false, 0, "TRV2_FRAME_LIMIT"},
        {nullptr, "yes", nullptr, 0, false, false, 0, "TRV2_VIRTUAL_CLOCK"},
        {nullptr, nullptr, "4294967296", 0, false, false, 0, "TRV2_RANDOM_SEED"},
        {nullptr, nullptr, "-1", 0, false, false, 0, "TRV2_RANDOM_SEED"},
    };
    for (const ControlsCase& c : cases) {
        SCOPED_TRACE(std::string(c.frameLimit ? c.frameLimit : "-") + " " + (c.virtualClock ? c.virtualClock : "-") +
                     " " + (c.randomSeed ? c.randomSeed : "-"));
        // A new capture for each case keeps a complaint from an earlier row from satisfying or
        // spoiling a later one.
        CapturingConsole errors(g_ErrorConsole);
        const TestControls controls = TestControls_Parse(c.frameLimit, c.virtualClock, c.randomSeed);
        EXPECT_EQ(controls.frameLimit, c.expectedLimit);
        EXPECT_EQ(controls.virtualClock, c.expectedVirtual);
        EXPECT_EQ(controls.fixedRandomSeed, c.expectedSeeded);
        EXPECT_EQ(controls.randomSeed, c.expectedSeed);
        // A refused value has to name its variable, and an accepted or missing one has to leave
        // the console silent.
        if (c.complaint != nullptr) {
            EXPECT_NE(errors.text.find(c.complaint), std::string::npos) << errors.text;
        } else {
            EXPECT_TRUE(errors.text.empty()) << errors.text;
        }
    }
}

// The same strictness holds for the slow frame's number. "0" is accepted without a complaint but
// gives the same result as an unset variable, while "-1" and a trailing space give 0 with a
// complaint.
TEST_F(TestControlsTest, TheSlowFrameIsAFrameNumberReadStrictly) {
    const struct {
        const char* text;
        int64_t frame;
        bool complaint;
    } cases[] = {{nullptr, 0, false}, {"300", 300, false}, {"0", 0, false}, {"-1", 0, true}, {"3 ", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "-");
        CapturingConsole errors(g_ErrorConsole);
        EXPECT_EQ(TestControls_ParseSlowFrame(c.text), c.frame);
        EXPECT_EQ(errors.text.find(kTestControlSlowFrame) != std::string::npos, c.complaint) << errors.text;
    }
    setenv(kTestControlSlowFrame, "12", 1);
    // The controls are remembered after their first use, so a changed variable shows up only after
    // forgetting.
    TestControls_Forget();
    EXPECT_EQ(TestControls_Get().slowFrame, 12);
    unsetenv(kTestControlSlowFrame);
    TestControls_Forget();
    EXPECT_EQ(TestControls_Get().slowFrame, 0);
}

TEST_F(TestControlsTest, TheEnvironmentIsReadOnceAtFirstUse) {
    setenv(kTestControlFrameLimit, "7", 1);
    setenv(kTestControlVirtualClock, "1", 1);
    setenv(kTestControlRandomSeed, "99", 1);
    TestControls_Forget();
    EXPECT_EQ(TestControls_Get().frameLimit, 7);
    EXPECT_TRUE(TestControls_Get().virtualClock);
    EXPECT_EQ(TestControls_Get().randomSeed, 99u);
    // The variable changes here without a call to TestControls_Forget, so the answer must still be
    // the 7 that was read first.
    setenv(kTestControlFrameLimit, "8", 1);
    EXPECT_EQ(TestControls_Get().frameLimit, 7);  // read once
}

TEST_F(TestControlsTest, AFixedSeedRestartsTheGenerator) {
    TestControls controls;
    controls.fixedRandomSeed = true;
    controls.randomSeed = 123456;
    TestControls_Set(controls);
    // A different seed first, so that reading 123456 back proves the seed was applied and not
    // merely left over.
    Random_SetSeed(1);
    TestControls_ApplyRandomSeed();
    EXPECT_EQ(Random_GetSeed(), 123456u);
    // Drawing a word moves the generator on. Applying the seed again must bring back the same
    // word, which shows a restart and not just a stored number.
    const uint32_t first = Random_NextWord();
    TestControls_ApplyRandomSeed();
    EXPECT_EQ(Random_NextWord(), first);

    TestControls_Set(TestControls{});
    Random_SetSeed(5);
    TestControls_ApplyRandomSeed();  // no fixed seed: left alone
    EXPECT_EQ(Random_GetSeed(), 5u);
}

// Virtual time is the sum of the positive waits. Waits of 0 and -40 leave it at 16,666, so it
// can't run backwards, and the five-second wait then brings it to 5,016,666.
TEST_F(TestControlsTest, TheVirtualClockAdvancesOnlyByWaits) {
    TestControls controls;
    controls.virtualClock = true;
    TestControls_Set(controls);
    FrameClock_ResetVirtual();
    EXPECT_EQ(FrameClock_Now(), 0);
    FrameClock_Wait(16666);
    FrameClock_Wait(0);
    FrameClock_Wait(-40);
    EXPECT_EQ(FrameClock_Now(), 16666);
    FrameClock_Wait(5000000);  // no limit: no real time passes
    EXPECT_EQ(FrameClock_Now(), 5016666);
}

}  // namespace
