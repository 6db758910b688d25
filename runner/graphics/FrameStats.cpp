#include "graphics/FrameStats.h"

#include <algorithm>

#include "core/Console.h"

namespace {

FrameRateStats g_Stats;
int64_t g_FixedFrameTime = 0;

constexpr char kRule[] = "---------------------------------------------------------------";
static_assert(sizeof(kRule) - 1 == 63);

constexpr double kMicrosecondsPerSecond = 1000000.0;

// The rate's integer part, kept inside the 32-bit range.
int32_t WholeRate(float rate) {
    return static_cast<int32_t>(std::clamp(static_cast<double>(rate), 0.0, static_cast<double>(INT32_MAX)));
}

}  // namespace

void FrameStats_EndFrame(int64_t frameMicroseconds) {
    if (g_FixedFrameTime > 0) frameMicroseconds = g_FixedFrameTime;
    // A frame faster than the timer's resolution would divide by zero.
    frameMicroseconds = std::max<int64_t>(frameMicroseconds, 1);
    g_Stats.fpsReal = static_cast<float>(kMicrosecondsPerSecond / static_cast<double>(frameMicroseconds));
    if (g_Stats.frames >= kFrameStatsSettleFrames) {
        const int32_t rate = WholeRate(g_Stats.fpsReal);
        g_Stats.minimum = std::min(g_Stats.minimum, rate);
        g_Stats.maximum = std::max(g_Stats.maximum, rate);
        g_Stats.average = static_cast<int32_t>((static_cast<int64_t>(g_Stats.average) + rate) / 2);
    }
    if (g_Stats.frames < INT32_MAX) ++g_Stats.frames;
}

void FrameStats_SetFixedFrameTime(int64_t microseconds) { g_FixedFrameTime = std::max<int64_t>(microseconds, 0); }

int64_t FrameStats_FixedFrameTime() { return g_FixedFrameTime; }

const FrameRateStats& FrameStats_Get() { return g_Stats; }

float FrameStats_FpsReal() { return g_Stats.fpsReal; }

void FrameStats_Reset() {
    g_Stats = FrameRateStats{};
    g_FixedFrameTime = 0;
}

void FrameStats_Dump() {
    g_NormalConsole->Output("%s\n", kRule);
    g_NormalConsole->Output("minFPS, maxFPS, avgFPS\n");
    g_NormalConsole->Output("%d, %d, %d\n", g_Stats.minimum, g_Stats.maximum, g_Stats.average);
    g_NormalConsole->Output("%s\n", kRule);
}

void Display_PrintFrameStats() { FrameStats_Dump(); }
