/*
 * Checks the microsecond clock, the conversions behind it and the waits measured with it. Clock
 * tests bracket the timer between direct CLOCK_MONOTONIC readings, so their bounds hold at any
 * machine speed. Wait tests share a fixture that restarts the clock and installs a pump counting
 * its calls. Elapsed times are held to lower bounds, since a busy system may wake a thread late.
 */
#include "core/Timer.h"

#include "gtest/gtest.h"

#include <ctime>
#include <limits>

namespace {

// Global because the pump takes no argument that could lead it to the fixture.
int g_pumpCalls = 0;
void CountingPump() { ++g_pumpCalls; }

// The pump setting outlives a test, so TearDown removes it again before tests outside this fixture
// run.
class TimerWaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        Timer_Init();
        g_pumpCalls = 0;
        Timer_SetMessagePump(&CountingPump);
    }
    void TearDown() override { Timer_SetMessagePump(nullptr); }
};

int64_t MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Widening before the product keeps it in 64 bits even where time_t is narrower.
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Holds only if Timer_Init reads the same clock in the same unit, nanoseconds.
TEST(TimerTest, RawStartIsTheCounterReadingTakenByInit) {
    const int64_t before = MonotonicNanoseconds();
    Timer_Init();
    const int64_t after = MonotonicNanoseconds();
    EXPECT_GE(Timer_GetRawStart(), before);
    EXPECT_LE(Timer_GetRawStart(), after);
}

TEST(TimerTest, ClockStartsNearZeroAndNeverGoesBack) {
    // Taken before Timer_Init, so this interval is at least as long as the one the timer measures.
    const int64_t before = MonotonicNanoseconds();
    Timer_Init();
    int64_t previous = Timer_GetMicroseconds();
    EXPECT_GE(previous, 0);
    for (int i = 0; i < 1000; ++i) {
        const int64_t now = Timer_GetMicroseconds();
        ASSERT_GE(now, previous);
        previous = now;
    }
    // The clock cannot have run further than the real time elapsed since Init.
    EXPECT_LE(previous, (MonotonicNanoseconds() - before) / 1000);
}

// Multiplying 2^62 by 1000000 first would overflow 64 bits. Fractions are cut off: 999 ticks at 1
// GHz give 0 microseconds.
TEST(TimerTest, CounterConversionMatchesExactArithmeticWithoutOverflow) {
    struct Case {
        int64_t reading, start, frequency;
    };
    const Case cases[] = {
        {0, 0, 1000000000},
        {1999, 1000, 1000000000},
        {int64_t{1} << 62, 0, 1000000000},
        {std::numeric_limits<int64_t>::max(), 12345, 1000000000},
        {std::numeric_limits<int64_t>::max(), 0, 3},
        {int64_t{1} << 50, 7, 10000000},
        {(int64_t{1} << 40) + 17, 1, 2000000001},
    };
    for (const Case& c : cases) {
        const __int128 exact = static_cast<__int128>(c.reading - c.start) * 1000000 / c.frequency;
        // Results beyond int64_t are not compared, such as the one at frequency 3, about 3 *
        // 10^24.
        if (exact > std::numeric_limits<int64_t>::max()) continue;
        EXPECT_EQ(Timer_CounterToMicroseconds(c.reading, c.start, c.frequency), static_cast<int64_t>(exact))
            << c.reading << " " << c.start << " " << c.frequency;
    }
}

// Kept in 32 bits, 4294968000 would wrap to 704.
TEST(TimerTest, TickClockCountsPastTwoToThe32Microseconds) {
    // 2^32 microseconds is about 71.6 minutes, i.e. 4294967.296 ms.
    EXPECT_EQ(Timer_TicksToMicroseconds(4294968, 0), int64_t{4294968000});
    // The start is in microseconds and is subtracted after scaling: 4294968 * 1000 - 1000.
    EXPECT_EQ(Timer_TicksToMicroseconds(4294968, 1000), int64_t{4294967000});
    // Even past a 32-bit millisecond count (about 49.7 days).
    EXPECT_EQ(Timer_TicksToMicroseconds(uint64_t{1} << 32, 0), (int64_t{1} << 32) * 1000);
}

// The smallest int64_t checks that a negative wait is turned down before arithmetic on it can
// overflow.
TEST_F(TimerWaitTest, NonPositiveWaitsReturnWithoutPumping) {
    for (int64_t w : {int64_t{0}, int64_t{-5}, std::numeric_limits<int64_t>::min()}) {
        Timer_Wait(w);
        EXPECT_EQ(g_pumpCalls, 0) << w;
    }
}

TEST_F(TimerWaitTest, ShortWaitPollsThePumpUntilTheTimeHasPassed) {
    const int64_t start = Timer_GetMicroseconds();
    Timer_Wait(1500);
    EXPECT_GE(Timer_GetMicroseconds() - start, 1500);
    EXPECT_GE(g_pumpCalls, 1);
}

TEST_F(TimerWaitTest, LongerWaitSleepsThenPolls) {
    const int64_t start = Timer_GetMicroseconds();
    Timer_Wait(2500);
    EXPECT_GE(Timer_GetMicroseconds() - start, 2500);
    EXPECT_GE(g_pumpCalls, 1);
}

TEST_F(TimerWaitTest, WaitsWithoutAPump) {
    // SetUp has installed the counting pump, so it is taken off here; a count of 0 then shows it
    // is no longer called.
    Timer_SetMessagePump(nullptr);
    const int64_t start = Timer_GetMicroseconds();
    Timer_Wait(1200);
    EXPECT_GE(Timer_GetMicroseconds() - start, 1200);
    EXPECT_EQ(g_pumpCalls, 0);
}

// The argument is in milliseconds, so 3 must last 3000 microseconds. Outside the fixture, the test
// has to start the clock itself.
TEST(TimerTest, ThreadSleepSuspendsAtLeastTheRequestedTime) {
    Timer_Init();
    const int64_t start = Timer_GetMicroseconds();
    Thread_Sleep(3);
    EXPECT_GE(Timer_GetMicroseconds() - start, 3000);
}

}  // namespace
