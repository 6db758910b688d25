/*
 * Holds the device-independent parts of the render device: the fallback that turns quads into a
 * triangle list, and the size arithmetic for vertices, primitives and shader uniforms. The
 * fallback takes its stride from the fixed vertex formats and hands the expanded list to the
 * device's own DrawPrimitive. Uniform layouts come from a constant table searched by GLSL type
 * name.
 */
#include "platform/RenderDevice.h"

#include <cstring>
#include <vector>

// Expands each quad's four corners to six vertices, two triangles sharing corners 0 and 2. Two
// quads of 24-byte vertices go from 192 bytes to 288. A custom format code has stride 0 here, so
// nothing is drawn.
void IRenderDevice::DrawQuads(uint32_t formatCode, const void* corners, uint32_t quads) {
    constexpr uint32_t kCornerOfVertex[6] = {0, 1, 2, 2, 3, 0};
    const uint32_t stride = VertexFormat_FixedByteSize(formatCode);
    if (stride == 0 || quads == 0) return;
    // Kept from draw to draw: no allocation per draw.
    static std::vector<uint8_t> vertices;
    // Widened to size_t first, so the byte count is not cut to 32 bits. The next call overwrites
    // this shared buffer.
    vertices.resize(size_t{quads} * 6 * stride);
    const auto* from = static_cast<const uint8_t*>(corners);
    uint8_t* to = vertices.data();
    for (uint32_t quad = 0; quad < quads; ++quad, from += size_t{4} * stride) {
        for (const uint32_t corner : kCornerOfVertex) {
            std::memcpy(to, from + size_t{corner} * stride, stride);
            to += stride;
        }
    }
    DrawPrimitive(PrimitiveKind::TriangleList, formatCode, vertices.data(), quads * 6);
}

// Each float and the colour word take 4 bytes: position and colour make 16, u and v add 8, a
// normal adds 12.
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

// Leftover vertices are dropped: 7 make two listed triangles, but five in a strip or fan. The
// guards keep the unsigned subtraction from wrapping on too few vertices.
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

namespace {

struct ShaderTypeRow {
    std::string_view name;
    ShaderConstantKind kind;
    uint32_t rows;
    uint32_t columns;
    bool sampler;
};

// GLSL's matCxR has C columns and R rows; a register holds one row.
constexpr ShaderTypeRow kShaderTypes[] = {
    {"float", ShaderConstantKind::Float, 1, 1, false},    {"vec2", ShaderConstantKind::Float, 1, 2, false},
    {"vec3", ShaderConstantKind::Float, 1, 3, false},     {"vec4", ShaderConstantKind::Float, 1, 4, false},
    {"int", ShaderConstantKind::Int, 1, 1, false},        {"ivec2", ShaderConstantKind::Int, 1, 2, false},
    {"ivec3", ShaderConstantKind::Int, 1, 3, false},      {"ivec4", ShaderConstantKind::Int, 1, 4, false},
    {"bool", ShaderConstantKind::Bool, 1, 1, false},      {"bvec2", ShaderConstantKind::Bool, 1, 2, false},
    {"bvec3", ShaderConstantKind::Bool, 1, 3, false},     {"bvec4", ShaderConstantKind::Bool, 1, 4, false},
    {"mat2", ShaderConstantKind::Float, 2, 2, false},     {"mat3", ShaderConstantKind::Float, 3, 3, false},
    {"mat4", ShaderConstantKind::Float, 4, 4, false},     {"mat2x2", ShaderConstantKind::Float, 2, 2, false},
    {"mat2x3", ShaderConstantKind::Float, 3, 2, false},   {"mat2x4", ShaderConstantKind::Float, 4, 2, false},
    {"mat3x2", ShaderConstantKind::Float, 2, 3, false},   {"mat3x3", ShaderConstantKind::Float, 3, 3, false},
    {"mat3x4", ShaderConstantKind::Float, 4, 3, false},   {"mat4x2", ShaderConstantKind::Float, 2, 4, false},
    {"mat4x3", ShaderConstantKind::Float, 3, 4, false},   {"mat4x4", ShaderConstantKind::Float, 4, 4, false},
    {"sampler2D", ShaderConstantKind::Int, 1, 1, true},   {"samplerCube", ShaderConstantKind::Int, 1, 1, true},
    {"sampler3D", ShaderConstantKind::Int, 1, 1, true},
};

}  // namespace

// The caller sets `elements` beforehand; an unknown name leaves the layout untouched.
bool ShaderType_Layout(std::string_view typeName, DeviceShaderUniform* layout) {
    for (const ShaderTypeRow& row : kShaderTypes) {
        if (row.name != typeName) continue;
        layout->kind = row.kind;
        layout->rows = row.rows;
        layout->columns = row.columns;
        layout->sampler = row.sampler;
        const uint32_t elements = layout->elements == 0 ? 1 : layout->elements;
        layout->elements = elements;
        // Registers are counted whole, bytes only for the components used: three mat2x3 elements
        // (3 rows, 2 columns) give 9 registers but 72 bytes.
        layout->registerCount = elements * row.rows;
        layout->sizeBytes = elements * row.rows * row.columns * 4;
        return true;
    }
    return false;
}
