// The runner's memory manager: every block carries a 16-byte header with two
// guard words so the manager can recognise its own blocks, and the manager keeps
// process-wide totals of the bytes and blocks in use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct MemBlockHeader {
    uint32_t size;    // payload size; the top bit is ignored when read back
    uint32_t guard0;  // kMemGuardWord0 while the block is live
    uint32_t guard1;  // kMemGuardWord1 while the block is live
    uint32_t zero;
};
static_assert(sizeof(MemBlockHeader) == 16);

// The bits of a header's size word that hold the payload size.
inline constexpr uint32_t kMemSizeMask = 0x7FFFFFFFu;
inline constexpr uint32_t kMemGuardWord0 = 0xDEADC0DEu;
inline constexpr uint32_t kMemGuardWord1 = 0xBAADB00Bu;
// Written over the guard words when a block is freed, so a second free of the
// same pointer is recognised instead of being taken for a live block.
inline constexpr uint32_t kMemFreedWord = 0xFEEEFEEEu;
// Marks the word before an aligned address: top bit set, low bits the offset back
// to the payload start of the block that holds it.
inline constexpr uint32_t kMemAlignedMark = 0x80000000u;
inline constexpr uint32_t kMemAlignedMaxOffset = 0x2000u;

void* MemoryManager_Allocate(uint32_t size, const char* file, int line, bool clear);
void MemoryManager_FreeBlock(void* p);
bool MemoryManager_IsManaged(const void* p);
void* MemoryManager_Resize(void* p, uint32_t newSize, const char* file, int line, int unused = 0);
void* MemoryManager_ResizeSlot(void** slot, uint32_t newSize, const char* file, int line);
// The payload size of a block (0 for null). Inline: arrays ask it as they grow
// cell by cell.
inline uint32_t MemoryManager_BlockSize(const void* p) {
    if (p == nullptr) return 0;
    MemBlockHeader header;
    std::memcpy(&header, static_cast<const char*>(p) - sizeof header, sizeof header);
    return header.size & kMemSizeMask;
}
void MemoryManager_ReportTotal();

// An aligned allocation: the returned address is a multiple of `alignment`
// (a power of two up to 4096) inside a managed block, with the back-offset word
// before it. Released only through MemoryManager_FreeAligned.
void* MemoryManager_AllocateAligned(uint32_t size, uint32_t alignment, const char* file, int line);
void MemoryManager_FreeAligned(void* p);

// A region whose start is a multiple of a large power of two (up to 1 GiB),
// for memory that finds its region by masking an address. It carries no header
// (the bytes before it are not the manager's); it counts in the totals as one
// block of `size` bytes and is released only through MemoryManager_FreeRegion
// with the same size.
void* MemoryManager_AllocateRegion(size_t size, size_t alignment);
void MemoryManager_FreeRegion(void* p, size_t size);

// Totals (payload bytes and blocks currently live).
int64_t MemoryManager_BytesInUse();
int64_t MemoryManager_LiveBlocks();

// Entries handed to compiled game code and used by the value operations.
void* Code_AllocMemory(uint32_t size);
void Code_FreeMemory(void* p);
void VM_FreeMemory(void* p);

// Typed convenience for slots holding typed pointers.
template <class T>
T* MemoryManager_ResizeSlot(T** slot, uint32_t newSize, const char* file, int line) {
    return static_cast<T*>(MemoryManager_ResizeSlot(reinterpret_cast<void**>(slot), newSize, file, line));
}

#define MM_ALLOC(size, clear) MemoryManager_Allocate((size), __FILE__, __LINE__, (clear))
#define MM_RESIZE(p, size) MemoryManager_Resize((p), (size), __FILE__, __LINE__)
#define MM_RESIZE_SLOT(slot, size) MemoryManager_ResizeSlot((slot), (size), __FILE__, __LINE__)
