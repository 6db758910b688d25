#include "core/MemoryManager.h"

#include "core/Console.h"
#include "core/OutOfMemory.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

std::atomic<int64_t> g_bytesInUse{0};
std::atomic<int64_t> g_liveBlocks{0};

MemBlockHeader* HeaderOf(const void* p) {
    return reinterpret_cast<MemBlockHeader*>(const_cast<char*>(static_cast<const char*>(p)) - sizeof(MemBlockHeader));
}

// Recognition reads the words just before a pointer that may not be ours; for a
// foreign heap block those are the heap's own bookkeeping, so the sanitizer must
// not treat the read as an overflow.
__attribute__((no_sanitize("address"))) uint32_t WordBefore(const void* p, size_t back) {
    uint32_t w;
    std::memcpy(&w, static_cast<const char*>(p) - back, sizeof w);
    return w;
}

__attribute__((no_sanitize("address"))) bool HasGuards(const void* payload) {
    return WordBefore(payload, 12) == kMemGuardWord0 && WordBefore(payload, 8) == kMemGuardWord1;
}

__attribute__((no_sanitize("address"))) bool WasFreed(const void* payload) {
    return WordBefore(payload, 12) == kMemFreedWord && WordBefore(payload, 8) == kMemFreedWord;
}

bool IsManagedBlock(const void* p) {
    if (p == nullptr || reinterpret_cast<uintptr_t>(p) < 4096) return false;
    return HasGuards(p);
}

// The payload start of the block that holds an aligned address, or null.
const char* AlignedBlockStart(const void* p) {
    if (p == nullptr || reinterpret_cast<uintptr_t>(p) < 4096 + kMemAlignedMaxOffset) return nullptr;
    uint32_t mark = WordBefore(p, 4);
    if ((mark & kMemAlignedMark) == 0) return nullptr;
    uint32_t d = mark & ~kMemAlignedMark;
    if (d >= kMemAlignedMaxOffset) return nullptr;
    const char* payload = static_cast<const char*>(p) - d;
    return HasGuards(payload) ? payload : nullptr;
}

// Freed memory stays with the process up to this much instead of going back to
// the system at each free: a room of many instances freed and made again does
// not fault its pages in anew.
constexpr int kKeptFreeBytes = 256 << 20;
// Blocks below this size come from the heap, not from pages mapped for each
// one and unmapped at their free, so a large block freed and made again (a
// model's vertex lists recorded anew, a decoded page) reuses pages already
// faulted in; an aligned region of 128 KiB asks the heap for about twice its
// size. The largest limit the C library accepts; setting any limit also
// stops it from moving the limit by itself.
constexpr int kHeapBlockLimit = 32 << 20;

bool KeepFreedMemory() {
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes);
    mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit);
#endif
    return true;
}

void SetUpHeapOnce() { [[maybe_unused]] static const bool kept = KeepFreedMemory(); }

void* AllocateBlock(uint32_t size, bool clear) {
    SetUpHeapOnce();
    if (size > kMemSizeMask) OutOfMemory_Fatal();
    void* raw = clear ? std::calloc(1, size_t{size} + sizeof(MemBlockHeader)) : std::malloc(size_t{size} + sizeof(MemBlockHeader));
    if (raw == nullptr) OutOfMemory_Fatal();
    auto* header = static_cast<MemBlockHeader*>(raw);
    header->size = size;
    header->guard0 = kMemGuardWord0;
    header->guard1 = kMemGuardWord1;
    header->zero = 0;
    g_bytesInUse.fetch_add(size, std::memory_order_relaxed);
    g_liveBlocks.fetch_add(1, std::memory_order_relaxed);
    return header + 1;
}

void ReleaseBlock(void* payload) {
    MemBlockHeader* header = HeaderOf(payload);
    g_bytesInUse.fetch_sub(header->size & kMemSizeMask, std::memory_order_relaxed);
    g_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    header->guard0 = kMemFreedWord;
    header->guard1 = kMemFreedWord;
    std::free(header);
}

}  // namespace

void* MemoryManager_Allocate(uint32_t size, const char* /*file*/, int /*line*/, bool clear) {
    if (size == 0) return nullptr;
    return AllocateBlock(size, clear);
}

void MemoryManager_FreeBlock(void* p) {
    if (p == nullptr) return;
    if (IsManagedBlock(p)) {
        ReleaseBlock(p);
        return;
    }
    if (AlignedBlockStart(p) != nullptr) return;
    if (reinterpret_cast<uintptr_t>(p) >= 4096 && WasFreed(p)) {
        std::fputs("Fatal Memory Error: block freed twice\n", stderr);
        std::abort();
    }
    std::free(p);
}

bool MemoryManager_IsManaged(const void* p) {
    return IsManagedBlock(p) || AlignedBlockStart(p) != nullptr;
}

void* MemoryManager_Resize(void* p, uint32_t newSize, const char* file, int line, int /*unused*/) {
    if (p == nullptr) return newSize == 0 ? nullptr : AllocateBlock(newSize, true);
    if (IsManagedBlock(p)) {
        uint32_t oldSize = HeaderOf(p)->size & kMemSizeMask;
        if (oldSize >= newSize) return p;
        void* grown = AllocateBlock(newSize, true);
        std::memcpy(grown, p, oldSize);
        ReleaseBlock(p);
        return grown;
    }
    if (AlignedBlockStart(p) != nullptr) return p;
    return nullptr;  // not ours: refused, the memory is left untouched
}

void* MemoryManager_ResizeSlot(void** slot, uint32_t newSize, const char* file, int line) {
    *slot = MemoryManager_Resize(*slot, newSize, file, line);
    return *slot;
}

void MemoryManager_ReportTotal() {
    int64_t bytes = MemoryManager_BytesInUse();
    g_NormalConsole->Output("Total memory used = %d(0x%08lx) bytes\n", static_cast<int>(bytes),
                            static_cast<unsigned long>(bytes));
}

void* MemoryManager_AllocateAligned(uint32_t size, uint32_t alignment, const char* file, int line) {
    if (alignment < 16) alignment = 16;
    if (alignment > 4096 || (alignment & (alignment - 1)) != 0) OutOfMemory_Fatal();
    if (size > kMemSizeMask - alignment - 4) OutOfMemory_Fatal();
    char* payload = static_cast<char*>(AllocateBlock(size + alignment + 4, false));
    uintptr_t first = reinterpret_cast<uintptr_t>(payload) + 4;
    uintptr_t aligned = (first + alignment - 1) & ~uintptr_t{alignment - 1};
    uint32_t offset = static_cast<uint32_t>(aligned - reinterpret_cast<uintptr_t>(payload));
    uint32_t mark = kMemAlignedMark | offset;
    std::memcpy(reinterpret_cast<char*>(aligned) - 4, &mark, sizeof mark);
    return reinterpret_cast<void*>(aligned);
}

void MemoryManager_FreeAligned(void* p) {
    if (p == nullptr) return;
    const char* start = AlignedBlockStart(p);
    if (start != nullptr) ReleaseBlock(const_cast<char*>(start));
}

void* MemoryManager_AllocateRegion(size_t size, size_t alignment) {
    SetUpHeapOnce();
    constexpr size_t kLargestAlignment = size_t{1} << 30;
    if (alignment < sizeof(void*) || alignment > kLargestAlignment || (alignment & (alignment - 1)) != 0) {
        OutOfMemory_Fatal();
    }
    if (size == 0 || size > kMemSizeMask) OutOfMemory_Fatal();
    void* region = nullptr;
    if (posix_memalign(&region, alignment, size) != 0 || region == nullptr) OutOfMemory_Fatal();
    g_bytesInUse.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed);
    g_liveBlocks.fetch_add(1, std::memory_order_relaxed);
    return region;
}

void MemoryManager_FreeRegion(void* p, size_t size) {
    if (p == nullptr) return;
    g_bytesInUse.fetch_sub(static_cast<int64_t>(size), std::memory_order_relaxed);
    g_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    std::free(p);
}

int64_t MemoryManager_BytesInUse() { return g_bytesInUse.load(std::memory_order_relaxed); }
int64_t MemoryManager_LiveBlocks() { return g_liveBlocks.load(std::memory_order_relaxed); }

void* Code_AllocMemory(uint32_t size) { return MemoryManager_Allocate(size, __FILE__, __LINE__, false); }
void Code_FreeMemory(void* p) { MemoryManager_FreeBlock(p); }
void VM_FreeMemory(void* p) { MemoryManager_FreeBlock(p); }

// Every C++ allocation of the process goes through the memory manager, so the
// standard containers are accounted like the runner's own blocks.
namespace {
uint32_t NewSize(std::size_t size) {
    if (size > kMemSizeMask) OutOfMemory_Fatal();
    return size == 0 ? 1 : static_cast<uint32_t>(size);
}
}  // namespace

void* operator new(std::size_t size) { return AllocateBlock(NewSize(size), false); }
void* operator new[](std::size_t size) { return AllocateBlock(NewSize(size), false); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateBlock(NewSize(size), false); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateBlock(NewSize(size), false); }
void operator delete(void* p) noexcept { MemoryManager_FreeBlock(p); }
void operator delete[](void* p) noexcept { MemoryManager_FreeBlock(p); }
void operator delete(void* p, std::size_t) noexcept { MemoryManager_FreeBlock(p); }
void operator delete[](void* p, std::size_t) noexcept { MemoryManager_FreeBlock(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { MemoryManager_FreeBlock(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { MemoryManager_FreeBlock(p); }

void* operator new(std::size_t size, std::align_val_t al) {
    return MemoryManager_AllocateAligned(NewSize(size), static_cast<uint32_t>(al), __FILE__, __LINE__);
}
void* operator new[](std::size_t size, std::align_val_t al) {
    return MemoryManager_AllocateAligned(NewSize(size), static_cast<uint32_t>(al), __FILE__, __LINE__);
}
void operator delete(void* p, std::align_val_t) noexcept { MemoryManager_FreeAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { MemoryManager_FreeAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { MemoryManager_FreeAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { MemoryManager_FreeAligned(p); }
