// The OpenGL device on llvmpipe: a render target read back after the drawing
// moved on to another target gives what was drawn into it last, however soon
// the read follows (the threaded rasteriser may not have run that drawing yet).
#include "SdlTestSupport.h"

#include <cstdint>
#include <vector>

#include "graphics/Transforms.h"

namespace {

constexpr int32_t kWidth = 96;
constexpr int32_t kHeight = 54;

struct ColourVertex {
    float x, y, z;
    uint32_t colour;
};

struct TexturedVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

class GLTargetReadBackTest : public SdlWindowTest {
public:
    void SetUp() override {
        SdlWindowTest::SetUp();
        Open(108, 72);
        device = Graphics_Device();
        device->SetRenderState(DeviceRenderState::AlphaBlendEnable, 0);
        target = device->CreateTexture(kWidth, kHeight, true);
        ASSERT_NE(target, kNoDeviceTexture);
    }

    void TearDown() override {
        if (target != kNoDeviceTexture) device->ReleaseTexture(target);
        device->SetRenderState(DeviceRenderState::AlphaBlendEnable, 1);
        SdlWindowTest::TearDown();
    }

    void On(DeviceTextureHandle handle, int32_t width, int32_t height) {
        ASSERT_TRUE(device->SetRenderTarget(handle));
        device->SetViewport(0, 0, width, height, 0.0f, 1.0f);
        View_SetProjection(0, 0, static_cast<float>(width), static_cast<float>(height), 0);
    }

    // A rectangle of one colour over the left half of the current target.
    void DrawLeftHalf(uint32_t colour) {
        const float w = kWidth / 2.0f, h = kHeight;
        const ColourVertex v[6] = {{0, 0, 0, colour}, {w, 0, 0, colour}, {w, h, 0, colour},
                                   {w, h, 0, colour}, {0, h, 0, colour}, {0, 0, 0, colour}};
        device->DrawPrimitive(PrimitiveKind::TriangleList, kVertexFormatColour, v, 6);
    }

    // The whole target drawn over the back buffer, as the application surface is.
    void DrawTargetOverBackBuffer() {
        const float w = 108, h = 72;
        const uint32_t white = 0xFFFFFFFFu;
        const TexturedVertex v[6] = {{0, 0, 0, white, 0, 0}, {w, 0, 0, white, 1, 0}, {w, h, 0, white, 1, 1},
                                     {w, h, 0, white, 1, 1}, {0, h, 0, white, 0, 1}, {0, 0, 0, white, 0, 0}};
        device->SetTexture(0, target);
        device->DrawPrimitive(PrimitiveKind::TriangleList, kVertexFormatColourTexture, v, 6);
        device->SetTexture(0, kNoDeviceTexture);
    }

    // The target's pixel (x, y) as 0xAARRGGBB.
    uint32_t TargetPixel(int32_t x, int32_t y) {
        std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
        if (!device->ReadPixels(target, 0, 0, kWidth, kHeight, reinterpret_cast<uint8_t*>(pixels.data()))) {
            ADD_FAILURE() << "the target was not read back";
            return 0;
        }
        return pixels[static_cast<size_t>(y) * kWidth + x];
    }

    IRenderDevice* device = nullptr;
    DeviceTextureHandle target = kNoDeviceTexture;
};

// Each round clears the target to a new colour and draws a block into its
// left half, goes back to the back buffer (drawing the target there or not)
// and reads the target at once: the round's colours, never an earlier round's.
TEST_F(GLTargetReadBackTest, ATargetReadAfterTheDrawingMovedOnGivesItsLatestPixels) {
    const struct {
        uint32_t clear, block;
        bool drawOnBackBuffer;
    } rounds[] = {{0xFFFF0000u, 0xFF00FF00u, false}, {0xFF0000FFu, 0xFFFFFF00u, true},
                  {0xFF00FF00u, 0xFFFF00FFu, false}, {0xFFFF0000u, 0xFF00FFFFu, true},
                  {0xFFFFFFFFu, 0xFF000000u, true},  {0xFF0000FFu, 0xFFFF0000u, false},
                  {0xFF00FF00u, 0xFF0000FFu, true},  {0xFFFF00FFu, 0xFF00FF00u, true},
                  {0xFFFFFF00u, 0xFFFFFFFFu, false}, {0xFF00FFFFu, 0xFFFF0000u, false}};
    int32_t round = 0;
    for (const auto& row : rounds) {
        On(target, kWidth, kHeight);
        device->Clear(kClearTarget, row.clear, 1.0f, 0);
        DrawLeftHalf(row.block);
        On(kNoDeviceTexture, 108, 72);
        if (row.drawOnBackBuffer) DrawTargetOverBackBuffer();
        EXPECT_EQ(TargetPixel(72, 27), row.clear) << "round " << round << ": the clear";
        EXPECT_EQ(TargetPixel(12, 27), row.block) << "round " << round << ": the block";
        ++round;
    }
}

}  // namespace
