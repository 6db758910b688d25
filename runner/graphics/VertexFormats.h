// Vertex formats that game code describes element by element. A format's id
// (bit 24 set, plus its index) doubles as a custom vertex format code of the
// batching layer. Formats live until shutdown.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/RenderDevice.h"

class IRenderDevice;

inline constexpr int32_t kVertexFormatIdBase = 16777216;
inline constexpr int32_t kMaxVertexFormatElements = 32;

struct VertexFormatElement {
    uint32_t offset = 0;
    VertexElementType type = VertexElementType::Float1;
    int32_t usage = 0;  // 1 to 14
    uint32_t bit = 0;   // 1 for the first element, then 2, 4, ...
};

struct CVertexFormat {
    int32_t id = 0;
    std::vector<VertexFormatElement> elements;
    uint32_t mask = 0;    // OR of the elements' bits
    uint32_t stride = 0;  // bytes per vertex
    const IRenderDevice* declaredOn = nullptr;  // the device that knows its layout
};

// Bytes of one element of a type (0 for a type outside 1 to 6).
uint32_t VertexElement_Size(int32_t type);

// The format of an id, or null.
CVertexFormat* VertexFormat_Get(int32_t id);
// Bytes per vertex of a format id; 0 when there is no such format.
uint32_t VertexFormat_Stride(uint32_t formatCode);
void VertexFormat_AddElement(CVertexFormat* format, VertexElementType type, int32_t usage);
// Tells the current device the format's layout, once per device.
void VertexFormat_CreateDeclaration(CVertexFormat* format);
// Declares a custom format code to the current device before it is drawn.
void VertexFormat_PrepareForDraw(uint32_t formatCode);
// Reverses the byte order of every four-byte component of `count` vertices
// from `start` (data size -1: unknown); only on a big-endian host.
void VertexFormat_SwapBytes(const CVertexFormat& format, uint8_t* data, int32_t count, int32_t start, int32_t size,
                            bool wrap);
// The same swap on any host.
void VertexFormat_SwapBytesAlways(const CVertexFormat& format, uint8_t* data, int32_t count, int32_t start,
                                  int32_t size, bool wrap);
// Shutdown: every format and the table.
void VertexFormat_FreeAll();

void InitVertexFormatFunctions();
