#include "graphics/FrameStats.h"

#include <algorithm>

#include "core/Console.h"

namespace {

FrameRateStats g_Stats;

constexpr char kRule[] = "---------------------------------------------------------------";
static_assert(sizeof(kRule) - 1 == 63);

int32_t RateOf(int64_t frameMicroseconds) {
    if (frameMicroseconds <= 0) return 0;
    return static_cast<int32_t>(std::min<int64_t>(1000000 / frameMicroseconds, INT32_MAX));
}

}  // namespace

void FrameStats_EndFrame(int64_t nowMicroseconds) {
    const int64_t last = g_Stats.lastFrameMicroseconds;
    g_Stats.lastFrameMicroseconds = nowMicroseconds;
    if (last < 0) return;
    ++g_Stats.frames;
    if (g_Stats.frames <= kFrameStatsSettleFrames) return;
    const int32_t rate = RateOf(nowMicroseconds - last);
    if (!g_Stats.measured) {
        // The first measured frame seeds all three, so the average does not start from nothing.
        g_Stats.minimum = g_Stats.maximum = g_Stats.average = rate;
        g_Stats.measured = true;
        return;
    }
    g_Stats.minimum = std::min(g_Stats.minimum, rate);
    g_Stats.maximum = std::max(g_Stats.maximum, rate);
    g_Stats.average = static_cast<int32_t>((static_cast<int64_t>(g_Stats.average) + rate) / 2);
}

const FrameRateStats& FrameStats_Get() { return g_Stats; }

void FrameStats_Reset() { g_Stats = FrameRateStats{}; }

void FrameStats_Dump() {
    g_NormalConsole->Output("%s\n", kRule);
    g_NormalConsole->Output("minFPS, maxFPS, avgFPS\n");
    g_NormalConsole->Output("%d, %d, %d\n", g_Stats.minimum, g_Stats.maximum, g_Stats.average);
    g_NormalConsole->Output("%s\n", kRule);
}

void Display_PrintFrameStats() { FrameStats_Dump(); }
