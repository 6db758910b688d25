// The frame-rate statistics printed at shutdown: minimum, maximum and a
// running average of the whole frame rate, kept once the first 100 frames
// (start-up, loading) have passed.
#pragma once

#include <cstdint>

struct FrameRateStats {
    int32_t frames = 0;
    int64_t lastFrameMicroseconds = -1;
    bool measured = false;
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t average = 0;
};

inline constexpr int32_t kFrameStatsSettleFrames = 100;

// Counts a frame ending at `nowMicroseconds` and updates the rates.
void FrameStats_EndFrame(int64_t nowMicroseconds);
const FrameRateStats& FrameStats_Get();
void FrameStats_Reset();
// Prints the three rates on the normal console.
void FrameStats_Dump();
void Display_PrintFrameStats();
