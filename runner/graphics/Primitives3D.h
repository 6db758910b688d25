// Immediate 3D primitives: vertices collected one by one into a buffer of
// 1001 36-byte vertices and handed to the vertex batch (or to a model's
// recorder) at the end. A primitive longer than its kind's limit is drawn in
// parts, each part restarted with the vertices its kind needs to continue.
#pragma once

#include <cstdint>

#include "platform/RenderDevice.h"

struct CTextureRegion;

struct Vertex36 {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(Vertex36) == 36);

inline constexpr int32_t kPrimitive3DCapacity = 1001;

// Where finished primitives go instead of the batch while a model records.
using Primitive3DRecorder = void (*)(void* context, PrimitiveKind kind, int32_t count, const Vertex36* vertices);
void D3DPrimitive_SetRecorder(Primitive3DRecorder recorder, void* context);

// Begins a primitive of a kind 1..6 with a texture handle of game code: -1
// none, a texture of the table, or a texture-page entry (its 0..1 texture
// coordinates then map onto the entry). Anything else draws untextured.
void D3DPrimitive_Begin(int32_t kind, int64_t texture);
void D3DPrimitive_End();
// The vertex forms; what a form does not take stays 0 (normal, u, v) or the
// draw colour. Colours are game colours (red in the low byte).
void D3DPrimitive_Vertex(float x, float y, float z);
void D3DPrimitive_VertexColour(float x, float y, float z, uint32_t colour, float alpha);
void D3DPrimitive_VertexTexture(float x, float y, float z, float u, float v);
void D3DPrimitive_VertexTextureColour(float x, float y, float z, float u, float v, uint32_t colour, float alpha);
void D3DPrimitive_VertexNormal(float x, float y, float z, float nx, float ny, float nz);
void D3DPrimitive_VertexNormalColour(float x, float y, float z, float nx, float ny, float nz, uint32_t colour,
                                     float alpha);
void D3DPrimitive_VertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v);
void D3DPrimitive_VertexNormalTextureColour(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                            uint32_t colour, float alpha);
// The draw colour and alpha as a vertex colour word, bit 0 cleared: the mark of
// a vertex that follows later draw colour changes.
uint32_t D3DPrimitive_DefaultColour();
// Vertices collected so far (tests, the shapes).
int32_t D3DPrimitive_Count();
// Nothing begun (tests, a new device).
void D3DPrimitive_Reset();
