// Names of time lines, as error reports and debugging show them.
#pragma once

#include <cstdint>

// The time line's name, or "<undefined>" when there is no time line of that index.
const char* TimeLine_GetName(int32_t index);
