// The process-wide clock in 64-bit microseconds, the frame wait that keeps the
// window responsive, and a plain thread sleep.
#pragma once

#include <cstdint>

// Longest single wait; longer requests are clamped to it.
inline constexpr int64_t kTimerMaxWaitMicroseconds = 3000000;

// Takes the start reading; runs once before anything is timed.
void Timer_Init();
// Microseconds since Timer_Init; safe to call from any thread.
int64_t Timer_GetMicroseconds();
// The start reading as taken by Timer_Init, for seeding random numbers.
int64_t Timer_GetRawStart();

// Waits about `microseconds` (clamped to kTimerMaxWaitMicroseconds): sleeps most
// of a long wait, then polls the message pump until the time has passed.
void Timer_Wait(int64_t microseconds);
// The routine that empties the window-message queue while waiting; null for none.
void Timer_SetMessagePump(void (*pump)());

void Thread_Sleep(uint32_t milliseconds);

// Counter ticks since `start` in microseconds, split so that no intermediate
// product overflows 64 bits however long the process runs.
constexpr int64_t Timer_CounterToMicroseconds(int64_t reading, int64_t start, int64_t frequency) {
    const int64_t ticks = reading - start;
    return ticks / frequency * 1000000 + ticks % frequency * 1000000 / frequency;
}

// The clock without a high-resolution counter: a millisecond tick count kept in
// 64 bits, so it does not wrap after 2^32 microseconds.
constexpr int64_t Timer_TicksToMicroseconds(uint64_t tickMilliseconds, int64_t start) {
    return static_cast<int64_t>(tickMilliseconds) * 1000 - start;
}
