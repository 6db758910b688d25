/*
 * Tests the allocator behind the game's own entry points and behind global new and delete. A
 * managed block is recognised by guard words in a header just before its payload, or, for an
 * aligned address inside a block, by a marked offset leading back to that payload. The running
 * totals belong to the whole process, so tests read them first and compare differences. Since
 * ordinary C++ allocations are counted too, where a snapshot is taken matters. Some tests write
 * headers or marks by hand to reach the paths for damaged and foreign pointers.
 */
#include "core/Console.h"
#include "core/MemoryManager.h"

#include "gtest/gtest.h"
#include "support/CapturingConsole.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/resource.h>

namespace {

// A snapshot of both running totals, to be compared with a later reading.
struct Totals {
    int64_t bytes;
    int64_t blocks;
};

Totals ReadTotals() { return {MemoryManager_BytesInUse(), MemoryManager_LiveBlocks()}; }

bool AllBytesAre(const void* p, size_t n, unsigned char value) {
    const auto* bytes = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
        if (bytes[i] != value) return false;
    }
    return true;
}

// The header ends where the payload begins, so stepping back one header finds it. This holds only
// for the start of a payload, not for an aligned address inside one.
MemBlockHeader* HeaderOf(void* payload) { return static_cast<MemBlockHeader*>(payload) - 1; }

// A request for no bytes gives null whether or not clearing is asked for, and leaves no block to
// free.
TEST(MemoryManagerTest, AllocateOfSizeZeroIsNullAndCountsNothing) {
    Totals before = ReadTotals();
    EXPECT_EQ(MemoryManager_Allocate(0, __FILE__, __LINE__, true), nullptr);
    EXPECT_EQ(MemoryManager_Allocate(0, __FILE__, __LINE__, false), nullptr);
    EXPECT_EQ(Code_AllocMemory(0), nullptr);
    EXPECT_EQ(MemoryManager_BytesInUse(), before.bytes);
    EXPECT_EQ(MemoryManager_LiveBlocks(), before.blocks);
}

TEST(MemoryManagerTest, ClearedBlockIsZeroAndCountersReturnAfterFree) {
    Totals before = ReadTotals();
    void* p = MM_ALLOC(100, true);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AllBytesAre(p, 100, 0));
    EXPECT_EQ(MemoryManager_BlockSize(p), 100u);
    EXPECT_TRUE(MemoryManager_IsManaged(p));
    EXPECT_EQ(HeaderOf(p)->guard0, kMemGuardWord0);
    EXPECT_EQ(HeaderOf(p)->guard1, kMemGuardWord1);
    // The byte total grows by the requested 100 alone; the header is not counted.
    EXPECT_EQ(MemoryManager_BytesInUse(), before.bytes + 100);
    EXPECT_EQ(MemoryManager_LiveBlocks(), before.blocks + 1);

    MemoryManager_FreeBlock(p);
    EXPECT_EQ(MemoryManager_BytesInUse(), before.bytes);
    EXPECT_EQ(MemoryManager_LiveBlocks(), before.blocks);
}

// Both release functions accept a block from the same allocation entry. 24 + 8 = 32 bytes are
// counted, and both frees together must take them off again.
TEST(MemoryManagerTest, CodeEntriesAllocateAndFreeManagedBlocks) {
    Totals before = ReadTotals();
    void* a = Code_AllocMemory(24);
    void* b = Code_AllocMemory(8);
    EXPECT_TRUE(MemoryManager_IsManaged(a));
    EXPECT_EQ(MemoryManager_BlockSize(a), 24u);
    EXPECT_EQ(MemoryManager_BytesInUse(), before.bytes + 32);
    Code_FreeMemory(a);
    VM_FreeMemory(b);
    EXPECT_EQ(MemoryManager_BytesInUse(), before.bytes);
    EXPECT_EQ(MemoryManager_LiveBlocks(), before.blocks);
}

TEST(MemoryManagerTest, NullIsNotManagedAndFreeOfNullDoesNothing) {
    Totals before = ReadTotals();
    EXPECT_FALSE(MemoryManager_IsManaged(nullptr));
    EXPECT_EQ(MemoryManager_BlockSize(nullptr), 0u);
    MemoryManager_FreeBlock(nullptr);
    EXPECT_EQ(MemoryManager_BytesInUse(), before.bytes);
    EXPECT_EQ(MemoryManager_LiveBlocks(), before.blocks);
}

// Resizing to the block's size or below never shrinks, frees or moves it.
class MemoryManagerNoShrinkTest : public testing::TestWithParam<uint32_t> {};

// The recorded size stays 16 even for a request of 1 or 0, so a resize to zero is not a way to
// free a block. The distinct byte values 0xA0 to 0xAF would reveal a moved or overwritten byte.
TEST_P(MemoryManagerNoShrinkTest, ResizeNotAboveRecordedSizeReturnsTheSameBlock) {
    auto* p = static_cast<unsigned char*>(MM_ALLOC(16, false));
    for (int i = 0; i < 16; ++i) p[i] = static_cast<unsigned char>(0xA0 + i);
    Totals before = ReadTotals();

    EXPECT_EQ(MM_RESIZE(p, GetParam()), p);

    EXPECT_EQ(MemoryManager_BlockSize(p), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0xA0 + i) << "byte " << i;
    EXPECT_EQ(MemoryManager_BytesInUse(), before.bytes);
    EXPECT_EQ(MemoryManager_LiveBlocks(), before.blocks);
    MemoryManager_FreeBlock(p);
}

INSTANTIATE_TEST_SUITE_P(SmallerEqualAndZero, MemoryManagerNoShrinkTest, testing::Values(0u, 1u, 15u, 16u));

// Growing from 8 to 20 bytes makes a new block, copies 8 bytes and clears the other 12. The old
// block is freed by the call, so the block count stays the same and the byte total rises by 12.
// The old pointer may only be compared afterwards, not read.
TEST(MemoryManagerTest, GrowingResizeCopiesOldBytesAndZeroFillsTheRest) {
    auto* p = static_cast<unsigned char*>(MM_ALLOC(8, false));
    std::memset(p, 0x5A, 8);
    Totals before = ReadTotals();

    auto* grown = static_cast<unsigned char*>(MM_RESIZE(p, 20));

    ASSERT_NE(grown, nullptr);
    EXPECT_NE(grown, p);
    EXPECT_TRUE(AllBytesAre(grown, 8, 0x5A));
    EXPECT_TRUE(AllBytesAre(grown + 8, 12, 0));
    EXPECT_EQ(MemoryManager_BlockSize(grown), 20u);
    EXPECT_EQ(MemoryManager_BytesInUse(), before.bytes + 12);
    EXPECT_EQ(MemoryManager_LiveBlocks(), before.blocks);
    MemoryManager_FreeBlock(grown);
}

// With no block to start from, a resize acts as a cleared allocation, and size zero again gives
// null.
TEST(MemoryManagerTest, ResizeOfNull) {
    Totals before = ReadTotals();
    EXPECT_EQ(MM_RESIZE(nullptr, 0), nullptr);
    EXPECT_EQ(MemoryManager_BytesInUse(), before.bytes);

    void* p = MM_RESIZE(nullptr, 5);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(MemoryManager_IsManaged(p));
    EXPECT_EQ(MemoryManager_BlockSize(p), 5u);
    EXPECT_TRUE(AllBytesAre(p, 5, 0));
    EXPECT_EQ(MemoryManager_BytesInUse(), before.bytes + 5);
    EXPECT_EQ(MemoryManager_LiveBlocks(), before.blocks + 1);
    MemoryManager_FreeBlock(p);
}

// The slot form writes its result back through the address it is given, so the caller's pointer
// follows the block when it moves.
TEST(MemoryManagerTest, ResizeSlotStoresTheResultInTheSlot) {
    void* slot = nullptr;
    void* first = MM_RESIZE_SLOT(&slot, 4);
    EXPECT_EQ(slot, first);
    EXPECT_EQ(MemoryManager_BlockSize(slot), 4u);
    void* second = MM_RESIZE_SLOT(&slot, 64);
    EXPECT_EQ(slot, second);
    EXPECT_EQ(MemoryManager_BlockSize(slot), 64u);
    MemoryManager_FreeBlock(slot);
}

TEST(MemoryManagerTest, ForeignHeapPointerIsFreedThroughTheHeapWithoutCounting) {
    // malloc bypasses the manager, so this pointer has no header in front of it and was never
    // counted.
    void* foreign = std::malloc(64);
    ASSERT_NE(foreign, nullptr);
    EXPECT_FALSE(MemoryManager_IsManaged(foreign));
    Totals before = ReadTotals();

    // A leak or a bad free here is reported by the address sanitizer.
    MemoryManager_FreeBlock(foreign);

    EXPECT_EQ(MemoryManager_BytesInUse(), before.bytes);
    EXPECT_EQ(MemoryManager_LiveBlocks(), before.blocks);
}

TEST(MemoryManagerTest, ResizeOfForeignPointerIsRefusedAndLeavesItsBytes) {
    auto* foreign = static_cast<unsigned char*>(std::malloc(32));
    std::memset(foreign, 0xC3, 32);
    Totals before = ReadTotals();

    EXPECT_EQ(MM_RESIZE(foreign, 64), nullptr);
    // The slot is a copy, because a refused resize stores null in it. The original pointer is
    // still needed to check the bytes and to free them.
    void* slot = foreign;
    EXPECT_EQ(MM_RESIZE_SLOT(&slot, 64), nullptr);
    EXPECT_EQ(slot, nullptr);

    EXPECT_TRUE(AllBytesAre(foreign, 32, 0xC3));
    EXPECT_EQ(MemoryManager_BytesInUse(), before.bytes);
    EXPECT_EQ(MemoryManager_LiveBlocks(), before.blocks);
    std::free(foreign);
}

// Both guard words must match. With one changed, a real block is refused by resize exactly as a
// heap pointer would be, and its contents stay as they were.
TEST(MemoryManagerTest, BlockWithDamagedGuardIsTreatedAsForeign) {
    auto* p = static_cast<unsigned char*>(MM_ALLOC(16, true));
    MemBlockHeader* header = HeaderOf(p);
    header->guard1 = 0x12345678u;

    EXPECT_FALSE(MemoryManager_IsManaged(p));
    EXPECT_EQ(MM_RESIZE(p, 64), nullptr);
    EXPECT_TRUE(AllBytesAre(p, 16, 0));

    // The guard has to be restored before the free; otherwise the block would be taken for a
    // foreign one, and neither found by its header nor taken off the totals.
    header->guard1 = kMemGuardWord1;
    MemoryManager_FreeBlock(p);
}

// An aligned address p inside a managed block: the word at p - 4 is
// 0x80000000 | d and the block's payload starts at p - d.
unsigned char* MarkAlignedAddress(unsigned char* payload, uint32_t offset) {
    // The mark occupies the four bytes before the returned address, so the offset must be at least
    // 4 for it to fall inside the payload.
    uint32_t mark = kMemAlignedMark | offset;
    std::memcpy(payload + offset - 4, &mark, sizeof mark);
    return payload + offset;
}

// Offset 32 puts the mark at payload bytes 28 to 31. Freeing through the aligned address does
// nothing, and resizing returns it unchanged for any of the sizes, even 100000, which is far
// beyond the block. Only the payload pointer releases the memory.
TEST(MemoryManagerTest, HandMadeAlignedAddressIsManagedButNeverFreedOrMoved) {
    auto* payload = static_cast<unsigned char*>(MM_ALLOC(128, true));
    unsigned char* aligned = MarkAlignedAddress(payload, 32);
    Totals before = ReadTotals();

    EXPECT_TRUE(MemoryManager_IsManaged(aligned));
    MemoryManager_FreeBlock(aligned);
    for (uint32_t size : {0u, 1u, 96u, 100000u}) {
        EXPECT_EQ(MM_RESIZE(aligned, size), aligned) << "size " << size;
    }
    EXPECT_EQ(MemoryManager_BytesInUse(), before.bytes);
    EXPECT_EQ(MemoryManager_LiveBlocks(), before.blocks);
    EXPECT_TRUE(MemoryManager_IsManaged(payload));

    MemoryManager_FreeBlock(payload);
}

TEST(MemoryManagerTest, AlignedMarkThatDoesNotLeadToAHeaderIsNotManaged) {
    auto* payload = static_cast<unsigned char*>(MM_ALLOC(0x40, true));
    // Back-offset 8 from payload + 32 lands 24 bytes into the payload: no guard words there.
    unsigned char* wrongOffset = payload + 32;
    uint32_t mark = kMemAlignedMark | 8u;
    std::memcpy(wrongOffset - 4, &mark, sizeof mark);
    EXPECT_FALSE(MemoryManager_IsManaged(wrongOffset));
    EXPECT_EQ(MM_RESIZE(wrongOffset, 4), nullptr);

    // Offsets of 0x2000 and above are never aligned addresses.
    unsigned char* tooFar = payload + 48;
    // Uses the limit itself, the smallest offset that has to be refused.
    mark = kMemAlignedMark | kMemAlignedMaxOffset;
    std::memcpy(tooFar - 4, &mark, sizeof mark);
    EXPECT_FALSE(MemoryManager_IsManaged(tooFar));

    // Without the top bit the word is no mark at all.
    unsigned char* unmarked = payload + 16;
    // 16 is the true distance back to the payload, so only the missing top bit keeps this address
    // from being recognised.
    uint32_t plainOffset = 16;
    std::memcpy(unmarked - 4, &plainOffset, sizeof plainOffset);
    EXPECT_FALSE(MemoryManager_IsManaged(unmarked));

    MemoryManager_FreeBlock(payload);
}

class MemoryManagerAlignedTest : public testing::TestWithParam<uint32_t> {};

// Checks the address, then the mark before it, then how the ordinary calls treat it. Free and
// resize leave an aligned address alone, so it has to be released with the matching aligned free,
// which brings both totals back.
TEST_P(MemoryManagerAlignedTest, AllocateAlignedGivesARecognisedAlignedAddress) {
    const uint32_t alignment = GetParam();
    Totals before = ReadTotals();

    auto* p = static_cast<unsigned char*>(MemoryManager_AllocateAligned(100, alignment, __FILE__, __LINE__));

    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
    uint32_t mark;
    std::memcpy(&mark, p - 4, sizeof mark);
    EXPECT_NE(mark & kMemAlignedMark, 0u);
    EXPECT_LT(mark & ~kMemAlignedMark, kMemAlignedMaxOffset);
    EXPECT_TRUE(MemoryManager_IsManaged(p));
    EXPECT_EQ(MemoryManager_LiveBlocks(), before.blocks + 1);
    // At least 100 bytes, not exactly 100, because the room needed to reach the alignment may be
    // counted as well.
    EXPECT_GE(MemoryManager_BytesInUse(), before.bytes + 100);
    std::memset(p, 0x77, 100);  // the whole requested size is usable

    Totals allocated = ReadTotals();
    MemoryManager_FreeBlock(p);  // an aligned address is left alone
    EXPECT_EQ(MemoryManager_LiveBlocks(), allocated.blocks);
    EXPECT_EQ(MM_RESIZE(p, 4096), p);

    MemoryManager_FreeAligned(p);
    EXPECT_EQ(MemoryManager_BytesInUse(), before.bytes);
    EXPECT_EQ(MemoryManager_LiveBlocks(), before.blocks);
}

INSTANTIATE_TEST_SUITE_P(Alignments, MemoryManagerAlignedTest, testing::Values(16u, 64u, 256u, 4096u));

// Regions at large alignments count as one block of their size while they live.
TEST(MemoryManagerTest, RegionsStartAtTheirAlignmentAndAreCounted) {
    for (const size_t alignment : {size_t{4096}, size_t{128} * 1024, size_t{1} << 20}) {
        SCOPED_TRACE(alignment);
        // Just under the alignment: 4096 gives 4032 bytes.
        const size_t size = alignment - 64;
        // Read after the trace message is set up, since that may allocate through the manager and
        // stays alive until the end of the pass.
        Totals before = ReadTotals();
        auto* region = static_cast<unsigned char*>(MemoryManager_AllocateRegion(size, alignment));
        // Read before any assertion, so that memory used by the test framework cannot enter the
        // comparison.
        Totals allocated = ReadTotals();
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(region) % alignment, 0u);
        EXPECT_EQ(allocated.blocks, before.blocks + 1);
        EXPECT_EQ(allocated.bytes, before.bytes + static_cast<int64_t>(size));
        region[0] = 1;
        region[size - 1] = 2;  // the whole size is usable
        // The size is passed in again and must be the one the region was made with.
        MemoryManager_FreeRegion(region, size);
        Totals after = ReadTotals();
        EXPECT_EQ(after.blocks, before.blocks);
        EXPECT_EQ(after.bytes, before.bytes);
    }
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro, while Clang is asked through __has_feature.
// That question sits in a nested condition because a compiler lacking the feature test could not
// parse it.
#define TRV2_FOREIGN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRV2_FOREIGN_HEAP 1
#endif
#endif

// Counts page faults served without disk access. RUSAGE_THREAD is specific to Linux and leaves out
// the faults of other threads, which would disturb the measurement.
long MinorFaultsOfThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Pages faulted in while a block of `size` bytes is made, filled and freed.
long FaultsOfFilledBlock(uint32_t size) {
    const long before = MinorFaultsOfThisThread();
    void* p = MM_ALLOC(size, false);
    // Fresh pages are normally faulted in on first touch, so the block must be written over its
    // full length for the count to mean anything.
    std::memset(p, 0x5A, size);
    MemoryManager_FreeBlock(p);
    return MinorFaultsOfThisThread() - before;
}

// Large blocks made again after a free reuse the pages of the freed one: a
// block mapped anew for each allocation faults in every one of its pages.
TEST(MemoryManagerTest, LargeBlocksFreedAndMadeAgainReuseTheirPages) {
#ifdef TRV2_FOREIGN_HEAP
    GTEST_SKIP() << "the sanitizer's allocator keeps freed blocks in quarantine";
#endif
    for (const uint32_t size : {2u << 20, 5u << 20, 24u << 20}) {
        // The first round may fault in every page and its result is dropped; only the second shows
        // whether the pages were kept.
        FaultsOfFilledBlock(size);
        // Counted in pages of 4096 bytes. 2 MiB is 512 pages, so the second round must stay below
        // 512 / 16 = 32 faults.
        const long pages = static_cast<long>(size / 4096);
        EXPECT_LT(FaultsOfFilledBlock(size), pages / 16) << size << " bytes";
    }
}

TEST(MemoryManagerTest, GlobalNewAndDeleteGoThroughTheManager) {
    Totals before = ReadTotals();
    auto* numbers = new int[10];
    EXPECT_TRUE(MemoryManager_IsManaged(numbers));
    EXPECT_EQ(MemoryManager_LiveBlocks(), before.blocks + 1);
    EXPECT_EQ(MemoryManager_BytesInUse(), before.bytes + int64_t{sizeof(int) * 10});
    delete[] numbers;
    EXPECT_EQ(MemoryManager_LiveBlocks(), before.blocks);
    EXPECT_EQ(MemoryManager_BytesInUse(), before.bytes);

    // 100 characters do not fit inside the string object, so there are two blocks, one for the
    // object and one for its text.
    auto* text = new std::string(100, 'x');
    EXPECT_TRUE(MemoryManager_IsManaged(text));
    EXPECT_TRUE(MemoryManager_IsManaged(text->data()));
    EXPECT_EQ(MemoryManager_LiveBlocks(), before.blocks + 2);
    delete text;
    EXPECT_EQ(MemoryManager_LiveBlocks(), before.blocks);
}

// An alignment of 128 exceeds what plain new promises, so the compiler calls the aligned forms of
// new and delete. Those must also give managed, counted memory.
TEST(MemoryManagerTest, OverAlignedNewAndDeleteGoThroughTheManager) {
    struct alignas(128) Wide {
        unsigned char bytes[200];
    };
    Totals before = ReadTotals();
    auto* wide = new Wide();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 128, 0u);
    EXPECT_TRUE(MemoryManager_IsManaged(wide));
    EXPECT_EQ(MemoryManager_LiveBlocks(), before.blocks + 1);
    delete wide;
    EXPECT_EQ(MemoryManager_LiveBlocks(), before.blocks);
    EXPECT_EQ(MemoryManager_BytesInUse(), before.bytes);
}

// Moves the byte total by `delta` without leaving a live block behind: a block
// is freed with its recorded size changed, which the manager subtracts instead.
void ShiftBytesInUse(int64_t delta) {
    if (delta == 0) return;
    // To rise by 100, it allocates 100 bytes and frees them with a recorded size of 0. To fall by
    // 100, it allocates 1 byte and records 101, so the total changes by 1 - 101 = -100. The shift
    // must fit in 32 bits, as the recorded size does.
    const uint32_t realSize = delta > 0 ? static_cast<uint32_t>(delta) : 1u;
    void* block = MM_ALLOC(realSize, false);
    HeaderOf(block)->size = delta > 0 ? 0u : static_cast<uint32_t>(1 - delta);
    MemoryManager_FreeBlock(block);
}

TEST(MemoryManagerTest, ReportTotalPrintsDecimalAndPaddedHex) {
    CapturingConsole console(g_NormalConsole);
    // Reserved up front so that the captured text does not allocate while the total is being held
    // at a chosen value.
    console.text.reserve(256);
    const int64_t realTotal = MemoryManager_BytesInUse();

    // Adding the difference brings the total to exactly 4096, whatever the process had in use.
    ShiftBytesInUse(4096 - realTotal);
    const int64_t reportedTotal = MemoryManager_BytesInUse();
    MemoryManager_ReportTotal();
    // Applies the opposite shift before any assertion runs, so the true total is back even if a
    // check fails.
    ShiftBytesInUse(realTotal - 4096);

    EXPECT_EQ(reportedTotal, 4096);
    EXPECT_EQ(MemoryManager_BytesInUse(), realTotal);
    // 4096 is 0x1000, padded with zeros to eight hex digits.
    EXPECT_EQ(console.text, "Total memory used = 4096(0x00001000) bytes\n");
}

}  // namespace
