// Page images decoded ahead on worker threads: the textures made from them hold
// the same pixels as pages decoded at upload, failures stay failures, and only
// the exact bytes started are taken.
#include <cstring>

#include "graphics/DrawingTestSupport.h"
#include "graphics/PageImageSupport.h"
#include "graphics/PageDecodeAhead.h"

namespace {

std::vector<uint8_t> Gradient(int32_t width, int32_t height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7 + i / 13);
    return rgba;
}

class PageDecodeAheadTest : public DrawingTest {
protected:
    void TearDown() override {
        PageDecodeAhead_Forget();
        DrawingTest::TearDown();
    }

    // The texture's device pixels (B, G, R, A), or nothing when there is no texture.
    std::vector<uint8_t> PixelsOf(int32_t id) {
        if (!Texture_Exists(id)) return {};
        const CTexture* row = Texture_Get(id);
        std::vector<uint8_t> out(static_cast<size_t>(row->width) * row->height * 4);
        EXPECT_TRUE(device.ReadPixels(Texture_GetHandle(id)->handle, 0, 0, row->width, row->height, out.data()));
        return out;
    }
};

struct PageCase {
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t size;  // what the loader gives the decoder
};

TEST_F(PageDecodeAheadTest, PagesDecodedAheadMatchPagesDecodedAtUpload) {
    const auto png = EncodePng(37, 19, Gradient(37, 19));
    std::vector<uint8_t> pngThenMore = png;
    pngThenMore.insert(pngThenMore.end(), 64, 0xEE);
    const auto raw32 = RawPage(3, 2, 0, Gradient(3, 2));
    const auto raw16 = RawPage(2, 1, 1, {0x1F, 0x32, 0xA5, 0x5A});
    const PageCase cases[] = {
        {"PNG", png, static_cast<uint32_t>(png.size())},
        {"PNG with bytes after it", pngThenMore, static_cast<uint32_t>(pngThenMore.size())},
        {"raw page of 32-bit texels", raw32, static_cast<uint32_t>(raw32.size())},
        {"raw page of 16-bit texels", raw16, static_cast<uint32_t>(raw16.size())},
        {"truncated PNG", png, static_cast<uint32_t>(png.size() / 2)},
        {"raw page of an unknown kind", RawPage(1, 1, 7, {1, 2, 3, 4}), 20},
        {"junk", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 12},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t atUpload = Texture_CreateFromImageData(c.bytes.data(), c.size);
        const std::vector<uint8_t> uploaded = PixelsOf(atUpload);  // its first use decodes it
        PageDecodeAhead_Start(c.bytes.data(), c.size);
        EXPECT_EQ(PageDecodeAhead_Pending(), 1u);
        const int32_t ahead = Texture_CreateFromImageData(c.bytes.data(), c.size);
        EXPECT_EQ(ahead >= 0, atUpload >= 0);
        EXPECT_EQ(PixelsOf(ahead), uploaded);
        // A page refused at load is never used, so nothing takes its decoding.
        EXPECT_EQ(PageDecodeAhead_Pending(), ahead >= 0 ? 0u : 1u) << "the first use took the decoded page";
        if (atUpload >= 0) {
            EXPECT_FALSE(uploaded.empty());
        }
        PageDecodeAhead_Forget();
    }
}

TEST_F(PageDecodeAheadTest, OnlyTheExactBytesStartedAreTaken) {
    const auto png = EncodePng(4, 4, Gradient(4, 4));
    const auto other = EncodePng(4, 4, Gradient(4, 4));
    const auto size = static_cast<uint32_t>(png.size());
    PageDecodeAhead_Start(png.data(), size);
    PageDecodeAhead_Start(nullptr, size);  // no page: nothing started
    EXPECT_EQ(PageDecodeAhead_Pending(), 1u);

    DecodedImage image;
    bool decoded = true;
    EXPECT_FALSE(PageDecodeAhead_Take(other.data(), size, &image, &decoded)) << "equal bytes elsewhere";
    EXPECT_FALSE(PageDecodeAhead_Take(png.data(), size - 1, &image, &decoded)) << "another size bound";
    EXPECT_EQ(PageDecodeAhead_Pending(), 1u);

    ASSERT_TRUE(PageDecodeAhead_Take(png.data(), size, &image, &decoded));
    EXPECT_TRUE(decoded);
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.pixels.size(), 4u * 4 * 4);
    EXPECT_FALSE(PageDecodeAhead_Take(png.data(), size, &image, &decoded)) << "taken once";
}

// A page decoded ahead that the first frame did not take holds its pixels
// (up to 16 MiB) for nothing: they go once a frame is presented.
TEST_F(PageDecodeAheadTest, APresentedFrameDropsThePagesItDidNotTake) {
    const auto png = EncodePng(64, 64, Gradient(64, 64));
    const auto size = static_cast<uint32_t>(png.size());
    PageDecodeAhead_Start(png.data(), size);
    ASSERT_EQ(PageDecodeAhead_Pending(), 1u);
    const int32_t id = Texture_CreateFromImageData(png.data(), size);
    Texture_FramePresented();
    EXPECT_EQ(PageDecodeAhead_Pending(), 0u);
    DecodedImage image;
    bool decoded = false;
    EXPECT_FALSE(PageDecodeAhead_Take(png.data(), size, &image, &decoded)) << "the decoded pixels were kept";
    EXPECT_EQ(PixelsOf(id).size(), 64u * 64 * 4) << "the page still decodes at its first use";
}

TEST_F(PageDecodeAheadTest, ForgettingWaitsAndDropsWhatWasNotTaken) {
    const auto big = EncodePng(512, 512, Gradient(512, 512));
    for (int i = 0; i < 4; ++i) PageDecodeAhead_Start(big.data(), static_cast<uint32_t>(big.size()) - i);
    EXPECT_EQ(PageDecodeAhead_Pending(), 4u);
    PageDecodeAhead_Forget();
    EXPECT_EQ(PageDecodeAhead_Pending(), 0u);
    DecodedImage image;
    bool decoded = false;
    EXPECT_FALSE(PageDecodeAhead_Take(big.data(), static_cast<uint32_t>(big.size()), &image, &decoded));
    const int32_t id = Texture_CreateFromImageData(big.data(), static_cast<uint32_t>(big.size()));
    EXPECT_EQ(Texture_Get(id)->width, 512) << "a forgotten page is decoded at its upload";
}

}  // namespace
