// Small platform and maths routines shared across the runner.
#pragma once

#include <cstdint>

// Waits through the frame-pacing timer wait (messages keep being pumped).
void Common_Sleep(int64_t microseconds);

// The runner is built for little-endian targets only.
bool Platform_IsBigEndian();

// Nothing to release; kept as the shutdown hook of these routines.
void Common_Shutdown();

float Math_FloorF(float x);
