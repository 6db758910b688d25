// A vector sprite's own fields from its stream: size, box, origin and masks.
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/NumberConversion.h"
#include "resources/Sprite.h"
#include "resources/VectorSprite.h"

namespace {

int32_t Truncated(float value) { return DoubleToInt32(static_cast<double>(value)); }

// The greatest distance from the origin to a corner of the box, truncated.
int32_t VectorBoundsRadius(const CSprite& sprite) {
    // The four corners are enough, since no point of a box is farther from a given point than its
    // farthest corner. A box of 0..30 by 0..40 with origin 0, 0 gives 50.
    const float xs[2] = {static_cast<float>(sprite.box.left), static_cast<float>(sprite.box.right)};
    const float ys[2] = {static_cast<float>(sprite.box.top), static_cast<float>(sprite.box.bottom)};
    float greatest = 0.0f;
    for (float x : xs) {
        for (float y : ys) {
            const float dx = x - static_cast<float>(sprite.xorigin), dy = y - static_cast<float>(sprite.yorigin);
            greatest = std::max(greatest, std::sqrt(dx * dx + dy * dy));
        }
    }
    return Truncated(greatest);
}

}  // namespace

bool CSprite::LoadVector(std::span<const uint8_t> stream, int32_t originX, int32_t originY, std::string* problem) {
    if (stream.empty()) {
        if (problem != nullptr) *problem = "there is no vector data";
        return false;
    }
    // Read into a separate object first, so a stream that fails leaves the sprite's present data
    // untouched.
    auto data = std::make_unique<VectorData>();
    VectorStreamParts parts;
    if (!VectorStream_Read(stream, data.get(), &parts, problem)) return false;
    FreeVectorData();
    VectorData_MakeTextures(*data, parts);
    // The sprite owns the data from here on; FreeVectorData deletes it.
    vector = data.release();

    const VectorTimeline& timeline = vector->timeline;
    if (!parts.maskCode.empty()) {
        width = static_cast<int32_t>(parts.maskWidth);
        height = static_cast<int32_t>(parts.maskHeight);
        // Must be set before DecodeVectorMasks, which stores nothing for a sprite that is not
        // precise.
        if (!vectorFromContainer) precise = true;
        DecodeVectorMasks(parts.maskCode, parts.maskWidth, parts.maskHeight);
    } else {
        width = Truncated(timeline.right);
        height = Truncated(timeline.bottom);
        if (!vectorFromContainer) precise = false;
    }
    if (!vectorFromContainer) {
        boxMode = kBoxModeAutomatic;
        preload = true;
    }
    // A sprite from a container that is not precise keeps the box and origin it already has.
    if (!vectorFromContainer || precise) {
        box = {Truncated(timeline.left), Truncated(timeline.top), Truncated(timeline.right),
               Truncated(timeline.bottom)};
        xorigin = originX;
        yorigin = originY;
    }
    frameCount = static_cast<int32_t>(timeline.frames.size());
    transparent = true;
    // Comes last because it reads the box and origin set above.
    boundsRadius = VectorBoundsRadius(*this);
    return true;
}

void CSprite::DecodeVectorMasks(const std::vector<std::span<const uint8_t>>& code, uint32_t maskWidth,
                                uint32_t maskHeight) {
    if (code.empty()) return;
    // Old masks go before the precise test, so a sprite that is not precise ends up with none.
    FreeMasks();
    if (!precise) return;
    const size_t bytes = size_t{maskWidth} * maskHeight;
    masks.resize(code.size());
    for (size_t i = 0; i < code.size(); ++i) {
        std::vector<uint8_t>& mask = masks[i].bytes;
        mask.assign(bytes, 0);
        size_t at = 0;
        for (uint8_t run : code[i]) {
            // The top bit is the pixel value and the low seven bits are the run length less one:
            // 0x83 sets 4 pixels to 1. The length is cut to the space left, and pixels no run
            // reaches stay 0.
            const size_t length = std::min<size_t>((run & 0x7Fu) + 1u, bytes - at);
            std::fill_n(mask.begin() + static_cast<std::ptrdiff_t>(at), length, static_cast<uint8_t>(run >> 7));
            at += length;
            if (at == bytes) break;
        }
    }
    hasMasks = true;
}

void CSprite::FreeVectorData() {
    if (vector == nullptr) return;
    // The texture numbers are stored inside the data, so they must be released before it is
    // deleted.
    VectorData_ReleaseTextures(*vector);
    delete vector;
    vector = nullptr;
}
