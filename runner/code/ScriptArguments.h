// The argument slots of the running script: argument0 to argument15 and the
// argument array read them, argument_count reads their number. Every script
// run saves them before and restores them after, so nested runs see their own.
#pragma once

#include <cstdint>

#include "core/TaggedValue.h"

inline constexpr int32_t kScriptArgumentSlots = 16;

extern CTaggedValue g_ScriptArguments[kScriptArgumentSlots];
extern int32_t g_ScriptArgumentCount;
// The slots from this one on hold the real 0 as all zero bytes, so a script
// call saves and restores only the slots below it. Whatever writes a slot at
// or beyond it (and does not put it back) raises it; when unsure, raise it to
// kScriptArgumentSlots, which is always right.
extern int32_t g_ScriptArgumentExtent;

// Records that slot `slot` may now hold something other than the real 0.
inline void ScriptArguments_Touch(int32_t slot) {
    if (slot >= g_ScriptArgumentExtent) g_ScriptArgumentExtent = slot < kScriptArgumentSlots ? slot + 1 : kScriptArgumentSlots;
}
