#include "code/ScriptArguments.h"

#include "core/MemoryManager.h"

#include <cstring>

// What a move left behind: the window moved and the block it lay in.
struct ScriptArgumentMove {
    CTaggedValue* from;
    CTaggedValue* begin;
    CTaggedValue* end;
    int32_t beginDepth;
};

namespace {

constexpr int32_t kBlockSlots = kScriptArgumentWindowsPerBlock * kScriptArgumentWindowValues;
constexpr uint32_t kBlockBytes = uint32_t{kBlockSlots} * uint32_t{sizeof(CTaggedValue)};
constexpr uint32_t kWindowBytes = uint32_t{kScriptArgumentSlots} * uint32_t{sizeof(CTaggedValue)};
// A window whole: its slots, its count and its extent.
constexpr uint32_t kWholeWindowBytes = uint32_t{kScriptArgumentWindowValues} * uint32_t{sizeof(CTaggedValue)};

// Zero-filled cells are reals of value 0.
CTaggedValue g_firstBlock[kBlockSlots] = {};

// Moves a window's slots (and its count and extent) to another window, which
// held the real 0, and clears the first; an array a slot owns is owned by its
// new slot.
void MoveWindow(CTaggedValue* from, CTaggedValue* to) {
    std::memcpy(static_cast<void*>(to), from, kWholeWindowBytes);
    std::memset(static_cast<void*>(from), 0, kWholeWindowBytes);
    for (int32_t i = 0; i < kScriptArgumentSlots; ++i)
        if (to[i].Kind() == KIND_ARRAY && to[i].arr != nullptr && to[i].arr->owner == &from[i]) to[i].arr->owner = &to[i];
}

// The block of the next move, made the first time a move needs it.
CTaggedValue* NextBlock() {
    ScriptArgumentWindows& table = g_ScriptArgumentWindows;
    if (table.moves == table.blockCount) {
        auto* blocks = static_cast<CTaggedValue**>(
            MM_ALLOC(static_cast<uint32_t>(table.blockCount + 1) * uint32_t{sizeof(CTaggedValue*)}, false));
        for (int32_t i = 0; i < table.blockCount; ++i) blocks[i] = table.blocks[i];
        MemoryManager_FreeBlock(table.blocks);
        table.blocks = blocks;
        // Cleared: zero bytes are the real 0.
        table.blocks[table.blockCount++] = static_cast<CTaggedValue*>(MM_ALLOC(kBlockBytes, true));
    }
    if (table.moves == table.moveCapacity) {
        const int32_t capacity = table.moveCapacity > 0 ? table.moveCapacity * 2 : 4;
        auto* moved = static_cast<ScriptArgumentMove*>(
            MM_ALLOC(static_cast<uint32_t>(capacity) * uint32_t{sizeof(ScriptArgumentMove)}, false));
        for (int32_t i = 0; i < table.moves; ++i) moved[i] = table.moved[i];
        MemoryManager_FreeBlock(table.moved);
        table.moved = moved;
        table.moveCapacity = capacity;
    }
    return table.blocks[table.moves];
}

// The running window, the first of the innermost move's block, goes back
// where it was.
void MoveBack() {
    ScriptArgumentWindows& table = g_ScriptArgumentWindows;
    const ScriptArgumentMove move = table.moved[--table.moves];
    MoveWindow(g_ScriptArguments, move.from);
    g_ScriptArguments = move.from;
    table.begin = move.begin;
    table.end = move.end;
    table.beginDepth = move.beginDepth;
}

// Leaves the running window, releasing what its slots hold.
void ReleaseAndLeave() {
    CTaggedValue* window = g_ScriptArguments;
    for (int32_t i = 0; i < kScriptArgumentSlots; ++i) TaggedValue_Release(&window[i]);
    std::memset(static_cast<void*>(window), 0, kWindowBytes);
    ScriptArguments_LeaveWindow(window);
}

}  // namespace

CTaggedValue* g_ScriptArguments = g_firstBlock;

namespace {
// Window 0 starts as if anything may have written its slots.
const bool g_firstWindowStateSet = [] {
    ScriptArguments_SetStateOf(g_firstBlock, {0, kScriptArgumentSlots});
    return true;
}();
}  // namespace
ScriptArgumentWindows g_ScriptArgumentWindows{g_firstBlock, g_firstBlock + kBlockSlots, 0, 0, 0, nullptr, nullptr, 0};

CTaggedValue* ScriptArguments_Window(int32_t depth) {
    const ScriptArgumentWindows& table = g_ScriptArgumentWindows;
    if (depth >= table.beginDepth) return table.begin + (depth - table.beginDepth) * kScriptArgumentWindowValues;
    // A moved window lives in the block it moved to: the blocks before hold
    // the depths below it.
    for (int32_t i = table.moves - 1; i >= 0; --i) {
        const ScriptArgumentMove& move = table.moved[i];
        if (depth >= move.beginDepth) return move.begin + (depth - move.beginDepth) * kScriptArgumentWindowValues;
    }
    return table.begin;  // (not reached: depth 0 lies in the process's block)
}

void ScriptArguments_MoveRunningWindow() {
    ScriptArgumentWindows& table = g_ScriptArgumentWindows;
    const int32_t depth = ScriptArguments_Depth();
    CTaggedValue* block = NextBlock();
    table.moved[table.moves++] = {g_ScriptArguments, table.begin, table.end, table.beginDepth};
    MoveWindow(g_ScriptArguments, block);
    g_ScriptArguments = block;
    table.begin = block;
    table.end = block + kBlockSlots;
    table.beginDepth = depth;
}

void ScriptArguments_LeaveRun(ScriptArgumentRun run) {
    ScriptArgumentWindows& table = g_ScriptArgumentWindows;
    // Each block the run moved to is left down to its first window, which goes
    // back; then the block it started in, down to its first window.
    while (table.moves > run.moves) {
        while (g_ScriptArguments != table.begin) ReleaseAndLeave();
        MoveBack();
    }
    while (g_ScriptArguments != run.window) ReleaseAndLeave();
    ScriptArguments_SetExtent(kScriptArgumentSlots);
}

void ScriptArguments_LeaveWindowsTo(int32_t depth) {
    ScriptArgumentWindows& table = g_ScriptArgumentWindows;
    if (ScriptArguments_Depth() <= depth) return;
    while (ScriptArguments_Depth() > depth) {
        // The first window of a moved run's block goes back first.
        if (g_ScriptArguments == table.begin && table.moves > 0) MoveBack();
        ReleaseAndLeave();
    }
    ScriptArguments_SetExtent(kScriptArgumentSlots);
}

void ScriptArguments_FreeWindows() {
    ScriptArgumentWindows& table = g_ScriptArgumentWindows;
    ScriptArguments_LeaveWindowsTo(0);
    while (table.moves > 0) MoveBack();
    for (int32_t i = 0; i < table.blockCount; ++i) MemoryManager_FreeBlock(table.blocks[i]);
    MemoryManager_FreeBlock(table.blocks);
    MemoryManager_FreeBlock(table.moved);
    table = ScriptArgumentWindows{g_firstBlock, g_firstBlock + kBlockSlots, 0, 0, 0, nullptr, nullptr, 0};
    g_ScriptArguments = g_firstBlock;
}
