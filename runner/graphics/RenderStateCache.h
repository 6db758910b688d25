// The render-state cache: every render and sampler state change of the runner
// is recorded here in the engine's own numbering and reaches the device only
// when the next flush applies what differs from the values last sent.
#pragma once

#include <cstdint>

class IBuffer;

inline constexpr int32_t kEngineStateCount = 33;
inline constexpr int32_t kSamplerStages = 8;
inline constexpr int32_t kSamplerEntries = 4;

// Engine render states.
enum EngineState : int32_t {
    kStateZEnable = 1,
    kStateFillMode = 2,
    kStateShadeMode = 3,
    kStateZWriteEnable = 4,
    kStateAlphaTestEnable = 5,
    kStateSrcBlend = 6,
    kStateDestBlend = 7,
    kStateCullMode = 8,
    kStateZFunc = 9,
    kStateAlphaRef = 10,
    kStateAlphaFunc = 11,
    kStateAlphaBlendEnable = 12,
    kStateFogEnable = 13,
    kStateFogColour = 15,
    kStateFogTableMode = 16,
    kStateFogStart = 17,
    kStateFogEnd = 18,
    kStateRangeFogEnable = 20,
    kStateLighting = 21,
    kStateFogVertexMode = 23,
    kStateColourWriteEnable = 24,
    kStateStencilEnable = 25,
    kStateStencilFail = 26,
    kStateStencilZFail = 27,
    kStateStencilPass = 28,
    kStateStencilFunc = 29,
    kStateStencilRef = 30,
    kStateStencilMask = 31,
    kStateStencilWriteMask = 32,
};

enum SamplerEntry : int32_t { kSamplerMinFilter = 0, kSamplerMagFilter = 1, kSamplerAddressU = 2, kSamplerAddressV = 3 };

struct RenderStateCache {
    uint64_t stateDirty;
    uint32_t applied[kEngineStateCount];
    uint32_t requested[kEngineStateCount];
    uint64_t samplerDirty;
    uint32_t appliedSampler[kSamplerStages * kSamplerEntries];
    uint32_t requestedSampler[kSamplerStages * kSamplerEntries];
    uint32_t saved[kEngineStateCount];
    uint32_t savedSampler[kSamplerStages * kSamplerEntries];
};

// Drawing flags kept beside the cache.
struct DrawingFlags {
    bool interpolation[kSamplerStages];
    bool startupInterpolation;
    bool repeat[kSamplerStages];
    bool perspective;
    bool hidden;
    bool fogEnabled;
    uint32_t fogColour;
    float fogStart;
    float fogEnd;
    // Copies of what was last sent for states 8, 1, 13 and 21 (the debug overlay restores them).
    uint32_t sentCullMode;
    bool sentDepthTest;
    bool sentFog;
    bool sentLighting;
    // Set by the 3D mode switch; hidden-surface removal needs it.
    bool mode3D;
    // The orthographic projection's depth range, for the fog range.
    bool orthographic;
    float nearZ;
    float farZ;
};

const RenderStateCache& RenderStateCache_Get();
DrawingFlags& Graphics_DrawingFlags();

void RenderStateCache_Init();
void RenderStateCache_SetState(int32_t index, uint32_t value);
void RenderStateCache_SetSamplerState(int32_t stage, int32_t entry, uint32_t value);
uint32_t RenderStateCache_GetState(int32_t index);
uint32_t RenderStateCache_GetSamplerState(int32_t stage, int32_t entry);
void RenderStateCache_Save();
void RenderStateCache_Restore();
void RenderStateCache_Apply();
void RenderStateCache_ApplyAll();
// True when a state or a sampler entry waits to be sent (the batching layer's
// test). Inline: every quad that joins the open batch asks it.
extern RenderStateCache g_RenderStateCache;
inline bool RenderStateCache_AnyDirty() {
    return (g_RenderStateCache.stateDirty | g_RenderStateCache.samplerDirty) != 0;
}
// Writes the requested values of states 1..32 as little-endian words; answers 32.
int32_t RenderStateCache_WriteToBuffer(IBuffer* buffer);

void RenderState_ApplyToDevice(int32_t index, uint32_t value);
void SamplerState_ApplyToDevice(int32_t stage, int32_t entry, uint32_t value);
void RenderState_SetDirect(uint32_t deviceState, uint32_t value);
void RenderState_ResetHook();

// Engine-level setters.
void Graphics_SetBlendFactors(uint32_t source, uint32_t destination);
void Graphics_SetBlendMode(int32_t mode);
void Graphics_SetColourWriteEnable(bool red, bool green, bool blue, bool alpha);
void Graphics_SetAlphaTestEnable(bool on);
bool Graphics_GetAlphaTestEnable();
void Graphics_SetAlphaTestRef(uint32_t value);
uint32_t Graphics_GetAlphaTestRef();
void Graphics_SetCulling(bool on);
void Graphics_SetHidden(bool on);
void Graphics_SetZWriteEnable(bool on);
void Graphics_SetLightingState(bool on);
void Graphics_SetShading(bool smooth);
void Graphics_SetFog(bool enable, uint32_t colour, int16_t start, int16_t end);
void Graphics_ApplyFogRange();
void Graphics_SetInterpolation(bool on);
void Graphics_SetInterpolationStage(int32_t stage, bool on);
void Graphics_SetTextureRepeat(bool on);
void Graphics_SetTextureRepeatStage(int32_t stage, bool on);
bool Graphics_GetInterpolation();
bool Graphics_GetTextureRepeat();
void Graphics_SetTextureBlending(bool on);
void Graphics_SetPerspectiveFlag(bool flag);
// 1 table fog, 2 vertex fog only, 0 neither (from the device capabilities).
int32_t Graphics_FogCapability();

// Re-applies every state after device creation and after each reset.
void Graphics_ReapplyStates();
