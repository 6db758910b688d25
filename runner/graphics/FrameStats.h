// The frame statistics: the real frame rate of the last frame (behind
// `fps_real`), measured every frame whatever the overlay shows, and the
// minimum, maximum and running average of its integer part printed at
// shutdown, kept from the 102nd frame on (start-up and loading pass first).
#pragma once

#include <cstdint>

struct FrameRateStats {
    float fpsReal = 0.0f;
    int32_t minimum = INT32_MAX;
    int32_t maximum = INT32_MIN;
    int32_t average = 30;
    int32_t frames = 0;
};

// Frames that pass before the minimum, maximum and average are touched.
inline constexpr int32_t kFrameStatsSettleFrames = 101;

// Counts a frame that took `frameMicroseconds` (0 or less counts as 1).
void FrameStats_EndFrame(int64_t frameMicroseconds);
// Under the virtual clock every frame lasts exactly one frame at this speed
// (0 or less: frames are measured).
void FrameStats_SetVirtualSpeed(int32_t speed);
int32_t FrameStats_VirtualSpeed();
const FrameRateStats& FrameStats_Get();
float FrameStats_FpsReal();
void FrameStats_Reset();
// Prints the three rates on the normal console.
void FrameStats_Dump();
void Display_PrintFrameStats();
