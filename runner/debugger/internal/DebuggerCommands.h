// The debugger commands that have a file of their own, called by the packet
// dispatch: breakpoints, watches, data-structure writes, the game structure.
#pragma once

#include "debugger/internal/DebuggerWire.h"

#include <cstdint>

struct CTaggedValue;

// u32 n, then n x {u64 instruction address, u32 set flag}; nothing is answered.
void Debug_SetBreakpoints(DebugRequest& request);
// u32 n, then n watch requests; answers u32 n and per watch its id and value.
void Debug_CmdWatches(DebugRequest& request, DebugReply& reply);
// Runs received watch bytecode for the stopped code (or the watch instance);
// the result is "Unable to evaluate" when the code fails.
void Debug_EvaluateWatch(uint8_t* code, int32_t size, CTaggedValue* result);
// The instance watches run on when nothing is stopped goes (the link closes).
void Debug_ForgetWatchInstance();
// kind, index, a, b, value kind, value; answers u32 1 when written, else 0.
void Debug_CmdWriteDS(DebugRequest& request, DebugReply& reply);
// The whole game-structure reply, header included (the size word is left 0).
void Debug_WriteGameStructure(DebugReply& reply);

// The element setters of the data-structure write, each refusing what does not exist.
bool Debug_SetListEntry(int32_t index, int32_t position, const CTaggedValue& value);
bool Debug_SetMapEntry(int32_t index, int32_t position, const CTaggedValue& value);
bool Debug_SetStackEntry(int32_t index, int32_t position, const CTaggedValue& value);
bool Debug_SetQueueEntry(int32_t index, int32_t position, const CTaggedValue& value);
bool Debug_SetPriorityEntry(int32_t index, int32_t position, const CTaggedValue& value);
bool Debug_SetGridCell(int32_t index, int32_t x, int32_t y, const CTaggedValue& value);
