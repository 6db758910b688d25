// A sprite's bounding box and collision masks.
#include "resources/Sprite.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kAlphaBits = 0xFF000000u;

// The smallest rectangle holding every pixel of non-zero alpha; a clear frame
// gives (width - 1, height - 1, 0, 0).
SpriteBox OpaqueArea(const std::vector<uint32_t>& pixels, int32_t width, int32_t height) {
    // The corners start inverted so that the first opaque pixel sets them all: a lone pixel at (3,
    // 5) gives (3, 5, 3, 5).
    SpriteBox area{width - 1, height - 1, 0, 0};
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if ((pixels[static_cast<size_t>(y) * width + x] & kAlphaBits) == 0) continue;
            area.left = std::min(area.left, x);
            area.top = std::min(area.top, y);
            area.right = std::max(area.right, x);
            area.bottom = std::max(area.bottom, y);
        }
    }
    return area;
}

// The box edges are inclusive. Ellipse and diamond scale the distance from the centre by the half
// size, with half a pixel added so that edge pixels count: for 0 to 6 the centre is 3 and the
// radius 3.5, so x = 6 gives u = 0.86 and is inside on the middle row.
bool InsideShape(int32_t kind, int32_t x, int32_t y, SpriteBox box) {
    if (kind == kMaskKindRectangle) return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
    const int32_t cx = (box.left + box.right) / 2;
    const int32_t cy = (box.top + box.bottom) / 2;
    const float rx = static_cast<float>(cx - box.left) + 0.5f;
    const float ry = static_cast<float>(cy - box.top) + 0.5f;
    if (!(rx > 0.0f && ry > 0.0f)) return false;
    const float u = static_cast<float>(x - cx) / rx;
    const float v = static_cast<float>(y - cy) / ry;
    if (kind == kMaskKindEllipse) return u * u + v * v < 1.0f;
    return std::fabs(u) + std::fabs(v) < 1.0f;
}

}  // namespace

// Fills one byte per pixel, row by row, 1 for solid. A kind outside the known ones leaves the mask
// clear, apart from what previous adds.
void Sprite_BuildMask(const SpriteMask* previous, SpriteMask& mask, std::span<const uint32_t> pixels, int32_t width,
                      int32_t height, SpriteBox box, int32_t kind, uint32_t tolerance) {
    const size_t count = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    mask.bytes.assign(count, 0);
    if (kind == kMaskKindPrecise) {
        for (size_t i = 0; i < count && i < pixels.size(); ++i) mask.bytes[i] = (pixels[i] & kAlphaBits) > tolerance;
    } else if (kind >= kMaskKindRectangle && kind <= kMaskKindDiamond) {
        // Only pixels of the frame inside the box can be solid.
        const int32_t top = std::max(box.top, 0), bottom = std::min(box.bottom, height - 1);
        const int32_t left = std::max(box.left, 0), right = std::min(box.right, width - 1);
        for (int32_t y = top; y <= bottom; ++y) {
            for (int32_t x = left; x <= right; ++x) {
                // The shape is tested against the unclipped box, so a box reaching past the frame
                // keeps its centre and radii and is only cut off at the edge.
                mask.bytes[static_cast<size_t>(y) * width + x] = InsideShape(kind, x, y, box) ? 1 : 0;
            }
        }
    }
    if (previous == nullptr) return;
    for (size_t i = 0; i < count && i < previous->bytes.size(); ++i) {
        if (previous->bytes[i] != 0) mask.bytes[i] = 1;
    }
}

// Unpacks a stored mask on access, even though the method is const. The index is not checked here;
// MaskForFrame wraps it first.
const SpriteMask& CSprite::Mask(int32_t index) const {
    SpriteMask& mask = masks[static_cast<size_t>(index)];
    if (mask.stored != nullptr) Sprite_UnpackMask(mask.stored, width, height, mask);
    return mask;
}

int32_t CSprite::PackedMaskCount() const {
    return static_cast<int32_t>(
        std::count_if(masks.begin(), masks.end(), [](const SpriteMask& mask) { return mask.stored != nullptr; }));
}

const uint8_t* CSprite::MaskForFrame(int32_t frame) const {
    const int32_t count = MaskCount();
    if (count == 0) return nullptr;
    int32_t pick = frame % count;
    // The remainder takes the sign of the frame: with 4 masks, frame -1 gives -1 and becomes 3.
    if (pick < 0) pick += count;
    return Mask(pick).bytes.data();
}

void CSprite::ComputeBoundingBox() {
    ComputeBoundsRadius();
    if (boxMode == kBoxModeManual) return;
    if (frameCount <= 0) {
        box = {0, 0, 0, 0};
        return;
    }
    box = {0, 0, width - 1, height - 1};
    // Opaque areas decide only for transparent, automatic sprites with their own
    // frames: a full-image or opaque sprite keeps its whole frame.
    if (!transparent || boxMode == kBoxModeFullImage || kind != kSpriteKindBitmap || frameBitmaps.empty()) return;
    SpriteBox area{width - 1, height - 1, 0, 0};
    for (const std::vector<uint32_t>& frame : frameBitmaps) {
        // A clear frame returns the same inverted start values and so does not widen the union;
        // (2, 3, 9, 10) and (4, 1, 12, 8) join to (2, 1, 12, 10).
        const SpriteBox opaque = OpaqueArea(frame, width, height);
        area = {std::min(area.left, opaque.left), std::min(area.top, opaque.top), std::max(area.right, opaque.right),
                std::max(area.bottom, opaque.bottom)};
    }
    box = area;
}

// Ignored outside manual mode, so the mode has to be set first.
void CSprite::SetBoundingBox(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (boxMode == kBoxModeManual) box = {left, top, right, bottom};
}

void CSprite::SetBoundingBoxMode(int32_t mode) {
    if (mode < kBoxModeAutomatic || mode > kBoxModeManual || mode == boxMode) return;
    boxMode = mode;
    ComputeBoundingBox();
}

void CSprite::FreeMasks() {
    masks.clear();
    masks.shrink_to_fit();
    hasMasks = false;
}

void CSprite::CreateMask() {
    // Freeing comes first, so a sprite that fails the tests below ends up without masks;
    // SetPrecise(false) relies on this.
    FreeMasks();
    if (!precise || !transparent || frameCount <= 0 || kind != kSpriteKindBitmap || !HasOwnBitmaps()) return;
    masks.resize(frameBitmaps.size());
    for (size_t f = 0; f < frameBitmaps.size(); ++f) {
        SpriteMask& mask = masks[f];
        mask.bytes.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (size_t i = 0; i < mask.bytes.size(); ++i) mask.bytes[i] = frameBitmaps[f][i] >= 0x01000000u ? 1 : 0;
    }
    hasMasks = true;
}

void CSprite::SetPrecise(bool flag) {
    if (flag == precise) return;
    precise = flag;
    if (kind == kSpriteKindBitmap) CreateMask();
}

// Replaces the masks and, for the known modes, the box, but leaves boxMode alone. Automatic takes
// the whole frame here, without the scan for opaque pixels that ComputeBoundingBox makes.
void CSprite::SetCollisionMask(bool separate, int32_t mode, SpriteBox given, int32_t maskKind, uint32_t tolerance) {
    if (kind == kSpriteKindVector || kind == kSpriteKindSkeleton) return;
    FreeMasks();
    if (!HasOwnBitmaps()) return;
    if (mode == kBoxModeAutomatic || mode == kBoxModeFullImage) {
        box = {0, 0, width - 1, height - 1};
    } else if (mode == kBoxModeManual) {
        // std::clamp needs width and height of at least 1; with width 32, left -3 becomes 0 and
        // right 40 becomes 31.
        box = {std::clamp(given.left, 0, width - 1), std::clamp(given.top, 0, height - 1),
               std::clamp(given.right, 0, width - 1), std::clamp(given.bottom, 0, height - 1)};
    }
    const size_t frames = frameBitmaps.size();
    // Sized before the loop, as later frames are given a pointer to masks[0], whose solid pixels
    // they take in unless masks are separate.
    masks.resize(frames);
    for (size_t f = 0; f < frames; ++f) {
        const SpriteMask* previous = separate || f == 0 ? nullptr : &masks[0];
        Sprite_BuildMask(previous, masks[f], frameBitmaps[f], width, height, box, maskKind, tolerance);
    }
    hasMasks = true;
}
