// Packs image files (PNG) into texture pages of their own: each image becomes
// one texture region. Images are placed when the packing is finished, tallest
// first on shelves, so that few pages hold them all. Images the start screen
// draws go first, onto a page of their own no larger than they need, so that
// its first frame makes one small page texture (a page's texture is made when
// it is first drawn from). Every image keeps a gutter of its own edge pixels
// around it, and a tile set one around each of its cells, so that filtered
// sampling at an edge, even when the image is drawn scaled or at a fraction of
// a pixel, never takes in a neighbour's pixels or an empty page.
#pragma once

#include "packer/GameDescription.h"

#include <cstdint>
#include <string>
#include <vector>

namespace packer {

struct RgbaImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;  // RGBA, rows top to bottom
};

// False (with the reason) when the file is not a PNG image libpng can read.
bool Png_ReadFile(const std::string& path, RgbaImage* image, std::string* error);

// The width of the gutter on each side of an image or a tile set's cell.
constexpr uint32_t kImageGutter = 2;

// A tile set laid out for its page: each cellWidth x cellHeight cell, in rows
// and columns as drawn, inside a gutter of its own edge pixels. False when the
// image is not whole cells.
bool TileSet_LayOut(const RgbaImage& drawn, uint32_t cellWidth, uint32_t cellHeight, RgbaImage* laidOut);
// Where the cell of the drawn set that begins at `drawnStart` (a multiple of
// the cell size) begins in the laid-out set, along one axis.
constexpr int32_t TileSet_CellStart(int32_t drawnStart, int32_t cellSize) {
    return drawnStart / cellSize * (cellSize + 2 * static_cast<int32_t>(kImageGutter)) +
           static_cast<int32_t>(kImageGutter);
}

class ImagePagePacker {
public:
    static constexpr uint32_t kPageSize = 2048;

    explicit ImagePagePacker(GameDescription* game) : m_game(game) {}
    // Takes the image and answers the texture region it will have; -1 when it
    // is larger than a page. Start-page images are placed first, then the
    // groups in the order they were first named (the unnamed group is one).
    int32_t Add(RgbaImage image, bool startPage = false, const std::string& group = {});
    // Places every image taken and adds the pages, as PNG images, to the game's
    // texture pages. False when a page cannot be encoded.
    bool Finish();

private:
    struct Pending {
        int32_t region;
        RgbaImage image;
        bool startPage;
        size_t group;  // in m_groups
    };
    struct Shelf {
        uint32_t top, height, used;
    };
    struct OpenPage {
        size_t pageIndex;
        bool startPage;
        size_t group;
        RgbaImage image;  // kPageSize rows of the page's width
        std::vector<Shelf> shelves;
        uint32_t bottom = 0;  // below the last shelf
    };
    void OpenNewPage(bool startPage, size_t group, uint32_t width);
    size_t GroupRank(const std::string& group);
    bool LastOfItsKind(size_t page) const;
    void Place(const Pending& pending, uint32_t startPageWidth);
    uint32_t StartPageWidth() const;

    GameDescription* m_game;
    std::vector<Pending> m_pending;
    std::vector<OpenPage> m_pages;
    std::vector<std::string> m_groups;  // in the order first named
};

}  // namespace packer
