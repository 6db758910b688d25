// A minimal PNG writer for images the packer makes itself (font atlases):
// 8-bit RGBA, no filtering, one compressed data chunk.
#pragma once

#include <cstdint>
#include <vector>

namespace packer {

// `rgba` holds width x height pixels, rows top to bottom.
std::vector<uint8_t> Png_EncodeRgba(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height);

}  // namespace packer
