// Vertex buffers that game code fills vertex by vertex in one of its vertex
// formats, then draws with one primitive kind and one texture, or freezes into
// a device buffer that later draws copy nothing from. The writers come in a
// checked set (every call validated against the format) and an unchecked set
// (bytes appended, for release mode) under the same names.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/VertexBatch.h"

struct CVertexFormat;

inline constexpr uint32_t kVertexBufferDefaultBytes = 32768;
inline constexpr uint32_t kVertexBufferMinimumBytes = 256;

struct CVertexBuffer {
    std::vector<uint8_t> data;  // capacity bytes; empty once frozen
    uint32_t capacity = 0;
    uint32_t writeOffset = 0;
    uint32_t elementCounter = 0;     // unchecked writers: elements of the current vertex
    uint32_t elementsPerVertex = 0;
    uint32_t writtenMask = 0;        // checked writers: elements of the current vertex
    uint32_t vertexCount = 0;
    bool frozen = false;
    const CVertexFormat* builder = nullptr;   // between vertex_begin and vertex_end
    const CVertexFormat* contents = nullptr;  // the finished contents' format
    VertexBufferRecord device;                // while frozen
};

// The buffer of an id, or null for an id outside the table or an empty slot.
CVertexBuffer* VertexBuffer_Get(int32_t id);
// A new buffer of `capacity` bytes in the first empty slot; its id.
int32_t VertexBuffer_Create(uint32_t capacity);
// Graphics shutdown: every frozen buffer gives back its device buffer.
void VertexBuffer_ReleaseDeviceBuffers();
// Shutdown (and tests): every buffer and the table.
void VertexBuffer_FreeAll();
// Binds the checked writers (true) or the unchecked ones to their names.
void VertexBuilder_SelectChecked(bool checked);

void InitVertexBufferFunctions();

// What the buffer built-ins see of vertex buffer `id`; false when there is none
// (the graphics wiring installs it for them).
struct VertexBufferView;
bool VertexBuffer_ViewForBuffers(int32_t id, VertexBufferView* out);
