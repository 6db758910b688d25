// The simple 3D shapes, built from 3D primitives with the draw colour:
// blocks, cylinders, cones, ellipsoids, walls and floors between two corners.
// Texture repeat is on while a shape draws; hr and vr repeat the texture
// across and along each face. Steps are clamped to 3..128.
#pragma once

#include <cstdint>

struct ShapeBox {
    float x1, y1, z1, x2, y2, z2;
};

void Shape_DrawBlock(const ShapeBox& box, int64_t texture, float hr, float vr);
void Shape_DrawCylinder(const ShapeBox& box, int64_t texture, float hr, float vr, bool closed, int32_t steps);
void Shape_DrawCone(const ShapeBox& box, int64_t texture, float hr, float vr, bool closed, int32_t steps);
void Shape_DrawEllipsoid(const ShapeBox& box, int64_t texture, float hr, float vr, int32_t steps);
void Shape_DrawWall(const ShapeBox& box, int64_t texture, float hr, float vr);
void Shape_DrawFloor(const ShapeBox& box, int64_t texture, float hr, float vr);

enum class ShapeKind : int32_t { Block, Cylinder, Cone, Ellipsoid, Wall, Floor };
// Vertices a shape gives a model's triangle list once its strips and fans are
// made lists: exact, but for a wall or floor of no span, which gives none.
int64_t Shape_ListVertexCount(ShapeKind kind, bool closed, int32_t steps);
