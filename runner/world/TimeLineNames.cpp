#include "world/TimeLineNames.h"

// No time line is loaded yet: every index names no time line.
const char* TimeLine_GetName(int32_t) { return "<undefined>"; }
