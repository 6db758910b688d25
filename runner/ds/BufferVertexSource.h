// How the buffer built-ins see a vertex buffer of the graphics side: its bytes,
// how many whole vertices it holds, the stride of its contents format and
// whether it is frozen. The vertex-buffer subsystem installs the lookup; until
// it does, no vertex buffer exists.
#pragma once

#include <cstdint>

struct VertexBufferView {
    const uint8_t* data = nullptr;  // null once frozen
    int64_t dataSize = 0;           // bytes of the data block
    uint32_t vertexCount = 0;
    uint32_t stride = 0;            // bytes per vertex of the contents format
    bool frozen = false;
    bool hasFormat = false;         // the contents format is set
};

// Fills `out` and answers true when the id names a vertex buffer.
using VertexBufferLookupFn = bool (*)(int32_t id, VertexBufferView* out);

// Null removes the lookup.
void Buffer_SetVertexBufferLookup(VertexBufferLookupFn lookup);
bool Buffer_LookUpVertexBuffer(int32_t id, VertexBufferView* out);
