// The debugger link's output mirror: console lines are buffered here while the
// link is active and handed to the debugger with its next packet.
#pragma once

#include <string>

inline constexpr size_t kDebugOutputBufferSize = 32768;

bool Debug_IsLinkActive();
void Debug_SetLinkActive(bool active);

// Appends a whole line, or drops it when the buffered text would reach the
// buffer's limit: a line is never split.
void Debug_AppendOutput(const char* text);

// Returns the buffered text and empties the buffer.
std::string Debug_TakeOutput();

// The buffer's capacity: kDebugOutputBufferSize once a line was offered, else 0.
size_t Debug_OutputCapacity();
