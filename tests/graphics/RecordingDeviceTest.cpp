// The recording device's vertex buffers: what a draw logs after updates of
// different lengths, bytes never written, refused updates and released buffers.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/RecordingDevice.h"
#include "gtest/gtest.h"

namespace {

// Stride 16: x, y, z, colour.
constexpr uint32_t kFormat = kVertexFormatColour;

std::vector<uint8_t> Bytes(size_t count, uint8_t first) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

std::vector<uint8_t> DrawnBytes(RecordingDevice& device, DeviceVertexBufferHandle buffer, uint32_t vertices) {
    device.ClearCalls();
    device.DrawVertexBuffer(PrimitiveKind::PointList, kFormat, buffer, vertices);
    const std::vector<DeviceCall> drawn = device.CallsOf(DeviceCallKind::DrawVertexBuffer);
    return drawn.size() == 1 ? drawn[0].bytes : std::vector<uint8_t>{0xEE};
}

TEST(RecordingDeviceTest, VertexBufferKeepsUpdatedBytesAndReadsUnwrittenOnesAsZero) {
    RecordingDevice device(8, 8);
    const DeviceVertexBufferHandle buffer = device.CreateVertexBuffer(64);
    ASSERT_NE(buffer, kNoDeviceVertexBuffer);
    EXPECT_EQ(DrawnBytes(device, buffer, 4), std::vector<uint8_t>(64, 0)) << "a new buffer holds zeros";

    const std::vector<uint8_t> first = Bytes(40, 1);
    ASSERT_TRUE(device.UpdateVertexBuffer(buffer, first.data(), 40));
    std::vector<uint8_t> expected = first;
    expected.resize(64, 0);
    EXPECT_EQ(DrawnBytes(device, buffer, 4), expected);

    // A shorter update rewrites the start and leaves the later bytes as they were.
    const std::vector<uint8_t> second = Bytes(20, 100);
    ASSERT_TRUE(device.UpdateVertexBuffer(buffer, second.data(), 20));
    std::copy(second.begin(), second.end(), expected.begin());
    EXPECT_EQ(DrawnBytes(device, buffer, 4), expected);
    EXPECT_EQ(DrawnBytes(device, buffer, 2), std::vector<uint8_t>(expected.begin(), expected.begin() + 32));
    EXPECT_EQ(DrawnBytes(device, buffer, 9), expected) << "a draw past the end logs the buffer's bytes only";

    // A longer update than the buffer's size is refused and changes nothing.
    const std::vector<uint8_t> tooLong = Bytes(65, 7);
    EXPECT_FALSE(device.UpdateVertexBuffer(buffer, tooLong.data(), 65));
    EXPECT_EQ(DrawnBytes(device, buffer, 4), expected);

    const std::vector<uint8_t> whole = Bytes(64, 50);
    ASSERT_TRUE(device.UpdateVertexBuffer(buffer, whole.data(), 64));
    EXPECT_EQ(DrawnBytes(device, buffer, 4), whole);

    device.ReleaseVertexBuffer(buffer);
    EXPECT_FALSE(device.UpdateVertexBuffer(buffer, whole.data(), 16));
    EXPECT_TRUE(DrawnBytes(device, buffer, 4).empty());
    EXPECT_EQ(device.LiveVertexBuffers(), 0u);
}

}  // namespace
