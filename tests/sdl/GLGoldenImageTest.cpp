// Golden images of the OpenGL device on llvmpipe: what the device draws, read
// back through the runner's own read-back, compared per channel with a small
// tolerance.
#include "SdlTestSupport.h"

#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/MemoryManager.h"
#include "graphics/PixelReadback.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Transforms.h"
#include "platform/sdl/GLRenderDevice.h"

namespace {

// Side of the window and of the render target in these tests. It is small enough for a test to
// compare all 256 pixels one by one.
constexpr int32_t kSide = 16;
// The largest difference allowed in one channel, inclusive: 0x4B against 0x4D passes, 0x4B against
// 0x4E fails.
constexpr int kTolerance = 2;

// Handed to the device as raw memory with kVertexFormatColourTexture, so the order and size of the
// fields must match that format. The colour is 0xAARRGGBB.
struct TexturedVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
// The same layout without texture coordinates, drawn with kVertexFormatColour.
struct ColourVertex {
    float x, y, z;
    uint32_t colour;
};

// Each test gets a fresh 16 x 16 window with a frame already started. The usual path is ClearAll,
// state changes, a quad drawn straight on the device, then Picture to read the result and
// ExpectPixel to compare it.
class GLGoldenImageTest : public SdlWindowTest {
protected:
    void SetUp() override {
        SdlWindowTest::SetUp();
        Open(kSide, kSide);
        // A failed assertion here leaves SetUp at once with device still null; googletest then
        // skips the test body.
        ASSERT_TRUE(Start_Frame());  // clears need the frame's scene
        device = Graphics_Device();
    }

    // The whole back buffer, B, G, R, A per pixel.
    std::vector<uint8_t> Picture() {
        int32_t width = kSide;
        int32_t height = kSide;
        uint8_t* block = Screen_ReadPixels(kSide, kSide, 0, 0, &width, &height);
        std::vector<uint8_t> pixels;
        // ADD_FAILURE records the failure without returning, because the ASSERT macros cannot be
        // used in a function that returns a value. The caller gets an empty vector.
        if (block == nullptr) {
            ADD_FAILURE() << "nothing was read back";
            return pixels;
        }
        // Copies 16 x 16 x 4 = 1024 bytes. The block belongs to the caller of the read-back, so it
        // is freed once the copy is made.
        pixels.assign(block, block + kSide * kSide * 4);
        MemoryManager_FreeBlock(block);
        return pixels;
    }

    // Rebuilds 0xAARRGGBB from the B, G, R, A bytes by shifting, so the result does not depend on
    // the host's byte order. Pixel (5, 7) starts at byte (7 * 16 + 5) * 4 = 468.
    static uint32_t At(const std::vector<uint8_t>& picture, int32_t x, int32_t y) {
        const uint8_t* p = &picture[(static_cast<size_t>(y) * kSide + x) * 4];
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
               (static_cast<uint32_t>(p[3]) << 24);
    }

    // Compares channel by channel, since a difference of whole values means nothing: 0x00FF and
    // 0x0100 are one apart, yet their low channels differ by 255. The channels become signed ints
    // so that a - e can go below zero.
    static bool Near(uint32_t actual, uint32_t expected) {
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = static_cast<int>((actual >> shift) & 0xFF);
            const int e = static_cast<int>((expected >> shift) & 0xFF);
            if (std::abs(a - e) > kTolerance) return false;
        }
        return true;
    }

    // Does not stop the test, so one run reports every wrong pixel with its coordinates and both
    // colours in hex.
    void ExpectPixel(const std::vector<uint8_t>& picture, int32_t x, int32_t y, uint32_t expected) {
        const uint32_t actual = At(picture, x, y);
        EXPECT_TRUE(Near(actual, expected)) << "pixel " << x << "," << y << ": " << std::hex << actual << " wanted "
                                            << expected;
    }

    // Widens the viewport first because a clear without rectangles covers the viewport only. It
    // also resets depth to 1 and stencil to 0, and leaves the full viewport set for the draws that
    // follow.
    void ClearAll(uint32_t colour) {
        Graphics_SetViewport(0, 0, kSide, kSide);
        ClearScreen(colour, 1.0f, 0, kClearTarget | kClearDepth | kClearStencil);
    }

    void DrawColourQuad(float left, float top, float right, float bottom, uint32_t colour) {
        // The draw below bypasses the runner's own drawing path, so state set earlier through the
        // Graphics and RenderStateCache calls has to reach the device first.
        GraphicsFlush();
        // Two triangles sharing the diagonal from top right to bottom left, both wound the same
        // way. Depth is 0, which the depth tests below rely on.
        const ColourVertex v[6] = {{left, top, 0, colour},     {right, top, 0, colour}, {left, bottom, 0, colour},
                                   {right, top, 0, colour},    {right, bottom, 0, colour}, {left, bottom, 0, colour}};
        device->SetTexture(0, kNoDeviceTexture);
        device->DrawPrimitive(PrimitiveKind::TriangleList, kVertexFormatColour, v, 6);
    }

    void DrawTexturedQuad(DeviceTextureHandle texture, float left, float top, float right, float bottom) {
        GraphicsFlush();
        // White leaves the texel unchanged when texel and vertex colour are multiplied, so the
        // picture shows the texture's own colours.
        const uint32_t white = 0xFFFFFFFFu;
        const TexturedVertex v[6] = {{left, top, 0, white, 0, 0},     {right, top, 0, white, 1, 0},
                                     {left, bottom, 0, white, 0, 1},  {right, top, 0, white, 1, 0},
                                     {right, bottom, 0, white, 1, 1}, {left, bottom, 0, white, 0, 1}};
        device->SetTexture(0, texture);
        device->DrawPrimitive(PrimitiveKind::TriangleList, kVertexFormatColourTexture, v, 6);
    }

    // Takes tightly packed 0xAARRGGBB pixels, top row first, with a row pitch of width * 4 bytes.
    // The caller must supply width * height values and release the texture.
    DeviceTextureHandle Texture(int32_t width, int32_t height, const std::vector<uint32_t>& pixels) {
        const DeviceTextureHandle texture = device->CreateTexture(width, height, false);
        EXPECT_NE(texture, kNoDeviceTexture);
        EXPECT_TRUE(device->UpdateTexture(texture, 0, 0, width, height, pixels.data(), width * 4));
        return texture;
    }

    IRenderDevice* device = nullptr;
};

TEST_F(GLGoldenImageTest, AClearWithoutRectanglesClearsTheViewportOnly) {
    ClearAll(0xFF000000u);
    // Covers x from 2 to 5 and y from 3 to 7. The checks below take two opposite corners inside it
    // and a pixel just beyond each edge.
    Graphics_SetViewport(2, 3, 4, 5);
    ClearScreen(0xFFFF0000u, 1.0f, 0, kClearTarget);
    const std::vector<uint8_t> picture = Picture();
    ExpectPixel(picture, 2, 3, 0xFFFF0000u);
    ExpectPixel(picture, 5, 7, 0xFFFF0000u);
    ExpectPixel(picture, 1, 3, 0xFF000000u);
    ExpectPixel(picture, 6, 3, 0xFF000000u);
    ExpectPixel(picture, 2, 8, 0xFF000000u);
    ExpectPixel(picture, 2, 2, 0xFF000000u);  // row 0 is the top row
}

TEST_F(GLGoldenImageTest, ReadBackBytesAreBlueGreenRedAlpha) {
    // Every channel has a different value, so any two swapped channels would show: alpha 0x80, red
    // 0x10, green 0x20, blue 0x30.
    ClearAll(0x80102030u);
    int32_t width = 1;
    int32_t height = 1;
    uint8_t* block = Screen_ReadPixels(kSide, kSide, 0, 0, &width, &height);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 0x30);
    EXPECT_EQ(block[1], 0x20);
    EXPECT_EQ(block[2], 0x10);
    EXPECT_EQ(block[3], 0x80);
    MemoryManager_FreeBlock(block);
    EXPECT_EQ(Screen_GetPixel(3, 3), 0x80302010u) << "red in the low byte";
}

TEST_F(GLGoldenImageTest, AnIntegerAlignedPointSampledQuadCoversExactlyItsPixels) {
    ClearAll(0xFF000000u);
    // Without filtering each texel fills a sharp 2 x 2 block of the 4 x 4 quad; filtering would
    // mix neighbours and blur the expected colours.
    Graphics_SetInterpolation(false);
    const DeviceTextureHandle texture =
        Texture(2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    DrawTexturedQuad(texture, 4, 2, 8, 6);
    const std::vector<uint8_t> picture = Picture();
    // Checks the whole picture, so a quad shifted by one pixel fails both where it is missing and
    // where it spills over. Pixel (6, 3) gives texelX 1 and texelY 0, the green texel.
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            uint32_t expected = 0xFF000000u;
            if (x >= 4 && x < 8 && y >= 2 && y < 6) {
                const int32_t texelX = (x - 4) / 2;
                const int32_t texelY = (y - 2) / 2;
                const uint32_t texels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
                expected = texels[texelY * 2 + texelX];
            }
            ExpectPixel(picture, x, y, expected);
        }
    }
    device->ReleaseTexture(texture);
}

TEST_F(GLGoldenImageTest, BlendModesMixWithWhatIsThere) {
    // Worked for red, with 128 / 255 = 0.502: normal gives 200 * 0.502 + 100 * 0.498 = 150 (0x96),
    // add gives 100 + 100 = 200 (0xC8), subtract gives 100 * (1 - 200 / 255) = 22 (0x16). Alpha in
    // the add case runs past 255 and clamps to 0xFF.
    const struct {
        int32_t mode;
        uint32_t expected;
    } cases[] = {
        // The source is (200, 50, 50) at alpha 128 over (100, 100, 100, 255); alpha blends like a colour.
        {0, 0xBF964B4Bu},  // normal: half and half
        {1, 0xFFC87D7Du},  // add: destination + half of the source
        {3, 0x7F165050u},  // subtract: destination x (1 - source colour)
    };
    for (const auto& c : cases) {
        // Each mode must start from the same grey; otherwise it would blend over the previous
        // mode's result.
        ClearAll(0xFF646464u);
        Graphics_SetBlendMode(c.mode);
        DrawColourQuad(0, 0, kSide, kSide, 0x80C83232u);
        const std::vector<uint8_t> picture = Picture();
        ExpectPixel(picture, 7, 7, c.expected);
    }
    Graphics_SetBlendMode(0);
}

TEST_F(GLGoldenImageTest, AlphaTestDiscardsFragmentsThatFail) {
    ClearAll(0xFF000000u);
    // One texel with alpha below the reference 0x80 and one above it. Stretched over 4 x 2 pixels,
    // columns 0 and 1 must be discarded and columns 2 and 3 kept.
    const DeviceTextureHandle texture = Texture(2, 1, {0x40FF0000u, 0xC0FF0000u});
    Graphics_SetInterpolation(false);
    Graphics_SetBlendMode(0);
    // With blending off a surviving fragment is stored as it is, 0xC0FF0000. Blended over black,
    // its red would drop to about 0xC0.
    RenderStateCache_SetState(kStateAlphaBlendEnable, 0);
    Graphics_SetAlphaTestEnable(true);
    Graphics_SetAlphaTestRef(0x80);
    DrawTexturedQuad(texture, 0, 0, 4, 2);
    const std::vector<uint8_t> picture = Picture();
    ExpectPixel(picture, 0, 0, 0xFF000000u);
    ExpectPixel(picture, 1, 1, 0xFF000000u);
    ExpectPixel(picture, 2, 0, 0xC0FF0000u);
    ExpectPixel(picture, 3, 1, 0xC0FF0000u);
    Graphics_SetAlphaTestEnable(false);
    RenderStateCache_SetState(kStateAlphaBlendEnable, 1);
    device->ReleaseTexture(texture);
}

// The device leaves out clears of planes that hold the value already; a draw
// that wrote depth or stencil must make the next clear happen.
TEST_F(GLGoldenImageTest, DepthAndStencilClearsAfterWritingDrawsResetThePlanes) {
    // One plane's run through the same steps: the state that enables its test, the state that lets
    // draws write it, and the flag that clears it.
    struct Row {
        const char* plane;
        int32_t enable, write;
        uint32_t clearFlag;
    };
    const Row rows[] = {{"depth", kStateZEnable, kStateZWriteEnable, kClearDepth},
                        {"stencil", kStateStencilEnable, kStateStencilWriteMask, kClearStencil}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.plane);
        ClearAll(0xFF000000u);
        ClearAll(0xFF000000u);  // the second finds the planes clean
        RenderStateCache_SetState(row.enable, 1);
        RenderStateCache_SetState(row.write, row.clearFlag == kClearDepth ? 1u : 0xFFu);
        // For depth, the first quad passes as 0 < 1 and stores 0; the second fails as 0 < 0. For
        // stencil, the first finds 0 and raises it to 1, so the second no longer equals the
        // reference 0. Both sets of states are set each time, but only the enabled test counts.
        RenderStateCache_SetState(kStateZFunc, DeviceValue::kCmpLess);
        RenderStateCache_SetState(kStateStencilFunc, DeviceValue::kCmpEqual);
        RenderStateCache_SetState(kStateStencilRef, 0);
        RenderStateCache_SetState(kStateStencilMask, 0xFF);
        RenderStateCache_SetState(kStateStencilPass, DeviceValue::kStencilIncr);
        DrawColourQuad(0, 0, kSide, kSide, 0xFFFF0000u);
        DrawColourQuad(0, 0, kSide, kSide, 0xFF00FF00u);
        EXPECT_TRUE(Near(At(Picture(), 4, 4), 0xFFFF0000u)) << "the first draw wrote the plane: the second fails";
        Graphics_SetViewport(0, 0, kSide, kSide);
        // Clears the plane alone and leaves the red picture in place, so green afterwards can come
        // only from the third draw passing its test.
        ClearScreen(0, 1.0f, 0, row.clearFlag);
        DrawColourQuad(0, 0, kSide, kSide, 0xFF00FF00u);
        EXPECT_TRUE(Near(At(Picture(), 4, 4), 0xFF00FF00u)) << "the clear reset the plane";
        // Switched off again so that the next row exercises its own plane only.
        RenderStateCache_SetState(row.enable, 0);
        RenderStateCache_SetState(row.write, row.clearFlag == kClearDepth ? 1u : 0xFFFFFFFFu);
        GraphicsFlush();
    }
}

// The back buffer's depth and stencil planes are made at the first draw that
// tests either (the renderbuffers of the context are counted), with the
// values the whole clears before it gave them; a clear of part of them makes
// them first.
int32_t Renderbuffers() {
    int32_t count = 0;
    // Probes names 1 to 256 in the current context, so a renderbuffer with a higher name would not
    // be counted. A name counts once it has been bound, not when it is merely reserved.
    for (GLuint name = 1; name <= 256; ++name) count += glIsRenderbuffer(name) == GL_TRUE ? 1 : 0;
    return count;
}

// Lets draws through only where the stored stencil equals the given value, and keeps that value
// when they pass. The states take effect at the flush in the next quad helper; callers switch the
// test off themselves.
void StencilTest(uint32_t equalTo) {
    RenderStateCache_SetState(kStateStencilEnable, 1);
    RenderStateCache_SetState(kStateStencilFunc, DeviceValue::kCmpEqual);
    RenderStateCache_SetState(kStateStencilRef, equalTo);
    RenderStateCache_SetState(kStateStencilMask, 0xFF);
    RenderStateCache_SetState(kStateStencilPass, DeviceValue::kStencilKeep);
}

TEST_F(GLGoldenImageTest, TheBackBuffersPlanesAreMadeAtTheFirstDrawThatTestsThemWithTheClearedDepth) {
    ClearAll(0xFF000000u);
    // Drawn before any test is enabled, so the count of 0 below covers drawing as well as
    // clearing.
    DrawColourQuad(0, 0, kSide, kSide, 0xFFFF0000u);
    GraphicsFlush();
    EXPECT_EQ(Renderbuffers(), 0) << "cleared and drawn into without the tests";
    RenderStateCache_SetState(kStateZEnable, 1);
    RenderStateCache_SetState(kStateZFunc, DeviceValue::kCmpLess);
    // Passes only if the new plane starts at the cleared 1. Had it started at 0, 0 < 0 would fail
    // and the picture would stay red.
    DrawColourQuad(0, 0, kSide, kSide, 0xFF00FF00u);
    GraphicsFlush();
    EXPECT_EQ(Renderbuffers(), 1) << "made for the depth test";
    ExpectPixel(Picture(), 4, 4, 0xFF00FF00u);  // depth 0 is less than the cleared 1
    RenderStateCache_SetState(kStateZEnable, 0);
    GraphicsFlush();
}

TEST_F(GLGoldenImageTest, PlanesMadeAfterAWholeClearHoldItsStencil) {
    Graphics_SetViewport(0, 0, kSide, kSide);
    GraphicsFlush();
    // Goes to the device directly because ClearAll always clears stencil to 0; a 3 can be told
    // from a plane that merely starts at zero. The flush above brings the full viewport to the
    // device first.
    device->Clear(kClearTarget | kClearDepth | kClearStencil, 0xFF000000u, 1.0f, 3);
    StencilTest(3);
    DrawColourQuad(0, 0, kSide, kSide, 0xFF00FF00u);
    GraphicsFlush();
    // One renderbuffer is expected here as for the depth test alone, so a single object serves
    // depth and stencil together.
    EXPECT_EQ(Renderbuffers(), 1);
    ExpectPixel(Picture(), 4, 4, 0xFF00FF00u);
    RenderStateCache_SetState(kStateStencilEnable, 0);
    GraphicsFlush();
}

TEST_F(GLGoldenImageTest, AClearOfPartOfThePlanesMakesThemFirst) {
    Graphics_SetViewport(0, 0, kSide, kSide);
    GraphicsFlush();
    device->Clear(kClearTarget | kClearStencil, 0xFF000000u, 1.0f, 3);
    EXPECT_EQ(Renderbuffers(), 0) << "a whole clear is only noted";
    Graphics_SetViewport(0, 0, kSide / 2, kSide);
    GraphicsFlush();
    // One noted value can no longer describe the plane: columns 0 to 7 need 5 and the rest keep 3.
    // The planes must therefore exist, filled with 3, before this clear runs.
    device->Clear(kClearStencil, 0, 1.0f, 5);
    EXPECT_EQ(Renderbuffers(), 1) << "a clear of the left half";
    Graphics_SetViewport(0, 0, kSide, kSide);
    StencilTest(3);
    DrawColourQuad(0, 0, kSide, kSide, 0xFF00FF00u);
    GraphicsFlush();
    const std::vector<uint8_t> picture = Picture();
    ExpectPixel(picture, 2, 4, 0xFF000000u);           // the left half holds 5
    ExpectPixel(picture, kSide - 2, 4, 0xFF00FF00u);  // the right half the whole clear's 3
    RenderStateCache_SetState(kStateStencilEnable, 0);
    GraphicsFlush();
}

TEST_F(GLGoldenImageTest, DrawingIntoATextureTargetKeepsRowZeroAtTheTop) {
    const DeviceTextureHandle target = device->CreateTexture(kSide, kSide, true);
    ASSERT_TRUE(device->SetRenderTarget(target));
    ClearAll(0xFF000000u);
    DrawColourQuad(0, 0, kSide, 1, 0xFF00FF00u);
    // Reads two rows, four bytes a pixel. Byte 1 is the green of pixel (0, 0) and byte 16 * 4 + 1
    // = 65 the green of pixel (0, 1); an upside-down target would leave the first at 0.
    uint8_t* block = Texture_ReadPixels(target, 0, 0, kSide, 2);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[1], 0xFF) << "row 0 is green";
    EXPECT_EQ(block[kSide * 4 + 1], 0x00) << "row 1 is not";
    MemoryManager_FreeBlock(block);
    // Returns to the back buffer before the texture is released, so the device is not left drawing
    // into a released target.
    ASSERT_TRUE(device->SetRenderTarget(kNoDeviceTexture));
    device->ReleaseTexture(target);
}

// The device draws into a back buffer of its own and copies its colour into
// the window, whose framebuffer so has no depth or stencil plane to make.
TEST_F(GLGoldenImageTest, TheWindowsFramebufferHasNoDepthOrStencilPlane) {
    GraphicsFlush();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Starts at -1 because GL_NONE is 0: a query that fails and writes nothing then cannot pass as
    // a missing plane.
    GLint depth = -1;
    GLint stencil = -1;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &depth);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &stencil);
    EXPECT_EQ(depth, GL_NONE);
    EXPECT_EQ(stencil, GL_NONE);
    ASSERT_TRUE(device->SetRenderTarget(kNoDeviceTexture));  // the device's own framebuffer again
    ClearAll(0xFF000000u);
    DrawColourQuad(0, 0, kSide, kSide, 0xFF00FF00u);
    ExpectPixel(Picture(), 4, 4, 0xFF00FF00u);
}

TEST_F(GLGoldenImageTest, PresentShowsTheTopRowAtTheTopOfTheWindow) {
    // The offscreen driver shows no window: present copies into it only when asked.
    GLRenderDevice_SetCopyToHiddenWindow(true);
    ClearAll(0xFF000000u);
    DrawColourQuad(0, 0, kSide, 1, 0xFFFF0000u);
    GraphicsFlush();
    // The result is kept and asserted later, so that a failed present does not skip switching the
    // copy off again.
    const bool presented = Display_Present();
    GLRenderDevice_SetCopyToHiddenWindow(false);
    ASSERT_TRUE(presented);
    // The window's own framebuffer counts rows from the bottom.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The presented picture is in the front buffer after the swap. Row 15 is then the window's top
    // row and row 0 its bottom.
    glReadBuffer(GL_FRONT);
    uint8_t top[4] = {};
    uint8_t bottom[4] = {};
    glReadPixels(0, kSide - 1, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, top);
    glReadPixels(0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, bottom);
    glReadBuffer(GL_BACK);
    // A failed read would leave the arrays at zero, and the check of the bottom row would pass
    // without having read anything.
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(top[2], 0xFF) << "the red row is at the window's top";
    EXPECT_EQ(bottom[2], 0x00);
}

// Draws without alpha test and fog take the device's branch-free programs; an
// alpha test that always passes sends the same draw through the general
// program. Every colour source and shading gives the same picture both ways.
TEST_F(GLGoldenImageTest, BranchFreeProgramsDrawLikeTheGeneralProgram) {
    const DeviceTextureHandle texture = Texture(2, 2, {0xFFFF0000u, 0x80FF00FFu, 0xFF00FF00u, 0x400000FFu});
    const struct {
        const char* name;
        bool textured;
        bool textureOnly;
        uint32_t shade;
    } cases[] = {
        {"vertex colour", false, false, DeviceValue::kShadeGouraud},         {"vertex colour, flat", false, false, DeviceValue::kShadeFlat},
        {"texel x vertex colour", true, false, DeviceValue::kShadeGouraud},  {"texel x vertex colour, flat", true, false, DeviceValue::kShadeFlat},
        {"texel alone", true, true, DeviceValue::kShadeGouraud},             {"texel alone, flat", true, true, DeviceValue::kShadeFlat},
    };
    // Four different colours make flat and smooth shading give different pictures, and the
    // differing alphas carry through the comparison too.
    const uint32_t corners[4] = {0xFFFFFFFFu, 0xC0FF8000u, 0x8000FF80u, 0xFF4080FFu};
    const float xs[4] = {1, 15, 15, 1};
    const float ys[4] = {2, 2, 14, 14};
    const float us[4] = {0, 1, 1, 0};
    const float vs[4] = {0, 0, 1, 1};
    // Splits the quad into two triangles by corner index. It covers x 1 to 14 and y 2 to 13,
    // leaving a border of background that is compared as well.
    constexpr int kOrder[6] = {0, 1, 2, 2, 3, 0};
    TexturedVertex textured[6];
    ColourVertex plain[6];
    for (int i = 0; i < 6; ++i) {
        const int c = kOrder[i];
        textured[i] = {xs[c], ys[c], 0, corners[c], us[c], vs[c]};
        plain[i] = {xs[c], ys[c], 0, corners[c]};
    }
    Graphics_SetInterpolation(false);
    for (const auto& c : cases) {
        std::vector<uint8_t> pictures[2];
        // The loop value doubles as the alpha test switch: 0 draws with the test off, 1 with it
        // on.
        for (uint32_t general = 0; general < 2; ++general) {
            ClearAll(0xFF204060u);
            GraphicsFlush();
            // Set directly on the device after the flush, so nothing pending from the clear comes
            // in over it. All the states are set again in each pass because the clear and the
            // read-back run in between.
            device->SetRenderState(DeviceRenderState::AlphaFunc, DeviceValue::kCmpAlways);
            device->SetRenderState(DeviceRenderState::AlphaTestEnable, general);
            device->SetRenderState(DeviceRenderState::ShadeMode, c.shade);
            device->SetTextureBlend(0, c.textureOnly ? TextureBlend::TextureOnly : TextureBlend::Modulate);
            device->SetTexture(0, c.textured ? texture : kNoDeviceTexture);
            if (c.textured) {
                device->DrawPrimitive(PrimitiveKind::TriangleList, kVertexFormatColourTexture, textured, 6);
            } else {
                device->DrawPrimitive(PrimitiveKind::TriangleList, kVertexFormatColour, plain, 6);
            }
            pictures[general] = Picture();
        }
        ASSERT_EQ(pictures[0].size(), pictures[1].size());
        // Without this, two pictures in which nothing was drawn would match and pass.
        EXPECT_NE(At(pictures[0], 8, 8), 0xFF204060u) << c.name << ": the quad was drawn";
        for (int32_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x) {
                EXPECT_TRUE(Near(At(pictures[0], x, y), At(pictures[1], x, y)))
                    << c.name << " at " << x << "," << y << ": " << std::hex << At(pictures[0], x, y) << " against "
                    << At(pictures[1], x, y);
            }
        }
    }
    // These states were set on the device itself, so they are put back there too.
    device->SetRenderState(DeviceRenderState::AlphaTestEnable, 0);
    device->SetRenderState(DeviceRenderState::ShadeMode, DeviceValue::kShadeGouraud);
    device->SetTextureBlend(0, TextureBlend::Modulate);
    device->ReleaseTexture(texture);
}

}  // namespace
