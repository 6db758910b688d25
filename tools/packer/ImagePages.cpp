#include "packer/ImagePages.h"

#include "graphics/PngEncode.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace packer {

namespace {

constexpr uint32_t kFramed = 2 * kImageGutter;  // what the gutters add to a width or height

// Copies `image` into `target` with its top left at (x, y), and around it a
// gutter of kImageGutter pixels, each a copy of the nearest edge pixel.
void CopyInGutter(const RgbaImage& image, uint32_t srcX, uint32_t srcY, uint32_t width, uint32_t height,
                  RgbaImage* target, uint32_t x, uint32_t y) {
    for (uint32_t row = 0; row < height + kFramed; ++row) {
        const uint32_t from = srcY + std::clamp<uint32_t>(row, kImageGutter, height + kImageGutter - 1) - kImageGutter;
        uint8_t* out = &target->pixels[((size_t{y} + row) * target->width + x) * 4];
        const uint8_t* in = &image.pixels[(size_t{from} * image.width + srcX) * 4];
        for (uint32_t g = 0; g < kImageGutter; ++g) std::memcpy(out + size_t{g} * 4, in, 4);
        std::memcpy(out + size_t{kImageGutter} * 4, in, size_t{width} * 4);
        for (uint32_t g = 0; g < kImageGutter; ++g) {
            std::memcpy(out + (size_t{kImageGutter} + width + g) * 4, in + (size_t{width} - 1) * 4, 4);
        }
    }
}

}  // namespace

bool TileSet_LayOut(const RgbaImage& drawn, uint32_t cellWidth, uint32_t cellHeight, RgbaImage* laidOut) {
    if (cellWidth == 0 || cellHeight == 0 || drawn.width % cellWidth != 0 || drawn.height % cellHeight != 0) {
        return false;
    }
    const uint32_t columns = drawn.width / cellWidth, rows = drawn.height / cellHeight;
    laidOut->width = columns * (cellWidth + kFramed);
    laidOut->height = rows * (cellHeight + kFramed);
    laidOut->pixels.assign(size_t{laidOut->width} * laidOut->height * 4, 0);
    for (uint32_t row = 0; row < rows; ++row) {
        for (uint32_t column = 0; column < columns; ++column) {
            CopyInGutter(drawn, column * cellWidth, row * cellHeight, cellWidth, cellHeight, laidOut,
                         column * (cellWidth + kFramed), row * (cellHeight + kFramed));
        }
    }
    return true;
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

void ImagePagePacker::OpenNewPage(bool startPage, size_t group, uint32_t width) {
    OpenPage page;
    page.pageIndex = m_game->texturePages.size();
    page.startPage = startPage;
    page.group = group;
    page.image.width = width;
    page.image.height = kPageSize;
    page.image.pixels.assign(size_t{width} * kPageSize * 4, 0);
    m_game->texturePages.emplace_back();  // encoded by Finish
    m_pages.push_back(std::move(page));
}

size_t ImagePagePacker::GroupRank(const std::string& group) {
    const auto known = std::find(m_groups.begin(), m_groups.end(), group);
    if (known != m_groups.end()) return static_cast<size_t>(known - m_groups.begin());
    m_groups.push_back(group);
    return m_groups.size() - 1;
}

int32_t ImagePagePacker::Add(RgbaImage image, bool startPage, const std::string& group) {
    if (image.width == 0 || image.height == 0 || image.width + kFramed > kPageSize ||
        image.height + kFramed > kPageSize)
        return -1;
    m_game->textureRegions.push_back(CTextureRegion{});  // filled in when placed
    const int32_t region = static_cast<int32_t>(m_game->textureRegions.size() - 1);
    m_pending.push_back({region, std::move(image), startPage, GroupRank(group)});
    return region;
}

// The smallest power-of-two width that takes the widest start-page image.
uint32_t ImagePagePacker::StartPageWidth() const {
    uint32_t width = 1;
    for (const Pending& pending : m_pending) {
        while (pending.startPage && width < pending.image.width + kFramed) width *= 2;
    }
    return std::min(width, kPageSize);
}

// The first shelf of any page of the image's kind with room and height enough
// (images come tallest first within a kind, so a shelf is never lower than
// what it takes), else a new shelf, else a new page.
void ImagePagePacker::Place(const Pending& pending, uint32_t startPageWidth) {
    const RgbaImage& image = pending.image;
    const uint32_t w = image.width + kFramed, h = image.height + kFramed;
    OpenPage* page = nullptr;
    Shelf* shelf = nullptr;
    for (OpenPage& candidate : m_pages) {
        if (candidate.startPage != pending.startPage || candidate.group != pending.group) continue;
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
        OpenNewPage(pending.startPage, pending.group, pending.startPage ? startPageWidth : kPageSize);
        page = &m_pages.back();
        page->shelves.push_back({0, h, 0});
        page->bottom = h;
        shelf = &page->shelves.back();
    }
    CopyInGutter(image, 0, 0, image.width, image.height, &page->image, shelf->used, shelf->top);
    // The region is the image's own rectangle, inside its gutter.
    CTextureRegion& region = *m_game->textureRegions[static_cast<size_t>(pending.region)];
    region.sourceX = static_cast<int16_t>(shelf->used + kImageGutter);
    region.sourceY = static_cast<int16_t>(shelf->top + kImageGutter);
    region.sourceWidth = region.targetWidth = region.boundingWidth = static_cast<int16_t>(image.width);
    region.sourceHeight = region.targetHeight = region.boundingHeight = static_cast<int16_t>(image.height);
    region.page = static_cast<int16_t>(page->pageIndex);
    shelf->used += w;
}

// Whether no later page takes images of the same kind (start page, group).
bool ImagePagePacker::LastOfItsKind(size_t page) const {
    for (size_t later = page + 1; later < m_pages.size(); ++later) {
        if (m_pages[later].startPage == m_pages[page].startPage && m_pages[later].group == m_pages[page].group)
            return false;
    }
    return true;
}

bool ImagePagePacker::Finish() {
    // Start-page images first, then group by group, tallest first within one;
    // equal heights keep the order they were taken in.
    std::stable_sort(m_pending.begin(), m_pending.end(), [](const Pending& a, const Pending& b) {
        if (a.startPage != b.startPage) return a.startPage;
        if (a.group != b.group) return a.group < b.group;
        return a.image.height > b.image.height;
    });
    const uint32_t startPageWidth = StartPageWidth();
    for (const Pending& pending : m_pending) Place(pending, startPageWidth);
    m_pending.clear();
    for (size_t i = 0; i < m_pages.size(); ++i) {
        OpenPage& page = m_pages[i];
        // Start pages and the last page of each group keep only the rows in use.
        const bool trimmed = page.startPage || LastOfItsKind(i);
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
