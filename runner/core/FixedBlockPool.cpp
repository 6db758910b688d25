#include "core/FixedBlockPool.h"

#include "core/MemoryManager.h"
#include "core/OutOfMemory.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define TRV2_POOL_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRV2_POOL_POISONS 1
#endif
#endif

#ifdef TRV2_POOL_POISONS
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr uint32_t kBlockAlignment = 16;
constexpr uint32_t kMinBlocksPerChunk = 64;
constexpr uint32_t kMaxBlocksPerChunk = 3072;
constexpr uint64_t kAllFree = ~uint64_t{0};

// A free block is off limits to the address sanitizer, so a use after the
// pool took it back is still reported.
void Poison([[maybe_unused]] void* block, [[maybe_unused]] size_t size) {
#ifdef TRV2_POOL_POISONS
    ASAN_POISON_MEMORY_REGION(block, size);
#endif
}

void Unpoison([[maybe_unused]] void* block, [[maybe_unused]] size_t size) {
#ifdef TRV2_POOL_POISONS
    ASAN_UNPOISON_MEMORY_REGION(block, size);
#endif
}

[[noreturn]] void PoolFault(const char* what) {
    std::fprintf(stderr, "Fatal Memory Error: %s\n", what);
    std::abort();
}

uint32_t BlocksPerChunkFor(uint32_t blockSize) {
    const uint32_t fitting = FixedBlockPool::kChunkBytes / blockSize / 64 * 64;
    return std::clamp(fitting, kMinBlocksPerChunk, kMaxBlocksPerChunk);
}

}  // namespace

FixedBlockPool::FixedBlockPool(uint32_t blockSize, uint32_t alignment)
    : m_alignment(std::max(alignment, kBlockAlignment)),
      m_blockSize((std::max(blockSize, 1u) + m_alignment - 1) / m_alignment * m_alignment),
      m_blocksPerChunk(BlocksPerChunkFor(m_blockSize)),
      m_maskWords(m_blocksPerChunk / 64) {
    if ((m_alignment & (m_alignment - 1)) != 0 || m_alignment > 4096) OutOfMemory_Fatal();
    if (m_blockSize > UINT32_MAX / 2 / m_blocksPerChunk) OutOfMemory_Fatal();
}

// Blocks still live at the end belong to records that outlive the pool's
// owner; their chunks are left alone.
FixedBlockPool::~FixedBlockPool() {
    if (m_live == 0) ReleaseAllChunks();
}

void* FixedBlockPool::Allocate() {
    int32_t index = LowestChunkWithRoom();
    if (index < 0) index = AddChunk();
    Chunk& chunk = m_chunks[static_cast<size_t>(index)];
    uint64_t* bits = FreeBits(index);
    uint32_t word = chunk.lowestFreeWord;
    while (bits[word] == 0) ++word;
    chunk.lowestFreeWord = word;
    const auto bit = static_cast<uint32_t>(std::countr_zero(bits[word]));
    bits[word] &= ~(uint64_t{1} << bit);
    if (chunk.live++ == 0) --m_emptyChunks;
    if (chunk.live == m_blocksPerChunk) SetRoom(index, false);
    ++m_live;
    char* block = chunk.base + size_t{word * 64 + bit} * m_blockSize;
    Unpoison(block, m_blockSize);
    return block;
}

void FixedBlockPool::Free(void* block) {
    if (block == nullptr) return;
    const int32_t index = ChunkIndexOf(block);
    if (index < 0) PoolFault("block freed to a pool that does not hold it");
    Chunk& chunk = m_chunks[static_cast<size_t>(index)];
    // A chunk is smaller than 4 GiB: the division works on 32 bits.
    const auto offset = static_cast<uint32_t>(static_cast<char*>(block) - chunk.base);
    const uint32_t position = offset / m_blockSize;
    if (position * m_blockSize != offset) PoolFault("block freed from inside another block");
    const uint64_t mask = uint64_t{1} << (position % 64);
    uint64_t& bits = FreeBits(index)[position / 64];
    if ((bits & mask) != 0) PoolFault("block freed twice");
    bits |= mask;
    chunk.lowestFreeWord = std::min(chunk.lowestFreeWord, static_cast<uint32_t>(position / 64));
    Poison(block, m_blockSize);
    --m_live;
    if (chunk.live-- == m_blocksPerChunk) SetRoom(index, true);
    if (chunk.live != 0) return;
    ++m_emptyChunks;
    if (m_live == 0) {
        ReleaseAllChunks();
    } else {
        ReleaseChunk(index);
    }
}

bool FixedBlockPool::Holds(const void* block) const {
    const int32_t index = ChunkIndexOf(block);
    if (index < 0) return false;
    const Chunk& chunk = m_chunks[static_cast<size_t>(index)];
    const auto offset = static_cast<uint32_t>(static_cast<const char*>(block) - chunk.base);
    const uint32_t position = offset / m_blockSize;
    if (position * m_blockSize != offset) return false;
    return (FreeBits(index)[position / 64] & (uint64_t{1} << (position % 64))) == 0;
}

const char* FixedBlockPool::FindFault() const {
    int64_t live = 0;
    int32_t empty = 0;
    for (size_t index = 0; index < m_chunks.size(); ++index) {
        const Chunk& chunk = m_chunks[index];
        if (index > 0 && m_chunks[index - 1].base >= chunk.base) return "chunks out of address order";
        uint32_t freeBlocks = 0;
        const uint64_t* bits = FreeBits(static_cast<int32_t>(index));
        for (uint32_t word = 0; word < m_maskWords; ++word) {
            freeBlocks += static_cast<uint32_t>(std::popcount(bits[word]));
            if (word < chunk.lowestFreeWord && bits[word] != 0) return "a free block lies below the lowest one known";
        }
        if (chunk.live != m_blocksPerChunk - freeBlocks) return "a chunk's live count differs from its free bits";
        const bool room = (m_roomBits[index / 64] & (uint64_t{1} << (index % 64))) != 0;
        if (room != (chunk.live < m_blocksPerChunk)) return "a chunk's room bit is wrong";
        live += chunk.live;
        if (chunk.live == 0) ++empty;
    }
    for (size_t word = 0; word < std::min(m_lowestRoomWord, m_roomBits.size()); ++word) {
        if (m_roomBits[word] != 0) return "a chunk with room lies below the lowest one known";
    }
    if (live != m_live) return "the live count differs from the chunks";
    if (empty != m_emptyChunks) return "the empty-chunk count differs from the chunks";
    return nullptr;
}

// The chunk of the last lookup when it holds the address; else a search
// without branches on the data (the processor cannot guess them): the last
// chunk starting at or below the address.
int32_t FixedBlockPool::ChunkIndexOf(const void* block) const {
    const char* address = static_cast<const char*>(block);
    if (m_lastChunk < m_chunks.size()) {
        const char* base = m_chunks[m_lastChunk].base;
        if (address >= base && address < base + ChunkBytes()) return static_cast<int32_t>(m_lastChunk);
    }
    if (m_chunks.empty() || address < m_chunks.front().base) return -1;
    const Chunk* low = m_chunks.data();
    size_t span = m_chunks.size();
    while (span > 1) {
        const size_t half = span / 2;
        low = low[half].base <= address ? low + half : low;
        span -= half;
    }
    if (address >= low->base + ChunkBytes()) return -1;
    m_lastChunk = static_cast<size_t>(low - m_chunks.data());
    return static_cast<int32_t>(m_lastChunk);
}

int32_t FixedBlockPool::LowestChunkWithRoom() {
    for (size_t word = m_lowestRoomWord; word < m_roomBits.size(); ++word) {
        if (m_roomBits[word] == 0) continue;
        m_lowestRoomWord = word;
        return static_cast<int32_t>(word * 64 + std::countr_zero(m_roomBits[word]));
    }
    m_lowestRoomWord = m_roomBits.size();
    return -1;
}

// Chunks stay in address order, so the lowest free block is found by chunk order.
int32_t FixedBlockPool::AddChunk() {
    Chunk chunk{NewChunkMemory(), 0, 0};
    Poison(chunk.base, ChunkBytes());
    auto at = std::upper_bound(m_chunks.begin(), m_chunks.end(), chunk.base,
                               [](const char* a, const Chunk& c) { return a < c.base; });
    const auto index = static_cast<int32_t>(at - m_chunks.begin());
    const bool atEnd = at == m_chunks.end();
    m_chunks.insert(at, chunk);
    m_freeBits.insert(m_freeBits.begin() + static_cast<ptrdiff_t>(size_t{static_cast<uint32_t>(index)} * m_maskWords),
                      m_maskWords, kAllFree);
    ++m_emptyChunks;
    if (atEnd) {
        m_roomBits.resize((m_chunks.size() + 63) / 64, 0);
        SetRoom(index, true);
    } else {
        RebuildRoomBits();
    }
    return index;
}

void FixedBlockPool::ReleaseChunk(int32_t index) {
    Chunk& chunk = m_chunks[static_cast<size_t>(index)];
    Unpoison(chunk.base, ChunkBytes());
    FreeChunkMemory(chunk.base);
    m_chunks.erase(m_chunks.begin() + index);
    const auto firstWord = static_cast<ptrdiff_t>(size_t{static_cast<uint32_t>(index)} * m_maskWords);
    m_freeBits.erase(m_freeBits.begin() + firstWord, m_freeBits.begin() + firstWord + m_maskWords);
    --m_emptyChunks;
    RebuildRoomBits();
}

void FixedBlockPool::ReleaseAllChunks() {
    for (Chunk& chunk : m_chunks) {
        Unpoison(chunk.base, ChunkBytes());
        FreeChunkMemory(chunk.base);
    }
    // The bookkeeping goes too: an unused pool holds no memory.
    std::vector<Chunk>().swap(m_chunks);
    std::vector<uint64_t>().swap(m_freeBits);
    std::vector<uint64_t>().swap(m_roomBits);
    m_lowestRoomWord = 0;
    m_emptyChunks = 0;
}

char* FixedBlockPool::NewChunkMemory() const {
    const auto bytes = static_cast<uint32_t>(ChunkBytes());
    if (m_alignment <= kBlockAlignment) return static_cast<char*>(MM_ALLOC(bytes, false));
    return static_cast<char*>(MemoryManager_AllocateAligned(bytes, m_alignment, __FILE__, __LINE__));
}

void FixedBlockPool::FreeChunkMemory(char* base) const {
    if (m_alignment <= kBlockAlignment) {
        MemoryManager_FreeBlock(base);
    } else {
        MemoryManager_FreeAligned(base);
    }
}

void FixedBlockPool::RebuildRoomBits() {
    m_lowestRoomWord = 0;
    m_roomBits.assign((m_chunks.size() + 63) / 64, 0);
    for (size_t index = 0; index < m_chunks.size(); ++index) {
        if (m_chunks[index].live < m_blocksPerChunk) m_roomBits[index / 64] |= uint64_t{1} << (index % 64);
    }
}

void FixedBlockPool::SetRoom(int32_t index, bool room) {
    const uint64_t bit = uint64_t{1} << (index % 64);
    const auto wordIndex = static_cast<size_t>(index / 64);
    uint64_t& word = m_roomBits[wordIndex];
    word = room ? (word | bit) : (word & ~bit);
    if (room) m_lowestRoomWord = std::min(m_lowestRoomWord, wordIndex);
}
