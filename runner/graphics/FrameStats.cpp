/*
 * Each finished frame updates one shared record: the rate first, then, after the settling frames,
 * the extremes and average of its whole part. A virtual speed above zero replaces the measured
 * time until it is set back or the statistics are reset.
 */
#include "graphics/FrameStats.h"

#include <algorithm>

#include "core/Console.h"

namespace {

FrameRateStats g_Stats;
int32_t g_VirtualSpeed = 0;

constexpr char kRule[] = "---------------------------------------------------------------";
static_assert(sizeof(kRule) - 1 == 63);

constexpr double kMicrosecondsPerSecond = 1000000.0;

// The rate's integer part, kept inside the 32-bit range.
int32_t WholeRate(float rate) {
    // A virtual speed of INT32_MAX becomes 2147483648 as a float, one too many for the cast
    // without this clamp.
    return static_cast<int32_t>(std::clamp(static_cast<double>(rate), 0.0, static_cast<double>(INT32_MAX)));
}

}  // namespace

void FrameStats_EndFrame(int64_t frameMicroseconds) {
    // A frame faster than the timer's resolution would divide by zero.
    frameMicroseconds = std::max<int64_t>(frameMicroseconds, 1);
    g_Stats.fpsReal = g_VirtualSpeed > 0
                          ? static_cast<float>(g_VirtualSpeed)
                          : static_cast<float>(kMicrosecondsPerSecond / static_cast<double>(frameMicroseconds));
    // The count does not yet include the current frame, so 101 here means the 102nd call.
    if (g_Stats.frames >= kFrameStatsSettleFrames) {
        const int32_t rate = WholeRate(g_Stats.fpsReal);
        g_Stats.minimum = std::min(g_Stats.minimum, rate);
        g_Stats.maximum = std::max(g_Stats.maximum, rate);
        // Each new rate weighs half: from 30, two frames at 60 give 45 and then 52. The 64-bit sum
        // cannot overflow.
        g_Stats.average = static_cast<int32_t>((static_cast<int64_t>(g_Stats.average) + rate) / 2);
    }
    if (g_Stats.frames < INT32_MAX) ++g_Stats.frames;
}

void FrameStats_SetVirtualSpeed(int32_t speed) { g_VirtualSpeed = std::max(speed, 0); }

int32_t FrameStats_VirtualSpeed() { return g_VirtualSpeed; }

const FrameRateStats& FrameStats_Get() { return g_Stats; }

float FrameStats_FpsReal() { return g_Stats.fpsReal; }

void FrameStats_Reset() {
    g_Stats = FrameRateStats{};
    g_VirtualSpeed = 0;
}

void FrameStats_Dump() {
    g_NormalConsole->Output("%s\n", kRule);
    g_NormalConsole->Output("minFPS, maxFPS, avgFPS\n");
    g_NormalConsole->Output("%d, %d, %d\n", g_Stats.minimum, g_Stats.maximum, g_Stats.average);
    g_NormalConsole->Output("%s\n", kRule);
}

void Display_PrintFrameStats() { FrameStats_Dump(); }
