#include "code/ScriptArguments.h"

#include "core/MemoryManager.h"

#include <cstring>

namespace {

constexpr int32_t kChunkSlots = kScriptArgumentWindowsPerChunk * kScriptArgumentSlots;
constexpr uint32_t kChunkBytes = uint32_t{kChunkSlots} * uint32_t{sizeof(CTaggedValue)};
constexpr uint32_t kWindowBytes = uint32_t{kScriptArgumentSlots} * uint32_t{sizeof(CTaggedValue)};

// Zero-filled cells are reals of value 0.
CTaggedValue g_firstChunk[kChunkSlots] = {};

// The chunk table, made with the first chunk beyond the process's own.
void EnsureChunkRoom() {
    ScriptArgumentWindows& table = g_ScriptArgumentWindows;
    if (table.chunkCount == 0) table.chunkCount = 1;
    if (table.chunks != nullptr && table.chunkCount < table.chunkCapacity) return;
    const int32_t capacity = table.chunkCapacity > 0 ? table.chunkCapacity * 2 : 16;
    auto* grown = static_cast<CTaggedValue**>(MM_ALLOC(static_cast<uint32_t>(capacity) * uint32_t{sizeof(CTaggedValue*)}, false));
    grown[0] = g_firstChunk;
    for (int32_t i = 1; i < table.chunkCount; ++i) grown[i] = table.chunks[i];
    MemoryManager_FreeBlock(table.chunks);
    table.chunks = grown;
    table.chunkCapacity = capacity;
}

CTaggedValue* ChunkOf(int32_t depth) {
    const int32_t chunk = depth / kScriptArgumentWindowsPerChunk;
    return chunk == 0 ? g_firstChunk : g_ScriptArgumentWindows.chunks[chunk];
}

}  // namespace

CTaggedValue* g_ScriptArguments = g_firstChunk;
int32_t g_ScriptArgumentCount = 0;
int32_t g_ScriptArgumentExtent = kScriptArgumentSlots;
ScriptArgumentWindows g_ScriptArgumentWindows{nullptr, 0, 0, 0, g_firstChunk, g_firstChunk + kChunkSlots};

CTaggedValue* ScriptArguments_NextChunk() {
    ScriptArgumentWindows& table = g_ScriptArgumentWindows;
    // The window about to run is the first of chunk `next`.
    const int32_t next = (table.depth + 1) / kScriptArgumentWindowsPerChunk;
    if (next >= table.chunkCount || table.chunks == nullptr) {
        EnsureChunkRoom();
        // Cleared: zero bytes are the real 0.
        table.chunks[table.chunkCount++] = static_cast<CTaggedValue*>(MM_ALLOC(kChunkBytes, true));
    }
    table.chunkBegin = table.chunks[next];
    table.chunkEnd = table.chunkBegin + kChunkSlots;
    return table.chunkBegin;
}

CTaggedValue* ScriptArguments_PreviousChunk() {
    ScriptArgumentWindows& table = g_ScriptArgumentWindows;
    // Called with the depth already lowered: the window about to run again.
    table.chunkBegin = ChunkOf(table.depth);
    table.chunkEnd = table.chunkBegin + kChunkSlots;
    return table.chunkEnd - kScriptArgumentSlots;
}

CTaggedValue* ScriptArguments_Window(int32_t depth) {
    return ChunkOf(depth) + (depth % kScriptArgumentWindowsPerChunk) * kScriptArgumentSlots;
}

void ScriptArguments_LeaveWindowsTo(int32_t depth) {
    ScriptArgumentWindows& table = g_ScriptArgumentWindows;
    if (table.depth <= depth) return;
    while (table.depth > depth) {
        CTaggedValue* window = g_ScriptArguments;
        for (int32_t i = 0; i < kScriptArgumentSlots; ++i) TaggedValue_Release(&window[i]);
        std::memset(static_cast<void*>(window), 0, kWindowBytes);
        ScriptArguments_LeaveWindow();
    }
    g_ScriptArgumentExtent = kScriptArgumentSlots;
}

void ScriptArguments_FreeWindows() {
    ScriptArgumentWindows& table = g_ScriptArgumentWindows;
    ScriptArguments_LeaveWindowsTo(0);
    for (int32_t i = 1; i < table.chunkCount; ++i) MemoryManager_FreeBlock(table.chunks[i]);
    MemoryManager_FreeBlock(table.chunks);
    table = ScriptArgumentWindows{nullptr, 0, 0, 0, g_firstChunk, g_firstChunk + kChunkSlots};
    g_ScriptArguments = g_firstChunk;
}
