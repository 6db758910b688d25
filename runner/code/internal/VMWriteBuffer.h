// The growable output block of the code generator: 32-bit words appended to a
// block that doubles its capacity until the new words fit.
#pragma once

#include <cstdint>

#include "code/Code.h"

class VMWriteBuffer : public VMBuffer {
public:
    // A capacity below 1 byte starts at 4 (doubling 0 would never grow).
    explicit VMWriteBuffer(int32_t capacity);
    ~VMWriteBuffer() override = default;

    // Makes room for `needed` more bytes; answers the capacity.
    int32_t Reserve(int32_t needed);
    void WriteWords(int32_t count, const uint32_t* words);
    void WriteWord(uint32_t word) { WriteWords(1, &word); }
    void WriteInt(int32_t value);
    void WriteBool(bool flag);
    void WriteFloat(float value);
    void WriteDouble(double value);
    void WriteInt64(int64_t value);

    int32_t BytesWritten() const { return static_cast<int32_t>(writePointer - data); }
    // The word at a byte offset already written (for patching branches).
    uint32_t WordAt(int32_t offset) const;
    void SetWordAt(int32_t offset, uint32_t word);

    uint8_t* writePointer;
};
