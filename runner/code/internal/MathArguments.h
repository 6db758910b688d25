// How the math and random built-ins take their numbers: read through
// Arg_ReadRealOrZero (an argument beyond the count reads as 0), set as a plain
// real.
#pragma once

#include "code/ArgReaders.h"
#include "core/TaggedValue.h"

#include <cstdint>

inline void Math_SetReal(CTaggedValue& result, double value) {
    result.real = value;
    result.kind = KIND_REAL;
}
