#include "platform/sdl/GLQuadCorners.h"

#include <algorithm>
#include <cstring>

namespace {

// Where each of the six vertices of a quad comes from among its four corners;
// the first, second, third and fifth vertex are the corners themselves.
constexpr uint32_t kVertexOfCorner[4] = {0, 1, 2, 4};
// The corners the index buffer draws a quad's triangles from: those of the six
// vertices (0 1 2, 2 3 0), each triangle's first two swapped. The same
// triangles with the same last vertex (flat shading takes its colour), wound
// the other way: llvmpipe sets up a triangle of that winding in about 30 fewer
// instructions (it turns the other winding round first).
constexpr uint32_t kCornerOfIndex[6] = {1, 0, 2, 3, 2, 0};

}  // namespace

void GLDrawRange_Issue(const GLDrawRange& range) {
    if (range.quadCorners) {
        glDrawElements(range.mode, range.count, GL_UNSIGNED_INT, nullptr);
    } else {
        glDrawArrays(range.mode, 0, range.count);
    }
}

namespace {

template <uint32_t kStride>
void CopyCornersOfStride(uint8_t* to, const uint8_t* from, uint32_t quads) {
    for (uint32_t quad = 0; quad < quads; ++quad) {
        for (const uint32_t vertex : kVertexOfCorner) {
            std::memcpy(to, from + size_t{vertex} * kStride, kStride);
            to += kStride;
        }
        from += size_t{6} * kStride;
    }
}

void CopyCorners(uint8_t* to, const uint8_t* from, uint32_t stride, uint32_t quads) {
    for (uint32_t quad = 0; quad < quads; ++quad) {
        for (const uint32_t vertex : kVertexOfCorner) {
            std::memcpy(to, from + size_t{vertex} * stride, stride);
            to += stride;
        }
        from += size_t{6} * stride;
    }
}

}  // namespace

void GLQuadCorners::CopyBytes(uint8_t* to, const uint8_t* from, size_t bytes) {
    constexpr size_t kBlock = 16;
    // Four blocks a turn: the loop's own count and test once for 64 bytes
    // instead of for each block (a sprite's corners are 96 bytes).
    constexpr size_t kTurn = 4 * kBlock;
    size_t done = 0;
    for (; done + kTurn <= bytes; done += kTurn) {
        std::memcpy(to + done, from + done, kBlock);
        std::memcpy(to + done + kBlock, from + done + kBlock, kBlock);
        std::memcpy(to + done + 2 * kBlock, from + done + 2 * kBlock, kBlock);
        std::memcpy(to + done + 3 * kBlock, from + done + 3 * kBlock, kBlock);
    }
    for (; done + kBlock <= bytes; done += kBlock) std::memcpy(to + done, from + done, kBlock);
    if (done < bytes) std::memcpy(to + done, from + done, bytes - done);
}

void GLQuadCorners::WriteCorners(uint8_t* to, const void* vertices, uint32_t stride, uint32_t count) {
    const auto* from = static_cast<const uint8_t*>(vertices);
    // The fixed layouts' strides get copies of a size known here: a call to
    // memcpy for every corner costs more than the corner's bytes.
    switch (stride) {
        case 16:
            CopyCornersOfStride<16>(to, from, count / 6);
            return;
        case 24:
            CopyCornersOfStride<24>(to, from, count / 6);
            return;
        case 36:
            CopyCornersOfStride<36>(to, from, count / 6);
            return;
        default:
            CopyCorners(to, from, stride, count / 6);
            return;
    }
}

const uint8_t* GLQuadCorners::Corners(const void* vertices, uint32_t stride, uint32_t count) {
    const size_t bytes = CornerBytes(stride, count);
    if (m_corners.size() < bytes) m_corners.resize(std::max(bytes, m_corners.size() * 2));
    WriteCorners(m_corners.data(), vertices, stride, count);
    return m_corners.data();
}

bool GLQuadCorners::BindIndices(uint32_t quads) {
    if (m_indexBuffer == 0) glGenBuffers(1, &m_indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    if (quads <= m_indexedQuads) return true;
    const uint32_t made = std::max(quads, m_indexedQuads * 2);
    if (made > UINT32_MAX / 6) return false;
    std::vector<uint32_t> indices(size_t{made} * 6);
    for (uint32_t quad = 0; quad < made; ++quad) {
        for (int i = 0; i < 6; ++i) indices[size_t{quad} * 6 + i] = quad * 4 + kCornerOfIndex[i];
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    if (glGetError() != GL_NO_ERROR) {
        m_indexedQuads = 0;
        return false;
    }
    m_indexedQuads = made;
    return true;
}

void GLQuadCorners::Destroy() {
    if (m_indexBuffer != 0) glDeleteBuffers(1, &m_indexBuffer);
    m_indexBuffer = 0;
    m_indexedQuads = 0;
    m_corners.clear();
    m_corners.shrink_to_fit();
}
