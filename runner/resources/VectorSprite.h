// Vector sprites: frames built from shapes that were triangulated ahead of
// time. The stream of little-endian 32-bit words holds an item table (shapes
// with solid, gradient and bitmap fills and solid lines; bitmaps) and a
// timeline whose frames place shapes with a transform, colour terms, a depth
// and an optional clip depth. Reading checks every count and offset against
// the bytes it is given; a damaged stream is refused with a message.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CSprite;

inline constexpr int32_t kVectorItemShape = 1;
inline constexpr int32_t kVectorItemBitmap = 2;

inline constexpr uint32_t kVectorFillSolid = 1;
inline constexpr uint32_t kVectorFillGradient = 2;
inline constexpr uint32_t kVectorFillBitmap = 3;

inline constexpr int32_t kVectorGradientLinear = 0;
inline constexpr int32_t kVectorGradientRadial = 1;

// Stream versions: fill fringes from 5, line fringes from 6; a header word
// without its top bit names version 4.
inline constexpr uint32_t kVectorDefaultVersion = 4;
inline constexpr uint32_t kVectorVersionFillFringe = 5;
inline constexpr uint32_t kVectorVersionLineFringe = 6;
inline constexpr uint32_t kVectorVersionFlag = 0x80000000u;

// One mesh may hold at most this many vertices (the renderer's scratch size).
inline constexpr uint32_t kVectorMaxMeshVertices = 65536;
// Words of one placement in a timeline frame.
inline constexpr uint32_t kVectorPlacementWords = 25;
// Coordinates are stored in twentieths of a pixel.
inline constexpr float kVectorUnit = 0.05f;

// Edge length of the lookup textures: linear gradients are 256 x 1, radial
// ones 64 x 64 with radius 31 at position 255.
inline constexpr int32_t kVectorLinearTextureWidth = 256;
inline constexpr int32_t kVectorRadialTextureEdge = 64;

struct VectorPoint {
    float x = 0, y = 0;
};
struct VectorEdge {
    uint16_t p = 0, q = 0;
};
struct VectorTriangle {
    uint16_t a = 0, b = 0, c = 0;
};
// x' = m11 x + m12 y + m13, y' = m21 x + m22 y + m23.
struct VectorAffine {
    float m11 = 1, m12 = 0, m13 = 0, m21 = 0, m22 = 1, m23 = 0;
    VectorPoint Apply(VectorPoint p) const { return {m11 * p.x + m12 * p.y + m13, m21 * p.x + m22 * p.y + m23}; }
};

struct VectorGradientStop {
    int32_t position = 0;  // 0..255
    uint32_t colour = 0;   // 0xAARRGGBB
};

// A fill of a style. Kind 0 is a fill of an unknown kind, which draws nothing.
struct VectorFill {
    uint32_t kind = 0;
    uint32_t colour = 0;  // solid: 0xAARRGGBB
    int32_t gradientType = kVectorGradientLinear;
    std::vector<VectorGradientStop> stops;
    int32_t bitmapFillType = 0;  // 0 and 2 repeat, 1 and 3 clamp
    uint32_t bitmapId = 0;
    int32_t bitmapItem = -1;  // index of the first earlier item with that id
    VectorAffine matrix;      // gradient or bitmap space from shape space
    int32_t texture = -1;     // gradient lookup texture
};

// One fill and one line of a style, pre-triangulated.
struct VectorMesh {
    int32_t fill = -1;  // index into the style's fills, -1 none
    int32_t line = -1;  // index into the style's line colours, -1 none
    std::vector<VectorPoint> vertices;
    std::vector<VectorTriangle> fillTriangles;
    std::vector<VectorPoint> lineVertices;
    std::vector<VectorTriangle> lineTriangles;
    std::vector<VectorEdge> fillFringeEdges;
    std::vector<VectorPoint> fillFringeOffsets;  // one per vertex
    std::vector<VectorEdge> lineFringeEdges;
    std::vector<VectorPoint> lineFringeOffsets;  // one per line vertex
};

struct VectorStyle {
    std::vector<VectorFill> fills;
    std::vector<uint32_t> lineColours;  // 0xAARRGGBB
    std::vector<VectorMesh> meshes;
};

struct VectorShape {
    float bounds[4] = {};
    std::vector<VectorStyle> styles;
};

struct VectorBitmap {
    uint32_t format = 0;
    int32_t texture = -1;
    int32_t width = 0, height = 0;
};

struct VectorItem {
    int32_t type = 0;  // kVectorItemShape, kVectorItemBitmap, anything else: empty
    uint32_t id = 0;
    VectorShape shape;
    VectorBitmap bitmap;
};

// One placed item of a frame. Colour terms are in the device's B, G, R, A
// order; a multiply term of 256 is 1.0.
struct VectorFrameItem {
    bool visible = false;
    int32_t item = 0;
    int32_t depth = 0;
    int32_t clipDepth = 0;
    int32_t multiply[4] = {256, 256, 256, 256};
    int32_t add[4] = {};
    float bounds[4] = {};  // left, right, top, bottom in pixels
    VectorAffine transform;
};

struct VectorFrame {
    std::vector<VectorFrameItem> items;
    float left = 0, right = 0, top = 0, bottom = 0;
};

struct VectorTimeline {
    std::vector<VectorFrame> frames;
    float left = 0, right = 0, top = 0, bottom = 0;
};

// Everything a vector sprite holds.
struct VectorData {
    uint32_t version = kVectorDefaultVersion;
    std::vector<VectorItem> items;
    VectorTimeline timeline;
};

// The texels of one bitmap item come from its blocks; `blob` is the
// stream's shared JPEG tables.
struct VectorBitmapBlocks {
    int32_t item = 0;
    uint32_t format = 0;
    int32_t width = 0, height = 0;
    std::span<const uint8_t> block1, block2, block3, blob;
};

// What a stream carries besides the data: the bitmap items' blocks and the
// collision masks' run-length code, all pointing into the stream.
struct VectorStreamParts {
    std::vector<VectorBitmapBlocks> bitmaps;
    uint32_t maskWidth = 0, maskHeight = 0;
    std::vector<std::span<const uint8_t>> maskCode;
};

// Reads a stream into `out` (textures not made yet). False, with what is
// wrong and where in `problem`, when any count or offset leaves `stream`, an
// index names a vertex that does not exist or a size is out of reach.
// `consumed`, when given, receives the stream's length in bytes.
bool VectorStream_Read(std::span<const uint8_t> stream, VectorData* out, VectorStreamParts* parts,
                       std::string* problem, uint64_t* consumed = nullptr);

// The colour (0xAARRGGBB) of a gradient at a position (clamped to 0..255).
uint32_t VectorGradient_ColourAt(const VectorFill& fill, int32_t position);
// The lookup texels of a gradient (0xAARRGGBB, rows top first) and their size;
// empty for a gradient type without a texture.
std::vector<uint32_t> VectorGradient_Texels(const VectorFill& fill, int32_t* width, int32_t* height);
// The texels of a bitmap item (0xAARRGGBB, rows top first) and their size;
// empty when the format has none or the blocks cannot be decoded.
std::vector<uint32_t> VectorBitmap_Texels(const VectorBitmapBlocks& blocks, int32_t* width, int32_t* height);

// Makes the gradient lookup textures and the bitmap items' textures.
void VectorData_MakeTextures(VectorData& data, const VectorStreamParts& parts);
// Releases every texture the data made.
void VectorData_ReleaseTextures(VectorData& data);
