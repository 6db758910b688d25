// Renders a TrueType font's glyphs with FreeType into an atlas image (white
// glyphs, coverage as alpha) with one glyph record per character.
#pragma once

#include "packer/GameDescription.h"

#include <cstdint>
#include <string>
#include <vector>

namespace packer {

struct FontAtlas {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
    std::vector<FontGlyphRecord> glyphs;  // positions on the atlas, ascending characters
};

// Characters `first` to `last` at `pixelSize` pixels per em. False (with the
// reason) when the file cannot be read as a font.
bool Font_RenderAtlas(const std::string& path, int32_t pixelSize, int32_t first, int32_t last, FontAtlas* atlas,
                      std::string* error);

}  // namespace packer
