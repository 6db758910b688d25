// The code generator's output block: words appended, doubling growth, and the
// byte forms of the operand writers.
#include "code/internal/VMWriteBuffer.h"

#include "gtest/gtest.h"

#include <vector>

namespace {

// Copies just the written part of the block, so capacity not yet filled never enters a comparison.
std::vector<uint8_t> Bytes(const VMWriteBuffer& buffer) {
    return std::vector<uint8_t>(buffer.data, buffer.data + buffer.BytesWritten());
}

TEST(VMWriteBufferTest, GrowsByDoublingAndKeepsWhatWasWritten) {
    VMWriteBuffer buffer(8);
    buffer.WriteInt(0x11223344);
    buffer.WriteInt(0x55667788);
    // Two 4-byte words fill the 8 bytes exactly without growing; the block doubles only when the
    // third word no longer fits.
    EXPECT_EQ(buffer.size, 8);
    buffer.WriteInt(-1);
    EXPECT_EQ(buffer.size, 16);
    EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55, 0xFF, 0xFF, 0xFF,
                                                   0xFF}));
}

TEST(VMWriteBufferTest, OperandWriters) {
    VMWriteBuffer buffer(4);
    buffer.WriteFloat(1.5f);
    buffer.WriteBool(true);
    buffer.WriteDouble(1.0);
    buffer.WriteInt64(-2);
    // Words are little-endian: 1.5f is 0x3FC00000, and a bool takes a whole word, giving 4 + 4 + 8
    // + 8 = 24 bytes.
    EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t>{0x00, 0x00, 0xC0, 0x3F, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F,
                                                   0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    buffer.WriteWords(0, nullptr);
    EXPECT_EQ(buffer.BytesWritten(), 24);
}

TEST(VMWriteBufferTest, ZeroCapacityStillGrows) {
    VMWriteBuffer buffer(0);
    // Doubling 0 would stay 0, so growth must also work from an empty block.
    for (int i = 0; i < 100; ++i) buffer.WriteInt(i);
    EXPECT_EQ(buffer.BytesWritten(), 400);
    EXPECT_EQ(buffer.WordAt(396), 99u);
}

}  // namespace
