#include "core/FixedBlockPool.h"

#include "core/MemoryManager.h"
#include "gtest/gtest.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

uintptr_t Address(const void* block) { return reinterpret_cast<uintptr_t>(block); }

TEST(FixedBlockPoolTest, BlocksAreRoundedToTheAlignmentAndStartOnIt) {
    struct Case {
        uint32_t size;
        uint32_t alignment;
        uint32_t expectedSize;
    };
    for (const Case& c : {Case{1, 16, 16}, Case{24, 16, 32}, Case{32, 16, 32}, Case{368, 128, 384}, Case{100, 4, 112}}) {
        FixedBlockPool pool(c.size, c.alignment);
        EXPECT_EQ(pool.BlockSize(), c.expectedSize) << c.size;
        std::vector<void*> blocks;
        for (int i = 0; i < 200; ++i) blocks.push_back(pool.Allocate());
        for (void* block : blocks) EXPECT_EQ(Address(block) % std::max(c.alignment, 16u), 0u) << c.size;
        for (void* block : blocks) pool.Free(block);
    }
}

// A block lies in the span-aligned region that holds its chunk, so masking
// its address finds the chunk; chunks of large blocks start a few cache lines
// into their region. A chunk holds at least 64 blocks, however many bits its
// last mask word uses, and as many as the region has room for.
TEST(FixedBlockPoolTest, ChunksLieInRegionsAtMultiplesOfTheirSpan) {
    struct Case {
        uint32_t size;
        uint32_t alignment;
        uint32_t largestOffset;
    };
    const Case cases[] = {{16, 16, 0}, {40, 16, 0}, {368, 128, 256}, {4096, 16, 960}, {5000, 16, 960}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        FixedBlockPool pool(c.size, c.alignment);
        const uintptr_t span = pool.ChunkSpan();
        const uintptr_t chunkBytes = uintptr_t{pool.BlocksPerChunk()} * pool.BlockSize();
        EXPECT_EQ(span & (span - 1), 0u);
        EXPECT_EQ(pool.LargestChunkOffset(), c.largestOffset);
        EXPECT_GE(pool.BlocksPerChunk(), 64u);
        const uintptr_t usable = span - FixedBlockPool::kChunkSlack - pool.LargestChunkOffset();
        EXPECT_LE(chunkBytes, usable);
        EXPECT_GT(chunkBytes + pool.BlockSize(), usable);  // no room for one more
        std::vector<void*> blocks;
        for (uint32_t i = 0; i < pool.BlocksPerChunk() * 3 + 1; ++i) blocks.push_back(pool.Allocate());
        std::vector<uintptr_t> starts;
        for (void* block : blocks) {
            const uintptr_t start = Address(block) & ~(span - 1);
            EXPECT_LE(Address(block) - start + pool.BlockSize(), pool.LargestChunkOffset() + chunkBytes);
            EXPECT_EQ(Address(block) % std::max(c.alignment, 16u), 0u);
            starts.push_back(start);
        }
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        EXPECT_EQ(starts.size(), 4u);
        EXPECT_EQ(pool.ChunkCount(), 4);
        EXPECT_EQ(pool.FindFault(), nullptr);
        for (void* block : blocks) pool.Free(block);
        EXPECT_EQ(pool.ChunkCount(), 0);
    }
}

// New blocks take the lowest free address, so freed holes fill from the front.
// The chunks are full, so the freed blocks are the only free ones (a chunk
// made later may lie at a lower address than the others).
TEST(FixedBlockPoolTest, AllocationReusesTheLowestFreeAddress) {
    FixedBlockPool pool(48);
    const int count = static_cast<int>(pool.BlocksPerChunk()) * 3;
    std::vector<void*> blocks;
    for (int i = 0; i < count; ++i) blocks.push_back(pool.Allocate());
    std::vector<void*> sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    const std::vector<void*> freed = {sorted[count - 2], sorted[7], sorted[count / 2], sorted[3]};
    for (void* block : freed) pool.Free(block);
    std::vector<void*> expected = freed;
    std::sort(expected.begin(), expected.end());
    for (void* block : expected) EXPECT_EQ(pool.Allocate(), block);
    EXPECT_EQ(pool.FindFault(), nullptr);
    for (void* block : blocks) pool.Free(block);
}

TEST(FixedBlockPoolTest, AnEmptyPoolGivesItsMemoryBack) {
    FixedBlockPool pool(64);
    std::vector<void*> blocks;
    blocks.reserve(pool.BlocksPerChunk() * 4);
    // Counted with no assertion in between (the test framework allocates too).
    const int64_t blocksBefore = MemoryManager_LiveBlocks();
    const int64_t bytesBefore = MemoryManager_BytesInUse();
    for (uint32_t i = 0; i < pool.BlocksPerChunk() * 4; ++i) blocks.push_back(pool.Allocate());
    const int32_t chunksWhenFull = pool.ChunkCount();
    const int64_t blocksWhenFull = MemoryManager_LiveBlocks();
    for (void* block : blocks) pool.Free(block);
    const int64_t blocksAfter = MemoryManager_LiveBlocks();
    const int64_t bytesAfter = MemoryManager_BytesInUse();

    EXPECT_EQ(chunksWhenFull, 4);
    EXPECT_GT(blocksWhenFull, blocksBefore);
    EXPECT_EQ(pool.ChunkCount(), 0);
    EXPECT_EQ(pool.LiveBlocks(), 0);
    EXPECT_EQ(blocksAfter, blocksBefore);
    EXPECT_EQ(bytesAfter, bytesBefore);
}

// A chunk goes as soon as it is empty, also while other chunks are in use.
TEST(FixedBlockPoolTest, EveryEmptyChunkGoesBack) {
    FixedBlockPool pool(64);
    const uint32_t perChunk = pool.BlocksPerChunk();
    std::vector<void*> blocks;
    for (uint32_t i = 0; i < perChunk * 8; ++i) blocks.push_back(pool.Allocate());
    std::sort(blocks.begin(), blocks.end());
    // Everything but the first block goes.
    for (size_t i = 1; i < blocks.size(); ++i) pool.Free(blocks[i]);
    EXPECT_EQ(pool.ChunkCount(), 1);
    EXPECT_EQ(pool.LiveBlocks(), 1);
    EXPECT_TRUE(pool.Holds(blocks[0]));
    EXPECT_FALSE(pool.Holds(blocks[1]));
    EXPECT_EQ(pool.FindFault(), nullptr);
    pool.Free(blocks[0]);
    EXPECT_EQ(pool.ChunkCount(), 0);
}

TEST(FixedBlockPoolTest, HoldsOnlyItsOwnLiveBlocks) {
    FixedBlockPool pool(32);
    FixedBlockPool other(32);
    void* block = pool.Allocate();
    void* foreign = other.Allocate();
    int onStack = 0;
    EXPECT_TRUE(pool.Holds(block));
    EXPECT_FALSE(pool.Holds(foreign));
    EXPECT_FALSE(pool.Holds(&onStack));
    EXPECT_FALSE(pool.Holds(static_cast<char*>(block) + 8));
    // Inside the chunk's span, past its last block: the lookup answers without
    // reading there.
    const uintptr_t start = Address(block) & ~(pool.ChunkSpan() - 1);
    const uintptr_t pastLast = start + uintptr_t{pool.BlocksPerChunk()} * pool.BlockSize();
    EXPECT_FALSE(pool.Holds(reinterpret_cast<void*>(pastLast)));
    EXPECT_FALSE(pool.Holds(reinterpret_cast<void*>(start + pool.ChunkSpan())));
    pool.Free(block);
    other.Free(foreign);
}

TEST(FixedBlockPoolDeathTest, FreeingTwiceOrAForeignPointerIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            FixedBlockPool pool(32);
            void* keep = pool.Allocate();
            void* block = pool.Allocate();
            pool.Free(block);
            pool.Free(block);
            pool.Free(keep);
        },
        "block freed twice");
    EXPECT_DEATH(
        {
            FixedBlockPool pool(32);
            int onStack = 0;
            pool.Free(&onStack);
        },
        "does not hold it");
    EXPECT_DEATH(
        {
            FixedBlockPool pool(48);
            void* block = pool.Allocate();
            const uintptr_t start = Address(block) & ~(pool.ChunkSpan() - 1);
            pool.Free(reinterpret_cast<void*>(start + uintptr_t{pool.BlocksPerChunk()} * pool.BlockSize()));
        },
        "does not hold it");
    EXPECT_DEATH(
        {
            FixedBlockPool pool(48);
            void* block = pool.Allocate();
            pool.Free(static_cast<char*>(block) + 16);
        },
        "inside another block");
}

// Random allocations and frees keep the bookkeeping whole, never hand out a
// live block twice.
TEST(FixedBlockPoolTest, RandomSequencesKeepTheBookkeepingWhole) {
    FixedBlockPool pool(40);
    std::mt19937 random(1234);
    std::vector<void*> live;
    for (int step = 0; step < 20000; ++step) {
        const bool allocate = live.empty() || random() % 100 < 55;
        if (allocate) {
            void* block = pool.Allocate();
            EXPECT_EQ(std::find(live.begin(), live.end(), block), live.end());
            live.push_back(block);
        } else {
            const size_t at = random() % live.size();
            pool.Free(live[at]);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
        }
        if (step % 997 == 0) {
            ASSERT_EQ(pool.FindFault(), nullptr) << step;
        }
    }
    EXPECT_EQ(pool.LiveBlocks(), static_cast<int64_t>(live.size()));
    for (void* block : live) pool.Free(block);
    EXPECT_EQ(pool.ChunkCount(), 0);
}

}  // namespace

// The live blocks in address order, the freed ones left out; FreeAll gives
// every chunk back however many blocks are live.
TEST(FixedBlockPoolTest, LiveBlocksAreVisitedInAddressOrderAndFreedAtOnce) {
    FixedBlockPool pool(64, 64);
    const size_t count = pool.BlocksPerChunk() * 3 + 70;
    std::vector<void*> blocks;
    std::vector<void*> live;
    std::vector<void*> visited;
    blocks.reserve(count);
    live.reserve(count);
    visited.reserve(count);
    // Counted with no assertion in between (the test framework allocates too).
    const int64_t blocksBefore = MemoryManager_LiveBlocks();
    for (size_t i = 0; i < count; ++i) blocks.push_back(pool.Allocate());
    std::mt19937 random(7);
    for (void* block : blocks) {
        if (random() % 3 == 0) {
            pool.Free(block);
        } else {
            live.push_back(block);
        }
    }
    std::sort(live.begin(), live.end(), [](void* a, void* b) { return Address(a) < Address(b); });
    pool.ForEachLive([&](void* block) { visited.push_back(block); });
    pool.FreeAll();
    const int64_t blocksAfter = MemoryManager_LiveBlocks();

    EXPECT_EQ(visited, live);
    EXPECT_EQ(pool.ChunkCount(), 0);
    EXPECT_EQ(pool.LiveBlocks(), 0);
    EXPECT_EQ(blocksAfter, blocksBefore);
    EXPECT_NE(pool.Allocate(), nullptr) << "the pool is usable again";
    pool.FreeAll();
}
