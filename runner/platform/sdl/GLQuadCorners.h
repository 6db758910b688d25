// Quads drawn from their four corners. A list of quads comes as six vertices
// each (corners 0 1 2 2 3 0); the device keeps only the four corners and draws
// them through an index buffer of the same triangles (wound the other way, with
// the same last vertex), so the rasteriser makes them from two thirds of the
// vertices (a software rasteriser runs the vertex program once per vertex it is
// given).
#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// One draw of the vertices in the bound buffer: `count` of them in order, or,
// with `quadCorners`, `count` indices into the corners of count / 6 quads.
struct GLDrawRange {
    GLenum mode = GL_TRIANGLES;
    GLsizei count = 0;
    bool quadCorners = false;
};

void GLDrawRange_Issue(const GLDrawRange& range);

class GLQuadCorners {
public:
    GLQuadCorners() = default;
    GLQuadCorners(const GLQuadCorners&) = delete;
    GLQuadCorners& operator=(const GLQuadCorners&) = delete;

    // `count` vertices can be drawn as quads: whole quads only.
    static bool Fits(uint32_t count) { return count >= 6 && count % 6 == 0; }
    // Bytes of the corners of `count` vertices (six a quad) of `stride` bytes.
    static size_t CornerBytes(uint32_t stride, uint32_t count) { return size_t{count / 6} * 4 * stride; }
    // Writes the four corners of each quad of `vertices` to `to`.
    static void WriteCorners(uint8_t* to, const void* vertices, uint32_t stride, uint32_t count);
    // Copies `bytes` bytes (corners of quads, mostly a multiple of 16) in
    // blocks of 16, four a turn: a plain pass of moves into the mapped buffer.
    static void CopyBytes(uint8_t* to, const uint8_t* from, size_t bytes);
    // The corners in a buffer of ours kept from draw to draw.
    const uint8_t* Corners(const void* vertices, uint32_t stride, uint32_t count);
    // Binds the index buffer for `quads` quads to the bound vertex array,
    // growing it when needed; false when it could not be made.
    bool BindIndices(uint32_t quads);
    void Destroy();

private:
    std::vector<uint8_t> m_corners;
    GLuint m_indexBuffer = 0;
    uint32_t m_indexedQuads = 0;  // quads the index buffer holds
};
