// The frame statistics: the real frame rate after frames of known length on
// the measured and the virtual clock, the minimum, maximum and average left
// alone for the first 101 frames, and the dump printed at shutdown.
#include "graphics/FrameStats.h"

#include <gtest/gtest.h>

#include <string>

#include "support/CapturingConsole.h"

namespace {

class FrameStatsTest : public ::testing::Test {
protected:
    void SetUp() override { FrameStats_Reset(); }
    void TearDown() override { FrameStats_Reset(); }

    void Frames(int32_t count, int64_t microseconds) {
        for (int32_t i = 0; i < count; ++i) FrameStats_EndFrame(microseconds);
    }
};

TEST_F(FrameStatsTest, TheRealFrameRateFollowsEachFrame) {
    struct Case {
        int64_t microseconds;
        float fps;
    };
    const Case cases[] = {
        {16000, 62.5f}, {20000, 50.0f}, {1000000, 1.0f}, {40000, 25.0f},
        {0, 1000000.0f},   // no measurable length: counted as 1 us
        {-5, 1000000.0f},  // a clock that went back likewise
    };
    for (const Case& c : cases) {
        FrameStats_EndFrame(c.microseconds);
        EXPECT_FLOAT_EQ(FrameStats_FpsReal(), c.fps) << c.microseconds;
    }
}

TEST_F(FrameStatsTest, UnderTheVirtualClockAFrameIsOneFrameAtTheRoomSpeed) {
    FrameStats_SetVirtualSpeed(30);
    FrameStats_EndFrame(1234567);
    EXPECT_FLOAT_EQ(FrameStats_FpsReal(), 30.0f);
    FrameStats_SetVirtualSpeed(60);
    FrameStats_EndFrame(1);
    EXPECT_FLOAT_EQ(FrameStats_FpsReal(), 60.0f);
    FrameStats_SetVirtualSpeed(0);
    FrameStats_EndFrame(20000);
    EXPECT_FLOAT_EQ(FrameStats_FpsReal(), 50.0f) << "measured again";
}

TEST_F(FrameStatsTest, TheFirst101FramesLeaveMinimumMaximumAndAverageAlone) {
    Frames(kFrameStatsSettleFrames, 1000);
    EXPECT_EQ(FrameStats_Get().minimum, INT32_MAX);
    EXPECT_EQ(FrameStats_Get().maximum, INT32_MIN);
    EXPECT_EQ(FrameStats_Get().average, 30);
    struct Step {
        int64_t microseconds;
        int32_t minimum, maximum, average;
    };
    const Step steps[] = {
        {20000, 50, 50, 40},     // the 102nd frame: the average starts from 30
        {10000, 50, 100, 70},
        {40000, 25, 100, 47},
        {3000, 25, 333, 190},    // whole rates, the average truncated
        {0, 25, 1000000, 500095},
    };
    for (const Step& step : steps) {
        Frames(1, step.microseconds);
        EXPECT_EQ(FrameStats_Get().minimum, step.minimum) << step.microseconds;
        EXPECT_EQ(FrameStats_Get().maximum, step.maximum) << step.microseconds;
        EXPECT_EQ(FrameStats_Get().average, step.average) << step.microseconds;
    }
}

TEST_F(FrameStatsTest, TheDumpPrintsTheThreeRatesBetweenRules) {
    struct Case {
        int32_t extraFrames;
        const char* rates;
    };
    for (const Case& c : {Case{0, "2147483647, -2147483648, 30"}, Case{2, "62, 125, 85"}}) {
        FrameStats_Reset();
        Frames(kFrameStatsSettleFrames, 1000);
        if (c.extraFrames > 0) {
            Frames(1, 16000);  // 62: average (30 + 62) / 2 = 46
            Frames(1, 8000);   // 125: average (46 + 125) / 2 = 85
        }
        CapturingConsole normal(g_NormalConsole);
        FrameStats_Dump();
        const std::string rule(63, '-');
        EXPECT_EQ(normal.text, rule + "\nminFPS, maxFPS, avgFPS\n" + c.rates + "\n" + rule + "\n");
    }
}

}  // namespace
