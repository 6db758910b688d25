// Packs image files (PNG) into texture pages of their own: each image becomes
// one texture region; the pages are encoded when the packing is finished.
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

class ImagePagePacker {
public:
    static constexpr uint32_t kPageSize = 2048;

    explicit ImagePagePacker(GameDescription* game) : m_game(game) {}
    // Places the image on a page (opening one when the current is full) and
    // answers its new texture region; -1 when it is larger than a page.
    int32_t Add(const RgbaImage& image);
    // Encodes the open pages into the game's texture pages.
    void Finish();

private:
    struct OpenPage {
        size_t pageIndex;
        RgbaImage image;
    };
    void OpenNewPage();

    GameDescription* m_game;
    std::vector<OpenPage> m_pages;
    uint32_t m_x = 0, m_shelfTop = 0, m_shelfHeight = 0;
};

}  // namespace packer
