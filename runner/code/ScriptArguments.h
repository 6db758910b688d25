// The argument slots of the running script: argument0 to argument15 and the
// argument array read them, argument_count reads their number. The slots are
// a window of 16 values in the running call's frame: a script call of the
// bytecode interpreter moves its arguments into a window of its own (the
// caller's stays where it is) and the return gives the caller's back. Other
// runs (a script run with arguments, an extension's script) save the current
// window's slots before and restore them after, so nested runs see their own.
#pragma once

#include <cstdint>

#include "core/TaggedValue.h"

inline constexpr int32_t kScriptArgumentSlots = 16;

// The running call's window: kScriptArgumentSlots values.
extern CTaggedValue* g_ScriptArguments;
extern int32_t g_ScriptArgumentCount;
// The slots from this one on hold the real 0 as all zero bytes, so a call
// clears only the slots below it when it leaves its window. Whatever writes a
// slot at or beyond it (and does not put it back) raises it; when unsure,
// raise it to kScriptArgumentSlots, which is always right.
extern int32_t g_ScriptArgumentExtent;

// Records that slot `slot` may now hold something other than the real 0.
inline void ScriptArguments_Touch(int32_t slot) {
    if (slot >= g_ScriptArgumentExtent) g_ScriptArgumentExtent = slot < kScriptArgumentSlots ? slot + 1 : kScriptArgumentSlots;
}

// The windows by call depth, side by side in chunks that are made as calls
// first reach a depth and kept (a window never moves, so pointers into it
// stay valid). Window 0 holds the arguments of code that no bytecode call
// started. A window not in use holds the real 0 in every slot.
inline constexpr int32_t kScriptArgumentWindowsPerChunk = 64;
struct ScriptArgumentWindows {
    CTaggedValue** chunks = nullptr;  // chunk 0 is the process's own
    int32_t chunkCount = 0;           // chunks made (0: only chunk 0, not yet in the table)
    int32_t chunkCapacity = 0;        // room in `chunks`
    int32_t depth = 0;                // the window in use
    CTaggedValue* chunkBegin;         // the running window's chunk: its first window
    CTaggedValue* chunkEnd;           // and the end of its last
};
extern ScriptArgumentWindows g_ScriptArgumentWindows;

// The first window of the chunk after the running one (out of line: once per
// chunk of calls deeper).
CTaggedValue* ScriptArguments_NextChunk();
// The last window of the chunk before the running one.
CTaggedValue* ScriptArguments_PreviousChunk();

// The window one deeper, all real 0, becomes the running one; answers it.
inline CTaggedValue* ScriptArguments_EnterWindow() {
    ScriptArgumentWindows& table = g_ScriptArgumentWindows;
    CTaggedValue* window = g_ScriptArguments + kScriptArgumentSlots;
    if (window == table.chunkEnd) [[unlikely]]
        window = ScriptArguments_NextChunk();
    ++table.depth;
    g_ScriptArguments = window;
    return window;
}

// The running window (its slots already back to the real 0) is given up and
// the one below it runs again.
inline void ScriptArguments_LeaveWindow() {
    ScriptArgumentWindows& table = g_ScriptArgumentWindows;
    --table.depth;
    if (g_ScriptArguments == table.chunkBegin) [[unlikely]]
        g_ScriptArguments = ScriptArguments_PreviousChunk();
    else
        g_ScriptArguments -= kScriptArgumentSlots;
}

// The window at `depth` (0 up to the one in use).
CTaggedValue* ScriptArguments_Window(int32_t depth);

// Leaves every window deeper than `depth`, releasing what their slots hold
// (a run that stopped inside called scripts); the extent becomes
// kScriptArgumentSlots.
void ScriptArguments_LeaveWindowsTo(int32_t depth);

// Frees the chunks beyond chunk 0 (none of their windows may be in use).
void ScriptArguments_FreeWindows();
