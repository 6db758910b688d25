// Frame pacing: how long a frame waits so that frames follow the room speed,
// and the count of frames per second. The arithmetic is a pure function of the
// clock readings it is given; the clock itself is the process timer, or a
// virtual clock for tests (TRV2_VIRTUAL_CLOCK).
#pragma once

#include <cstdint>

inline constexpr int64_t kMicrosecondsPerSecond = 1000000;
// A frame never waits longer than this, whatever the speed.
inline constexpr int64_t kFrameWaitLimit = 1000000;
// The speed of a frame without a current room.
inline constexpr int32_t kSpeedWithoutRoom = 60;

// Frames wait for their time while this is set (the debugger link clears it
// while connected).
extern bool g_FramePacing;

struct FrameClock {
    int64_t frameStart = 0;   // planned start of the current frame
    int64_t secondStart = 0;  // start of the second being counted
    int32_t frameCount = 0;   // frames counted in that second
    int32_t fps = 0;          // frames of the last completed second; 0 until one completes
};

// The clock at the start of the main loop: the frame and the counting second
// start now, nothing counted yet.
void FrameClock_Start(FrameClock& clock, int64_t now);

// A speed below 1 counts as 1.
constexpr int32_t FrameTiming_EffectiveSpeed(int32_t speed) { return speed < 1 ? 1 : speed; }

// When the clock went back (now is before the frame's planned start), the
// frame starts now, so no elapsed time is ever negative.
void FrameTiming_FollowClock(FrameClock& clock, int64_t now);

// The microseconds a frame waits: one frame's budget at `speed` less the time
// since the frame start (less the time the profiler used), truncated,
// between 0 and kFrameWaitLimit.
int64_t FrameTiming_Wait(int64_t now, int64_t frameStart, int32_t speed, int64_t profilerMicroseconds);

// After the wait: the next frame is planned at now + wait, and that frame is
// counted in its second. A count completes when the planned start enters a
// later whole second than the counting second's start.
void FrameTiming_CountFrame(FrameClock& clock, int64_t now, int64_t wait);

// The frame loop's clock: the process timer, or the virtual clock when the
// test controls ask for it.
int64_t FrameClock_Now();
// Waits `microseconds` on the frame loop's clock; on the virtual clock the
// time advances by that much and the call returns at once.
void FrameClock_Wait(int64_t microseconds);
// The wait of the main loop's first frame, which has no frame before it to keep
// pace with: the real clock does not wait (the first picture is not held back
// a frame), the virtual clock advances as FrameClock_Wait's would, so that a
// frame on it still lasts one frame at the room speed. The frames after it are
// planned from its planned start either way.
void FrameClock_SkipWait(int64_t microseconds);
// The virtual clock back to 0 (the start of a main loop; tests).
void FrameClock_ResetVirtual();
