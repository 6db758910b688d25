#include "packer/ImagePages.h"

#include "graphics/PngEncode.h"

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

void ImagePagePacker::OpenNewPage(bool startPage, uint32_t width) {
    OpenPage page;
    page.pageIndex = m_game->texturePages.size();
    page.startPage = startPage;
    page.image.width = width;
    page.image.height = kPageSize;
    page.image.pixels.assign(size_t{width} * kPageSize * 4, 0);
    m_game->texturePages.emplace_back();  // encoded by Finish
    m_pages.push_back(std::move(page));
}

int32_t ImagePagePacker::Add(RgbaImage image, bool startPage) {
    if (image.width == 0 || image.height == 0 || image.width + kPadding > kPageSize ||
        image.height + kPadding > kPageSize)
        return -1;
    m_game->textureRegions.push_back(CTextureRegion{});  // filled in when placed
    const int32_t region = static_cast<int32_t>(m_game->textureRegions.size() - 1);
    m_pending.push_back({region, std::move(image), startPage});
    return region;
}

// The smallest power-of-two width that takes the widest start-page image.
uint32_t ImagePagePacker::StartPageWidth() const {
    uint32_t width = 1;
    for (const Pending& pending : m_pending) {
        while (pending.startPage && width < pending.image.width + kPadding) width *= 2;
    }
    return std::min(width, kPageSize);
}

// The first shelf of any page of the image's kind with room and height enough
// (images come tallest first within a kind, so a shelf is never lower than
// what it takes), else a new shelf, else a new page.
void ImagePagePacker::Place(const Pending& pending, uint32_t startPageWidth) {
    const RgbaImage& image = pending.image;
    const uint32_t w = image.width + kPadding, h = image.height + kPadding;
    OpenPage* page = nullptr;
    Shelf* shelf = nullptr;
    for (OpenPage& candidate : m_pages) {
        if (candidate.startPage != pending.startPage) continue;
        for (Shelf& s : candidate.shelves) {
            if (s.height >= h && s.used + w <= candidate.image.width) {
                page = &candidate;
                shelf = &s;
                break;
            }
        }
        if (shelf == nullptr && candidate.bottom + h <= kPageSize) {
            candidate.shelves.push_back({candidate.bottom, h, 0});
            candidate.bottom += h;
            page = &candidate;
            shelf = &candidate.shelves.back();
        }
        if (shelf != nullptr) break;
    }
    if (shelf == nullptr) {
        OpenNewPage(pending.startPage, pending.startPage ? startPageWidth : kPageSize);
        page = &m_pages.back();
        page->shelves.push_back({0, h, 0});
        page->bottom = h;
        shelf = &page->shelves.back();
    }
    for (uint32_t row = 0; row < image.height; ++row) {
        std::memcpy(&page->image.pixels[((size_t{shelf->top} + row) * page->image.width + shelf->used) * 4],
                    &image.pixels[size_t{row} * image.width * 4], size_t{image.width} * 4);
    }
    CTextureRegion& region = *m_game->textureRegions[static_cast<size_t>(pending.region)];
    region.sourceX = static_cast<int16_t>(shelf->used);
    region.sourceY = static_cast<int16_t>(shelf->top);
    region.sourceWidth = region.targetWidth = region.boundingWidth = static_cast<int16_t>(image.width);
    region.sourceHeight = region.targetHeight = region.boundingHeight = static_cast<int16_t>(image.height);
    region.page = static_cast<int16_t>(page->pageIndex);
    shelf->used += w;
}

bool ImagePagePacker::Finish() {
    // Start-page images first, then tallest first; equal heights keep the order
    // they were taken in.
    std::stable_sort(m_pending.begin(), m_pending.end(), [](const Pending& a, const Pending& b) {
        if (a.startPage != b.startPage) return a.startPage;
        return a.image.height > b.image.height;
    });
    const uint32_t startPageWidth = StartPageWidth();
    for (const Pending& pending : m_pending) Place(pending, startPageWidth);
    m_pending.clear();
    for (size_t i = 0; i < m_pages.size(); ++i) {
        OpenPage& page = m_pages[i];
        // The last page and start pages keep only the rows in use.
        const bool trimmed = page.startPage || i + 1 == m_pages.size();
        const uint32_t height = trimmed ? std::max<uint32_t>(page.bottom, 1) : kPageSize;
        page.image.pixels.resize(size_t{page.image.width} * height * 4);
        if (!Png_Encode(page.image.pixels.data(), static_cast<int32_t>(page.image.width), static_cast<int32_t>(height),
                        &m_game->texturePages[page.pageIndex].image)) {
            return false;
        }
    }
    m_pages.clear();
    return true;
}

}  // namespace packer
