#include "platform/ClipVolume.h"

#include <cstring>

namespace {

// Outside bits: beyond x = -w, x = w, y = -w, y = w.
constexpr uint32_t kLeft = 1, kRight = 2, kBelow = 4, kAbove = 8;
// A vertex at or behind the eye (w not above 0) is taken as inside: the
// volume's sides do not bound it.
constexpr uint32_t kInside = 0;
// Room for the rasteriser's own rounding at the volume's sides.
constexpr float kMargin = 1.0f / 1024.0f;

struct Matrix {
    float m[16];
};

// The programs multiply matrices laid out column by column: out = a * b.
Matrix Multiply(const float* a, const float* b) {
    Matrix out{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[column * 4 + k];
            out.m[column * 4 + row] = sum;
        }
    }
    return out;
}

uint32_t OutsideBits(const Matrix& clip, const uint8_t* vertex) {
    float p[3];
    std::memcpy(p, vertex, sizeof p);
    float c[4];
    for (int row = 0; row < 4; ++row) {
        c[row] = clip.m[row] * p[0] + clip.m[4 + row] * p[1] + clip.m[8 + row] * p[2] + clip.m[12 + row];
    }
    const float w = c[3];
    if (!(w > 0.0f)) return kInside;
    const float bound = w * (1.0f + kMargin);
    uint32_t bits = 0;
    if (c[0] < -bound) bits |= kLeft;
    if (c[0] > bound) bits |= kRight;
    if (c[1] < -bound) bits |= kBelow;
    if (c[1] > bound) bits |= kAbove;
    return bits;
}

}  // namespace

bool ClipVolume_MayReach(const ClipTransforms& transforms, PrimitiveKind kind, uint32_t stride,
                         const void* vertices, uint32_t count) {
    if (vertices == nullptr || stride < 12 || count == 0) return true;
    const Matrix eye = Multiply(transforms.view, transforms.world);
    const Matrix clip = Multiply(transforms.projection, eye.m);
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    // Triangles of a list each on their own; anything else as one whole.
    const uint32_t group = kind == PrimitiveKind::TriangleList ? 3 : count;
    for (uint32_t first = 0; first + group <= count; first += group) {
        uint32_t common = ~0u;
        for (uint32_t i = first; i < first + group && common != 0; ++i) {
            common &= OutsideBits(clip, bytes + size_t{i} * stride);
        }
        if (common == 0) return true;
    }
    return count % group != 0;
}
