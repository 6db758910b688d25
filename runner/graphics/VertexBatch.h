// The open vertex batch: a run of vertices of one primitive kind, one layout
// and one texture, written by the drawers into one CPU array and drawn with a
// single device draw when anything changes. Only list kinds are extended;
// strips and fans are drawn on their own.
#pragma once

#include <cstdint>

#include "platform/RenderDevice.h"

struct DeviceTexture;

inline constexpr int32_t kMaxVerticesPerReserve = 65536;

// Bytes per vertex of a format code: 12 position, 16 transformed position,
// 12 normal, 4 colour, 8 one texture coordinate set; a custom format (a game
// vertex format's id) its stride, 0 when no such format exists.
uint32_t VertexFormat_ByteSize(uint32_t formatCode);

// A vertex buffer owned by its user and held by the device (a frozen game
// vertex buffer), drawn whole from its start.
struct VertexBufferRecord {
    DeviceVertexBufferHandle buffer = kNoDeviceVertexBuffer;
    uint32_t formatCode = 0;
    int32_t vertexSize = 0;
    int32_t capacity = 0;  // vertices
};
// Makes the device buffer for `capacity` vertices of the format; a device that
// cannot make it stops the game with a fatal error.
bool VertexBufferRecord_Create(VertexBufferRecord* record, uint32_t formatCode, int32_t capacity, uint32_t flags);
// Writes `byteCount` bytes (cut to the capacity) from the record's start.
void VertexBufferRecord_Upload(VertexBufferRecord* record, const void* data, int32_t byteCount);
void VertexBufferRecord_Release(VertexBufferRecord* record);
// Flushes the batch, binds the texture at the base-texture stage and draws
// vertices 0 to count - 1 of the record.
void DrawVertexBufferRecord(PrimitiveKind kind, int32_t count, const DeviceTexture* texture,
                            const VertexBufferRecord& record);

// Room for `count` vertices of the layout (16, 24 or 36 bytes, or a format code)
// that the caller writes before any other call of the batch. Null when the
// layout is unknown or the count is not positive. `facts` (kDrawFact* bits)
// are what holds of these vertices; a batch's draw gets the facts all its
// vertices share, so they never split a batch.
void* ReserveVertices(PrimitiveKind kind, const DeviceTexture* texture, uint32_t sizeOrFormat, int32_t count,
                      uint32_t facts = 0);
// Room for the four corners of each of `quads` quads (the triangles 0 1 2 and
// 2 3 0 of its corners), written as corners 0 to 3 of the first quad, then of
// the next, before any other call of the batch. A run of quads is drawn from
// the corners as they are written; they join an open triangle list of the same
// texture and layout as six vertices each. Null as ReserveVertices.
void* ReserveQuads(const DeviceTexture* texture, uint32_t sizeOrFormat, int32_t quads, uint32_t facts = 0);
// Gives back the last `count` reserved vertices that were not written (of a
// ReserveVertices).
void ReturnVertices(int32_t count);
// Draws the open batch (the graphics flush calls it before it sends states).
void VertexBatch_DrawOpen();
// Called when a device texture is released: an open batch no longer names it.
void VertexBatch_ForgetTexture(const DeviceTexture* texture);
// End of a frame: nothing open.
void VertexBuffers_EndFrame();
// Draw calls issued since the counter was last reset.
uint32_t DrawCallCount();
void DrawCallCount_Reset();
// Back to the start state; installs the batch drawer into the graphics flush.
void VertexBatch_Reset();
// Also gives back the vertex memory (graphics shutdown).
void VertexBatch_Free();
