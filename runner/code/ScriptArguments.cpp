#include "code/ScriptArguments.h"

// Zero-filled cells are reals of value 0.
CTaggedValue g_ScriptArguments[kScriptArgumentSlots] = {};
int32_t g_ScriptArgumentCount = 0;
int32_t g_ScriptArgumentExtent = kScriptArgumentSlots;
