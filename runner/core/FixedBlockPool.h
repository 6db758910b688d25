// Blocks of one size handed out from large chunks taken from the memory
// manager. A new block is always the free block at the lowest address, so after
// records come and go the live ones stay packed at the front and a walk over
// them reads memory mostly in order. A chunk goes back to the memory manager
// as soon as it holds no live block, so the blocks in use are all the pool keeps.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

class FixedBlockPool {
public:
    // Chunks lie in regions that start at multiples of their span (128 KiB,
    // more for blocks too large for 64 of them to fit), so a block finds its
    // chunk by masking its address. A region leaves the span's last bytes to
    // the heap's bookkeeping, so the heap can place regions back to back.
    // Blocks larger than a cache line start a few lines into the region, by
    // region, so the same part of every block (the part walks read) does not
    // fall on the same cache sets in every chunk.
    static constexpr uint32_t kChunkSpan = 128 * 1024;
    static constexpr uint32_t kChunkSlack = 64;

    // Blocks start at multiples of `alignment` (a power of two, 16 to 4096);
    // their size is rounded up to it.
    explicit FixedBlockPool(uint32_t blockSize, uint32_t alignment = 16);
    ~FixedBlockPool();
    FixedBlockPool(const FixedBlockPool&) = delete;
    FixedBlockPool& operator=(const FixedBlockPool&) = delete;

    void* Allocate();
    // A block of this pool; freeing one twice, or a foreign pointer, is fatal.
    void Free(void* block);

    uint32_t BlockSize() const { return m_blockSize; }
    uint32_t BlocksPerChunk() const { return m_blocksPerChunk; }
    size_t ChunkSpan() const { return size_t{1} << m_chunkShift; }
    // How far into its region a chunk's first block may lie.
    uint32_t LargestChunkOffset() const { return (m_colours - 1) * m_colourStep; }
    int64_t LiveBlocks() const { return m_live; }
    int32_t ChunkCount() const { return static_cast<int32_t>(m_chunks.size()); }
    // Calls visit(block) for every live block in address order (the order a
    // pool that only grew made them in); visit allocates and frees none.
    template <class Visit>
    void ForEachLive(Visit visit) const {
        for (size_t chunk = 0; chunk < m_chunks.size(); ++chunk) {
            const uint64_t* bits = FreeBits(static_cast<int32_t>(chunk));
            for (uint32_t word = 0; word < m_maskWords; ++word) {
                uint64_t live = ~bits[word];
                if (word == m_maskWords - 1 && m_blocksPerChunk % 64 != 0) live &= (uint64_t{1} << (m_blocksPerChunk % 64)) - 1;
                for (; live != 0; live &= live - 1) {
                    visit(m_chunks[chunk].base + size_t{word * 64 + static_cast<uint32_t>(std::countr_zero(live))} * m_blockSize);
                }
            }
        }
    }
    // Every block goes back at once: for an owner done with all of them.
    void FreeAll();
    // Whether the block is a live block of this pool (checks of consistency).
    bool Holds(const void* block) const;
    // The first broken rule of the pool's own bookkeeping, or null.
    const char* FindFault() const;

private:
    struct Chunk {
        char* base;
        uint32_t live;
        uint32_t lowestFreeWord;  // no free bit below this word
    };

    uint64_t* FreeBits(int32_t chunk) { return &m_freeBits[static_cast<size_t>(chunk) * m_maskWords]; }
    const uint64_t* FreeBits(int32_t chunk) const { return &m_freeBits[static_cast<size_t>(chunk) * m_maskWords]; }
    size_t ChunkBytes() const { return size_t{m_blocksPerChunk} * m_blockSize; }
    // The block's number in its chunk: the offset divided by the block size,
    // as a multiplication (exact for 32-bit offsets).
    uint32_t PositionOf(uint32_t offset) const {
        return static_cast<uint32_t>((static_cast<unsigned __int128>(m_positionFactor) * offset) >> 64);
    }
    void FillFreeBits(int32_t chunk);

    int32_t ChunkIndexOf(const void* block) const;
    int32_t LookUp(uintptr_t key) const;
    void Enter(uintptr_t key, int32_t index);
    int32_t LowestChunkWithRoom();
    int32_t AddChunk();
    void ReleaseChunk(int32_t index);
    void ReleaseAllChunks();
    void RebuildIndexes();
    void SetRoom(int32_t index, bool room);

    char* NewChunk() const;
    void FreeChunk(char* base) const;
    size_t RegionBytes() const { return LargestChunkOffset() + ChunkBytes(); }

    uint32_t m_alignment;
    uint32_t m_blockSize;
    uint32_t m_colourStep;
    uint32_t m_colours;
    uint32_t m_chunkShift;
    uint32_t m_blocksPerChunk;
    uint32_t m_maskWords;
    uint64_t m_positionFactor;
    int64_t m_live = 0;
    int32_t m_emptyChunks = 0;
    std::vector<Chunk> m_chunks;       // in ascending address order
    std::vector<uint64_t> m_freeBits;  // per chunk m_maskWords words: a set bit is a free block
    std::vector<uint64_t> m_roomBits;  // per chunk: a set bit when it has a free block
    size_t m_lowestRoomWord = 0;       // no room bit is set below this word
    // From a chunk's start shifted by m_chunkShift to its index in m_chunks:
    // open addressing, a slot holds the key above kLookupIndexBits and the
    // index + 1 below; 0 is an empty slot.
    std::vector<uint64_t> m_lookup;
    uint32_t m_lookupShift = 64;  // 64 - log2 of the slot count
};
