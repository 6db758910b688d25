// The argument slots of the running script: argument0 to argument15 and the
// argument array read them, argument_count reads their number. Every script
// run saves them before and restores them after, so nested runs see their own.
#pragma once

#include <cstdint>

#include "core/TaggedValue.h"

inline constexpr int32_t kScriptArgumentSlots = 16;

extern CTaggedValue g_ScriptArguments[kScriptArgumentSlots];
extern int32_t g_ScriptArgumentCount;
