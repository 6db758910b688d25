// The OpenGL device on llvmpipe: a tiled image drawn as only its bands that
// hold texels not transparent shows the pixels of its whole tiles, filtered
// or not, at fractional places and at scales of powers of two, over a
// coloured target.
#include "SdlTestSupport.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "graphics/PageImageSupport.h"
#include "graphics/RenderStateCache.h"
#include "graphics/TextureRegionDraw.h"
#include "graphics/Textures.h"
#include "graphics/Transforms.h"
#include "graphics/VertexBatch.h"

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 200;
constexpr int32_t kPage = 256;
constexpr uint32_t kBackground = 0xFF2040A0u;

using Picture = std::vector<uint32_t>;

class GLCoveredBandsTest : public SdlWindowTest {
public:
    void SetUp() override {
        SdlWindowTest::SetUp();
        Open(kWidth, kHeight);
        device = Graphics_Device();
        View_SetProjection(0, 0, kWidth, kHeight, 0);
        // A ceiling and a floor of varied, partly translucent texels with a
        // soft edge, clear rows between; the image sits inside a gutter.
        std::vector<uint8_t> rgba(static_cast<size_t>(kPage) * kPage * 4, 0);
        for (int32_t y = 2; y < 162; ++y) {
            for (int32_t x = 2; x < 202; ++x) {
                const int32_t row = y - 2, col = x - 2;
                const int32_t ceiling = 20 + (col * 7) % 13, floor = 130 - (col * 5) % 17;
                uint8_t alpha = 0;
                if (row < ceiling) alpha = static_cast<uint8_t>(row + 3 >= ceiling ? 90 : 255);
                if (row > floor) alpha = static_cast<uint8_t>(row - 3 <= floor ? 120 : 230);
                uint8_t* texel = &rgba[(static_cast<size_t>(y) * kPage + x) * 4];
                texel[0] = static_cast<uint8_t>(col * 3);
                texel[1] = static_cast<uint8_t>(row * 5);
                texel[2] = static_cast<uint8_t>((col ^ row) * 2);
                texel[3] = alpha;
            }
        }
        // The page's bytes stay in place until its first use decodes them.
        bytes = RawPage(kPage, kPage, 0, rgba);
        page = Texture_CreateFromImageData(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_GE(page, 0);
        entry = CTextureRegion{2, 2, 200, 160, 0, 0, 200, 160, 200, 160, static_cast<int16_t>(page)};
    }

    void TearDown() override {
        Texture_FreeAll();
        SdlWindowTest::TearDown();
    }

    Picture Read() {
        GraphicsFlush();
        Picture pixels(static_cast<size_t>(kWidth) * kHeight);
        EXPECT_TRUE(device->ReadPixels(kNoDeviceTexture, 0, 0, kWidth, kHeight, reinterpret_cast<uint8_t*>(pixels.data())));
        return pixels;
    }

    // The tiled draw, and the same tiles each drawn whole.
    Picture Tiled(float x, float y, float scale) {
        device->Clear(kClearTarget, kBackground, 1.0f, 0);
        EXPECT_TRUE(TextureRegion_DrawTiled(&entry, 0, 0, x, y, scale, scale, true, false, 0xFFFFFF, 1.0));
        return Read();
    }
    Picture WholeTiles(float x, float y, float scale) {
        device->Clear(kClearTarget, kBackground, 1.0f, 0);
        const float w = 200 * scale;
        float tx = std::fmod(x - 0.0f, w) + 0.0f - w;
        const auto columns = static_cast<int64_t>((std::trunc((kWidth + (w - 1.0f)) / w) + 2.0f) * w / w);
        for (int64_t c = 0; c < columns; ++c, tx += w) {
            EXPECT_TRUE(TextureRegion_DrawExt(&entry, 0, 0, tx, y, scale, scale, 0, 0xFFFFFF, 1.0));
        }
        return Read();
    }

    IRenderDevice* device = nullptr;
    std::vector<uint8_t> bytes;
    int32_t page = -1;
    CTextureRegion entry{};
};

TEST_F(GLCoveredBandsTest, TheBandsShowExactlyThePixelsOfTheWholeTiles) {
    struct Case {
        float x, y, scale;
        bool filtered;
    };
    // Filtered, pixel centres on texel edges (half-pixel places, and at scale
    // 2 every other pixel) sample alike too. Unfiltered, a pixel centre exactly
    // on a texel edge may take either texel (a different triangle rounds
    // differently), so those places are left out.
    for (const Case& c : {Case{0, 0, 1, true}, Case{37.25f, 12.5f, 1, true}, Case{10.5f, -3.5f, 1, true},
                          Case{-13.6f, 3.3f, 2, true}, Case{5.5f, -20.75f, 2, true}, Case{-7.0f, 0.5f, 0.5f, true},
                          Case{0, 0, 1, false}, Case{37.25f, 12.25f, 1, false}, Case{3.25f, -7.75f, 2, false}}) {
        Graphics_SetInterpolation(c.filtered);
        RenderStateCache_ApplyAll();
        WholeTiles(c.x, c.y, c.scale);  // the sampler's new state reaches the device with this draw
        const Picture tiled = Tiled(c.x, c.y, c.scale);
        const Picture whole = WholeTiles(c.x, c.y, c.scale);
        int32_t differing = 0, background = 0;
        for (size_t i = 0; i < tiled.size(); ++i) {
            if (tiled[i] != whole[i] && differing++ < 3) {
                ADD_FAILURE() << "pixel " << i % kWidth << ',' << i / kWidth << std::hex << " tiled " << tiled[i]
                              << " whole " << whole[i];
            }
            if (whole[i] == kBackground) ++background;
        }
        EXPECT_EQ(differing, 0) << "at " << c.x << ',' << c.y << " scale " << c.scale << " filtered " << c.filtered;
        EXPECT_GT(background, kWidth * kHeight / 4) << "the clear rows show the target";
        EXPECT_LT(background, kWidth * kHeight * 9 / 10) << "the bands show";
    }
}

}  // namespace
