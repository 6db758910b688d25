// The render-state cache on the recording device: what reaches the device,
// when, and in which numbering.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>

#include "graphics/GraphicsDevice.h"
#include "graphics/RecordingDevice.h"
#include "graphics/RenderStateCache.h"

namespace {

// Gives each test a cache whose start values have already been sent and a device with an empty
// log. Setters change the requested values, RenderStateCache_Apply sends those that differ from
// the applied ones, and the tests read the result from the device's log or from the cache.
class RenderStateCacheTest : public ::testing::Test {
protected:
    // The order matters: the device must be set before the start values are applied, and the log
    // is cleared last. What a test finds in the log was therefore caused by the test itself.
    void SetUp() override {
        Graphics_SetDevice(&device);
        Graphics_DrawingFlags() = DrawingFlags{};
        RenderStateCache_Init();
        RenderStateCache_Apply();
        device.ClearCalls();
    }
    void TearDown() override {
        // The flags outlive a cache reset (3D mode survives device resets), so a
        // test that switches 3D on must not hand it to the next one.
        Graphics_DrawingFlags() = DrawingFlags{};
        // The device is a member of the fixture and is destroyed with it, so the global pointer
        // must not keep pointing at it.
        Graphics_SetDevice(nullptr);
    }

    std::vector<DeviceCall> StatesSent() const { return device.CallsOf(DeviceCallKind::RenderState); }

    RecordingDevice device{64, 64};
};

// Float states such as the fog distances travel as 32-bit words, so the tests compare bit
// patterns. For example, 1.0f is 0x3F800000. Copying the bytes avoids reading a float through a
// pointer of another type.
uint32_t FloatBits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST_F(RenderStateCacheTest, InitSendsEveryDeviceStateOnceWithItsStartValue) {
    // SetUp has already sent the start values, so a plain Apply would have nothing to do. A new
    // Init makes them all due again, which is what the count of 33 - 4 = 29 rests on.
    RenderStateCache_Init();
    RenderStateCache_Apply();
    // 33 engine states, four of which have no device state.
    EXPECT_EQ(StatesSent().size(), 29u);
    EXPECT_EQ(device.StateValue(DeviceRenderState::SrcBlend), DeviceValue::kBlendSrcAlpha);
    EXPECT_EQ(device.StateValue(DeviceRenderState::DestBlend), DeviceValue::kBlendInvSrcAlpha);
    EXPECT_EQ(device.StateValue(DeviceRenderState::CullMode), DeviceValue::kCullNone);
    EXPECT_EQ(device.StateValue(DeviceRenderState::FillMode), DeviceValue::kFillSolid);
    EXPECT_EQ(device.StateValue(DeviceRenderState::ZFunc), DeviceValue::kCmpLessEqual);
    EXPECT_EQ(device.StateValue(DeviceRenderState::FogEnd), FloatBits(1.0f));
    EXPECT_EQ(device.StateValue(DeviceRenderState::StencilWriteMask), 0xFFFFFFFFu);
    EXPECT_EQ(device.StateValue(DeviceRenderState::ColourWriteEnable), 15u);
}

// A state is dirty while its requested value differs from the applied one, not because a setter
// ran. Alpha reference 0 and address mode 0 are the values applied in SetUp, so returning to them
// cancels the change.
TEST_F(RenderStateCacheTest, SetThenSetBackBeforeTheFlushSendsNothing) {
    RenderStateCache_SetState(kStateAlphaRef, 40);
    EXPECT_TRUE(RenderStateCache_AnyDirty());
    RenderStateCache_SetState(kStateAlphaRef, 0);
    EXPECT_FALSE(RenderStateCache_AnyDirty());
    RenderStateCache_SetSamplerState(3, kSamplerAddressU, 1);
    RenderStateCache_SetSamplerState(3, kSamplerAddressU, 0);
    RenderStateCache_Apply();
    EXPECT_TRUE(device.Calls().empty());
}

TEST_F(RenderStateCacheTest, AnEqualRequestChangesNothingAndANewOneIsSentOnce) {
    // 5 is the start value of the source blend in the engine's numbering, so this request leaves
    // the cache clean. The following change to 2 is sent by the first Apply, and the second finds
    // nothing left to send.
    RenderStateCache_SetState(kStateSrcBlend, 5);
    EXPECT_FALSE(RenderStateCache_AnyDirty());
    RenderStateCache_SetState(kStateSrcBlend, 2);
    RenderStateCache_Apply();
    RenderStateCache_Apply();
    ASSERT_EQ(StatesSent().size(), 1u);
    EXPECT_EQ(StatesSent()[0].a, static_cast<uint32_t>(DeviceRenderState::SrcBlend));
    EXPECT_EQ(StatesSent()[0].b, DeviceValue::kBlendOne);
}

// One request in the engine's numbering and the state and value the device should log for it.
struct MappingCase {
    int32_t engineState;
    uint32_t engineValue;
    DeviceRenderState deviceState;
    uint32_t sent;
};

TEST_F(RenderStateCacheTest, ValuesAreMappedWhenSent) {
    // Each row must differ from the value the cache holds at that moment, or nothing would be sent
    // and the size check would fail. Rows for the same state therefore change its value, such as
    // 18 and then 17 for the destination blend.
    const MappingCase cases[] = {
        {kStateSrcBlend, 0, DeviceRenderState::SrcBlend, DeviceValue::kBlendZero},
        {kStateDestBlend, 18, DeviceRenderState::DestBlend, DeviceValue::kBlendZero},
        {kStateDestBlend, 17, DeviceRenderState::DestBlend, 17},
        {kStateAlphaFunc, 0, DeviceRenderState::AlphaFunc, DeviceValue::kCmpAlways},
        {kStateAlphaFunc, 7, DeviceRenderState::AlphaFunc, 7},
        {kStateStencilFail, 9, DeviceRenderState::StencilFail, DeviceValue::kStencilKeep},
        {kStateStencilPass, 8, DeviceRenderState::StencilPass, DeviceValue::kStencilDecr},
        {kStateStencilZFail, 2, DeviceRenderState::StencilZFail, DeviceValue::kStencilZero},
        {kStateCullMode, 1, DeviceRenderState::CullMode, DeviceValue::kCullCW},
        {kStateCullMode, 2, DeviceRenderState::CullMode, DeviceValue::kCullCCW},
        {kStateCullMode, 7, DeviceRenderState::CullMode, DeviceValue::kCullNone},
        {kStateFillMode, 1, DeviceRenderState::FillMode, DeviceValue::kFillPoint},
        {kStateFillMode, 2, DeviceRenderState::FillMode, DeviceValue::kFillWireframe},
        {kStateShadeMode, 1, DeviceRenderState::ShadeMode, DeviceValue::kShadeFlat},
        {kStateShadeMode, 5, DeviceRenderState::ShadeMode, DeviceValue::kShadeGouraud},
        {kStateFogTableMode, 2, DeviceRenderState::FogTableMode, 2},
        {kStateFogVertexMode, 9, DeviceRenderState::FogVertexMode, DeviceValue::kFogLinear},
        {kStateColourWriteEnable, 0x1F, DeviceRenderState::ColourWriteEnable, 0xF},
    };
    // Values outside a state's table fall back: cull mode 7 sends none, shade mode 5 Gouraud,
    // stencil operation 9 keep, vertex fog 9 linear, and blend 18 zero, while 17 passes unchanged.
    // The colour write mask 0x1F loses its fifth bit and becomes 0xF.
    for (const MappingCase& c : cases) {
        device.ClearCalls();
        RenderStateCache_SetState(c.engineState, c.engineValue);
        RenderStateCache_Apply();
        ASSERT_EQ(StatesSent().size(), 1u) << c.engineState << " = " << c.engineValue;
        EXPECT_EQ(StatesSent()[0].a, static_cast<uint32_t>(c.deviceState)) << c.engineState;
        EXPECT_EQ(StatesSent()[0].b, c.sent) << c.engineState << " = " << c.engineValue;
        // The cache keeps the engine's number, not the mapped one, so a getter returns what was
        // requested.
        EXPECT_EQ(RenderStateCache_GetState(c.engineState), c.engineValue);
    }
}

TEST_F(RenderStateCacheTest, StatesWithoutADeviceStateSendNothing) {
    // 0, 14, 19 and 22 are the four engine states without a device state. 33 and -1 lie just
    // outside the valid range 0 to 32. Both ways to the device are tried, the direct call and the
    // cache.
    for (int32_t index : {0, 14, 19, 22, 33, -1}) {
        RenderState_ApplyToDevice(index, 1);
        RenderStateCache_SetState(index, 77);
    }
    RenderStateCache_Apply();
    EXPECT_TRUE(device.Calls().empty());
    EXPECT_EQ(RenderStateCache_GetState(14), 77u) << "the cache keeps the value";
    // Reads outside the tables return 0, even though 77 was requested for index 33. Stage 8 and
    // sampler entry 4 are the first ones past the eight stages and their four entries.
    EXPECT_EQ(RenderStateCache_GetState(33), 0u);
    EXPECT_EQ(RenderStateCache_GetSamplerState(8, 0), 0u);
    EXPECT_EQ(RenderStateCache_GetSamplerState(0, 4), 0u);
}

TEST_F(RenderStateCacheTest, SamplerEntriesMapToFilterAndAddressing) {
    // Interpolation controls two device states, the minifying and magnifying filters, and repeat
    // controls two more, the addressing in u and v. Switching both off for one stage therefore
    // sends 2 + 2 = 4 calls.
    Graphics_SetInterpolationStage(2, false);
    Graphics_SetTextureRepeatStage(2, false);
    RenderStateCache_Apply();
    EXPECT_EQ(device.SamplerValue(2, DeviceSamplerState::MinFilter), DeviceValue::kFilterPoint);
    EXPECT_EQ(device.SamplerValue(2, DeviceSamplerState::MagFilter), DeviceValue::kFilterPoint);
    EXPECT_EQ(device.SamplerValue(2, DeviceSamplerState::AddressU), DeviceValue::kAddressClamp);
    EXPECT_EQ(device.SamplerValue(2, DeviceSamplerState::AddressV), DeviceValue::kAddressClamp);
    EXPECT_EQ(device.CallsOf(DeviceCallKind::SamplerState).size(), 4u) << "stage 2 only";
    // The setters without a stage also reach stage 2, replacing what was chosen for it above.
    Graphics_SetInterpolation(true);
    Graphics_SetTextureRepeat(true);
    RenderStateCache_Apply();
    EXPECT_EQ(device.SamplerValue(2, DeviceSamplerState::MinFilter), DeviceValue::kFilterLinear);
    EXPECT_EQ(device.SamplerValue(2, DeviceSamplerState::AddressV), DeviceValue::kAddressWrap);
    EXPECT_TRUE(Graphics_GetInterpolation());
    EXPECT_TRUE(Graphics_GetTextureRepeat());
}

// Nothing is flushed here; the test reads requested values in the engine's numbering. The four
// colour switches become bits from 1 upwards, so true, false, false, true is 1 + 8 = 9.
TEST_F(RenderStateCacheTest, EngineSettersRequestTheirStates) {
    Graphics_SetColourWriteEnable(true, false, false, true);
    EXPECT_EQ(RenderStateCache_GetState(kStateColourWriteEnable), 9u);
    Graphics_SetBlendMode(1);
    EXPECT_EQ(RenderStateCache_GetState(kStateSrcBlend), 5u);
    EXPECT_EQ(RenderStateCache_GetState(kStateDestBlend), 2u);
    Graphics_SetBlendMode(2);
    EXPECT_EQ(RenderStateCache_GetState(kStateDestBlend), 4u);
    Graphics_SetBlendMode(3);
    EXPECT_EQ(RenderStateCache_GetState(kStateSrcBlend), 1u);
    // A blend mode without a case of its own requests source 5 and destination 6, the same pair
    // that is in force after Init.
    Graphics_SetBlendMode(42);
    EXPECT_EQ(RenderStateCache_GetState(kStateSrcBlend), 5u);
    EXPECT_EQ(RenderStateCache_GetState(kStateDestBlend), 6u);
    Graphics_SetCulling(true);
    EXPECT_EQ(RenderStateCache_GetState(kStateCullMode), 2u);
    Graphics_SetShading(false);
    EXPECT_EQ(RenderStateCache_GetState(kStateShadeMode), 1u);
    Graphics_SetAlphaTestEnable(true);
    Graphics_SetAlphaTestRef(128);
    EXPECT_TRUE(Graphics_GetAlphaTestEnable());
    EXPECT_EQ(Graphics_GetAlphaTestRef(), 128u);
    Graphics_DrawingFlags().mode3D = false;
    Graphics_SetHidden(true);
    EXPECT_EQ(RenderStateCache_GetState(kStateZEnable), 0u) << "depth test only in 3D mode";
    Graphics_DrawingFlags().mode3D = true;
    // The setter is called again because the 3D flag was changed directly; the same argument now
    // requests 1 instead of 0.
    Graphics_SetHidden(true);
    EXPECT_EQ(RenderStateCache_GetState(kStateZEnable), 1u);
}

// Restore brings back the requested values as they were at Save. These equal the applied ones, so
// the cache is clean again and the changes made in between never reach the device.
TEST_F(RenderStateCacheTest, SaveAndRestoreFollowTheDirtyRule) {
    RenderStateCache_Save();
    RenderStateCache_SetState(kStateAlphaRef, 9);
    RenderStateCache_SetSamplerState(0, kSamplerMinFilter, 1);
    RenderStateCache_Restore();
    EXPECT_FALSE(RenderStateCache_AnyDirty());
    EXPECT_EQ(RenderStateCache_GetState(kStateAlphaRef), 0u);
}

// The raster capabilities are 0, so neither table nor vertex fog is available. The request to
// switch fog on must leave both the drawing flag and the cached state off.
TEST_F(RenderStateCacheTest, FogWithoutCapabilityEndsDisabled) {
    device.SetCaps(DeviceCaps{1, 0, 0, 0, {}, {}});
    Graphics_SetFog(true, 0x0000FF, 10, 100);
    EXPECT_FALSE(Graphics_DrawingFlags().fogEnabled);
    EXPECT_EQ(RenderStateCache_GetState(kStateFogEnable), 0u);
}

TEST_F(RenderStateCacheTest, VertexFogUsesRangeFogAndTheSwappedColour) {
    device.SetCaps(DeviceCaps{1, kRasterCapsFogVertex, 0, 0, {}, {}});
    // Range fog is expected with a perspective projection, so the flag is set explicitly.
    // Orthographic drawing takes another path, which the next test covers.
    Graphics_DrawingFlags().orthographic = false;
    Graphics_SetFog(true, 0x0000FF, 10, 100);
    EXPECT_EQ(RenderStateCache_GetState(kStateFogEnable), 1u);
    EXPECT_EQ(RenderStateCache_GetState(kStateFogVertexMode), 3u);
    EXPECT_EQ(RenderStateCache_GetState(kStateRangeFogEnable), 1u);
    EXPECT_EQ(RenderStateCache_GetState(kStateFogColour), 0xFFFF0000u) << "red of a game colour on top";
    EXPECT_EQ(RenderStateCache_GetState(kStateFogStart), FloatBits(10.0f));
}

// Distances are turned into fractions of the depth range 1 to 101: (11 - 1) / 100 = 0.1 and (51 -
// 1) / 100 = 0.5. No Apply is called, so the two logged states must have been sent by
// Graphics_SetFog itself.
TEST_F(RenderStateCacheTest, OrthographicFogRangeGoesStraightToTheDevice) {
    Graphics_DrawingFlags().orthographic = true;
    Graphics_DrawingFlags().nearZ = 1.0f;
    Graphics_DrawingFlags().farZ = 101.0f;
    Graphics_SetFog(true, 0, 11, 51);
    const std::vector<DeviceCall> sent = StatesSent();
    ASSERT_EQ(sent.size(), 2u) << "fog start and end at once; the rest waits for the flush";
    EXPECT_EQ(sent[0].b, FloatBits(0.1f));
    EXPECT_EQ(sent[1].b, FloatBits(0.5f));
}

// The game's settings are made to differ from the start first. Afterwards fog and texture repeat
// must have survived, while alpha blending returns to 1 and the interpolation of stage 1 follows
// the start-up flag.
TEST_F(RenderStateCacheTest, ReapplyAfterAResetPutsTheStartupSettingsInForce) {
    device.SetCaps(DeviceCaps{1, kRasterCapsFogTable, 0, 0, {}, {}});
    Graphics_DrawingFlags().startupInterpolation = false;
    Graphics_SetInterpolationStage(1, true);
    Graphics_SetTextureRepeat(true);
    Graphics_SetFog(true, 0x00FF00, 0, 10);
    RenderStateCache_SetState(kStateAlphaBlendEnable, 0);
    // Pending changes are sent before the log is cleared, so the calls counted below come from
    // Graphics_ReapplyStates and not from a late flush.
    RenderStateCache_Apply();
    device.ClearCalls();
    Graphics_ReapplyStates();
    const RenderStateCache& cache = RenderStateCache_Get();
    // Equal arrays mean that no request is still waiting, for render states as well as for
    // samplers.
    EXPECT_EQ(std::memcmp(cache.applied, cache.requested, sizeof cache.applied), 0);
    EXPECT_EQ(std::memcmp(cache.appliedSampler, cache.requestedSampler, sizeof cache.appliedSampler), 0);
    EXPECT_EQ(device.StateValue(DeviceRenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(device.StateValue(DeviceRenderState::FogEnable), 1u);
    EXPECT_EQ(device.StateValue(DeviceRenderState::FogColour), 0xFF00FF00u);
    EXPECT_EQ(device.SamplerValue(1, DeviceSamplerState::MinFilter), DeviceValue::kFilterPoint)
        << "the start-up interpolation replaces the game's per-stage choice";
    EXPECT_EQ(device.SamplerValue(7, DeviceSamplerState::AddressU), DeviceValue::kAddressWrap);
    // The sets count different states, so one that is sent more than once doesn't change the
    // result. For samplers the pair of stage and entry is the key: 8 stages * 4 entries = 32.
    std::set<uint32_t> states;
    for (const DeviceCall& call : device.CallsOf(DeviceCallKind::RenderState)) states.insert(call.a);
    EXPECT_EQ(states.size(), 29u) << "every state is sent";
    std::set<std::pair<uint32_t, uint32_t>> samplers;
    for (const DeviceCall& call : device.CallsOf(DeviceCallKind::SamplerState)) samplers.insert({call.a, call.b});
    EXPECT_EQ(samplers.size(), 32u) << "every sampler entry of eight stages";
    ASSERT_EQ(device.CallsOf(DeviceCallKind::TextureBlend).size(), 1u);
    EXPECT_EQ(device.CallsOf(DeviceCallKind::TextureBlend)[0].b, static_cast<uint32_t>(TextureBlend::Modulate));
}

// The states are sent directly, without the cache, and the drawing flags must still record them.
// Fog was not sent, so its copy keeps the cleared value from SetUp.
TEST_F(RenderStateCacheTest, CopiesOfSentStatesAreKeptForTheOverlay) {
    RenderState_ApplyToDevice(kStateCullMode, 2);
    RenderState_ApplyToDevice(kStateZEnable, 1);
    RenderState_ApplyToDevice(kStateLighting, 1);
    EXPECT_EQ(Graphics_DrawingFlags().sentCullMode, 2u);
    EXPECT_TRUE(Graphics_DrawingFlags().sentDepthTest);
    EXPECT_TRUE(Graphics_DrawingFlags().sentLighting);
    EXPECT_FALSE(Graphics_DrawingFlags().sentFog);
}

// Without a device the alpha-test request is dropped, so the getter still returns false. The
// fixture's device object still exists, which lets the test check that its log stayed empty.
TEST_F(RenderStateCacheTest, WithoutADeviceNothingIsSentAndAlphaTestIsNotRequested) {
    Graphics_SetDevice(nullptr);
    Graphics_SetAlphaTestEnable(true);
    EXPECT_FALSE(Graphics_GetAlphaTestEnable());
    RenderState_ApplyToDevice(kStateSrcBlend, 2);
    EXPECT_TRUE(device.Calls().empty());
}

}  // namespace
