// The OpenGL device on llvmpipe: a copy of a whole render target into the back
// buffer is left undone until the back buffer or the target is touched again
// (a whole clear of the target then hands its colour over instead). Whatever
// follows the copy, both show exactly what a copy made at once would give.
#include "SdlTestSupport.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/Transforms.h"

namespace {

// Runs the real device on a 16 x 16 window and compares pixels read back with pictures worked out
// on the CPU. The fixture fills a texture with a known pattern, and the tests copy it whole into
// the back buffer, do one more thing, then read one or both sides. Pattern, Filled and WithBlock
// build the expected pictures; On, DrawBlock and Read drive the device. A no-texture handle stands
// for the back buffer in both On and Read. The render target and viewport carry over from one step
// to the next, so a step that clears or draws binds its target first.
constexpr int32_t kSide = 16;
constexpr int32_t kHalf = kSide / 2;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;

struct ColourVertex {
    float x, y, z;
    uint32_t colour;
};

using Picture = std::vector<uint32_t>;

// Every pixel different, all opaque.
Picture Pattern(uint32_t seed) {
    // For the seeds used here the sum stays below 0x1000000, so it never carries into the alpha
    // byte. Seed 1 gives 0xFF010101 at index 0 and 0xFF010402 at index 1; seed 9 ends at
    // 0xFF0C0708 at index 255. The low 24 bits grow with the index, so a shifted or flipped copy
    // fails the comparison too.
    Picture pixels(static_cast<size_t>(kSide) * kSide);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | (seed * 0x010101u + static_cast<uint32_t>(i) * 0x0301u);
    return pixels;
}

// `base` with the pixels in [0, width) x [0, height) set to `colour` (row 0 at the top).
Picture WithBlock(Picture base, int32_t width, int32_t height, uint32_t colour) {
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) base[static_cast<size_t>(y * kSide + x)] = colour;
    }
    return base;
}

Picture Filled(uint32_t colour) { return Picture(static_cast<size_t>(kSide) * kSide, colour); }

class GLWholeCopyTest : public SdlWindowTest {
public:
    void SetUp() override {
        SdlWindowTest::SetUp();
        Open(kSide, kSide);
        device = Graphics_Device();
        // One unit is one pixel from here on, which lets DrawBlock give its corners as pixel
        // counts.
        View_SetProjection(0, 0, kSide, kSide, 0);
        device->SetRenderState(DeviceRenderState::AlphaBlendEnable, 0);
        source = device->CreateTexture(kSide, kSide, true);
        ASSERT_NE(source, kNoDeviceTexture);
        ASSERT_TRUE(device->UpdateTexture(source, 0, 0, kSide, kSide, Pattern(1).data(), kSide * 4));
        OnBackBuffer();
        // Opaque black is not a colour the pattern holds, so a copy that never arrives shows as a
        // mismatch.
        device->Clear(kClearTarget, 0xFF000000u, 1.0f, 0);
    }

    void TearDown() override {
        // A case may have released the texture already; it then leaves the handle at
        // kNoDeviceTexture so that this does not release it twice.
        if (source != kNoDeviceTexture) device->ReleaseTexture(source);
        device->SetRenderState(DeviceRenderState::AlphaBlendEnable, 1);
        SdlWindowTest::TearDown();
    }

    // The viewport also bounds a clear: On(source, 8, 8) followed by Clear is expected to change
    // just the top-left 8 x 8 pixels. The partial-clear cases rest on this, and leaving the sizes
    // out makes a clear whole.
    void On(DeviceTextureHandle target, int32_t width = kSide, int32_t height = kSide) {
        ASSERT_TRUE(device->SetRenderTarget(target));
        device->SetViewport(0, 0, width, height, 0.0f, 1.0f);
    }
    void OnBackBuffer(int32_t width = kSide, int32_t height = kSide) { On(kNoDeviceTexture, width, height); }

    bool CopySourceIntoBackBuffer() {
        return device->StretchRect(source, 0, 0, kSide, kSide, kNoDeviceTexture, 0, 0, kSide, kSide);
    }

    // A rectangle of one colour over [0, width) x [0, height) of the current target.
    void DrawBlock(int32_t width, int32_t height, uint32_t colour) {
        const auto w = static_cast<float>(width), h = static_cast<float>(height);
        const ColourVertex v[6] = {{0, 0, 0, colour}, {w, 0, 0, colour}, {w, h, 0, colour},
                                   {w, h, 0, colour}, {0, h, 0, colour}, {0, 0, 0, colour}};
        // Stage 0 is left empty afterwards, so a caller that samples a texture has to bind it
        // again.
        device->SetTexture(0, kNoDeviceTexture);
        device->DrawPrimitive(PrimitiveKind::TriangleList, kVertexFormatColour, v, 6);
    }

    Picture Read(DeviceTextureHandle texture) {
        Picture pixels(static_cast<size_t>(kSide) * kSide);
        EXPECT_TRUE(device->ReadPixels(texture, 0, 0, kSide, kSide, reinterpret_cast<uint8_t*>(pixels.data())));
        return pixels;
    }

    IRenderDevice* device = nullptr;
    DeviceTextureHandle source = kNoDeviceTexture;
};

// One row of the table: `act` runs right after the copy and gets the fixture, so it can use and
// even replace its handles; the two pictures are what must be read back afterwards.
struct AfterCopy {
    const char* name;
    std::function<void(GLWholeCopyTest&)> act;
    Picture backBuffer;
    Picture source;  // empty: the source is gone
};

TEST_F(GLWholeCopyTest, WhateverFollowsTheCopyBothShowWhatAnImmediateCopyWouldGive) {
    const Picture copied = Pattern(1);
    const std::vector<AfterCopy> cases = {
        {"nothing", [](GLWholeCopyTest&) {}, copied, copied},
        {"a whole clear of the source",
         [](GLWholeCopyTest& t) {
             t.On(t.source);
             t.device->Clear(kClearTarget, kBlue, 1.0f, 0);
         },
         copied, Filled(kBlue)},
        {"a clear of part of the source",
         [](GLWholeCopyTest& t) {
             t.On(t.source, kHalf, kHalf);
             t.device->Clear(kClearTarget, kBlue, 1.0f, 0);
         },
         copied, WithBlock(copied, kHalf, kHalf, kBlue)},
        {"a depth and stencil clear of the source",
         [](GLWholeCopyTest& t) {
             t.On(t.source);
             // The colour is passed but kClearTarget is not, so neither picture may change,
             // although the target is bound and cleared whole.
             t.device->Clear(kClearDepth | kClearStencil, kBlue, 0.5f, 3);
         },
         copied, copied},
        {"a drawing on the source",
         [](GLWholeCopyTest& t) {
             t.On(t.source);
             t.DrawBlock(kHalf, kSide, kGreen);
         },
         copied, WithBlock(copied, kHalf, kSide, kGreen)},
        {"new texels for the source",
         [](GLWholeCopyTest& t) {
             EXPECT_TRUE(t.device->UpdateTexture(t.source, 0, 0, kSide, kSide, Pattern(7).data(), kSide * 4));
         },
         copied, Pattern(7)},
        {"a copy into the source",
         [](GLWholeCopyTest& t) {
             const DeviceTextureHandle other = t.device->CreateTexture(kSide, kSide, false);
             EXPECT_TRUE(t.device->UpdateTexture(other, 0, 0, kSide, kSide, Pattern(9).data(), kSide * 4));
             EXPECT_TRUE(t.device->StretchRect(other, 0, 0, kSide, kSide, t.source, 0, 0, kSide, kSide));
             // Released before anything is read, so the pixels the source shows must not depend on
             // this texture still existing.
             t.device->ReleaseTexture(other);
         },
         copied, Pattern(9)},
        {"the source released",
         [](GLWholeCopyTest& t) {
             t.device->ReleaseTexture(t.source);
             t.source = kNoDeviceTexture;
         },
         copied, {}},
        {"a whole clear of the back buffer",
         [](GLWholeCopyTest& t) {
             t.OnBackBuffer();
             t.device->Clear(kClearTarget, kBlue, 1.0f, 0);
         },
         Filled(kBlue), copied},
        {"a clear of part of the back buffer",
         [](GLWholeCopyTest& t) {
             t.OnBackBuffer(kHalf, kHalf);
             t.device->Clear(kClearTarget, kBlue, 1.0f, 0);
         },
         WithBlock(copied, kHalf, kHalf, kBlue), copied},
        {"a drawing on the back buffer",
         [](GLWholeCopyTest& t) {
             t.OnBackBuffer();
             t.DrawBlock(kSide, kHalf, kGreen);
         },
         WithBlock(copied, kSide, kHalf, kGreen), copied},
        {"a present",
         [](GLWholeCopyTest& t) { EXPECT_TRUE(t.device->Present()); },
         copied, copied},
    };
    for (const AfterCopy& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already called SetUp once and calls TearDown once after the body, so
        // closing first and opening again keeps the pairs matched and gives each case a fresh
        // window and source.
        TearDown();
        SetUp();
        ASSERT_TRUE(CopySourceIntoBackBuffer());
        c.act(*this);
        EXPECT_EQ(Read(kNoDeviceTexture), c.backBuffer);
        // With the source released its handle means the back buffer, so reading it would compare
        // the wrong picture.
        if (!c.source.empty()) { EXPECT_EQ(Read(source), c.source); }
    }
}

TEST_F(GLWholeCopyTest, ACopyOfTheBackBufferTakesTheCopiedPixels) {
    ASSERT_TRUE(CopySourceIntoBackBuffer());
    const DeviceTextureHandle other = device->CreateTexture(kSide, kSide, true);
    // The back buffer is now the one being read from; were the first copy still undone, `other`
    // would receive SetUp's black.
    ASSERT_TRUE(device->StretchRect(kNoDeviceTexture, 0, 0, kSide, kSide, other, 0, 0, kSide, kSide));
    EXPECT_EQ(Read(other), Pattern(1));
    device->ReleaseTexture(other);
}

// Frame after frame the target is cleared whole, drawn and copied: each clear
// hands the last frame's picture to the back buffer, and a texture stage that
// holds the target samples its new content.
TEST_F(GLWholeCopyTest, FramesThatClearTheTargetWholeShowEachFrameInTurn) {
    const uint32_t colours[4] = {0xFFFF0000u, kGreen, kBlue, 0xFF808080u};
    const DeviceTextureHandle sampled = device->CreateTexture(kSide, kSide, true);
    const float s = kSide;
    // White vertices leave the sampled texel's colour unchanged, so `sampled` can be compared with
    // the clear colour itself.
    const uint32_t w = 0xFFFFFFFFu;
    const struct {
        float x, y, z;
        uint32_t colour;
        float u, v;
    } quad[6] = {{0, 0, 0, w, 0, 0}, {s, 0, 0, w, 1, 0}, {s, s, 0, w, 1, 1},
                 {s, s, 0, w, 1, 1}, {0, s, 0, w, 0, 1}, {0, 0, 0, w, 0, 0}};
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        // Bound again in each frame because DrawBlock empties the stage, and bound before the
        // clear so that the stage already holds the texture when its content changes.
        device->SetTexture(0, source);
        On(source);
        device->Clear(kClearTarget, colours[frame], 1.0f, 0);
        On(sampled);
        device->DrawPrimitive(PrimitiveKind::TriangleList, kVertexFormatColourTexture, quad, 6);
        EXPECT_EQ(Read(sampled), Filled(colours[frame]));
        // Frame 0 has no earlier copy to look for. In frame 1 the source is already green, while
        // the back buffer must show frame 0's red with its black corner pixel.
        if (frame > 0) {
            EXPECT_EQ(Read(kNoDeviceTexture), WithBlock(Filled(colours[frame - 1]), 1, 1, 0xFF000000u));
        }
        On(source);
        // The single black pixel tells a finished frame from a bare clear: a back buffer given
        // just the clear colour would lack it.
        DrawBlock(1, 1, 0xFF000000u);
        OnBackBuffer();
        ASSERT_TRUE(CopySourceIntoBackBuffer());
    }
    // No clear follows the last copy, so this read covers the copy that is still waiting when the
    // loop ends.
    EXPECT_EQ(Read(kNoDeviceTexture), WithBlock(Filled(colours[3]), 1, 1, 0xFF000000u));
    device->SetTexture(0, kNoDeviceTexture);
    device->ReleaseTexture(sampled);
}

}  // namespace
