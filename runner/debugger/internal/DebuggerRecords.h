// The records the debugger's replies carry: values, variable lists, instances,
// pages of data structures, arrays and buffers, call stacks, and the running
// and paused state. Large containers go in pages: at most 50 elements of a
// data structure, 10 rows of an array, 1024 bytes of a buffer per request.
#pragma once

#include "debugger/internal/DebuggerWire.h"

#include <cstdint>

class CVariableList;
struct CLiveInstance;
struct CSharedArray;
struct CTaggedValue;
struct VM_Context;

inline constexpr int32_t kDebugPageElements = 50;
inline constexpr int32_t kDebugPageGridCells = 400;
inline constexpr int32_t kDebugPageArrayRows = 10;
inline constexpr int32_t kDebugPageBufferBytes = 1024;
inline constexpr uint32_t kDebugMissing = 0xFFFFFFFFu;

// The data-structure kinds of commands 12 and 16.
enum DebugDsKind : uint32_t { kDebugList = 0, kDebugMap, kDebugStack, kDebugQueue, kDebugPriority, kDebugGrid };

// Bits of the state command's flags.
enum DebugStateFlag : int32_t {
    kStateInstances = 1 << 0,
    kStateRenderState = 1 << 1,
    kStateSurfaces = 1 << 2,
    kStateGlobals = 1 << 3,
    kStateLocals = 1 << 4,
    kStateSelf = 1 << 5,
    kStateCallStack = 1 << 6,
};

void Debug_WriteValue(DebugReply& out, const CTaggedValue& value);
void Debug_WriteVariableList(DebugReply& out, const CVariableList* list, bool enabled);
void Debug_WriteInstance(DebugReply& out, CLiveInstance* instance);
void Debug_WriteInstanceList(DebugReply& out, bool enabled);
void Debug_WriteDSCounts(DebugReply& out);
void Debug_WritePageHeader(DebugReply& out, int32_t size, int32_t start);
// The page of one data structure by kind (0..5); false for another kind (nothing written).
bool Debug_WriteDsPage(DebugReply& out, uint32_t kind, int32_t index, int32_t start);
void Debug_WriteArrayPage(DebugReply& out, uint64_t handle, int32_t start);
void Debug_WriteBufferPage(DebugReply& out, int32_t index, uint32_t page);
void Debug_WriteCallStack(DebugReply& out, const VM_Context* context, bool enabled);
void Debug_WriteRunningState(DebugReply& out, int32_t flags);
void Debug_WritePausedState(DebugReply& out, int32_t flags);
void Debug_WriteRenderState(DebugReply& out, bool enabled);
void Debug_WriteSurfaceList(DebugReply& out, bool enabled);
// The collected console output (the buffer is emptied) and the pending error (cleared).
void Debug_WriteOutput(DebugReply& out);
void Debug_WritePendingError(DebugReply& out);

// A live instance by id: not marked for removal or gone; ids below 0 never match.
CLiveInstance* Debug_FindInstance(int32_t id);
// The array behind a handle the tool sent back, or null when no live array
// the game can reach has that identity (the handle is never followed blindly).
CSharedArray* Debug_FindArray(uint64_t handle);
