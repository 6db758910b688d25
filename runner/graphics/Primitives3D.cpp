/*
 * Collects the vertices of one 3D primitive at a time in a single global buffer and passes them on
 * when the primitive ends. Begin picks the kind, texture and vertex limit, the vertex forms all go
 * through Append, and End hands the buffer to the recorder if one is set, otherwise to the vertex
 * batch. When the limit is reached, Append has Restart send the collected part and carry over the
 * vertices that join it to the next.
 */
#include "graphics/Primitives3D.h"

#include <cstring>

#include "graphics/Colour.h"
#include "graphics/DrawState.h"
#include "graphics/TextureHandles.h"
#include "graphics/Textures.h"
#include "graphics/VertexBatch.h"
#include "core/ContainerFormat.h"

namespace {

// Vertex limits by kind 1..6 (index 0: before any begin).
constexpr int32_t kVertexLimits[7] = {1000, 1000, 1000, 1000, 999, 1000, 1000};

struct PrimitiveState {
    int32_t kind = 0;
    int32_t count = 0;
    int32_t texture = -1;
    const CTextureRegion* entry = nullptr;
    float pageWidth = 1.0f;
    float pageHeight = 1.0f;
    int32_t limit = 1000;
    Vertex36 vertices[kPrimitive3DCapacity];
    Primitive3DRecorder recorder = nullptr;
    void* recorderContext = nullptr;
};

PrimitiveState g_Primitive3D;

PrimitiveState& P() { return g_Primitive3D; }

uint32_t ExplicitColour(uint32_t colour, float alpha) {
    return Colour_ToARGB(colour | 1u, Colour_AlphaToByte(alpha));
}

// Keeps what the kind needs to go on, draws the collected part and starts again.
void Restart() {
    PrimitiveState& p = P();
    const Vertex36* v = p.vertices;
    const int32_t n = p.count;
    Vertex36 kept[3];
    int32_t keep = 0;
    switch (static_cast<PrimitiveKind>(p.kind)) {
        case PrimitiveKind::LineStrip:
            if (n >= 1) kept[keep++] = v[n - 1];
            break;
        case PrimitiveKind::TriangleStrip:
            // For an odd count the next part starts A, A, B. With C added, the first triangle is
            // empty and A, B, C stands at an odd position, as it did in the uncut strip.
            if (n >= 2) {
                // An odd count repeats A so that the winding goes on unchanged.
                if (n % 2 == 1) kept[keep++] = v[n - 2];
                kept[keep++] = v[n - 2];
                kept[keep++] = v[n - 1];
            }
            break;
        // Triangles of a fan share its first vertex, so that one and the last rim vertex are
        // enough to go on.
        case PrimitiveKind::TriangleFan:
            if (n >= 2) {
                kept[keep++] = v[0];
                kept[keep++] = v[n - 1];
            }
            break;
        // Nothing is carried over here, so a list's limit has to end on a whole primitive, as 999
        // does for triangles of three vertices.
        default:
            break;
    }
    // Must run before the copy below, because it still reads the old vertices and count.
    D3DPrimitive_End();
    std::memcpy(p.vertices, kept, sizeof(Vertex36) * static_cast<size_t>(keep));
    p.count = keep;
}

void Append(float x, float y, float z, float nx, float ny, float nz, float u, float v, uint32_t colour) {
    PrimitiveState& p = P();
    // Checked before storing, so a primitive of exactly the limit is sent once, by its end call.
    // The limits stay below the buffer's 1001 places, which keeps the index below in range.
    if (p.count >= p.limit) Restart();
    if (const CTextureRegion* e = p.entry) {
        // With sourceX 64, targetWidth 32 and a page 256 wide, u 0.5 becomes (64 + 16) / 256 =
        // 0.3125. Vertices kept by Restart are copied back directly and so are not mapped twice.
        u = (static_cast<float>(e->sourceX) + static_cast<float>(e->targetWidth) * u) / p.pageWidth;
        v = (static_cast<float>(e->sourceY) + static_cast<float>(e->targetHeight) * v) / p.pageHeight;
    }
    p.vertices[p.count++] = {x, y, z, nx, ny, nz, colour, u, v};
}

}  // namespace

// The recorder outlasts Begin and End; passing null sends later primitives to the batch again.
void D3DPrimitive_SetRecorder(Primitive3DRecorder recorder, void* context) {
    P().recorder = recorder;
    P().recorderContext = context;
}

// Vertices still waiting from an earlier primitive are dropped, not drawn.
void D3DPrimitive_Begin(int32_t kind, int64_t texture) {
    PrimitiveState& p = P();
    p.count = 0;
    p.kind = kind;
    p.texture = -1;
    p.entry = nullptr;
    p.limit = kind >= 1 && kind <= 6 ? kVertexLimits[kind] : kVertexLimits[0];
    if (texture == -1) return;
    const TextureHandleTarget target = TextureHandle_Decode(static_cast<double>(texture));
    if (target.texture >= 0) {
        p.texture = target.texture;
        return;
    }
    // Without a page on the device, texture and entry keep their cleared values, so the primitive
    // is untextured and its coordinates pass unchanged.
    const CTexture* page = target.entry != nullptr ? Texture_Get(target.entry->page) : nullptr;
    if (page == nullptr || page->device == nullptr) return;
    p.texture = target.entry->page;
    p.entry = target.entry;
    p.pageWidth = static_cast<float>(page->device->deviceWidth);
    p.pageHeight = static_cast<float>(page->device->deviceHeight);
}

void D3DPrimitive_End() {
    PrimitiveState& p = P();
    if (p.kind < 1 || p.kind > 6) return;
    const auto kind = static_cast<PrimitiveKind>(p.kind);
    // Comes before the count check, so a recorder also receives parts too short to draw.
    if (p.recorder != nullptr) {
        p.recorder(p.recorderContext, kind, p.count, p.vertices);
        return;
    }
    // Fewer vertices than one primitive draw nothing.
    if (Primitive_Count(kind, static_cast<uint32_t>(p.count)) < 1) return;
    void* out = ReserveVertices(kind, Texture_GetHandle(p.texture), sizeof(Vertex36), p.count);
    if (out != nullptr) std::memcpy(out, p.vertices, sizeof(Vertex36) * static_cast<size_t>(p.count));
}

uint32_t D3DPrimitive_DefaultColour() { return Draw_State().colour & ~1u; }

void D3DPrimitive_Vertex(float x, float y, float z) { Append(x, y, z, 0, 0, 0, 0, 0, D3DPrimitive_DefaultColour()); }

void D3DPrimitive_VertexColour(float x, float y, float z, uint32_t colour, float alpha) {
    Append(x, y, z, 0, 0, 0, 0, 0, ExplicitColour(colour, alpha));
}

void D3DPrimitive_VertexTexture(float x, float y, float z, float u, float v) {
    Append(x, y, z, 0, 0, 0, u, v, D3DPrimitive_DefaultColour());
}

void D3DPrimitive_VertexTextureColour(float x, float y, float z, float u, float v, uint32_t colour, float alpha) {
    Append(x, y, z, 0, 0, 0, u, v, ExplicitColour(colour, alpha));
}

void D3DPrimitive_VertexNormal(float x, float y, float z, float nx, float ny, float nz) {
    Append(x, y, z, nx, ny, nz, 0, 0, D3DPrimitive_DefaultColour());
}

void D3DPrimitive_VertexNormalColour(float x, float y, float z, float nx, float ny, float nz, uint32_t colour,
                                     float alpha) {
    Append(x, y, z, nx, ny, nz, 0, 0, ExplicitColour(colour, alpha));
}

void D3DPrimitive_VertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    Append(x, y, z, nx, ny, nz, u, v, D3DPrimitive_DefaultColour());
}

void D3DPrimitive_VertexNormalTextureColour(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                            uint32_t colour, float alpha) {
    Append(x, y, z, nx, ny, nz, u, v, ExplicitColour(colour, alpha));
}

int32_t D3DPrimitive_Count() { return P().count; }

// The page size may stay, as it is read only while an entry is set.
void D3DPrimitive_Reset() {
    PrimitiveState& p = P();
    p.kind = 0;
    p.count = 0;
    p.texture = -1;
    p.entry = nullptr;
    p.limit = kVertexLimits[0];
    p.recorder = nullptr;
    p.recorderContext = nullptr;
}
