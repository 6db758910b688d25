// Small vector sprite descriptions the packer turns into streams: a square
// shape of two fill triangles with a fill fringe and a line, placed in one frame.
#pragma once

#include "packer/VectorStream.h"

#include <cstdint>
#include <vector>

// A 20 x 20 twentieths square (one pixel) at the shape origin: four
// vertices, two fill triangles, fringe edges around it with offsets pointing
// outward, and a line of one triangle.
inline packer::VectorMeshRecord SquareMesh(int32_t fill, int32_t line = -1) {
    packer::VectorMeshRecord mesh;
    mesh.fill = fill;
    mesh.line = line;
    mesh.vertices = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
    mesh.pairs = {{0, 1}};
    mesh.fillTriangles = {{0, 1, 2}, {0, 2, 3}};
    mesh.fillFringeEdges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    mesh.fillFringeOffsets = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    if (line >= 0) {
        mesh.lineVertices = {{0, 0}, {40, 0}, {0, 40}};
        mesh.lineTriangles = {{0, 1, 2}};
        mesh.lineFringeEdges = {{0, 1}};
        mesh.lineFringeOffsets = {{0, -2}, {0, -2}, {0, -2}};
    }
    return mesh;
}

inline packer::VectorFillRecord SolidFill(uint32_t argb) {
    packer::VectorFillRecord fill;
    fill.kind = 1;
    fill.colour = argb;
    return fill;
}

inline packer::VectorFillRecord GradientFill(uint32_t type, std::vector<std::pair<uint32_t, uint32_t>> stops) {
    packer::VectorFillRecord fill;
    fill.kind = 2;
    fill.gradientType = type;
    fill.stops = std::move(stops);
    return fill;
}

inline packer::VectorItemRecord ShapeItem(uint32_t id, packer::VectorFillRecord fill, int32_t lineColours = 0) {
    packer::VectorItemRecord item;
    item.type = 1;
    item.id = id;
    item.bounds = {0, 20, 0, 20};
    packer::VectorStyleRecord style;
    style.fills = {std::move(fill)};
    for (int32_t i = 0; i < lineColours; ++i) style.lineColours.push_back(0xFF0000FFu);
    style.meshes = {SquareMesh(0, lineColours > 0 ? 0 : -1)};
    item.styles = {style};
    return item;
}

inline packer::VectorPlacementRecord Placement(uint32_t item, int32_t depth, int32_t clipDepth = 0) {
    packer::VectorPlacementRecord placement;
    placement.item = item;
    placement.depth = depth;
    placement.clipDepth = clipDepth;
    return placement;
}

// One white square shape in one frame; timeline bounds 0..640 twentieths (32 pixels).
inline packer::VectorSpriteRecord OneSquareSprite() {
    packer::VectorSpriteRecord sprite;
    sprite.items = {ShapeItem(7, SolidFill(0xFFFFFFFFu))};
    sprite.bounds = {0, 640, 0, 320};
    packer::VectorFrameRecord frame;
    frame.bounds = {0, 20, 0, 20};
    frame.placements = {Placement(0, 1)};
    sprite.frames = {frame};
    return sprite;
}
