#include "platform/RenderDevice.h"

uint32_t VertexFormat_FixedByteSize(uint32_t formatCode) {
    switch (formatCode) {
        case kVertexFormatColour:
            return 16;
        case kVertexFormatColourTexture:
            return 24;
        case kVertexFormatNormalColourTexture:
            return 36;
        default:
            return 0;
    }
}

uint32_t Primitive_Count(PrimitiveKind kind, uint32_t vertexCount) {
    switch (kind) {
        case PrimitiveKind::PointList:
            return vertexCount;
        case PrimitiveKind::LineList:
            return vertexCount / 2;
        case PrimitiveKind::LineStrip:
            return vertexCount >= 1 ? vertexCount - 1 : 0;
        case PrimitiveKind::TriangleList:
            return vertexCount / 3;
        case PrimitiveKind::TriangleStrip:
        case PrimitiveKind::TriangleFan:
            return vertexCount >= 2 ? vertexCount - 2 : 0;
    }
    return 0;
}
