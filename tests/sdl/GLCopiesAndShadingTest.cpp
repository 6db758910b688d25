// The OpenGL device on llvmpipe: texture-to-target copies keep exact texels
// when unscaled and filter when scaled, and flat shading (whose program is
// built at its first draw) fills a triangle with one colour. No GLSL program
// is linked when the device is made: each is built at the first draw that
// needs it (the default one at the first alpha-tested draw), and draws right.
#include "SdlTestSupport.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "graphics/Transforms.h"

namespace {

constexpr int32_t kSide = 16;
using DeviceValue::kShadeFlat;
using DeviceValue::kShadeGouraud;

struct ColourVertex {
    float x, y, z;
    uint32_t colour;
};

class GLCopiesAndShadingTest : public SdlWindowTest {
protected:
    void SetUp() override {
        SdlWindowTest::SetUp();
        Open(kSide, kSide);
        ASSERT_TRUE(Start_Frame());  // clears need the frame's scene
        device = Graphics_Device();
    }

    DeviceTextureHandle Texture(int32_t width, int32_t height, const std::vector<uint32_t>& pixels) {
        const DeviceTextureHandle texture = device->CreateTexture(width, height, false);
        EXPECT_NE(texture, kNoDeviceTexture);
        EXPECT_TRUE(device->UpdateTexture(texture, 0, 0, width, height, pixels.data(), width * 4));
        return texture;
    }

    // A render target of the given size cleared to opaque black.
    DeviceTextureHandle BlackTarget(int32_t width, int32_t height) {
        const DeviceTextureHandle target = device->CreateTexture(width, height, true);
        EXPECT_TRUE(device->SetRenderTarget(target));
        Graphics_SetViewport(0, 0, width, height);
        ClearScreen(0xFF000000u, 1.0f, 0, kClearTarget);
        EXPECT_TRUE(device->SetRenderTarget(kNoDeviceTexture));
        Graphics_SetViewport(0, 0, kSide, kSide);
        return target;
    }

    std::vector<uint32_t> Pixels(DeviceTextureHandle texture, int32_t width, int32_t height) {
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
        EXPECT_TRUE(device->ReadPixels(texture, 0, 0, width, height, reinterpret_cast<uint8_t*>(pixels.data())));
        return pixels;
    }

    // The back buffer's pixel at x, y (row 0 at the top), B, G, R, A from the lowest byte.
    uint32_t ScreenPixel(int32_t x, int32_t y) {
        uint32_t pixel = 0;
        EXPECT_TRUE(device->ReadPixels(kNoDeviceTexture, x, y, 1, 1, reinterpret_cast<uint8_t*>(&pixel)));
        return pixel;
    }

    // A triangle over the top-left half of the window, one colour at each corner.
    void DrawCorneredTriangle(uint32_t shading) {
        GraphicsFlush();
        Graphics_SetViewport(0, 0, kSide, kSide);
        ClearScreen(0xFF000000u, 1.0f, 0, kClearTarget);
        device->SetRenderState(DeviceRenderState::ShadeMode, shading);
        const ColourVertex v[3] = {{0, 0, 0, 0xFFFF0000u}, {kSide, 0, 0, 0xFF00FF00u}, {0, kSide, 0, 0xFF0000FFu}};
        device->SetTexture(0, kNoDeviceTexture);
        device->DrawPrimitive(PrimitiveKind::TriangleList, kVertexFormatColour, v, 3);
    }

    // The GLSL programs of the context (names are handed out from 1 upwards).
    static int32_t LinkedPrograms() {
        int32_t count = 0;
        for (GLuint name = 1; name <= 256; ++name) count += glIsProgram(name) == GL_TRUE ? 1 : 0;
        return count;
    }

    IRenderDevice* device = nullptr;
};

TEST_F(GLCopiesAndShadingTest, EachProgramIsBuiltAtTheFirstDrawThatNeedsIt) {
    EXPECT_EQ(LinkedPrograms(), 0) << "none when the device is made";
    DrawCorneredTriangle(kShadeGouraud);
    EXPECT_EQ(LinkedPrograms(), 1) << "the plain program of vertex colours";

    // Alpha test takes the default program: a fragment whose alpha is not
    // above the reference is dropped, one above it is drawn.
    device->SetRenderState(DeviceRenderState::AlphaTestEnable, 1);
    device->SetRenderState(DeviceRenderState::AlphaFunc, DeviceValue::kCmpGreater);
    device->SetRenderState(DeviceRenderState::AlphaRef, 0x80);
    device->SetRenderState(DeviceRenderState::AlphaBlendEnable, 0);
    const ColourVertex low[3] = {{0, 0, 0, 0x40FFFFFFu}, {kSide, 0, 0, 0x40FFFFFFu}, {0, kSide, 0, 0x40FFFFFFu}};
    const ColourVertex high[3] = {{kSide, 0, 0, 0xC000FF00u}, {kSide, kSide, 0, 0xC000FF00u}, {0, kSide, 0, 0xC000FF00u}};
    GraphicsFlush();
    ClearScreen(0xFF000000u, 1.0f, 0, kClearTarget);
    device->DrawPrimitive(PrimitiveKind::TriangleList, kVertexFormatColour, low, 3);
    device->DrawPrimitive(PrimitiveKind::TriangleList, kVertexFormatColour, high, 3);
    EXPECT_EQ(LinkedPrograms(), 2) << "the default program, at its first draw";
    EXPECT_EQ(ScreenPixel(1, 1), 0xFF000000u) << "below the reference: dropped";
    EXPECT_EQ(ScreenPixel(14, 14), 0xC000FF00u) << "above it: drawn";
    device->SetRenderState(DeviceRenderState::AlphaTestEnable, 0);
    device->SetRenderState(DeviceRenderState::AlphaBlendEnable, 1);
}

TEST_F(GLCopiesAndShadingTest, AnUnscaledCopyPlacesTheExactTexels) {
    const std::vector<uint32_t> texels = {0xFFFF0000u, 0x8000FF00u, 0xFF0000FFu, 0x00FFFFFFu};
    const DeviceTextureHandle source = Texture(4, 1, texels);
    const DeviceTextureHandle target = BlackTarget(8, 2);
    ASSERT_TRUE(device->StretchRect(source, 0, 0, 4, 1, target, 2, 1, 4, 1));
    const std::vector<uint32_t> pixels = Pixels(target, 8, 2);
    for (int32_t x = 0; x < 8; ++x) {
        EXPECT_EQ(pixels[static_cast<size_t>(x)], 0xFF000000u) << "row 0, x " << x;
        const uint32_t expected = x >= 2 && x < 6 ? texels[static_cast<size_t>(x - 2)] : 0xFF000000u;
        EXPECT_EQ(pixels[static_cast<size_t>(8 + x)], expected) << "row 1, x " << x;
    }
    device->ReleaseTexture(source);
    device->ReleaseTexture(target);
}

TEST_F(GLCopiesAndShadingTest, AScaledCopyIsFiltered) {
    const DeviceTextureHandle source = Texture(2, 1, {0xFF000000u, 0xFFFFFFFFu});
    const DeviceTextureHandle target = BlackTarget(8, 1);
    ASSERT_TRUE(device->StretchRect(source, 0, 0, 2, 1, target, 0, 0, 8, 1));
    const std::vector<uint32_t> pixels = Pixels(target, 8, 1);
    EXPECT_EQ(pixels[0] & 0xFFu, 0x00u);
    EXPECT_EQ(pixels[7] & 0xFFu, 0xFFu);
    const uint32_t between = pixels[3] & 0xFFu;
    EXPECT_GT(between, 0x10u) << "a blend of the two texels, not one of them";
    EXPECT_LT(between, 0xF0u);
    device->ReleaseTexture(source);
    device->ReleaseTexture(target);
}

TEST_F(GLCopiesAndShadingTest, FlatShadingFillsATriangleWithOneCornerColour) {
    DrawCorneredTriangle(kShadeFlat);
    const uint32_t flat = ScreenPixel(1, 1);
    EXPECT_TRUE(flat == 0xFFFF0000u || flat == 0xFF00FF00u || flat == 0xFF0000FFu) << std::hex << flat;
    EXPECT_EQ(ScreenPixel(12, 1), flat);
    EXPECT_EQ(ScreenPixel(1, 12), flat);
    EXPECT_EQ(ScreenPixel(6, 6), flat);

    DrawCorneredTriangle(kShadeGouraud);
    EXPECT_NE(ScreenPixel(12, 1), ScreenPixel(1, 12)) << "smooth shading blends the corners";

    DrawCorneredTriangle(kShadeFlat);
    EXPECT_EQ(ScreenPixel(12, 1), flat) << "the flat program, once built, is kept";
    EXPECT_EQ(ScreenPixel(1, 12), flat);
    device->SetRenderState(DeviceRenderState::ShadeMode, kShadeGouraud);
}

}  // namespace
