#include "packer/ImagePages.h"

#include "packer/PngWrite.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace packer {

namespace {
constexpr uint32_t kPadding = 2;  // keeps filtered sampling from reaching a neighbour
}

bool Png_ReadFile(const std::string& path, RgbaImage* image, std::string* error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        *error = path + ": not a PNG image (" + png.message + ")";
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    image->width = png.width;
    image->height = png.height;
    image->pixels.assign(PNG_IMAGE_SIZE(png), 0);
    if (!png_image_finish_read(&png, nullptr, image->pixels.data(), 0, nullptr)) {
        *error = path + ": the PNG image cannot be decoded (" + png.message + ")";
        png_image_free(&png);
        return false;
    }
    return true;
}

void ImagePagePacker::OpenNewPage() {
    OpenPage page;
    page.pageIndex = m_game->texturePages.size();
    page.image.width = page.image.height = kPageSize;
    page.image.pixels.assign(size_t{kPageSize} * kPageSize * 4, 0);
    m_game->texturePages.emplace_back();  // encoded by Finish
    m_pages.push_back(std::move(page));
    m_x = m_shelfTop = m_shelfHeight = 0;
}

int32_t ImagePagePacker::Add(const RgbaImage& image) {
    const uint32_t w = image.width + kPadding, h = image.height + kPadding;
    if (image.width == 0 || image.height == 0 || w > kPageSize || h > kPageSize) return -1;
    if (m_pages.empty()) OpenNewPage();
    if (m_x + w > kPageSize) {
        m_x = 0;
        m_shelfTop += m_shelfHeight;
        m_shelfHeight = 0;
    }
    if (m_shelfTop + h > kPageSize) OpenNewPage();
    OpenPage& page = m_pages.back();
    for (uint32_t row = 0; row < image.height; ++row) {
        std::memcpy(&page.image.pixels[((size_t{m_shelfTop} + row) * kPageSize + m_x) * 4],
                    &image.pixels[size_t{row} * image.width * 4], size_t{image.width} * 4);
    }
    CTextureRegion region{};
    region.sourceX = static_cast<int16_t>(m_x);
    region.sourceY = static_cast<int16_t>(m_shelfTop);
    region.sourceWidth = region.targetWidth = region.boundingWidth = static_cast<int16_t>(image.width);
    region.sourceHeight = region.targetHeight = region.boundingHeight = static_cast<int16_t>(image.height);
    region.page = static_cast<int16_t>(page.pageIndex);
    m_game->textureRegions.push_back(region);
    m_x += w;
    m_shelfHeight = std::max(m_shelfHeight, h);
    return static_cast<int32_t>(m_game->textureRegions.size() - 1);
}

void ImagePagePacker::Finish() {
    for (size_t i = 0; i < m_pages.size(); ++i) {
        OpenPage& page = m_pages[i];
        // The last page keeps only the rows in use: it is often mostly empty.
        const uint32_t height = i + 1 == m_pages.size() ? m_shelfTop + m_shelfHeight : kPageSize;
        page.image.pixels.resize(size_t{kPageSize} * height * 4);
        m_game->texturePages[page.pageIndex].image = Png_EncodeRgba(page.image.pixels, kPageSize, height);
    }
    m_pages.clear();
}

}  // namespace packer
