#include "core/CommonRoutines.h"

#include "core/Timer.h"

#include "gtest/gtest.h"

#include <cmath>
#include <limits>

namespace {

TEST(MathFloorF, RoundsDownInSinglePrecision) {
    struct Case {
        float x;
        float floor;
    } const cases[] = {
        {2.7f, 2.0f}, {-2.3f, -3.0f}, {-0.5f, -1.0f}, {5.0f, 5.0f}, {0.0f, 0.0f}, {16777217.0f, 16777216.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(Math_FloorF(c.x), c.floor) << c.x;
    EXPECT_TRUE(std::signbit(Math_FloorF(-0.0f)));
    EXPECT_TRUE(std::isnan(Math_FloorF(std::numeric_limits<float>::quiet_NaN())));
}

TEST(Platform, IsLittleEndian) {
    EXPECT_FALSE(Platform_IsBigEndian());
}

int g_pumpCalls = 0;

void CountPump() {
    ++g_pumpCalls;
}

TEST(CommonSleep, WaitsThroughTheTimerWait) {
    Timer_Init();
    Timer_SetMessagePump(CountPump);
    g_pumpCalls = 0;
    Common_Sleep(0);
    Common_Sleep(-5);
    EXPECT_EQ(g_pumpCalls, 0);  // nothing to wait for: no polling at all

    // Only a lower bound: the wait polls until the clock has passed the target.
    int64_t before = Timer_GetMicroseconds();
    Common_Sleep(1500);
    EXPECT_GE(Timer_GetMicroseconds() - before, 1500);
    EXPECT_GT(g_pumpCalls, 0);
    Timer_SetMessagePump(nullptr);
}

}  // namespace
