// The argument slots of the running script: argument0 to argument15 and the
// argument array read them, argument_count reads their number. The slots are
// a window of 16 values in the running call's frame: a script call of the
// bytecode interpreter moves its arguments into a window of its own (the
// caller's stays where it is) and the return gives the caller's back. Other
// runs (a script run with arguments, an extension's script) save the current
// window's slots before and restore them after, so nested runs see their own.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/TaggedValue.h"

inline constexpr int32_t kScriptArgumentSlots = 16;

// The running call's window: kScriptArgumentSlots values, then the window's
// argument count and extent (kept with the window, so that a call sets its
// own where it enters and a return gives the caller's back by leaving).
extern CTaggedValue* g_ScriptArguments;
// A window's values: its slots and the one that keeps its count and extent.
inline constexpr int32_t kScriptArgumentWindowValues = kScriptArgumentSlots + 1;

// A window's argument count and extent side by side. The slots from the
// extent on hold the real 0 as all zero bytes, so a call clears only the
// slots below it when it leaves its window. Whatever writes a slot at or
// beyond it (and does not put it back) raises it; when unsure, raise it to
// kScriptArgumentSlots, which is always right.
struct alignas(8) ScriptArgumentState {
    int32_t count;
    int32_t extent;
};

// The count and extent of the window whose slots begin at `window`.
inline ScriptArgumentState ScriptArguments_StateOf(const CTaggedValue* window) {
    ScriptArgumentState state;
    std::memcpy(&state, window + kScriptArgumentSlots, sizeof state);
    return state;
}
inline void ScriptArguments_SetStateOf(CTaggedValue* window, ScriptArgumentState state) {
    std::memcpy(static_cast<void*>(window + kScriptArgumentSlots), &state, sizeof state);
}
// The running window's.
inline ScriptArgumentState ScriptArguments_State() { return ScriptArguments_StateOf(g_ScriptArguments); }
inline void ScriptArguments_SetState(ScriptArgumentState state) { ScriptArguments_SetStateOf(g_ScriptArguments, state); }
inline int32_t ScriptArguments_Count() { return ScriptArguments_State().count; }
inline int32_t ScriptArguments_Extent() { return ScriptArguments_State().extent; }
inline void ScriptArguments_SetCount(int32_t count) {
    ScriptArguments_SetState({count, ScriptArguments_Extent()});
}
inline void ScriptArguments_SetExtent(int32_t extent) {
    ScriptArguments_SetState({ScriptArguments_Count(), extent});
}

// Records that slot `slot` may now hold something other than the real 0.
inline void ScriptArguments_Touch(int32_t slot) {
    if (slot >= ScriptArguments_Extent())
        ScriptArguments_SetExtent(slot < kScriptArgumentSlots ? slot + 1 : kScriptArgumentSlots);
}

// The windows by call depth lie side by side in blocks of
// kScriptArgumentWindowsPerBlock: the process's own, and more made as runs
// need them and kept. Every window of one run lies in one block, so that a
// call enters and leaves its window by a step of the pointer, without a test:
// a run that starts with too little room left in the running block for its
// calls moves its first window (the running one, its slots) into the first
// window of a block of its own, and moves it back when it ends. Windows never
// move otherwise, so pointers into the running window stay valid as long as
// the code that took them runs (the code waiting on a nested run does not).
// Window 0 holds the arguments of code that no bytecode call started. A
// window not in use holds the real 0 in every slot.
// (A run's calls, at most 10,000, and room for runs started up to 1,263
// calls deep without a move.)
inline constexpr int32_t kScriptArgumentWindowsPerBlock = 11264;
struct ScriptArgumentMove;
struct ScriptArgumentWindows {
    CTaggedValue* begin;            // the running block's first window
    CTaggedValue* end;              // and the end of its last
    int32_t beginDepth;             // the call depth of its first window
    int32_t moves;                  // runs moved into a block of their own, in progress
    int32_t moveCapacity;           // room in `moved`
    ScriptArgumentMove* moved;      // what each move left: the innermost last
    CTaggedValue** blocks;          // the blocks made beyond the process's own, the one of move i at i
    int32_t blockCount;
};
extern ScriptArgumentWindows g_ScriptArgumentWindows;

// The window one deeper, all real 0, becomes the running one; answers it.
// (Its run made sure there is one: see ScriptArguments_BeginRun.)
inline CTaggedValue* ScriptArguments_EnterWindow() { return g_ScriptArguments += kScriptArgumentWindowValues; }

// The running window `running` (its slots already back to the real 0) is
// given up and the one below it runs again.
inline void ScriptArguments_LeaveWindow(CTaggedValue* running) { g_ScriptArguments = running - kScriptArgumentWindowValues; }

// The call depth of the running window.
inline int32_t ScriptArguments_Depth() {
    const ScriptArgumentWindows& table = g_ScriptArgumentWindows;
    return table.beginDepth + static_cast<int32_t>((g_ScriptArguments - table.begin) / kScriptArgumentWindowValues);
}

// The window at `depth` (0 up to the one in use).
CTaggedValue* ScriptArguments_Window(int32_t depth);

// Where a run started: its first window (before any move) and the moves then
// in progress.
struct ScriptArgumentRun {
    CTaggedValue* window;
    int32_t moves;
};
// Moves the running window into the first window of a block of its own.
void ScriptArguments_MoveRunningWindow();
// Leaves the windows and undoes the moves of a run that did not end where it
// started.
void ScriptArguments_LeaveRun(ScriptArgumentRun run);

// A run about to enter up to `calls` windows beyond the running one (fewer
// than kScriptArgumentWindowsPerBlock) makes sure they lie in the running
// block, moving the running window into a block of its own when they do not.
inline ScriptArgumentRun ScriptArguments_BeginRun(int32_t calls) {
    const ScriptArgumentRun run{g_ScriptArguments, g_ScriptArgumentWindows.moves};
    if (g_ScriptArgumentWindows.end - g_ScriptArguments <= int64_t{calls} * kScriptArgumentWindowValues) [[unlikely]]
        ScriptArguments_MoveRunningWindow();
    return run;
}
// The run's end: every window it entered is left, releasing what their slots
// hold (a run that stopped inside called scripts), and a moved first window
// goes back where it was.
inline void ScriptArguments_EndRun(ScriptArgumentRun run) {
    if (g_ScriptArguments != run.window || g_ScriptArgumentWindows.moves != run.moves) [[unlikely]]
        ScriptArguments_LeaveRun(run);
}

// Leaves every window deeper than `depth`, releasing what their slots hold,
// and the moves of runs that started deeper; the extent becomes
// kScriptArgumentSlots when any window was left.
void ScriptArguments_LeaveWindowsTo(int32_t depth);

// Frees the blocks beyond the process's own (none of their windows may be in use).
void ScriptArguments_FreeWindows();
