// Event (type, sub-event) as text: a long description for error reports and a
// short name for the debugger, built from the name tables of keys, mouse,
// other, asynchronous and step sub-events.
//
// Formatted results live in shared buffers (512 bytes for descriptions and short
// names, 64 bytes for formatted key names): each call may overwrite the text of
// the previous one, so callers copy a result before the next call.
#pragma once

#include <cstdint>

const char* Event_Describe(int32_t type, int32_t sub);
const char* Event_ShortName(int32_t type, int32_t sub);

const char* Event_KeyName(int32_t code);
const char* Event_MouseName(int32_t sub);
const char* Event_OtherName(int32_t sub);
const char* Event_AsyncName(int32_t sub);
// "Begin" for 1, "End" for 2, else the empty text.
const char* Event_StepKindName(int32_t sub);
