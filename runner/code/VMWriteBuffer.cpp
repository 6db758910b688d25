/*
 * Appends 32-bit words to an owned block that grows by doubling, and reads or patches words
 * already in it. The bytes of a word are stored low byte first whatever the host's order. Reserve
 * can move the block, so a place to be patched later has to be remembered as an offset, not as a
 * pointer.
 */
#include "code/internal/VMWriteBuffer.h"

#include "core/MemoryManager.h"

#include <cstring>

namespace {

constexpr int32_t kSmallestCapacity = 4;

uint8_t* NewBlock(int32_t capacity) {
    return static_cast<uint8_t*>(MM_ALLOC(static_cast<uint32_t>(capacity), false));
}

}  // namespace

VMWriteBuffer::VMWriteBuffer(int32_t capacity)
    : VMBuffer(capacity < 1 ? kSmallestCapacity : capacity, nullptr, true) {
    data = NewBlock(size);
    writePointer = data;
}

int32_t VMWriteBuffer::Reserve(int32_t needed) {
    const int32_t written = BytesWritten();
    if (size - written >= needed) return size;
    // Counted in 64 bits so that doubling cannot overflow. With size 4, 4 bytes written and 8
    // needed, it goes 4, 8, 16, since 8 would leave room for only 4.
    int64_t capacity = size;
    while (capacity - written < needed) capacity *= 2;
    if (capacity > INT32_MAX) capacity = INT32_MAX;
    uint8_t* block = NewBlock(static_cast<int32_t>(capacity));
    std::memcpy(block, data, static_cast<size_t>(written));
    MemoryManager_FreeBlock(data);
    data = block;
    // The old pointer led into the freed block, so the position is rebuilt from the byte count
    // taken at the start.
    writePointer = block + written;
    size = static_cast<int32_t>(capacity);
    return size;
}

void VMWriteBuffer::WriteWords(int32_t count, const uint32_t* words) {
    if (count < 1) return;
    Reserve(count * 4);
    ForgetDecoded();
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t word = words[i];
        for (int b = 0; b < 4; ++b) *writePointer++ = static_cast<uint8_t>(word >> (8 * b));
    }
}

void VMWriteBuffer::WriteInt(int32_t value) { WriteWord(static_cast<uint32_t>(value)); }

void VMWriteBuffer::WriteBool(bool flag) { WriteWord(flag ? 1u : 0u); }

void VMWriteBuffer::WriteFloat(float value) {
    uint32_t word;
    std::memcpy(&word, &value, 4);
    WriteWord(word);
}

void VMWriteBuffer::WriteDouble(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    // The low word goes first: 1.0 is written as 0 and then 0x3FF00000.
    const uint32_t words[2] = {static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)};
    WriteWords(2, words);
}

void VMWriteBuffer::WriteInt64(int64_t value) {
    const uint64_t bits = static_cast<uint64_t>(value);
    const uint32_t words[2] = {static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)};
    WriteWords(2, words);
}

// The offset counts bytes, not words, and the caller must keep all four bytes inside the block.
uint32_t VMWriteBuffer::WordAt(int32_t offset) const {
    uint32_t word = 0;
    for (int b = 0; b < 4; ++b) word |= uint32_t{data[offset + b]} << (8 * b);
    return word;
}

void VMWriteBuffer::SetWordAt(int32_t offset, uint32_t word) {
    ForgetDecoded();
    for (int b = 0; b < 4; ++b) data[offset + b] = static_cast<uint8_t>(word >> (8 * b));
}
