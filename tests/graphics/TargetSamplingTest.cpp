// A surface drawn onto itself: the draw samples a copy of the target made just
// before it, never the texture being drawn into.
#include "graphics/DrawingTestSupport.h"
#include "graphics/Surfaces.h"

namespace {

// Draws surfaces that are, or are not, the current render target and reads the recorded device
// calls to see which texture was sampled. A test sets the target, draws and flushes, clearing the
// log where earlier calls would disturb its counts; SampledByFirstDraw then replays the log up to
// the first draw. A StretchRect call marks a copy: a is its source, b its destination, c and d the
// width and height copied.
class TargetSamplingTest : public SurfaceDrawingTest {
protected:
    // The texture the draw call sampled: the last stage-0 texture set before it.
    DeviceTextureHandle SampledByFirstDraw() {
        DeviceTextureHandle sampled = kNoDeviceTexture;
        for (const DeviceCall& call : device.Calls()) {
            // Stopping at the first draw leaves out textures set for later ones. With no stage-0
            // texture set before it in the log, the answer is kNoDeviceTexture.
            if (call.kind == DeviceCallKind::Draw) return sampled;
            if (call.kind == DeviceCallKind::SetTexture && call.a == 0) sampled = call.b;
        }
        return kNoDeviceTexture;
    }
};

TEST_F(TargetSamplingTest, ASurfaceDrawnOntoItselfIsDrawnFromACopy) {
    const int32_t surface = Surface_Create(100, 60, -1);
    ASSERT_TRUE(Surface_SetTarget(0, surface));
    const DeviceTextureHandle target = Texture_GetHandle(Surface_GetTexture(surface))->handle;
    // Drops whatever the setup logged, so that the single copy counted below belongs to this draw.
    device.ClearCalls();
    Surface_Draw(surface, 10, 10);
    GraphicsFlush();
    const auto copies = device.CallsOf(DeviceCallKind::StretchRect);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].a, target) << "copied from the target";
    EXPECT_EQ(copies[0].c, 100u) << "the whole surface";
    EXPECT_EQ(copies[0].d, 60u);
    const DeviceTextureHandle sampled = SampledByFirstDraw();
    EXPECT_EQ(sampled, copies[0].b) << "the draw reads the copy";
    EXPECT_NE(sampled, target);
    EXPECT_EQ(device.RenderTarget(), target) << "and still draws into the surface";
    EXPECT_TRUE(Surface_ResetTarget());
}

TEST_F(TargetSamplingTest, TheCopyHoldsWhatTheTargetHeldAndIsMadeOncePerSize) {
    const int32_t surface = Surface_Create(16, 8, -1);
    ASSERT_TRUE(Surface_SetTarget(0, surface));
    device.Clear(kClearTarget, 0xFF336699u, 1.0f, 0);
    Surface_Draw(surface, 0, 0);
    GraphicsFlush();
    const DeviceTextureHandle copy = device.CallsOf(DeviceCallKind::StretchRect).at(0).b;
    uint8_t pixel[4] = {};
    // (15, 7) is the last texel of the 16 x 8 surface, so the copy has to reach the far corner.
    // The bytes come back as B, G, R, A: 0xFF336699 gives 0x99 first and 0x33 third.
    ASSERT_TRUE(device.ReadPixels(copy, 15, 7, 1, 1, pixel));
    EXPECT_EQ(pixel[0], 0x99);
    EXPECT_EQ(pixel[2], 0x33);
    device.ClearCalls();
    Surface_Draw(surface, 0, 0);
    GraphicsFlush();
    EXPECT_TRUE(device.CallsOf(DeviceCallKind::CreateTexture).empty()) << "the copy of that size is kept";
    EXPECT_EQ(device.CallsOf(DeviceCallKind::StretchRect).size(), 1u) << "but taken again for each draw";
    EXPECT_TRUE(Surface_ResetTarget());
}

TEST_F(TargetSamplingTest, ASurfaceDrawnElsewhereIsSampledItself) {
    const int32_t source = Surface_Create(32, 32, -1);
    const int32_t other = Surface_Create(32, 32, -1);
    ASSERT_TRUE(Surface_SetTarget(0, other));
    device.ClearCalls();
    Surface_Draw(source, 0, 0);
    GraphicsFlush();
    EXPECT_TRUE(device.CallsOf(DeviceCallKind::StretchRect).empty());
    EXPECT_EQ(SampledByFirstDraw(), Texture_GetHandle(Surface_GetTexture(source))->handle);
    EXPECT_TRUE(Surface_ResetTarget());
    device.ClearCalls();
    Surface_Draw(other, 0, 0);  // into the window now
    GraphicsFlush();
    EXPECT_TRUE(device.CallsOf(DeviceCallKind::StretchRect).empty());
}

TEST_F(TargetSamplingTest, FreeingEveryTextureReleasesTheCopy) {
    const int32_t surface = Surface_Create(16, 16, -1);
    ASSERT_TRUE(Surface_SetTarget(0, surface));
    Surface_Draw(surface, 0, 0);
    GraphicsFlush();
    // The handle is noted before the frees; afterwards it serves to ask the device whether that
    // texture still exists.
    const DeviceTextureHandle copy = device.CallsOf(DeviceCallKind::StretchRect).at(0).b;
    EXPECT_TRUE(Surface_ResetTarget());
    Surface_FreeAll();
    Texture_FreeAll();
    int32_t width = 0, height = 0;
    EXPECT_FALSE(device.TextureSize(copy, &width, &height));
}

}  // namespace
