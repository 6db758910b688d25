// Packing images into texture pages: start-page images go onto a small first
// page of their own ahead of taller ones, which otherwise come first; the
// manifest's flag is refused when it is not a boolean.
#include "ManifestTestSupport.h"
#include "packer/GameDescription.h"
#include "packer/ImagePages.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace {

using packer::ImagePagePacker;
using packer::RgbaImage;

RgbaImage Image(uint32_t width, uint32_t height) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t{width} * height * 4, 0x80);
    return image;
}

struct PackCase {
    const char* name;
    bool smallOnStartPage;
    int16_t smallPage, largePage;
};

// The large image fills a page (with its padding), so the two never share one.
TEST(ImagePages, StartPageImagesArePlacedBeforeTallerOnes) {
    const uint32_t full = ImagePagePacker::kPageSize - 2;
    const PackCase cases[] = {
        {"tallest first", false, 1, 0},
        {"start page first", true, 0, 1},
    };
    for (const PackCase& c : cases) {
        SCOPED_TRACE(c.name);
        packer::GameDescription game;
        ImagePagePacker pages(&game);
        const int32_t small = pages.Add(Image(40, 30), c.smallOnStartPage);
        const int32_t large = pages.Add(Image(full, full));
        pages.Finish();
        ASSERT_EQ(game.texturePages.size(), 2u);
        EXPECT_EQ(game.textureRegions[static_cast<size_t>(small)]->page, c.smallPage);
        EXPECT_EQ(game.textureRegions[static_cast<size_t>(large)]->page, c.largePage);
        EXPECT_EQ(game.textureRegions[static_cast<size_t>(small)]->sourceX, 0);
        EXPECT_EQ(game.textureRegions[static_cast<size_t>(small)]->sourceY, 0);
    }
}

// The width and height a PNG's header gives.
std::pair<uint32_t, uint32_t> PngSize(const std::vector<uint8_t>& png) {
    auto word = [&png](size_t at) {
        return uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 | uint32_t{png[at + 2]} << 8 | png[at + 3];
    };
    return {word(16), word(20)};
}

TEST(ImagePages, StartPageImagesHaveASmallPageOfTheirOwnTallestFirst) {
    packer::GameDescription game;
    ImagePagePacker pages(&game);
    const int32_t lowStart = pages.Add(Image(30, 10), true);
    const int32_t other = pages.Add(Image(20, 50));
    const int32_t highStart = pages.Add(Image(30, 20), true);
    pages.Finish();
    ASSERT_EQ(game.texturePages.size(), 2u);
    const auto& high = *game.textureRegions[static_cast<size_t>(highStart)];
    const auto& low = *game.textureRegions[static_cast<size_t>(lowStart)];
    const auto& rest = *game.textureRegions[static_cast<size_t>(other)];
    EXPECT_EQ(high.page, 0);
    EXPECT_EQ(high.sourceY, 0);
    EXPECT_EQ(low.page, 0);
    EXPECT_EQ(low.sourceX, 0) << "the page is as wide as the widest start image, so no room beside it";
    EXPECT_EQ(low.sourceY, 22);
    EXPECT_EQ(rest.page, 1) << "other images never share the start page";
    EXPECT_EQ(rest.sourceY, 0);
    EXPECT_EQ(PngSize(game.texturePages[0].image), std::make_pair(32u, 34u)) << "32 wide, the rows in use";
    EXPECT_EQ(PngSize(game.texturePages[1].image), std::make_pair(ImagePagePacker::kPageSize, 52u));
}

TEST(ImagePages, TheManifestFlagMustBeABoolean) {
    const ManifestRefusal cases[] = {
        {R"({"images": [{"background": 0, "file": "b.png", "start_page": "yes"}]})",
         "images[0].start_page: expected true or false"},
        {R"({"images": [{"sprite": 0, "files": ["a.png"], "start_page": 1}]})",
         "images[0].start_page: expected true or false"},
    };
    ExpectManifestsRefused(cases, ParsedUnits("fwl_Script_Known\n"));
}

}  // namespace
