// A check of the structures the event stages change: the current room's
// instance chains, the objects' instance lists, the pending lists and the
// instance-id map. Debug builds run it after every event stage and stop the
// program at the first broken link, where the fault is still close to its cause;
// release builds compile the call out.
#pragma once

#include <string>

// The first fault found, or an empty text when everything holds together.
std::string World_FindInconsistency();

// Debug builds: writes the fault and the stage after which it was found to
// stderr and aborts. Release builds: nothing.
#ifdef NDEBUG
inline void World_CheckConsistencyAfter(const char*) {}
#else
void World_CheckConsistencyAfter(const char* stage);
#endif
