/*
 * Keeps the process-wide table that maps integer handles to buffers. Creating or adopting takes
 * the lowest free slot, growing the table when none is left, and StoreInSlot sets the buffer and
 * its serial together. Lookups and deletion go through IsValidHandle, so negative, too large and
 * emptied handles are turned away alike. The table and the serial counter are plain globals
 * without a lock.
 */
#include "ds/BufferHandles.h"

#include "code/RuntimeError.h"
#include "core/MemoryManager.h"
#include "core/OutOfMemory.h"

namespace {

constexpr int32_t kFirstTableSize = 32;

// Slots hold null when free; the serials run beside them.
struct BufferTable {
    IBuffer** items = nullptr;
    uint64_t* serials = nullptr;
    int32_t count = 0;
};

BufferTable g_Buffers;
// Starts at 1 because serial 0 marks an empty slot.
uint64_t g_NextSerial = 1;

bool IsValidHandle(int32_t handle) {
    return handle >= 0 && handle < g_Buffers.count && g_Buffers.items[handle] != nullptr;
}

// New slots come back zero-filled from the memory manager.
void GrowTable() {
    // The table grows 32, 64, 128 and so on. The limit is INT32_MAX / 8 = 268435455 slots, so
    // 134217728 still passes and the next doubling, 268435456, is fatal. This keeps both byte
    // sizes within 32 bits.
    const int64_t slots = g_Buffers.count == 0 ? kFirstTableSize : int64_t{g_Buffers.count} * 2;
    if (slots > INT32_MAX / static_cast<int64_t>(sizeof(uint64_t))) OutOfMemory_Fatal();
    MM_RESIZE_SLOT(&g_Buffers.items, static_cast<uint32_t>(slots * sizeof(IBuffer*)));
    MM_RESIZE_SLOT(&g_Buffers.serials, static_cast<uint32_t>(slots * sizeof(uint64_t)));
    g_Buffers.count = static_cast<int32_t>(slots);
}

int32_t FirstFreeSlot() {
    for (int32_t handle = 0; handle < g_Buffers.count; ++handle) {
        if (g_Buffers.items[handle] == nullptr) return handle;
    }
    // The old count is the first new slot, so it must be read before GrowTable changes it: a full
    // table of 32 gives handle 32.
    const int32_t handle = g_Buffers.count;
    GrowTable();
    return handle;
}

IBuffer* MakeBuffer(int32_t size, int32_t kind, int32_t alignment) {
    switch (kind) {
        case eBuffer_Fixed:
        case eBuffer_Grow:
        case eBuffer_Wrap:
        case eBuffer_VBuffer: return new Buffer_Standard(size, static_cast<BufferKind>(kind), alignment);
        case eBuffer_Fast: return new Buffer_Fast(size, eBuffer_Fast, alignment);
        default: return nullptr;
    }
}

void StoreInSlot(int32_t handle, IBuffer* buffer) {
    g_Buffers.items[handle] = buffer;
    g_Buffers.serials[handle] = buffer != nullptr ? g_NextSerial++ : 0;
}

}  // namespace

IBuffer* Buffer_Get(int32_t handle) {
    return IsValidHandle(handle) ? g_Buffers.items[handle] : nullptr;
}

int32_t Buffer_Create(int32_t size, int32_t kind, int32_t alignment) {
    // This finds the slot but doesn't reserve it; until StoreInSlot runs, another search would
    // give the same number.
    const int32_t handle = FirstFreeSlot();
    IBuffer* buffer = MakeBuffer(size, kind, alignment);
    if (buffer == nullptr) {
        VM_Error("%s", "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, "
                       "buffer_vbuffer");
        return handle;
    }
    StoreInSlot(handle, buffer);
    return handle;
}

int32_t Buffer_CreateFromMemory(void* data, int32_t size, bool owns) {
    return Buffer_Adopt(new Buffer_Standard(data, size, eBuffer_Fixed, 1, owns));
}

int32_t Buffer_Adopt(IBuffer* buffer) {
    const int32_t handle = FirstFreeSlot();
    StoreInSlot(handle, buffer);
    return handle;
}

void Buffer_Free(int32_t handle) {
    if (!IsValidHandle(handle)) return;
    IBuffer* buffer = g_Buffers.items[handle];
    // The slot is empty before the buffer goes, so nothing can reach it halfway.
    StoreInSlot(handle, nullptr);
    delete buffer;
}

uint64_t Buffer_Serial(int32_t handle) {
    return IsValidHandle(handle) ? g_Buffers.serials[handle] : 0;
}

IBuffer* Buffer_GetIfSame(int32_t handle, uint64_t serial) {
    // Testing for 0 first keeps a serial of 0 from matching an empty or invalid handle, for which
    // Buffer_Serial also gives 0.
    return serial != 0 && Buffer_Serial(handle) == serial ? g_Buffers.items[handle] : nullptr;
}

int32_t Buffer_TableSize() {
    return g_Buffers.count;
}

void Buffer_FreeAll() {
    for (int32_t handle = 0; handle < g_Buffers.count; ++handle) Buffer_Free(handle);
    MemoryManager_FreeBlock(g_Buffers.items);
    MemoryManager_FreeBlock(g_Buffers.serials);
    // Back to the starting state, so a later create grows from 32 again. g_NextSerial is not
    // reset, so serials kept from before match no new buffer.
    g_Buffers = BufferTable{};
}
