// The OpenGL device on llvmpipe: after a room change, the first frame
// presented gives back the device textures of the pages that were not used
// since the change; such a page is decoded again at its next use, and draws
// and reads back exactly as before. Textures that are not pages (filled from
// pixels, render targets) are never given back.
#include "SdlTestSupport.h"

#include <cstdint>
#include <vector>

#include "core/MemoryManager.h"
#include "graphics/Display.h"
#include "graphics/PageImageSupport.h"
#include "graphics/PixelReadback.h"
#include "graphics/TextureRegionDraw.h"
#include "graphics/Textures.h"
#include "graphics/Transforms.h"
#include "graphics/VertexBatch.h"

namespace {

constexpr int32_t kWidth = 160;
constexpr int32_t kHeight = 120;
constexpr int32_t kEdge = 64;
constexpr uint32_t kBackground = 0xFF102030u;

using Picture = std::vector<uint32_t>;

// RGBA texels that differ from texel to texel and from page to page.
std::vector<uint8_t> Texels(uint8_t seed) {
    std::vector<uint8_t> rgba(static_cast<size_t>(kEdge) * kEdge * 4);
    for (size_t i = 0; i < rgba.size(); ++i) {
        rgba[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : i * (seed + 13) + i / 64 + seed);
    }
    return rgba;
}

class GLPagesReleasedAtRoomChangeTest : public SdlWindowTest {
public:
    void SetUp() override {
        SdlWindowTest::SetUp();
        Open(kWidth, kHeight);
        device = Graphics_Device();
        View_SetProjection(0, 0, kWidth, kHeight, 0);
        firstTexels = Texels(1);
        secondTexels = Texels(2);
        firstBytes = EncodePng(kEdge, kEdge, firstTexels);
        secondBytes = RawPage(kEdge, kEdge, 0, secondTexels);
    }
    void TearDown() override {
        Texture_FreeAll();
        SdlWindowTest::TearDown();
    }

    static int32_t Page(const std::vector<uint8_t>& bytes) {
        return Texture_CreateFromImageData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    static CTextureRegion Entry(int32_t page) {
        return CTextureRegion{4, 4, 48, 40, 0, 0, 48, 40, 48, 40, static_cast<int16_t>(page)};
    }

    Picture Draw(CTextureRegion* entry) {
        device->Clear(kClearTarget, kBackground, 1.0f, 0);
        EXPECT_TRUE(TextureRegion_DrawExt(entry, 0, 0, 50, 30, 1.3f, 1, 0.3f, 0xFFFFFF, 1.0));
        GraphicsFlush();
        Picture pixels(static_cast<size_t>(kWidth) * kHeight);
        EXPECT_TRUE(device->ReadPixels(kNoDeviceTexture, 0, 0, kWidth, kHeight, reinterpret_cast<uint8_t*>(pixels.data())));
        return pixels;
    }

    // A frame's end as the frame loop ends a drawn frame.
    static void Present() {
        Start_Frame();
        End_Frame(true);
    }

    // The page's texels as the device holds them, B, G, R, A, turned back to R, G, B, A.
    static std::vector<uint8_t> ReadBack(int32_t page) {
        const DeviceTexture* texture = Texture_GetHandle(page);
        if (texture == nullptr) return {};
        uint8_t* read = Texture_ReadPixels(texture->handle, 0, 0, kEdge, kEdge);
        if (read == nullptr) return {};
        std::vector<uint8_t> rgba(read, read + static_cast<size_t>(kEdge) * kEdge * 4);
        MemoryManager_FreeBlock(read);
        for (size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
        return rgba;
    }

    IRenderDevice* device = nullptr;
    std::vector<uint8_t> firstTexels, secondTexels;
    std::vector<uint8_t> firstBytes, secondBytes;  // in place as long as the pages
};

TEST_F(GLPagesReleasedAtRoomChangeTest, APageTheNewRoomDoesNotUseIsGivenBackAndDrawnAgainAsBefore) {
    const int32_t first = Page(firstBytes);
    const int32_t second = Page(secondBytes);
    CTextureRegion firstEntry = Entry(first), secondEntry = Entry(second);
    const Picture firstBefore = Draw(&firstEntry);
    const Picture secondBefore = Draw(&secondEntry);
    Present();
    ASSERT_FALSE(Texture_IsPending(first));
    ASSERT_FALSE(Texture_IsPending(second));

    Texture_NoteRoomChange();
    Draw(&secondEntry);
    EXPECT_FALSE(Texture_IsPending(first)) << "nothing is given back before the frame is presented";
    Present();
    EXPECT_TRUE(Texture_IsPending(first)) << "not used since the room change";
    EXPECT_FALSE(Texture_IsPending(second)) << "drawn in the new room";

    EXPECT_EQ(Draw(&firstEntry), firstBefore) << "decoded again: the same picture";
    EXPECT_EQ(Draw(&secondEntry), secondBefore);
    EXPECT_EQ(Texture_GetUVWidth(first), 1.0f) << "the same size and texel steps";
}

TEST_F(GLPagesReleasedAtRoomChangeTest, APageGivenBackReadsBackItsOwnTexels) {
    const int32_t first = Page(firstBytes);
    const int32_t second = Page(secondBytes);
    ASSERT_EQ(ReadBack(first), firstTexels);
    ASSERT_EQ(ReadBack(second), secondTexels);
    Texture_NoteRoomChange();
    Present();
    EXPECT_TRUE(Texture_IsPending(first));
    EXPECT_TRUE(Texture_IsPending(second));
    EXPECT_EQ(ReadBack(second), secondTexels) << "a raw page";
    EXPECT_EQ(ReadBack(first), firstTexels) << "a PNG page";
}

TEST_F(GLPagesReleasedAtRoomChangeTest, OnlyTheFirstFramePresentedAfterAChangeGivesPagesBack) {
    const int32_t first = Page(firstBytes);
    const int32_t second = Page(secondBytes);
    CTextureRegion firstEntry = Entry(first), secondEntry = Entry(second);
    Draw(&firstEntry);
    Draw(&secondEntry);
    Texture_NoteRoomChange();
    Draw(&firstEntry);
    Draw(&secondEntry);
    Present();
    Present();
    EXPECT_FALSE(Texture_IsPending(first)) << "used in the new room; later frames give nothing back";
    EXPECT_FALSE(Texture_IsPending(second));
    // A frame that ends without being presented (the room's drawing off) gives nothing back.
    Texture_NoteRoomChange();
    Start_Frame();
    End_Frame(false);
    EXPECT_FALSE(Texture_IsPending(first));
    Present();
    EXPECT_TRUE(Texture_IsPending(first));
}

TEST_F(GLPagesReleasedAtRoomChangeTest, TexturesThatAreNotPagesAreNeverGivenBack) {
    const int32_t filled = Texture_CreateFromPixels(kEdge, kEdge, firstTexels.data());
    const int32_t target = Texture_Create(kEdge, kEdge, true);
    const DeviceTexture* filledTexture = Texture_GetHandle(filled);
    const DeviceTexture* targetTexture = Texture_GetHandle(target);
    ASSERT_NE(filledTexture, nullptr);
    ASSERT_NE(targetTexture, nullptr);
    Texture_NoteRoomChange();
    Present();
    EXPECT_EQ(Texture_ReleaseUnusedPages(), 0);
    EXPECT_EQ(Texture_Get(filled)->device, filledTexture);
    EXPECT_EQ(Texture_Get(target)->device, targetTexture);
}

}  // namespace
