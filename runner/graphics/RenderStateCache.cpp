/*
 * Holds render and sampler states in engine terms and sends the device just those that changed.
 * Setters write a requested value and a dirty bit; RenderStateCache_Apply translates each dirty
 * entry, sends it and records it as applied, while Save and Restore work on a third copy.
 * RenderStateCache_Init must run first, as it fills the start values. The Graphics_ functions turn
 * drawing settings into cache entries and keep in g_Flags what the cache can't express. Texture
 * blending and the orthographic fog range skip the cache and reach the device at once.
 */
#include "graphics/RenderStateCache.h"

#include <cstring>

#include "ds/Buffer.h"
#include "graphics/GraphicsDevice.h"

namespace {

using namespace DeviceValue;

enum class ValueMap : uint8_t { None, AsIs, Fill, Shade, Blend, Cull, Compare, Fog, Stencil, ColourMask };

struct EngineStateRow {
    // The device's number for this state; rows with 0 are cached and saved like the others but
    // never sent.
    uint32_t deviceState;  // 0: no device state
    ValueMap map;
    // An engine value, still to pass through MapValue: fill mode starts at 3, which is sent as
    // kFillSolid.
    uint32_t startValue;
};

constexpr uint32_t kFloatOne = 0x3F800000u;

// The row position is the engine's state index, and also the index into the cache arrays and the
// dirty bit, so rows can't be reordered or removed without renumbering the states.
constexpr EngineStateRow kEngineStates[kEngineStateCount] = {
    {0, ValueMap::None, 0},
    {7, ValueMap::AsIs, 0},
    {8, ValueMap::Fill, 3},
    {9, ValueMap::Shade, 2},
    {14, ValueMap::AsIs, 1},
    {15, ValueMap::AsIs, 0},
    {19, ValueMap::Blend, 5},
    {20, ValueMap::Blend, 6},
    {22, ValueMap::Cull, 0},
    {23, ValueMap::Compare, 4},
    {24, ValueMap::AsIs, 0},
    {25, ValueMap::Compare, 5},
    {27, ValueMap::AsIs, 1},
    {28, ValueMap::AsIs, 0},
    {0, ValueMap::None, 0},
    {34, ValueMap::AsIs, 0},
    {35, ValueMap::Fog, 1},
    {36, ValueMap::AsIs, 0},
    {37, ValueMap::AsIs, kFloatOne},
    {0, ValueMap::None, 0},
    {48, ValueMap::AsIs, 0},
    {137, ValueMap::AsIs, 0},
    {0, ValueMap::None, 0},
    {140, ValueMap::Fog, 3},
    {168, ValueMap::ColourMask, 15},
    {52, ValueMap::AsIs, 0},
    {53, ValueMap::Stencil, 1},
    {54, ValueMap::Stencil, 1},
    {55, ValueMap::Stencil, 1},
    {56, ValueMap::Compare, 8},
    {57, ValueMap::AsIs, 0},
    {58, ValueMap::AsIs, 0xFFFFFFFFu},
    {59, ValueMap::AsIs, 0xFFFFFFFFu},
};

// Indexed by sampler entry number, so the order must match the kSampler entry constants, filters
// first.
constexpr DeviceSamplerState kSamplerStates[kSamplerEntries] = {
    DeviceSamplerState::MinFilter, DeviceSamplerState::MagFilter, DeviceSamplerState::AddressU,
    DeviceSamplerState::AddressV};

constexpr int32_t kSamplerSlots = kSamplerStages * kSamplerEntries;
// One bit per state; the shift requires fewer than 64 states.
constexpr uint64_t kAllStates = (uint64_t{1} << kEngineStateCount) - 1;
// Covers slots 0 to 31; more sampler slots than that would be left out of a full resend.
constexpr uint64_t kAllSamplers = 0xFFFFFFFFull;

DrawingFlags g_Flags;

// Turns an engine value into the device's. Values out of range fall back to a fixed choice instead
// of reaching the device: a blend factor of 0 or 18 becomes kBlendZero, a comparison of 8 becomes
// kCmpAlways.
uint32_t MapValue(ValueMap map, uint32_t value) {
    switch (map) {
        case ValueMap::None:
        case ValueMap::AsIs:
            return value;
        case ValueMap::Fill:
            return value == 1 ? kFillPoint : value == 2 ? kFillWireframe : kFillSolid;
        case ValueMap::Shade:
            return value == 1 ? kShadeFlat : kShadeGouraud;
        case ValueMap::Blend:
            return value >= 1 && value <= 17 ? value : kBlendZero;
        case ValueMap::Cull:
            return value == 1 ? kCullCW : value == 2 ? kCullCCW : kCullNone;
        case ValueMap::Compare:
            return value >= 1 && value <= 7 ? value : kCmpAlways;
        case ValueMap::Fog:
            return value <= 2 ? value : kFogLinear;
        case ValueMap::Stencil:
            return value >= 2 && value <= 8 ? value : kStencilKeep;
        case ValueMap::ColourMask:
            return value & 15;
    }
    return value;
}

// The dirty bit follows the difference between requested and applied. With both at 1 and the bit
// clear, requesting 0 sets the bit, and requesting 1 again before an apply clears it, so nothing
// is sent. A repeat of the requested value returns early and leaves the bit alone.
void SetWithDirtyRule(uint32_t* requested, const uint32_t* applied, uint64_t* dirty, int32_t index, uint32_t value) {
    if (requested[index] == value) return;
    const uint64_t bit = uint64_t{1} << index;
    if (applied[index] != value) {
        *dirty |= bit;
    } else {
        *dirty &= ~bit;
    }
    requested[index] = value;
}

// Float states travel as 32-bit words, so the bits are copied, not converted: 1.0f gives
// 0x3F800000.
uint32_t FloatBits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

RenderStateCache g_RenderStateCache;

const RenderStateCache& RenderStateCache_Get() { return g_RenderStateCache; }

// The reference is writable, but changing a field does not update the cache: a new nearZ, for
// instance, alters the fog range only once Graphics_ApplyFogRange runs again.
DrawingFlags& Graphics_DrawingFlags() { return g_Flags; }

void RenderStateCache_Init() {
    for (int32_t i = 0; i < kEngineStateCount; ++i) {
        g_RenderStateCache.applied[i] = g_RenderStateCache.requested[i] = g_RenderStateCache.saved[i] = kEngineStates[i].startValue;
    }
    for (int32_t i = 0; i < kSamplerSlots; ++i) {
        g_RenderStateCache.appliedSampler[i] = g_RenderStateCache.requestedSampler[i] = g_RenderStateCache.savedSampler[i] = 0;
    }
    // Applied already equals requested here although nothing has been sent, so the bits are set by
    // hand to make the first apply send each state.
    g_RenderStateCache.stateDirty = kAllStates;
    // Sampler zeros mean linear filtering and wrapping. They are not marked, so they go out only
    // through RenderStateCache_ApplyAll.
    g_RenderStateCache.samplerDirty = 0;
    // These two settings outlive the reset, so they must be read before g_Flags is overwritten.
    const bool startup = g_Flags.startupInterpolation;
    const bool mode3D = g_Flags.mode3D;
    g_Flags = DrawingFlags{};
    for (bool& flag : g_Flags.interpolation) flag = true;
    g_Flags.startupInterpolation = startup;
    g_Flags.mode3D = mode3D;
    g_Flags.perspective = true;
    g_Flags.hidden = true;
    g_Flags.fogEnd = 1.0f;
    g_Flags.orthographic = true;
    g_Flags.nearZ = 1.0f;
    g_Flags.farZ = 32000.0f;
}

void RenderStateCache_SetState(int32_t index, uint32_t value) {
    if (index < 0 || index >= kEngineStateCount) return;
    SetWithDirtyRule(g_RenderStateCache.requested, g_RenderStateCache.applied, &g_RenderStateCache.stateDirty, index, value);
}

void RenderStateCache_SetSamplerState(int32_t stage, int32_t entry, uint32_t value) {
    if (stage < 0 || stage >= kSamplerStages || entry < 0 || entry >= kSamplerEntries) return;
    SetWithDirtyRule(g_RenderStateCache.requestedSampler, g_RenderStateCache.appliedSampler, &g_RenderStateCache.samplerDirty,
                     stage * kSamplerEntries + entry, value);
}

// Returns the requested engine value, which the device may not have yet. An index out of range
// gives 0, which is also a valid value.
uint32_t RenderStateCache_GetState(int32_t index) {
    return index >= 0 && index < kEngineStateCount ? g_RenderStateCache.requested[index] : 0;
}

uint32_t RenderStateCache_GetSamplerState(int32_t stage, int32_t entry) {
    if (stage < 0 || stage >= kSamplerStages || entry < 0 || entry >= kSamplerEntries) return 0;
    return g_RenderStateCache.requestedSampler[stage * kSamplerEntries + entry];
}

// There is a single saved copy, so a second save replaces the first; saves don't nest.
void RenderStateCache_Save() {
    std::memcpy(g_RenderStateCache.saved, g_RenderStateCache.requested, sizeof g_RenderStateCache.saved);
    std::memcpy(g_RenderStateCache.savedSampler, g_RenderStateCache.requestedSampler, sizeof g_RenderStateCache.savedSampler);
}

// Goes through the setters so the dirty bits stay right. The device sees the restored values at
// the next apply.
void RenderStateCache_Restore() {
    for (int32_t i = 0; i < kEngineStateCount; ++i) RenderStateCache_SetState(i, g_RenderStateCache.saved[i]);
    for (int32_t i = 0; i < kSamplerSlots; ++i) {
        // Undoes stage * kSamplerEntries + entry: with four entries, slot 5 is stage 1, entry 1.
        RenderStateCache_SetSamplerState(i / kSamplerEntries, i % kSamplerEntries, g_RenderStateCache.savedSampler[i]);
    }
}

void RenderStateCache_Apply() {
    if (g_RenderStateCache.stateDirty != 0) {
        for (int32_t i = 0; i < kEngineStateCount; ++i) {
            if ((g_RenderStateCache.stateDirty & (uint64_t{1} << i)) == 0) continue;
            RenderState_ApplyToDevice(i, g_RenderStateCache.requested[i]);
            // Stores the engine value, not the mapped one, since the setters compare it with
            // engine values. This happens even when there is no device, so a device that appears
            // later needs RenderStateCache_ApplyAll.
            g_RenderStateCache.applied[i] = g_RenderStateCache.requested[i];
        }
        g_RenderStateCache.stateDirty = 0;
    }
    if (g_RenderStateCache.samplerDirty != 0) {
        for (int32_t i = 0; i < kSamplerSlots; ++i) {
            if ((g_RenderStateCache.samplerDirty & (uint64_t{1} << i)) == 0) continue;
            SamplerState_ApplyToDevice(i / kSamplerEntries, i % kSamplerEntries, g_RenderStateCache.requestedSampler[i]);
            g_RenderStateCache.appliedSampler[i] = g_RenderStateCache.requestedSampler[i];
        }
        g_RenderStateCache.samplerDirty = 0;
    }
}

// Marks everything dirty whatever was applied before, for when the device's own states can no
// longer be assumed to match the cache.
void RenderStateCache_ApplyAll() {
    g_RenderStateCache.stateDirty = kAllStates;
    g_RenderStateCache.samplerDirty = kAllSamplers;
    RenderStateCache_Apply();
}

// Writes the requested values from state 1 on, four bytes each, lowest byte first: 0x01020304 is
// stored as 4, 3, 2, 1. State 0 is left out, hence the i - 1. The count of values is returned even
// when the buffer is null.
int32_t RenderStateCache_WriteToBuffer(IBuffer* buffer) {
    uint8_t words[4 * (kEngineStateCount - 1)];
    for (int32_t i = 1; i < kEngineStateCount; ++i) {
        const uint32_t value = g_RenderStateCache.requested[i];
        for (int32_t byte = 0; byte < 4; ++byte) words[(i - 1) * 4 + byte] = static_cast<uint8_t>(value >> (8 * byte));
    }
    if (buffer != nullptr) buffer->WriteBlock(words, 1, static_cast<int32_t>(sizeof words));
    return kEngineStateCount - 1;
}

// Sends one state at once without touching the cache's applied copy; RenderStateCache_Apply
// records that itself.
void RenderState_ApplyToDevice(int32_t index, uint32_t value) {
    if (index < 1 || index >= kEngineStateCount) return;
    const EngineStateRow& row = kEngineStates[index];
    if (row.deviceState == 0) return;
    switch (index) {
        case kStateCullMode:
            // The sent flags keep the engine value from before mapping, and are updated even
            // without a device.
            g_Flags.sentCullMode = value;
            break;
        case kStateZEnable:
            g_Flags.sentDepthTest = value != 0;
            break;
        case kStateFogEnable:
            g_Flags.sentFog = value != 0;
            break;
        case kStateLighting:
            g_Flags.sentLighting = value != 0;
            break;
        default:
            break;
    }
    IRenderDevice* device = Graphics_Device();
    if (device != nullptr) device->SetRenderState(static_cast<DeviceRenderState>(row.deviceState), MapValue(row.map, value));
}

void SamplerState_ApplyToDevice(int32_t stage, int32_t entry, uint32_t value) {
    if (stage < 0 || stage >= kSamplerStages || entry < 0 || entry >= kSamplerEntries) return;
    // The two filter entries come before the two address entries, so one comparison tells them
    // apart. Zero means linear or wrap; any other value means point or clamp.
    const bool filter = entry <= kSamplerMagFilter;
    const uint32_t sent = filter ? (value == 0 ? kFilterLinear : kFilterPoint) : (value == 0 ? kAddressWrap : kAddressClamp);
    IRenderDevice* device = Graphics_Device();
    if (device != nullptr) device->SetSamplerState(static_cast<uint32_t>(stage), kSamplerStates[entry], sent);
}

// Sends a device state number and device value as they are, with no mapping. The cache doesn't
// learn of it, so RenderStateCache_GetState won't show the value.
void RenderState_SetDirect(uint32_t deviceState, uint32_t value) {
    IRenderDevice* device = Graphics_Device();
    if (device != nullptr && deviceState < kDeviceRenderStateLimit) {
        device->SetRenderState(static_cast<DeviceRenderState>(deviceState), value);
    }
}

void RenderState_ResetHook() {}

// Device blend constants can be stored directly, because MapValue passes 1 to 17 through
// unchanged.
void Graphics_SetBlendFactors(uint32_t source, uint32_t destination) {
    RenderStateCache_SetState(kStateSrcBlend, source);
    RenderStateCache_SetState(kStateDestBlend, destination);
}

// Mode 1 adds the alpha-weighted source to the target, mode 2 also dims the target by the source
// colour, and mode 3 only dims it. Mode 0 and unknown modes give ordinary alpha blending.
void Graphics_SetBlendMode(int32_t mode) {
    switch (mode) {
        case 1:
            Graphics_SetBlendFactors(kBlendSrcAlpha, kBlendOne);
            break;
        case 2:
            Graphics_SetBlendFactors(kBlendSrcAlpha, kBlendInvSrcColour);
            break;
        case 3:
            Graphics_SetBlendFactors(kBlendZero, kBlendInvSrcColour);
            break;
        default:
            Graphics_SetBlendFactors(kBlendSrcAlpha, kBlendInvSrcAlpha);
            break;
    }
}

// Red is bit 0 and alpha bit 3, so red and alpha alone give 9 and all four give the start value
// 15.
void Graphics_SetColourWriteEnable(bool red, bool green, bool blue, bool alpha) {
    const uint32_t mask = (red ? 1u : 0u) | (green ? 2u : 0u) | (blue ? 4u : 0u) | (alpha ? 8u : 0u);
    RenderStateCache_SetState(kStateColourWriteEnable, mask);
}

// Without a device the request is dropped, not cached, so the getter keeps reporting the old
// value.
void Graphics_SetAlphaTestEnable(bool on) {
    if (Graphics_Device() != nullptr) RenderStateCache_SetState(kStateAlphaTestEnable, on ? 1u : 0u);
}

bool Graphics_GetAlphaTestEnable() { return RenderStateCache_GetState(kStateAlphaTestEnable) != 0; }

void Graphics_SetAlphaTestRef(uint32_t value) { RenderStateCache_SetState(kStateAlphaRef, value); }

uint32_t Graphics_GetAlphaTestRef() { return RenderStateCache_GetState(kStateAlphaRef); }

// Engine value 2 is mapped to kCullCCW and 0 to kCullNone.
void Graphics_SetCulling(bool on) { RenderStateCache_SetState(kStateCullMode, on ? 2u : 0u); }

// The wish is remembered outside 3D mode too, but depth testing is requested only when both hold.
// After mode3D changes, this must be called again with the stored flag.
void Graphics_SetHidden(bool on) {
    g_Flags.hidden = on;
    RenderStateCache_SetState(kStateZEnable, g_Flags.mode3D && on ? 1u : 0u);
}

void Graphics_SetZWriteEnable(bool on) { RenderStateCache_SetState(kStateZWriteEnable, on ? 1u : 0u); }

void Graphics_SetLightingState(bool on) { RenderStateCache_SetState(kStateLighting, on ? 1u : 0u); }

void Graphics_SetShading(bool smooth) { RenderStateCache_SetState(kStateShadeMode, smooth ? 2u : 1u); }

// Returns 1 for table fog, 2 for vertex fog and 0 for none; table fog wins when the device offers
// both.
int32_t Graphics_FogCapability() {
    IRenderDevice* device = Graphics_Device();
    if (device == nullptr) return 0;
    const uint32_t caps = device->Caps().rasterCaps;
    if ((caps & kRasterCapsFogTable) != 0) return 1;
    if ((caps & kRasterCapsFogVertex) != 0) return 2;
    return 0;
}

namespace {

// The engine colour 0xBBGGRR as a device colour with alpha 255.
uint32_t FogColourOf(uint32_t colour) {
    // Swaps red and blue: 0x112233 becomes 0xFF332211.
    return 0xFF000000u | ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

void EnableFogWithStoredSettings() {
    const int32_t capability = Graphics_FogCapability();
    if (!g_Flags.fogEnabled || capability == 0) {
        // Clearing the flag means that fog refused for lack of support stays off until
        // Graphics_SetFog asks again.
        g_Flags.fogEnabled = false;
        RenderStateCache_SetState(kStateFogEnable, 0);
        return;
    }
    RenderStateCache_SetState(kStateFogEnable, 1);
    if (capability == 1) {
        // MapValue turns 3 into kFogLinear, the mode that uses the start and end set below.
        RenderStateCache_SetState(kStateFogTableMode, 3);
    } else {
        RenderStateCache_SetState(kStateFogVertexMode, 3);
        RenderStateCache_SetState(kStateRangeFogEnable, 1);
    }
    RenderStateCache_SetState(kStateFogColour, g_Flags.fogColour);
    Graphics_ApplyFogRange();
}

}  // namespace

// Colour and range are stored even when fog is being turned off. They must be in g_Flags before
// the last call, which reads them from there.
void Graphics_SetFog(bool enable, uint32_t colour, int16_t start, int16_t end) {
    g_Flags.fogEnabled = enable;
    g_Flags.fogColour = FogColourOf(colour);
    g_Flags.fogStart = static_cast<float>(start);
    g_Flags.fogEnd = static_cast<float>(end);
    EnableFogWithStoredSettings();
}

void Graphics_ApplyFogRange() {
    // In orthographic mode the distances are rescaled so that nearZ becomes 0 and farZ becomes 1.
    // With 1 and 32000, a fog start of 1 gives 0 and an end of 8001 gives about 0.25. farZ must
    // differ from nearZ, or the division has no usable result.
    if (g_Flags.orthographic) {
        const double nearZ = g_Flags.nearZ;
        const double range = static_cast<double>(g_Flags.farZ) - nearZ;
        const float start = static_cast<float>((g_Flags.fogStart - nearZ) / range);
        const float end = static_cast<float>((g_Flags.fogEnd - nearZ) / range);
        RenderState_SetDirect(static_cast<uint32_t>(DeviceRenderState::FogStart), FloatBits(start));
        RenderState_SetDirect(static_cast<uint32_t>(DeviceRenderState::FogEnd), FloatBits(end));
        return;
    }
    // Otherwise the distances go unscaled, through the cache, and wait for the next apply.
    RenderStateCache_SetState(kStateFogStart, FloatBits(g_Flags.fogStart));
    RenderStateCache_SetState(kStateFogEnd, FloatBits(g_Flags.fogEnd));
}

void Graphics_SetInterpolation(bool on) {
    for (int32_t stage = 0; stage < kSamplerStages; ++stage) Graphics_SetInterpolationStage(stage, on);
}

void Graphics_SetInterpolationStage(int32_t stage, bool on) {
    if (stage < 0 || stage >= kSamplerStages) return;
    g_Flags.interpolation[stage] = on;
    // The sampler value is the reverse of the flag: 0 selects linear filtering, 1 point. Both
    // filters change together.
    RenderStateCache_SetSamplerState(stage, kSamplerMinFilter, on ? 0u : 1u);
    RenderStateCache_SetSamplerState(stage, kSamplerMagFilter, on ? 0u : 1u);
}

void Graphics_SetTextureRepeat(bool on) {
    for (int32_t stage = 0; stage < kSamplerStages; ++stage) Graphics_SetTextureRepeatStage(stage, on);
}

void Graphics_SetTextureRepeatStage(int32_t stage, bool on) {
    if (stage < 0 || stage >= kSamplerStages) return;
    g_Flags.repeat[stage] = on;
    RenderStateCache_SetSamplerState(stage, kSamplerAddressU, on ? 0u : 1u);
    RenderStateCache_SetSamplerState(stage, kSamplerAddressV, on ? 0u : 1u);
}

// Speaks for stage 0 alone; other stages may have been set differently.
bool Graphics_GetInterpolation() { return g_Flags.interpolation[0]; }

bool Graphics_GetTextureRepeat() { return g_Flags.repeat[0]; }

void Graphics_SetTextureBlending(bool on) {
    // The blend is set on the device immediately, so queued drawing has to go out first or it
    // would be drawn with the new blend.
    GraphicsFlush();
    IRenderDevice* device = Graphics_Device();
    if (device != nullptr) device->SetTextureBlend(0, on ? TextureBlend::Modulate : TextureBlend::TextureOnly);
}

void Graphics_SetPerspectiveFlag(bool flag) { g_Flags.perspective = flag; }

// Brings a device back to the stored settings, for example after a reset. Interpolation returns to
// its startup value on all stages, and stage 0's repeat flag is spread to the rest, so per-stage
// choices are lost.
void Graphics_ReapplyStates() {
    IRenderDevice* device = Graphics_Device();
    if (device == nullptr) return;
    RenderState_ResetHook();
    RenderStateCache_SetState(kStateAlphaBlendEnable, 1);
    Graphics_SetHidden(g_Flags.hidden);
    EnableFogWithStoredSettings();
    device->SetTexture(0, kNoDeviceTexture);
    Graphics_SetInterpolation(g_Flags.startupInterpolation);
    GraphicsFlush();
    Graphics_SetTextureBlending(true);
    Graphics_SetTextureRepeat(g_Flags.repeat[0]);
    // Comes last so that the full resend includes the values requested above.
    RenderStateCache_ApplyAll();
}
