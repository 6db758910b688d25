// Pixel tests of placed sprites against each other and against shapes.
#include "resources/Sprite.h"

#include "code/Profiler.h"
#include "core/NumberConversion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Decides pixel by pixel whether a placed sprite touches another sprite, a point, a rectangle, an
// ellipse or a line. Room pixels are mapped back into the sprite's frame by undoing position,
// rotation and scale, and the frame's mask is read there; the first hit ends the test. The area
// tests visit only the overlap of the boxes, so the box in the placement must already fit the
// sprite's position, scale and angle. Sprite pairs and shapes use separate mappings, which can
// pick different pixels because only the shape mapping applies a floor.
constexpr double kPi = 3.1415927410125732;  // single-precision pi, widened
// In degrees. The shape tests treat smaller angles as none, while the pair test compares with
// exact zero.
constexpr float kUnrotated = 0.0001f;

struct Rotation {
    float s = 0, k = 1;
};

// The angle is negated because the mappings undo the rotation. At 90 degrees s is -1 and k about
// 0, so a room offset of (0, -5) becomes about (5, 0) in the frame.
Rotation RotationOf(float angle) {
    const float a = static_cast<float>(-static_cast<double>(angle) * kPi / 180.0);
    return {static_cast<float>(std::sin(a)), static_cast<float>(std::cos(a))};
}

// The far edges are exclusive: width 16 accepts 0 to 15. MaskByte checks nothing itself, so this
// has to come first.
bool InsideFrame(const CSprite& sprite, int32_t px, int32_t py) {
    return px >= 0 && px < sprite.width && py >= 0 && py < sprite.height;
}

uint8_t MaskByte(const uint8_t* mask, const CSprite& sprite, int32_t px, int32_t py) {
    return mask[static_cast<size_t>(py) * static_cast<size_t>(sprite.width) + static_cast<size_t>(px)];
}

// The pair test's mapping of a room pixel into a sprite's frame, chosen once
// per test: integer offsets, scaled, or rotated and scaled; truncated.
class PairMapping {
public:
    // `plain` may be true only when this placement has no scale and no angle, as Map then ignores
    // both. The inverse scales are computed once, so each pixel costs a multiplication instead of
    // a division.
    PairMapping(const CSprite& sprite, const SpritePlacement& at, bool plain)
        : m_sprite(sprite), m_at(at), m_plain(plain), m_rotated(at.angle != 0.0f), m_rotation(RotationOf(at.angle)),
          m_xinv(1.0f / at.xscale), m_yinv(1.0f / at.yscale) {}

    void Map(int32_t x, int32_t y, int32_t* px, int32_t* py) const {
        const int32_t dx = x - m_at.x, dy = y - m_at.y;
        if (m_plain) {
            *px = dx + m_sprite.xorigin;
            *py = dy + m_sprite.yorigin;
            return;
        }
        float lx = static_cast<float>(dx), ly = static_cast<float>(dy);
        if (m_rotated) {
            // Rotation is undone before scale, and the origin is added last; another order would
            // shear or shift the result. Unrotated at scale 2 with origin 16, a pixel 10 to the
            // right of the position maps to 10 * 0.5 + 16 = 21.
            lx = static_cast<float>(dy) * m_rotation.s + static_cast<float>(dx) * m_rotation.k;
            ly = static_cast<float>(dy) * m_rotation.k - static_cast<float>(dx) * m_rotation.s;
        }
        *px = DoubleToInt32(lx * m_xinv + static_cast<float>(m_sprite.xorigin));
        *py = DoubleToInt32(ly * m_yinv + static_cast<float>(m_sprite.yorigin));
    }

private:
    // Sprite and placement are held by reference, so a mapping must not outlive them.
    const CSprite& m_sprite;
    const SpritePlacement& m_at;
    bool m_plain;
    bool m_rotated;
    Rotation m_rotation;
    float m_xinv, m_yinv;
};

// The shape tests' mapping: rounded down; `fast` uses integer offsets.
struct ShapeMapping {
    const CSprite& sprite;
    const SpritePlacement& at;
    Rotation rotation;
    // Off unless the caller has checked the placement with Unscaled; only Pixel looks at it.
    bool fast = false;

    // The frame pixel under room pixel (x, y), by the faster way when the placement allows.
    void Pixel(int32_t x, int32_t y, int32_t* px, int32_t* py) const {
        if (fast) {
            Fast(x, y, px, py);
        } else {
            Rotated(static_cast<float>(x), static_cast<float>(y), px, py);
        }
    }

    void Fast(int32_t x, int32_t y, int32_t* px, int32_t* py) const {
        *px = x - at.x + sprite.xorigin;
        *py = y - at.y + sprite.yorigin;
    }
    // Takes fractional coordinates because a sloping line passes between pixel centres.
    void Rotated(float x, float y, int32_t* px, int32_t* py) const {
        const float dx = x - static_cast<float>(at.x), dy = y - static_cast<float>(at.y);
        *px = DoubleToInt32(
            std::floor((dy * rotation.s + dx * rotation.k) / at.xscale + static_cast<float>(sprite.xorigin)));
        *py = DoubleToInt32(
            std::floor((dy * rotation.k - dx * rotation.s) / at.yscale + static_cast<float>(sprite.yorigin)));
    }
};

// The frame test runs first and guards the read. Only the value 1 is solid here, whereas the pair
// test accepts any value but 0. The mask must not be null for a pixel inside the frame.
bool SolidAt(const CSprite& sprite, const uint8_t* mask, int32_t px, int32_t py) {
    return InsideFrame(sprite, px, py) && MaskByte(mask, sprite, px, py) == 1;
}

// Edges are inclusive. Boxes that do not meet give left > right or top > bottom, such as 20 to 10
// for 0-10 and 20-30, and the callers' loops then do not run.
SpriteBox Intersection(SpriteBox a, SpriteBox b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

bool Unscaled(const SpritePlacement& at) {
    return at.xscale == 1.0f && at.yscale == 1.0f && std::fabs(at.angle) < kUnrotated;
}

}  // namespace

bool PreciseCollision(const CSprite& sprite1, const SpritePlacement& at1, const CSprite& sprite2,
                      const SpritePlacement& at2) {
    const ProfiledSection profiled(kProfileMarker, kMarkerPreciseCollision);
    if (sprite1.frameCount <= 0 || sprite2.frameCount <= 0) return false;
    // A null mask makes the sprite's whole frame solid in the loop below.
    const uint8_t* mask1 = sprite1.MaskForFrame(at1.frame);
    const uint8_t* mask2 = sprite2.MaskForFrame(at2.frame);
    const SpriteBox region = Intersection(at1.box, at2.box);
    if (region.left > region.right || region.top > region.bottom) return false;

    // Both placements must qualify: a scale or angle on one sends both sprites through the
    // floating-point mapping.
    const bool plain = at1.xscale == 1.0f && at1.yscale == 1.0f && at2.xscale == 1.0f && at2.yscale == 1.0f &&
                       at1.angle == 0.0f && at2.angle == 0.0f;
    const PairMapping map1(sprite1, at1, plain), map2(sprite2, at2, plain);
    for (int32_t x = region.left; x <= region.right; ++x) {
        for (int32_t y = region.top; y <= region.bottom; ++y) {
            int32_t px = 0, py = 0;
            map1.Map(x, y, &px, &py);
            // A pixel that misses the first sprite is dropped before the second mapping is worked
            // out.
            if (!InsideFrame(sprite1, px, py) || (mask1 != nullptr && MaskByte(mask1, sprite1, px, py) == 0)) {
                continue;
            }
            map2.Map(x, y, &px, &py);
            if (InsideFrame(sprite2, px, py) && (mask2 == nullptr || MaskByte(mask2, sprite2, px, py) != 0)) {
                return true;
            }
        }
    }
    return false;
}

bool CSprite::CollidePoint(const SpritePlacement& at, int32_t x, int32_t y) const {
    // A sprite without masks counts as hit at any point, even with no frames, since this comes
    // before the frame check. The placement's box is not consulted, so the caller has to have
    // tested it.
    if (!hasMasks) return true;
    if (frameCount <= 0) return false;
    const uint8_t* mask = MaskForFrame(at.frame);
    int32_t px = 0, py = 0;
    if (std::fabs(at.angle) < kUnrotated) {
        // Scale still applies without rotation. At position 100, scale 2 and origin 16, room x 99
        // gives -0.5 + 16 = 15.5, rounded down to 15.
        px = DoubleToInt32(std::floor(static_cast<float>(x - at.x) / at.xscale + static_cast<float>(xorigin)));
        py = DoubleToInt32(std::floor(static_cast<float>(y - at.y) / at.yscale + static_cast<float>(yorigin)));
    } else {
        ShapeMapping{*this, at, RotationOf(at.angle)}.Rotated(static_cast<float>(x), static_cast<float>(y), &px, &py);
    }
    return SolidAt(*this, mask, px, py);
}

bool CSprite::CollideRect(const SpritePlacement& at, SpriteBox rectangle) const {
    if (!hasMasks) return true;
    if (frameCount <= 0) return false;
    const uint8_t* mask = MaskForFrame(at.frame);
    const SpriteBox region = Intersection(at.box, rectangle);
    // Unscaled picks the integer path when scale and angle permit, which saves the floating-point
    // work on each pixel of the region.
    const ShapeMapping map{*this, at, RotationOf(at.angle), Unscaled(at)};
    for (int32_t x = region.left; x <= region.right; ++x) {
        for (int32_t y = region.top; y <= region.bottom; ++y) {
            int32_t px = 0, py = 0;
            map.Pixel(x, y, &px, &py);
            if (SolidAt(*this, mask, px, py)) return true;
        }
    }
    return false;
}

bool CSprite::CollideEllipse(const SpritePlacement& at, SpriteBox ellipse) const {
    if (!hasMasks) return true;
    if (frameCount <= 0) return false;
    const uint8_t* mask = MaskForFrame(at.frame);
    const SpriteBox region = Intersection(at.box, ellipse);
    // Integer halves: an ellipse from 0 to 5 gets centre 2 and half-axis 2, so column 5 lies at
    // 1.5 half-axes and is left out.
    const float cx = static_cast<float>((ellipse.left + ellipse.right) / 2);
    const float cy = static_cast<float>((ellipse.top + ellipse.bottom) / 2);
    const float rx = static_cast<float>((ellipse.right - ellipse.left) / 2);
    const float ry = static_cast<float>((ellipse.bottom - ellipse.top) / 2);
    const ShapeMapping map{*this, at, RotationOf(at.angle), Unscaled(at)};
    for (int32_t x = region.left; x <= region.right; ++x) {
        for (int32_t y = region.top; y <= region.bottom; ++y) {
            // With a zero half-axis this is infinite or not a number; the squares below then use a
            // fixed value instead.
            const float u = (static_cast<float>(x) - cx) / rx;
            const float v = (static_cast<float>(y) - cy) / ry;
            // A zero half-axis leaves only the centre line (0 / 0 is no number).
            const float uu = rx == 0.0f ? (static_cast<float>(x) == cx ? 0.0f : 2.0f) : u * u;
            const float vv = ry == 0.0f ? (static_cast<float>(y) == cy ? 0.0f : 2.0f) : v * v;
            // A sum of exactly 1 is still inside, so the end pixels of the axes count. The 2 set
            // for a zero half-axis is over the limit by itself.
            if (uu + vv > 1.0f) continue;
            int32_t px = 0, py = 0;
            map.Pixel(x, y, &px, &py);
            if (SolidAt(*this, mask, px, py)) return true;
        }
    }
    return false;
}

bool CSprite::CollideLine(const SpritePlacement& at, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    // Upright and level lines, single points included, become a rectangle one pixel thick, with
    // its corners sorted as CollideRect needs. This also keeps both slope divisions below away
    // from zero.
    if (x1 == x2 || y1 == y2) {
        return CollideRect(at, {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
    }
    if (!hasMasks) return true;
    if (frameCount <= 0) return false;
    const uint8_t* mask = MaskForFrame(at.frame);
    const ShapeMapping map{*this, at, RotationOf(at.angle)};
    int32_t px = 0, py = 0;
    // Steps along the longer axis so that no row or column of the line is skipped. From (0, 0) to
    // (2, 6) it walks y with slope 1/3, and y = 3 gives x = 1.
    if (std::abs(x2 - x1) < std::abs(y2 - y1)) {
        if (y1 > y2) {
            // Both coordinates swap together, so each end stays a pair while the loop can count
            // upwards.
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const float slope = static_cast<float>(x2 - x1) / static_cast<float>(y2 - y1);
        // Only the walked axis is clipped to the box; where the other coordinate leaves the
        // sprite, the frame test in SolidAt rejects it.
        for (int32_t y = std::max(at.box.top, y1); y <= std::min(at.box.bottom, y2); ++y) {
            // Measured from the line's own start, not from the clipped one, so clipping does not
            // move the line.
            const float x = static_cast<float>(y - y1) * slope + static_cast<float>(x1);
            map.Rotated(x, static_cast<float>(y), &px, &py);
            if (SolidAt(*this, mask, px, py)) return true;
        }
        return false;
    }
    // Lines at exactly 45 degrees also come here, so the slope lies between -1 and 1.
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const float slope = static_cast<float>(y2 - y1) / static_cast<float>(x2 - x1);
    for (int32_t x = std::max(at.box.left, x1); x <= std::min(at.box.right, x2); ++x) {
        const float y = static_cast<float>(x - x1) * slope + static_cast<float>(y1);
        map.Rotated(static_cast<float>(x), y, &px, &py);
        if (SolidAt(*this, mask, px, py)) return true;
    }
    return false;
}
