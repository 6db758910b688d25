// The layout of a device texture handle: slot in the low 20 bits, a generation
// tag (1..4095) above it, so a handle of a released texture never names the
// texture that reuses its slot.
#pragma once

#include <cstdint>

#include "platform/RenderDevice.h"

inline constexpr uint32_t kTextureSlotBits = 20;
inline constexpr uint32_t kTextureSlotMask = (1u << kTextureSlotBits) - 1;
inline constexpr uint32_t kTextureGenerationLimit = 4096;

constexpr DeviceTextureHandle TextureHandle_Make(uint32_t slot, uint32_t generation) {
    return (generation << kTextureSlotBits) | (slot & kTextureSlotMask);
}
constexpr uint32_t TextureHandle_Slot(DeviceTextureHandle handle) { return handle & kTextureSlotMask; }
constexpr uint32_t TextureHandle_Generation(DeviceTextureHandle handle) { return handle >> kTextureSlotBits; }
// The generation after `generation`, skipping 0 (0 would make handle 0 possible).
constexpr uint32_t TextureHandle_NextGeneration(uint32_t generation) {
    return generation + 1 >= kTextureGenerationLimit ? 1 : generation + 1;
}
