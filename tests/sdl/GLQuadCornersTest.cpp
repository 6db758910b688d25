// The corners the OpenGL device keeps of a list of quads: of each quad's six
// vertices (corners 0 1 2 2 3 0) the first, second, third and fifth, whole and
// in that order, for each of the fixed layouts' strides and any other; and
// the copy of corners into the mapped buffer, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/GLQuadCorners.h"

namespace {

// Byte `b` of vertex `v`: every byte of the list tells where it came from.
uint8_t SourceByte(uint32_t vertex, uint32_t byte) { return static_cast<uint8_t>(vertex * 37 + byte * 5 + 1); }

std::vector<uint8_t> NumberedVertices(uint32_t stride, uint32_t count) {
    std::vector<uint8_t> vertices(size_t{stride} * count);
    for (uint32_t v = 0; v < count; ++v) {
        for (uint32_t b = 0; b < stride; ++b) vertices[size_t{v} * stride + b] = SourceByte(v, b);
    }
    return vertices;
}

void ExpectCornersOf(uint32_t stride, uint32_t quads) {
    constexpr uint32_t kVertexOfCorner[4] = {0, 1, 2, 4};
    const uint32_t count = quads * 6;
    const std::vector<uint8_t> vertices = NumberedVertices(stride, count);
    const size_t bytes = GLQuadCorners::CornerBytes(stride, count);
    ASSERT_EQ(bytes, size_t{quads} * 4 * stride);
    // One byte past the corners shows that nothing is written beyond them.
    std::vector<uint8_t> corners(bytes + 1, 0xEE);
    GLQuadCorners::WriteCorners(corners.data(), vertices.data(), stride, count);
    for (uint32_t q = 0; q < quads; ++q) {
        for (uint32_t c = 0; c < 4; ++c) {
            const uint32_t vertex = q * 6 + kVertexOfCorner[c];
            for (uint32_t b = 0; b < stride; ++b) {
                ASSERT_EQ(corners[(size_t{q} * 4 + c) * stride + b], SourceByte(vertex, b))
                    << "stride " << stride << " quad " << q << " corner " << c << " byte " << b;
            }
        }
    }
    EXPECT_EQ(corners[bytes], 0xEE) << "stride " << stride;
}

TEST(GLQuadCornersTest, KeepsTheFourCornersOfEachQuadForTheFixedStrides) {
    for (const uint32_t stride : {16u, 24u, 36u}) ExpectCornersOf(stride, 5);
}

TEST(GLQuadCornersTest, KeepsTheFourCornersOfEachQuadForOtherStrides) {
    for (const uint32_t stride : {4u, 20u, 28u, 44u}) ExpectCornersOf(stride, 3);
}

TEST(GLQuadCornersTest, OneQuadAndManyQuads) {
    ExpectCornersOf(24, 1);
    ExpectCornersOf(24, 1000);
}

// Every byte copied once, none beyond: sizes below, at and between the
// copy's blocks of 16 and turns of 64 bytes, one sprite's 96 and many.
TEST(GLQuadCornersTest, CopiesExactlyTheBytesAskedFor) {
    for (const size_t bytes : {size_t{0}, size_t{15}, size_t{16}, size_t{48}, size_t{64}, size_t{80}, size_t{96},
                               size_t{100}, size_t{128}, size_t{96 * 1000}}) {
        std::vector<uint8_t> from(bytes);
        for (size_t b = 0; b < bytes; ++b) from[b] = static_cast<uint8_t>(b * 7 + b / 256 + 3);
        std::vector<uint8_t> to(bytes + 1, 0xEE);
        GLQuadCorners::CopyBytes(to.data(), from.data(), bytes);
        for (size_t b = 0; b < bytes; ++b) ASSERT_EQ(to[b], from[b]) << bytes << " bytes, byte " << b;
        EXPECT_EQ(to[bytes], 0xEE) << bytes << " bytes";
    }
}

}  // namespace
