/*
 * Hands out equal-sized blocks from large aligned chunks, preferring the lowest free address.
 * Chunks are kept sorted by address; a parallel array holds their free bits, a room bitmap tells
 * which chunks can still serve, and a hash table leads from a block's address to its chunk.
 * Allocate goes from room bitmap to free bits, Free from hash table to free bits, and a chunk that
 * empties is given back at once. Indexes are positions in the sorted list, so inserting or
 * removing a chunk before others means rebuilding the bitmap and the table. The pool does no
 * locking of its own.
 */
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
// A set bit stands for a free block, a clear one for a block in use.
constexpr uint64_t kAllFree = ~uint64_t{0};
// A lookup entry keeps the chunk's key, its address shifted down, above these 24 bits, which hold
// the index plus one. Index 0 is stored as 1, so an entry of 0 can mean an empty slot.
constexpr uint32_t kLookupIndexBits = 24;
constexpr uint64_t kLookupIndexMask = (uint64_t{1} << kLookupIndexBits) - 1;
// Caps a chunk's span at 1 GiB, which keeps offsets within a chunk inside 32 bits.
constexpr uint32_t kLargestChunkShift = 30;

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

constexpr uint32_t kCacheLine = 64;
constexpr uint32_t kMostColours = 16;

// Chunks start at offsets of this step into their region (a block's alignment,
// at least a cache line), as many as fit in one block.
uint32_t ColourStepFor(uint32_t alignment) { return std::max(alignment, kCacheLine); }

// With a step of 64, blocks of 208 bytes give 3 offsets (0, 64, 128), blocks under 64 bytes give
// 1, and blocks of 2048 bytes would give 32 but are held to 16.
uint32_t ColoursFor(uint32_t blockSize, uint32_t step) { return std::clamp(blockSize / step, 1u, kMostColours); }

uint32_t BlocksPerChunkFor(uint32_t blockSize, uint32_t chunkShift, uint32_t largestOffset) {
    // The largest offset is set aside for every chunk, so the block count is the same wherever a
    // chunk starts in its region.
    return static_cast<uint32_t>(((uint64_t{1} << chunkShift) - FixedBlockPool::kChunkSlack - largestOffset) / blockSize);
}

// The smallest span from 128 KiB up that holds at least 64 blocks.
uint32_t ChunkShiftFor(uint32_t blockSize, uint32_t largestOffset) {
    uint32_t shift = static_cast<uint32_t>(std::countr_zero(FixedBlockPool::kChunkSpan));
    // For 4096-byte blocks 128 KiB has room for 32 at most, so the shift moves up from 17.
    while (BlocksPerChunkFor(blockSize, shift, largestOffset) < kMinBlocksPerChunk) {
        if (++shift > kLargestChunkShift) OutOfMemory_Fatal();
    }
    return shift;
}

// Fibonacci hashing: the top bits of the product spread neighbouring keys.
size_t LookupSlot(uintptr_t key, uint32_t shift) {
    return static_cast<size_t>((uint64_t{key} * 0x9E3779B97F4A7C15ull) >> shift);
}

}  // namespace

// The initialisers build on one another, and members are initialised in declaration order, so the
// class must declare them in this order. A size of 200 with alignment 16 is rounded up to 208. The
// last value is 2^64 divided by the block size, rounded up; the block size is at least 16, so
// adding 1 cannot wrap it to 0.
FixedBlockPool::FixedBlockPool(uint32_t blockSize, uint32_t alignment)
    : m_alignment(std::max(alignment, kBlockAlignment)),
      m_blockSize((std::max(blockSize, 1u) + m_alignment - 1) / m_alignment * m_alignment),
      m_colourStep(ColourStepFor(m_alignment)),
      m_colours(ColoursFor(m_blockSize, m_colourStep)),
      m_chunkShift(ChunkShiftFor(m_blockSize, LargestChunkOffset())),
      m_blocksPerChunk(BlocksPerChunkFor(m_blockSize, m_chunkShift, LargestChunkOffset())),
      m_maskWords((m_blocksPerChunk + 63) / 64),
      m_positionFactor(UINT64_MAX / m_blockSize + 1) {
    // The first test passes powers of two only: 48 & 47 is 32, so 48 is rejected.
    if ((m_alignment & (m_alignment - 1)) != 0 || m_alignment > 4096) OutOfMemory_Fatal();
}

// Blocks still live at the end belong to records that outlive the pool's
// owner; their chunks are left alone.
FixedBlockPool::~FixedBlockPool() {
    if (m_live == 0) ReleaseAllChunks();
}

void* FixedBlockPool::Allocate() {
    int32_t index = LowestChunkWithRoom();
    if (index < 0) index = AddChunk();
    // Taken only after AddChunk, whose insertion may move the chunk array.
    Chunk& chunk = m_chunks[static_cast<size_t>(index)];
    uint64_t* bits = FreeBits(index);
    // No free bit lies below this word, and the chunk's room bit promises one at or above it, so
    // the scan ends inside the chunk's own words.
    uint32_t word = chunk.lowestFreeWord;
    while (bits[word] == 0) ++word;
    chunk.lowestFreeWord = word;
    const auto bit = static_cast<uint32_t>(std::countr_zero(bits[word]));
    bits[word] &= ~(uint64_t{1} << bit);
    if (chunk.live++ == 0) --m_emptyChunks;
    if (chunk.live == m_blocksPerChunk) SetRoom(index, false);
    ++m_live;
    // Word 2, bit 5 is block 133; with 208-byte blocks it starts 27664 bytes into the chunk.
    char* block = chunk.base + size_t{word * 64 + bit} * m_blockSize;
    Unpoison(block, m_blockSize);
    return block;
}

void FixedBlockPool::Free(void* block) {
    if (block == nullptr) return;
    const int32_t index = ChunkIndexOf(block);
    if (index < 0) PoolFault("block freed to a pool that does not hold it");
    Chunk& chunk = m_chunks[static_cast<size_t>(index)];
    // A chunk is smaller than 4 GiB: the offset fits in 32 bits.
    const auto offset = static_cast<uint32_t>(static_cast<char*>(block) - chunk.base);
    const uint32_t position = PositionOf(offset);
    // Multiplying back exposes a pointer that is not a block's start: with 208-byte blocks, offset
    // 300 gives position 1, and 208 differs from 300.
    if (position * m_blockSize != offset) PoolFault("block freed from inside another block");
    const uint64_t mask = uint64_t{1} << (position % 64);
    uint64_t& bits = FreeBits(index)[position / 64];
    if ((bits & mask) != 0) PoolFault("block freed twice");
    bits |= mask;
    // Has to move down with the freed block, or Allocate would start its scan above it and could
    // run past the chunk's words.
    chunk.lowestFreeWord = std::min(chunk.lowestFreeWord, static_cast<uint32_t>(position / 64));
    Poison(block, m_blockSize);
    --m_live;
    // The old count is compared: only a chunk that was full had its room bit cleared.
    if (chunk.live-- == m_blocksPerChunk) SetRoom(index, true);
    if (chunk.live != 0) return;
    ++m_emptyChunks;
    // m_live already excludes this block, so 0 means that every chunk is empty and the bookkeeping
    // can go as well.
    if (m_live == 0) {
        ReleaseAllChunks();
    } else {
        ReleaseChunk(index);
    }
}

// Live blocks go too: pointers to them dangle, and no destructor runs for what they hold. The
// count is reset here because ReleaseAllChunks leaves it alone.
void FixedBlockPool::FreeAll() {
    ReleaseAllChunks();
    m_live = 0;
}

// True only for the start of a block now in use; a free block, an address inside a block or a
// foreign pointer gives false.
bool FixedBlockPool::Holds(const void* block) const {
    const int32_t index = ChunkIndexOf(block);
    if (index < 0) return false;
    const Chunk& chunk = m_chunks[static_cast<size_t>(index)];
    const auto offset = static_cast<uint32_t>(static_cast<const char*>(block) - chunk.base);
    const uint32_t position = PositionOf(offset);
    if (position * m_blockSize != offset) return false;
    return (FreeBits(index)[position / 64] & (uint64_t{1} << (position % 64))) == 0;
}

// Checks the pool's bookkeeping against itself without changing it, and returns the first broken
// rule as text, or null when all hold.
const char* FixedBlockPool::FindFault() const {
    int64_t live = 0;
    int32_t empty = 0;
    for (size_t index = 0; index < m_chunks.size(); ++index) {
        const Chunk& chunk = m_chunks[index];
        if (index > 0 && m_chunks[index - 1].base >= chunk.base) return "chunks out of address order";
        const auto address = reinterpret_cast<uintptr_t>(chunk.base);
        const uintptr_t offset = address & (ChunkSpan() - 1);
        if (offset > LargestChunkOffset() || offset % m_colourStep != 0) {
            return "a chunk does not start at its offset into its region";
        }
        if (LookUp(address >> m_chunkShift) != static_cast<int32_t>(index)) return "a chunk is missing from the lookup";
        uint32_t freeBlocks = 0;
        const uint64_t* bits = FreeBits(static_cast<int32_t>(index));
        for (uint32_t word = 0; word < m_maskWords; ++word) {
            freeBlocks += static_cast<uint32_t>(std::popcount(bits[word]));
            if (word < chunk.lowestFreeWord && bits[word] != 0) return "a free block lies below the lowest one known";
        }
        // With 70 blocks the second word uses bits 0 to 5. A bit set above them would let Allocate
        // hand out memory past the last block.
        if (m_blocksPerChunk % 64 != 0 && (bits[m_maskWords - 1] >> (m_blocksPerChunk % 64)) != 0) {
            return "a free bit stands for no block";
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
    // Each chunk was found in the lookup above, so an equal count rules out stale or doubled
    // entries.
    const auto entries = std::count_if(m_lookup.begin(), m_lookup.end(), [](uint64_t slot) { return slot != 0; });
    if (static_cast<size_t>(entries) != m_chunks.size()) return "the lookup holds other chunks than the pool";
    if (live != m_live) return "the live count differs from the chunks";
    if (empty != m_emptyChunks) return "the empty-chunk count differs from the chunks";
    return nullptr;
}

// The chunk's start is the address with the low bits cleared; the lookup
// gives its index without reading the memory at that start, which may not be
// the pool's (a foreign pointer).
int32_t FixedBlockPool::ChunkIndexOf(const void* block) const {
    const auto address = reinterpret_cast<uintptr_t>(block);
    const int32_t index = LookUp(address >> m_chunkShift);
    if (index < 0) return -1;
    const auto base = reinterpret_cast<uintptr_t>(m_chunks[static_cast<size_t>(index)].base);
    // The subtraction is unsigned: an address in the gap before the chunk's start wraps to a huge
    // value, so one comparison rejects both sides.
    return address - base < ChunkBytes() ? index : -1;
}

int32_t FixedBlockPool::LookUp(uintptr_t key) const {
    // An empty table goes with a shift of 64, which would be undefined in LookupSlot.
    if (m_lookup.empty()) return -1;
    const size_t mask = m_lookup.size() - 1;
    // Linear probing: a collision moves on to the next slot, wrapping at the end. The table is at
    // most half full, so an unknown key reaches an empty slot and the loop ends.
    for (size_t slot = LookupSlot(key, m_lookupShift);; slot = (slot + 1) & mask) {
        const uint64_t entry = m_lookup[slot];
        if (entry == 0) return -1;
        if ((entry >> kLookupIndexBits) == key) return static_cast<int32_t>((entry & kLookupIndexMask) - 1);
    }
}

// Needs a key that is not yet in the table and a table with a free slot; neither is checked.
void FixedBlockPool::Enter(uintptr_t key, int32_t index) {
    const size_t mask = m_lookup.size() - 1;
    size_t slot = LookupSlot(key, m_lookupShift);
    while (m_lookup[slot] != 0) slot = (slot + 1) & mask;
    m_lookup[slot] = (uint64_t{key} << kLookupIndexBits) | (static_cast<uint64_t>(index) + 1);
}

int32_t FixedBlockPool::LowestChunkWithRoom() {
    for (size_t word = m_lowestRoomWord; word < m_roomBits.size(); ++word) {
        if (m_roomBits[word] == 0) continue;
        // Remembered so that the next search skips the full words before it; SetRoom moves it back
        // when a lower chunk gains room.
        m_lowestRoomWord = word;
        return static_cast<int32_t>(word * 64 + std::countr_zero(m_roomBits[word]));
    }
    // Until a room bit is set again, later calls find nothing to scan.
    m_lowestRoomWord = m_roomBits.size();
    return -1;
}

// Chunks stay in address order, so the lowest free block is found by chunk order.
int32_t FixedBlockPool::AddChunk() {
    if (m_chunks.size() >= kLookupIndexMask) OutOfMemory_Fatal();
    Chunk chunk{NewChunk(), 0, 0};
    // The key has 40 bits in an entry; a larger one would lose its top bits and could match
    // another chunk. With a shift of 17 that allows addresses below 2^57.
    if ((reinterpret_cast<uintptr_t>(chunk.base) >> m_chunkShift) >> (64 - kLookupIndexBits) != 0) {
        PoolFault("chunk address beyond the lookup's range");
    }
    Poison(chunk.base, ChunkBytes());
    auto at = std::upper_bound(m_chunks.begin(), m_chunks.end(), chunk.base,
                               [](const char* a, const Chunk& c) { return a < c.base; });
    const auto index = static_cast<int32_t>(at - m_chunks.begin());
    const bool atEnd = at == m_chunks.end();
    m_chunks.insert(at, chunk);
    // Chunk i owns the m_maskWords words from i * m_maskWords on, so the new words go in at the
    // same rank as the chunk, and those of later chunks move up with them.
    m_freeBits.insert(m_freeBits.begin() + static_cast<ptrdiff_t>(size_t{static_cast<uint32_t>(index)} * m_maskWords),
                      m_maskWords, 0);
    FillFreeBits(index);
    ++m_emptyChunks;
    // At the end no index moves, and the lookup takes the one new entry while
    // it stays at most half full.
    if (atEnd && m_chunks.size() * 2 <= m_lookup.size()) {
        m_roomBits.resize((m_chunks.size() + 63) / 64, 0);
        SetRoom(index, true);
        Enter(reinterpret_cast<uintptr_t>(chunk.base) >> m_chunkShift, index);
    } else {
        RebuildIndexes();
    }
    return index;
}

void FixedBlockPool::FillFreeBits(int32_t chunk) {
    uint64_t* bits = FreeBits(chunk);
    std::fill(bits, bits + m_maskWords, kAllFree);
    // For 70 blocks the last word becomes (1 << 6) - 1 = 63. A multiple of 64 must skip this, as
    // the formula would give 0 and hide 64 blocks.
    if (m_blocksPerChunk % 64 != 0) bits[m_maskWords - 1] = (uint64_t{1} << (m_blocksPerChunk % 64)) - 1;
}

// Expects a chunk without live blocks. Its memory goes back before the erase, which makes the
// reference stand for another chunk or none; later chunks then move down one index, hence the
// rebuild.
void FixedBlockPool::ReleaseChunk(int32_t index) {
    Chunk& chunk = m_chunks[static_cast<size_t>(index)];
    // The poison must be lifted first, or the memory's next user would trigger sanitizer reports.
    Unpoison(chunk.base, ChunkBytes());
    FreeChunk(chunk.base);
    m_chunks.erase(m_chunks.begin() + index);
    const auto firstWord = static_cast<ptrdiff_t>(size_t{static_cast<uint32_t>(index)} * m_maskWords);
    m_freeBits.erase(m_freeBits.begin() + firstWord, m_freeBits.begin() + firstWord + m_maskWords);
    --m_emptyChunks;
    RebuildIndexes();
}

void FixedBlockPool::ReleaseAllChunks() {
    for (Chunk& chunk : m_chunks) {
        Unpoison(chunk.base, ChunkBytes());
        FreeChunk(chunk.base);
    }
    // The bookkeeping goes too: an unused pool holds no memory.
    std::vector<Chunk>().swap(m_chunks);
    std::vector<uint64_t>().swap(m_freeBits);
    std::vector<uint64_t>().swap(m_roomBits);
    std::vector<uint64_t>().swap(m_lookup);
    m_lookupShift = 64;
    m_lowestRoomWord = 0;
    m_emptyChunks = 0;
}

// The region's place picks the chunk's offset into it, so neighbouring regions
// take different offsets.
char* FixedBlockPool::NewChunk() const {
    auto* region = static_cast<char*>(MemoryManager_AllocateRegion(RegionBytes(), ChunkSpan()));
    // With a shift of 17 and 3 offsets, a region at 2 MiB has number 16 and takes offset 64; the
    // next one, number 17, takes 128.
    const auto colour = static_cast<uint32_t>((reinterpret_cast<uintptr_t>(region) >> m_chunkShift) % m_colours);
    return region + size_t{colour} * m_colourStep;
}

void FixedBlockPool::FreeChunk(char* base) const {
    // Clearing the low bits removes the chunk's offset and gives back the address the region was
    // allocated at.
    const auto region = reinterpret_cast<uintptr_t>(base) & ~(ChunkSpan() - 1);
    MemoryManager_FreeRegion(reinterpret_cast<void*>(region), RegionBytes());
}

// After chunks moved in the order: the room bits and the lookup anew (the
// lookup at most half full, at least 16 slots).
void FixedBlockPool::RebuildIndexes() {
    m_lowestRoomWord = 0;
    m_roomBits.assign((m_chunks.size() + 63) / 64, 0);
    for (size_t index = 0; index < m_chunks.size(); ++index) {
        if (m_chunks[index].live < m_blocksPerChunk) m_roomBits[index / 64] |= uint64_t{1} << (index % 64);
    }
    // Sixteen slots serve up to 8 chunks; the ninth brings a rebuild with 36 rounded up to 64
    // slots and a shift of 58, leaving room to append before the next one.
    const size_t slots = std::bit_ceil(std::max<size_t>(16, m_chunks.size() * 4));
    m_lookup.assign(slots, 0);
    m_lookupShift = static_cast<uint32_t>(64 - std::countr_zero(slots));
    for (size_t index = 0; index < m_chunks.size(); ++index) {
        Enter(reinterpret_cast<uintptr_t>(m_chunks[index].base) >> m_chunkShift, static_cast<int32_t>(index));
    }
}

void FixedBlockPool::SetRoom(int32_t index, bool room) {
    const uint64_t bit = uint64_t{1} << (index % 64);
    const auto wordIndex = static_cast<size_t>(index / 64);
    uint64_t& word = m_roomBits[wordIndex];
    word = room ? (word | bit) : (word & ~bit);
    // Clearing a bit leaves the mark alone: it may be lower than needed but must not be higher
    // than the first word with room.
    if (room) m_lowestRoomWord = std::min(m_lowestRoomWord, wordIndex);
}
