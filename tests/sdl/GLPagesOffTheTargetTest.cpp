// The OpenGL device on llvmpipe: a texture page whose images are drawn only
// where they cannot reach the target keeps its texels undecoded (the device
// holds no pixels of it), and the first draw that shows it gives the same
// picture as a page whose texels were on the device from the start.
#include "SdlTestSupport.h"

#include <cstdint>
#include <vector>

#include "graphics/PageImageSupport.h"
#include "graphics/TextureRegionDraw.h"
#include "graphics/Textures.h"
#include "graphics/Transforms.h"
#include "graphics/VertexBatch.h"

namespace {

constexpr int32_t kWidth = 160;
constexpr int32_t kHeight = 120;
constexpr uint32_t kBackground = 0xFF102030u;

using Picture = std::vector<uint32_t>;

class GLPagesOffTheTargetTest : public SdlWindowTest {
public:
    void SetUp() override {
        SdlWindowTest::SetUp();
        Open(kWidth, kHeight);
        device = Graphics_Device();
        View_SetProjection(0, 0, kWidth, kHeight, 0);
        std::vector<uint8_t> rgba(64 * 64 * 4);
        for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : i * 13 + i / 64);
        bytes = RawPage(64, 64, 0, rgba);
    }
    void TearDown() override {
        Texture_FreeAll();
        SdlWindowTest::TearDown();
    }

    int32_t Page() { return Texture_CreateFromImageData(bytes.data(), static_cast<uint32_t>(bytes.size())); }

    Picture Draw(CTextureRegion* entry, float x, float y) {
        device->Clear(kClearTarget, kBackground, 1.0f, 0);
        EXPECT_TRUE(TextureRegion_DrawExt(entry, 0, 0, x, y, 1, 1, 0.3f, 0xFFFFFF, 1.0));
        GraphicsFlush();
        Picture pixels(static_cast<size_t>(kWidth) * kHeight);
        EXPECT_TRUE(device->ReadPixels(kNoDeviceTexture, 0, 0, kWidth, kHeight, reinterpret_cast<uint8_t*>(pixels.data())));
        return pixels;
    }

    IRenderDevice* device = nullptr;
    std::vector<uint8_t> bytes;  // in place until the pages' first uses
};

TEST_F(GLPagesOffTheTargetTest, APageDrawnOnlyOffTheTargetWaitsForItsTexels) {
    const int32_t lazy = Page();
    CTextureRegion lazyEntry{4, 4, 48, 40, 0, 0, 48, 40, 48, 40, static_cast<int16_t>(lazy)};
    const int32_t eager = Page();
    ASSERT_NE(Texture_GetHandle(eager), nullptr);  // its texels on the device now
    CTextureRegion eagerEntry = lazyEntry;
    eagerEntry.page = static_cast<int16_t>(eager);

    for (const float x : {-200.0f, 400.0f}) Draw(&lazyEntry, x, 30);
    const CTexture* row = Texture_GetForDrawing(lazy);
    ASSERT_NE(row->device, nullptr) << "drawn, so its device texture is made";
    EXPECT_TRUE(row->device->awaitingTexels) << "nothing of it could show";

    const Picture shown = Draw(&lazyEntry, 50, 30);
    EXPECT_FALSE(row->device->awaitingTexels);
    const Picture reference = Draw(&eagerEntry, 50, 30);
    EXPECT_EQ(shown, reference);
    size_t drawn = 0;
    for (const uint32_t pixel : shown) drawn += pixel != kBackground;
    EXPECT_GT(drawn, 1000u) << "the image shows";
}

}  // namespace
