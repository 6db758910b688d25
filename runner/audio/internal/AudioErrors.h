// The OpenAL error check the engine runs after each group of calls.
#pragma once

#include <cstdint>

// Reads (and so clears) the OpenAL error of the current context (none
// without one); when there is one, logs
// "OpenAL error: %d (%s)\n" with the code and `where`. True when there was none.
bool Audio_CheckError(const char* where);
// Reads the OpenAL error; when there is one, logs `format` with it (one %d).
// True when there was none.
bool Audio_CheckErrorWith(const char* format);
// The same, `format` taking one leading number and then the code.
bool Audio_CheckErrorFor(const char* format, int32_t number);
