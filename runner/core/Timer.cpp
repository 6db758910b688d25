#include "core/Timer.h"

#include "core/HookCensus.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace {

constexpr int64_t kCounterFrequency = 1000000000;  // the counter reads nanoseconds

constinit int64_t g_start = 0;
constinit int64_t g_frequency = 0;  // 0: no high-resolution counter
constinit int64_t g_rawStart = 0;
using MessagePump = void (*)();
constinit MessagePump g_messagePump = nullptr;
HOOK_CENSUS_TABLE(g_messagePump, "core.TimerMessagePump", pump);

bool ReadCounter(int64_t& reading) {
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return false;
    reading = static_cast<int64_t>(now.tv_sec) * kCounterFrequency + now.tv_nsec;
    return true;
}

uint64_t TickCountMilliseconds() {
    const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
}

}  // namespace

void Timer_Init() {
    int64_t reading = 0;
    if (ReadCounter(reading)) {
        g_start = reading;
        g_frequency = kCounterFrequency;
    } else {
        g_start = Timer_TicksToMicroseconds(TickCountMilliseconds(), 0);
        g_frequency = 0;
    }
    g_rawStart = g_start;
}

int64_t Timer_GetMicroseconds() {
    int64_t reading = 0;
    if (g_frequency != 0 && ReadCounter(reading)) {
        // The nanosecond counter divides by a constant (the profiler reads the
        // timer three times a section); the same value as the general split.
        if (g_frequency == kCounterFrequency) return (reading - g_start) / (kCounterFrequency / 1000000);
        return Timer_CounterToMicroseconds(reading, g_start, g_frequency);
    }
    return Timer_TicksToMicroseconds(TickCountMilliseconds(), g_start);
}

int64_t Timer_GetRawStart() { return g_rawStart; }

void Timer_SetMessagePump(void (*pump)()) { g_messagePump = pump; }

void Timer_Wait(int64_t microseconds) {
    if (microseconds <= 0) return;
    if (microseconds > kTimerMaxWaitMicroseconds) microseconds = kTimerMaxWaitMicroseconds;

    const int64_t start = Timer_GetMicroseconds();
    const int64_t target = start + microseconds;
    // Sleeping gives the time back to the system; the last millisecond is
    // polled because a sleep may overshoot.
    if (microseconds >= 2000) Thread_Sleep(static_cast<uint32_t>((microseconds - 1000) / 1000));
    for (;;) {
        if (g_messagePump != nullptr) g_messagePump();
        const int64_t now = Timer_GetMicroseconds();
        if (now >= target || now < start) return;
    }
}

void Thread_Sleep(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
