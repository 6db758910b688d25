// Whether vertices placed by the fixed transforms can reach the viewport: a
// primitive whose vertices all lie beyond one side of the clip volume (left,
// right, top or bottom) covers no pixel.
#pragma once

#include <cstdint>

#include "platform/RenderDevice.h"

struct ClipTransforms {
    const float* world;       // 16 floats each, as the device's programs take them
    const float* view;
    const float* projection;
};

// False only when every primitive of the `count` vertices (positions x, y, z
// at the start of each `stride` bytes) lies wholly outside the clip volume.
// Point and line lists and strips and fans are judged as a whole.
bool ClipVolume_MayReach(const ClipTransforms& transforms, PrimitiveKind kind, uint32_t stride,
                         const void* vertices, uint32_t count);
