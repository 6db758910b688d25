/*
 * Works out how long a frame waits and counts frames per second from clock readings passed in; the
 * readings come from the process timer or from g_VirtualNow. FrameTiming_CountFrame must get the
 * wait that was really planned, because it sets the next frameStart from it.
 */
#include "world/FrameTiming.h"

#include "core/NumberConversion.h"
#include "core/Timer.h"
#include "world/TestControls.h"

bool g_FramePacing = true;

namespace {

int64_t g_VirtualNow = 0;

}  // namespace

void FrameClock_Start(FrameClock& clock, int64_t now) {
    clock.frameStart = now;
    clock.secondStart = now;
    clock.frameCount = 0;
    clock.fps = 0;
}

void FrameTiming_FollowClock(FrameClock& clock, int64_t now) {
    if (now < clock.frameStart) clock.frameStart = now;
}

int64_t FrameTiming_Wait(int64_t now, int64_t frameStart, int32_t speed, int64_t profilerMicroseconds) {
    const int64_t elapsed = now - frameStart - profilerMicroseconds;
    // At speed 60 the budget is 16666.67 microseconds; with 5000 elapsed the wait truncates to
    // 11666.
    const double budget = static_cast<double>(kMicrosecondsPerSecond) / FrameTiming_EffectiveSpeed(speed);
    int64_t wait = DoubleToInt64(budget - static_cast<double>(elapsed));
    if (wait < 0) wait = 0;
    if (static_cast<float>(wait) > static_cast<float>(kFrameWaitLimit)) wait = kFrameWaitLimit;
    return wait;
}

void FrameTiming_CountFrame(FrameClock& clock, int64_t now, int64_t wait) {
    clock.frameStart = now + wait;
    // After the clock went back, a secondStart left ahead would hold the count open until the
    // clock caught up.
    if (clock.frameStart < clock.secondStart) clock.secondStart = clock.frameStart;
    // Compares whole clock seconds, not a span: going from 1900000 to 2000100 completes a count.
    if (clock.frameStart / kMicrosecondsPerSecond > clock.secondStart / kMicrosecondsPerSecond) {
        clock.fps = clock.frameCount;
        clock.frameCount = 0;
        clock.secondStart = clock.frameStart;
    }
    ++clock.frameCount;
}

int64_t FrameClock_Now() { return TestControls_Get().virtualClock ? g_VirtualNow : Timer_GetMicroseconds(); }

void FrameClock_Wait(int64_t microseconds) {
    if (TestControls_Get().virtualClock) {
        if (microseconds > 0) g_VirtualNow += microseconds;
        return;
    }
    Timer_Wait(microseconds);
}

void FrameClock_SkipWait(int64_t microseconds) {
    if (TestControls_Get().virtualClock && microseconds > 0) g_VirtualNow += microseconds;
}

void FrameClock_ResetVirtual() { g_VirtualNow = 0; }
