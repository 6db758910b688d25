/*
 * Thin wrappers over the timer and maths library.
 */
#include "core/CommonRoutines.h"

#include "core/Timer.h"

#include <bit>
#include <cmath>

// Lets Platform_IsBigEndian answer a constant.
static_assert(std::endian::native == std::endian::little, "the runner's stored formats assume a little-endian target");

void Common_Sleep(int64_t microseconds) {
    Timer_Wait(microseconds);
}

bool Platform_IsBigEndian() {
    return false;
}

void Common_Shutdown() {}

float Math_FloorF(float x) {
    // Rounds towards negative infinity: -1.5 gives -2.
    return std::floor(x);
}
