// Texture-page images for the texture tests: a PNG of RGBA pixels made with
// libpng, and a raw page ("RAW " head, width, height, kind, texels).
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gtest/gtest.h"

inline std::vector<uint8_t> EncodePng(int32_t width, int32_t height, const std::vector<uint8_t>& rgba) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr));
    std::vector<uint8_t> bytes(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr));
    bytes.resize(size);
    return bytes;
}

inline std::vector<uint8_t> RawPage(uint32_t width, uint32_t height, uint32_t kind, const std::vector<uint8_t>& texels) {
    std::vector<uint8_t> bytes = {'R', 'A', 'W', ' '};
    for (uint32_t word : {width, height, kind}) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
    }
    bytes.insert(bytes.end(), texels.begin(), texels.end());
    return bytes;
}
