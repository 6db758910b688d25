// Vector sprite streams: the word stream a vector sprite is read from (inside
// an extended SPRT entry, or as a vector sprite file), written from a plain
// description. Colours are given as 0xAARRGGBB words and written as the
// stream's R, G, B, A bytes; coordinates are in twentieths of a pixel.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace packer {

using VectorXY = std::array<float, 2>;
using VectorTri = std::array<uint32_t, 3>;
using VectorPair = std::array<uint32_t, 2>;
// Rows m11 m12 m13 / m21 m22 m23 / m31 m32 m33 (the third row is not read).
using VectorMatrix9 = std::array<float, 9>;
inline constexpr VectorMatrix9 kVectorIdentity9 = {1, 0, 0, 0, 1, 0, 0, 0, 1};

struct VectorFillRecord {
    uint32_t kind = 1;  // 1 solid, 2 gradient, 3 bitmap, anything else: only the kind word
    uint32_t colour = 0xFFFFFFFF;
    uint32_t gradientType = 0;
    std::vector<std::pair<uint32_t, uint32_t>> stops;  // position, colour
    uint32_t bitmapFillType = 0;
    uint32_t bitmapId = 0;
    VectorMatrix9 matrix = kVectorIdentity9;
};

// Fringe arrays are written only from the versions that carry them.
struct VectorMeshRecord {
    int32_t fill = -1;
    int32_t line = -1;
    std::vector<VectorXY> vertices;
    std::vector<VectorPair> pairs;
    std::vector<VectorTri> fillTriangles;
    std::vector<VectorXY> lineVertices;
    std::vector<VectorTri> lineTriangles;
    std::vector<VectorPair> fillFringeEdges;
    std::vector<VectorXY> fillFringeOffsets;
    std::vector<VectorPair> lineFringeEdges;
    std::vector<VectorXY> lineFringeOffsets;
};

struct VectorStyleRecord {
    std::vector<VectorFillRecord> fills;
    std::vector<uint32_t> lineColours;
    std::vector<VectorMeshRecord> meshes;
};

// Type 1 shape (bounds and styles), type 2 bitmap (format, size, blocks);
// any other type is written as type and id alone.
struct VectorItemRecord {
    uint32_t type = 1;
    uint32_t id = 0;
    std::array<float, 4> bounds = {};
    std::vector<VectorStyleRecord> styles;
    uint32_t format = 0;
    uint32_t width = 0, height = 0;
    std::array<std::vector<uint8_t>, 3> blocks;
};

struct VectorPlacementRecord {
    bool visible = true;
    uint32_t item = 0;
    int32_t depth = 1;
    int32_t clipDepth = 0;
    std::array<int32_t, 4> multiply = {256, 256, 256, 256};  // R, G, B, A
    std::array<int32_t, 4> add = {};                         // R, G, B, A
    std::array<float, 4> bounds = {};
    std::array<float, 6> transform = {1, 0, 0, 0, 1, 0};  // m11 m12 m13 m21 m22 m23
};

struct VectorFrameRecord {
    std::array<float, 4> bounds = {};  // left, right, top, bottom in twentieths
    std::vector<VectorPlacementRecord> placements;
};

struct VectorSpriteRecord {
    // nullopt: the header word is the blob length alone (version 4).
    std::optional<uint32_t> version = 6;
    std::vector<uint8_t> blob;
    std::vector<VectorItemRecord> items;
    std::array<float, 4> bounds = {};  // left, right, top, bottom in twentieths
    std::vector<VectorFrameRecord> frames;
    uint32_t maskWidth = 0, maskHeight = 0;
    std::vector<std::vector<uint8_t>> maskCode;  // run-length code per mask
};

std::vector<uint8_t> Packer_VectorStream(const VectorSpriteRecord& sprite);
// Run-length code of a mask of 0/1 bytes: each code byte is (value << 7) |
// (run length - 1) with runs of at most 128.
std::vector<uint8_t> Packer_VectorMaskCode(const std::vector<uint8_t>& mask);

}  // namespace packer
