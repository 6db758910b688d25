// Packing images into texture pages: start-page images go onto a small first
// page of their own ahead of taller ones, which otherwise come first; every
// image keeps a gutter of its own edge pixels, and a tile set one around each
// of its cells, whose tiles the rooms then cut from where the cells lie; the
// manifest's flags are refused when they are not what they should be.
#include "ManifestTestSupport.h"
#include "graphics/PngDecode.h"
#include "graphics/PngEncode.h"
#include "packer/GameDescription.h"
#include "packer/ImagePages.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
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

constexpr int16_t kGutter = static_cast<int16_t>(packer::kImageGutter);

// The large image fills a page (with its gutter), so the two never share one.
TEST(ImagePages, StartPageImagesArePlacedBeforeTallerOnes) {
    const uint32_t full = ImagePagePacker::kPageSize - 2 * packer::kImageGutter;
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
        EXPECT_EQ(game.textureRegions[static_cast<size_t>(small)]->sourceX, kGutter);
        EXPECT_EQ(game.textureRegions[static_cast<size_t>(small)]->sourceY, kGutter);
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
    EXPECT_EQ(high.sourceY, kGutter);
    EXPECT_EQ(low.page, 0);
    EXPECT_EQ(low.sourceX, kGutter) << "the page is as wide as the widest start image, so no room beside it";
    EXPECT_EQ(low.sourceY, 20 + 3 * kGutter) << "below the first image and both gutters";
    EXPECT_EQ(rest.page, 1) << "other images never share the start page";
    EXPECT_EQ(rest.sourceY, kGutter);
    EXPECT_EQ(PngSize(game.texturePages[0].image), std::make_pair(64u, 38u)) << "64 wide (30 and the gutters), the rows in use";
    EXPECT_EQ(PngSize(game.texturePages[1].image), std::make_pair(ImagePagePacker::kPageSize, 54u));
}

// Images of a group never share a page with another group's, even where one
// page would take them all; each group's last page keeps only its rows in use,
// earlier pages of a group keep the page's full height.
TEST(ImagePages, GroupsHavePagesOfTheirOwnEachTrimmedAtItsEnd) {
    const uint32_t half = ImagePagePacker::kPageSize / 2;
    const uint32_t wide = ImagePagePacker::kPageSize - 2 * packer::kImageGutter;
    packer::GameDescription game;
    ImagePagePacker pages(&game);
    const int32_t shared = pages.Add(Image(40, 30));
    const int32_t seaTall = pages.Add(Image(wide, half), false, "sea");
    const int32_t cityA = pages.Add(Image(50, 20), false, "city");
    const int32_t seaTall2 = pages.Add(Image(wide, half), false, "sea");
    const int32_t cityB = pages.Add(Image(60, 10), false, "city");
    const int32_t seaSmall = pages.Add(Image(30, 25), false, "sea");
    pages.Finish();
    auto page = [&game](int32_t region) { return game.textureRegions[static_cast<size_t>(region)]->page; };
    ASSERT_EQ(game.texturePages.size(), 4u);
    EXPECT_EQ(page(shared), 0) << "the unnamed group was named first";
    EXPECT_EQ(page(seaTall), 1);
    EXPECT_EQ(page(seaTall2), 2) << "two halves and their gutters overflow one page";
    EXPECT_EQ(page(seaSmall), 1) << "on the first sea page, below the first tall image";
    EXPECT_EQ(page(cityA), 3);
    EXPECT_EQ(page(cityB), 3) << "one page for the city's two";
    EXPECT_EQ(PngSize(game.texturePages[0].image), std::make_pair(ImagePagePacker::kPageSize, 34u));
    EXPECT_EQ(PngSize(game.texturePages[1].image), std::make_pair(ImagePagePacker::kPageSize, ImagePagePacker::kPageSize))
        << "not the group's last page";
    EXPECT_EQ(PngSize(game.texturePages[2].image), std::make_pair(ImagePagePacker::kPageSize, half + 4));
    EXPECT_EQ(PngSize(game.texturePages[3].image), std::make_pair(ImagePagePacker::kPageSize, 24u));
}

// An image whose every pixel differs: (x, y) has red 10 x + 1, green 10 y + 1.
RgbaImage Numbered(uint32_t width, uint32_t height) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            image.pixels.insert(image.pixels.end(), {uint8_t(10 * x + 1), uint8_t(10 * y + 1), 0x40, 0xFF});
        }
    }
    return image;
}

// The page's pixel (x, y) as R, G, B, A.
std::vector<uint8_t> PagePixel(const DecodedImage& page, int32_t x, int32_t y) {
    const uint8_t* p = &page.pixels[(static_cast<size_t>(y) * page.width + x) * 4];
    return {p[2], p[1], p[0], p[3]};  // decoded as B, G, R, A
}

std::vector<uint8_t> ImagePixel(const RgbaImage& image, int32_t x, int32_t y) {
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

DecodedImage DecodedPage(const packer::GameDescription& game, size_t page) {
    DecodedImage decoded;
    const std::vector<uint8_t>& png = game.texturePages[page].image;
    EXPECT_TRUE(Png_Decode(png.data(), static_cast<uint32_t>(png.size()), &decoded));
    return decoded;
}

// Filtered sampling at an image's edge reads its gutter: each gutter pixel is
// the image's nearest edge pixel, never a neighbour's or an empty page's.
TEST(ImagePages, EveryImageKeepsAGutterOfItsOwnEdgePixels) {
    packer::GameDescription game;
    ImagePagePacker pages(&game);
    const RgbaImage first = Numbered(5, 3), second = Numbered(4, 3);
    const int32_t regions[] = {pages.Add(first), pages.Add(second)};
    ASSERT_TRUE(pages.Finish());
    const DecodedImage page = DecodedPage(game, 0);
    const RgbaImage* images[] = {&first, &second};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const auto& region = *game.textureRegions[static_cast<size_t>(regions[k])];
        const RgbaImage& image = *images[k];
        ASSERT_EQ(region.sourceWidth, static_cast<int16_t>(image.width)) << "the region is the image's own rectangle";
        for (int32_t y = -kGutter; y < int32_t(image.height) + kGutter; ++y) {
            for (int32_t x = -kGutter; x < int32_t(image.width) + kGutter; ++x) {
                const int32_t nearX = std::clamp<int32_t>(x, 0, int32_t(image.width) - 1);
                const int32_t nearY = std::clamp<int32_t>(y, 0, int32_t(image.height) - 1);
                EXPECT_EQ(PagePixel(page, region.sourceX + x, region.sourceY + y), ImagePixel(image, nearX, nearY))
                    << "at " << x << ", " << y;
            }
        }
    }
}

// A tile set of 2 x 2 cells of 3 x 3 pixels: each cell in a gutter of its own.
TEST(ImagePages, ATileSetsCellsEachKeepAGutterOfTheirOwnEdgePixels) {
    const RgbaImage drawn = Numbered(6, 6);
    RgbaImage laidOut;
    ASSERT_TRUE(packer::TileSet_LayOut(drawn, 3, 3, &laidOut));
    const int32_t pitch = 3 + 2 * kGutter;
    ASSERT_EQ(laidOut.width, uint32_t(2 * pitch));
    ASSERT_EQ(laidOut.height, uint32_t(2 * pitch));
    for (int32_t cy = 0; cy < 2; ++cy) {
        for (int32_t cx = 0; cx < 2; ++cx) {
            EXPECT_EQ(packer::TileSet_CellStart(cx * 3, 3), cx * pitch + kGutter);
            for (int32_t y = -kGutter; y < 3 + kGutter; ++y) {
                for (int32_t x = -kGutter; x < 3 + kGutter; ++x) {
                    const int32_t nearX = cx * 3 + std::clamp(x, 0, 2), nearY = cy * 3 + std::clamp(y, 0, 2);
                    EXPECT_EQ(ImagePixel(laidOut, cx * pitch + kGutter + x, cy * pitch + kGutter + y),
                              ImagePixel(drawn, nearX, nearY))
                        << "cell " << cx << ", " << cy << " at " << x << ", " << y;
                }
            }
        }
    }
    EXPECT_FALSE(packer::TileSet_LayOut(Numbered(7, 6), 3, 3, &laidOut)) << "not whole cells";
}

// A manifest's tile set and a room cutting tiles from it: the background is
// its cells laid out with their gutters, and each tile names the cell where
// it now lies.
TEST(ImagePages, ARoomsTilesCutFromATileSetTakeTheirCellsWhereTheyLie) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "trv2-tile-set-test";
    std::filesystem::create_directories(folder);
    const RgbaImage drawn = Numbered(8, 4);
    std::vector<uint8_t> png;
    ASSERT_TRUE(Png_Encode(drawn.pixels.data(), 8, 4, &png));
    std::ofstream((folder / "set.png").string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    const auto manifest = [](const char* source) {
        return std::string(R"({"backgrounds": [{"name": "set"}],
            "images": [{"background": 0, "file": "set.png", "cells": [4, 4]}],
            "rooms": [{"name": "r", "tiles": [{"x": 0, "y": 0, "background": 0, "source": )") +
               source + "}]}]}";
    };
    const packer::UnitList units = ParsedUnits("fwl_Script_Known\n");
    packer::Manifest packed;
    std::string error;
    ASSERT_TRUE(packer::Manifest_Parse(manifest("[4, 0, 4, 4]"), folder.string(), &units, &packed, &error)) << error;
    const auto& region = *packed.game.textureRegions[static_cast<size_t>(packed.game.backgrounds[0]->region)];
    EXPECT_EQ(region.sourceWidth, 2 * (4 + 2 * kGutter));
    EXPECT_EQ(region.sourceHeight, 4 + 2 * kGutter);
    const auto& tile = packed.game.rooms[0]->tiles[0];
    EXPECT_EQ(tile.left, 4 + 3 * kGutter) << "the second cell, inside its gutter";
    EXPECT_EQ(tile.top, kGutter);
    for (const char* source : {"[2, 0, 4, 4]", "[0, 0, 8, 4]"}) {
        SCOPED_TRACE(source);
        packer::Manifest refused;
        EXPECT_FALSE(packer::Manifest_Parse(manifest(source), folder.string(), &units, &refused, &error));
        EXPECT_NE(error.find("rooms[0].tiles[0].source: expected one 4 x 4 cell of the tile set"), std::string::npos)
            << error;
    }
    std::filesystem::remove_all(folder);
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
