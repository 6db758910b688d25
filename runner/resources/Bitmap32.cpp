/*
 * Builds and edits pixel images in main memory before they become textures. The makers fill a word
 * list and pass it through FromWords, which is where a bitmap becomes valid, so a failed check
 * anywhere yields an invalid one. The editing methods then change the words in place. Order
 * matters for transparency: the colour key must clear pixels first, because bleeding and softening
 * both start from pixels whose alpha is 0.
 */
#include "resources/Bitmap32.h"

#include <algorithm>
#include <cstddef>
#include <cmath>

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;
// Alpha taken from a pixel for each transparent neighbour it has.
constexpr uint32_t kSoftenStep = 32u;

uint32_t AlphaOf(uint32_t word) { return word >> 24; }

// A game colour 0xBBGGRR as an opaque pixel word 0xFFRRGGBB.
uint32_t PixelFromColour(uint32_t colour) {
    // Red and blue trade places: game colour 0x0000FF (red) becomes the word 0xFFFF0000.
    const uint32_t red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
    return kOpaque | red << 16 | green << 8 | blue;
}

// Per channel round(c1 (1 - t) + c2 t), ties to even; the result is a game colour.
uint32_t MixColours(uint32_t colour1, uint32_t colour2, double t) {
    uint32_t mixed = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double a = (colour1 >> shift) & 0xFF, b = (colour2 >> shift) & 0xFF;
        // Halfway between 0 and 255 is 127.5, which rounds to 128; halfway between 0 and 5 is 2.5,
        // which rounds to 2.
        const double channel = std::clamp(std::nearbyint(a * (1.0 - t) + b * t), 0.0, 255.0);
        mixed |= static_cast<uint32_t>(channel) << shift;
    }
    return mixed;
}

// Halves of small edges stay above 0, so 1-pixel gradients divide safely.
double Half(int32_t edge) { return std::max(edge / 2.0, 0.5); }

void FillEllipses(CBitmap32& image, uint32_t colour1, uint32_t colour2) {
    const int32_t w = image.Width(), h = image.Height();
    // The shorter edge sets the number of rings, so the inner ellipses keep a positive radius on
    // both axes.
    const double half = Half(std::min(w, h));
    std::fill(image.Words().begin(), image.Words().end(), PixelFromColour(colour1));
    // Paints from the outside in, each smaller ellipse over the last. With a shorter edge of 8,
    // half is 4 and the blend factors are 0, 0.25, 0.5 and 0.75, so the centre comes near colour 2
    // without reaching it. The corners keep colour 1 from the fill above.
    for (int32_t k = 0; k < half; ++k) {
        const uint32_t pixel = PixelFromColour(MixColours(colour1, colour2, k / half));
        const double rx = (w - 2.0 * k) / 2.0, ry = (h - 2.0 * k) / 2.0;
        for (int32_t y = k; y < h - k; ++y) {
            const double dy = (y - h / 2.0) / ry;
            for (int32_t x = k; x < w - k; ++x) {
                const double dx = (x - w / 2.0) / rx;
                if (dx * dx + dy * dy <= 1.0) image.Words()[static_cast<size_t>(y) * w + x] = pixel;
            }
        }
    }
}

// The blend factor of pixel (x, y) for the kinds that have one formula.
double GradientFactor(int32_t kind, int32_t x, int32_t y, int32_t w, int32_t h) {
    // Kind 3 and kinds outside 0 to 5 are dealt with by Gradient before this is called, so the
    // default case stands for kind 5.
    switch (kind) {
        // Divides by the width, not width - 1: four columns get 0, 0.25, 0.5 and 0.75.
        case 0: return static_cast<double>(x) / w;
        case 1: return static_cast<double>(y) / h;
        // Distance to the nearest edge over half the shorter edge: in a 5 x 5 image the centre
        // pixel gets 2 / 2.5 = 0.8.
        case 2: return std::min({x, w - 1 - x, y, h - 1 - y}) / Half(std::min(w, h));
        case 4: return std::min(x, w - 1 - x) / Half(w);
        default: return std::min(y, h - 1 - y) / Half(h);
    }
}

constexpr size_t kBmpHeaderBytes = 54;  // file header and the 40-byte information header
constexpr uint32_t kBmpInfoBytes = 40;

uint32_t Read32(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }
uint32_t Read16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }

// One pixel of a BMP row as an opaque word; false when an index names no palette entry.
bool BmpPixel(const uint8_t* data, size_t paletteEnd, const uint8_t* row, int32_t x, uint32_t bits, uint32_t* word) {
    if (bits == 8) {
        // Palette entries are four bytes each and are read from directly behind the 54 header
        // bytes. Index 255 starts at 1074 and ends at 1078.
        const size_t entry = kBmpHeaderBytes + size_t{row[x]} * 4;
        // The palette must end before the pixel data starts, so a short palette makes the higher
        // indices fail here instead of reading pixels as colours.
        if (entry + 4 > paletteEnd) return false;
        const uint8_t* p = data + entry;
        *word = kOpaque | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
        return true;
    }
    // In 32-bit files the fourth byte is skipped, so their alpha is not used.
    const uint8_t* p = row + static_cast<size_t>(x) * (bits / 8);
    *word = kOpaque | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    return true;
}

}  // namespace

CBitmap32 CBitmap32::FromBmp(const uint8_t* data, size_t size) {
    // The size test comes first because the header reads below reach up to byte 33 without checks
    // of their own.
    if (data == nullptr || size < kBmpHeaderBytes || data[0] != 'B' || data[1] != 'M') return {};
    const uint32_t pixelOffset = Read32(data + 10);
    const uint32_t infoBytes = Read32(data + 14);
    const auto width = static_cast<int32_t>(Read32(data + 18));
    const auto height = static_cast<int32_t>(Read32(data + 22));
    const uint32_t bits = Read16(data + 28);
    const uint32_t compression = Read32(data + 30);
    if (infoBytes < kBmpInfoBytes || compression != 0 || (bits != 8 && bits != 24 && bits != 32)) return {};
    // Sizes were read as signed, so a negative height, which BMP uses for rows stored top first,
    // is refused here. The upper limit also keeps the products below small.
    if (width < 1 || height < 1 || width > 16384 || height > 16384) return {};
    // BMP rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 9 bytes and take 12.
    const uint64_t stride = (uint64_t{static_cast<uint32_t>(width)} * bits + 31) / 32 * 4;
    // The offset is compared with the size before it is subtracted, since the unsigned difference
    // would otherwise wrap to a huge number and let the row check pass.
    if (pixelOffset < kBmpHeaderBytes || pixelOffset > size || stride * static_cast<uint32_t>(height) > size - pixelOffset) {
        return {};
    }
    std::vector<uint32_t> words(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) {
        // The file's first row is the image's bottom row.
        const uint8_t* row = data + pixelOffset + stride * static_cast<uint32_t>(height - 1 - y);
        for (int32_t x = 0; x < width; ++x) {
            // One bad palette index rejects the whole image, not just its pixel.
            if (!BmpPixel(data, pixelOffset, row, x, bits, &words[static_cast<size_t>(y) * width + x])) return {};
        }
    }
    return FromWords(std::move(words), width, height);
}

CBitmap32 CBitmap32::FromWords(std::vector<uint32_t> words, int32_t width, int32_t height) {
    CBitmap32 bitmap;
    // The word count must match the size exactly, because Index and the loops rely on width x
    // height words without checking again.
    if (width < 1 || height < 1 || words.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        return bitmap;
    }
    bitmap.m_valid = true;
    bitmap.m_width = width;
    bitmap.m_height = height;
    bitmap.m_words = std::move(words);
    return bitmap;
}

CBitmap32 CBitmap32::FromBgra(const uint8_t* pixels, int32_t width, int32_t height, bool removeBackground, bool smooth,
                              bool keepAlpha) {
    if (pixels == nullptr || width < 1 || height < 1) return {};
    std::vector<uint32_t> words(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < words.size(); ++i) {
        const uint8_t* p = pixels + i * 4;
        const uint32_t alpha = keepAlpha ? p[3] : 0xFFu;
        words[i] = alpha << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    }
    CBitmap32 bitmap = FromWords(std::move(words), width, height);
    // The colour key applies whether or not the alpha was kept. Softening comes after it because
    // it works outwards from the pixels the key has cleared.
    if (removeBackground) {
        bitmap.RemoveBackground();
        if (smooth) bitmap.SoftenEdges();
    }
    return bitmap;
}

CBitmap32 CBitmap32::SubRectangle(const CBitmap32& source, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!source.m_valid || x < 0 || y < 0 || width < 1 || height < 1) return {};
    // Added in 64 bits, so a large x plus a large width cannot overflow and slip past the check.
    if (int64_t{x} + width > source.m_width || int64_t{y} + height > source.m_height) return {};
    std::vector<uint32_t> words(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t row = 0; row < height; ++row) {
        const auto first = source.m_words.begin() + static_cast<ptrdiff_t>(source.Index(x, y + row));
        std::copy(first, first + width, words.begin() + static_cast<ptrdiff_t>(row) * width);
    }
    return FromWords(std::move(words), width, height);
}

CBitmap32 CBitmap32::Solid(int32_t width, int32_t height, uint32_t colour) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    return FromWords(std::vector<uint32_t>(static_cast<size_t>(width) * height, PixelFromColour(colour)), width, height);
}

CBitmap32 CBitmap32::Gradient(int32_t width, int32_t height, uint32_t colour1, uint32_t colour2, int32_t kind) {
    CBitmap32 image = Solid(width, height, 0);
    // Read back from the image, because Solid raises sizes below 1 to 1.
    const int32_t w = image.m_width, h = image.m_height;
    if (kind == 3) {
        FillEllipses(image, colour1, colour2);
        return image;
    }
    if (kind < 0 || kind > 5) return image;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            image.m_words[image.Index(x, y)] =
                PixelFromColour(MixColours(colour1, colour2, GradientFactor(kind, x, y, w, h)));
        }
    }
    return image;
}

void CBitmap32::Resize(int32_t width, int32_t height) {
    if (!m_valid || width < 1 || height < 1 || (width == m_width && height == m_height)) return;
    std::vector<uint32_t> words(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int32_t y = 0; y < height; ++y) {
        // Rounds down to a source row: going from 4 rows to 2 picks rows 0 and 2, going from 2 to
        // 4 picks 0, 0, 1, 1. The product is 64-bit so that it cannot overflow.
        const auto sy = static_cast<int32_t>(int64_t{m_height} * y / height);
        for (int32_t x = 0; x < width; ++x) {
            const auto sx = static_cast<int32_t>(int64_t{m_width} * x / width);
            words[static_cast<size_t>(y) * width + x] = m_words[Index(sx, sy)];
        }
    }
    // The size members change only now, since Index used the old width while the source pixels
    // were read.
    m_words = std::move(words);
    m_width = width;
    m_height = height;
}

void CBitmap32::RemoveBackground() {
    if (!m_valid) return;
    // Only the colour is compared, so pixels of the key colour are cleared whatever alpha they
    // had.
    const uint32_t key = At(0, m_height - 1) & kBitmapColourMask;
    for (uint32_t& word : m_words) {
        // Alpha drops to 0 but the colour stays until BleedColours replaces it.
        if ((word & kBitmapColourMask) == key) word &= kBitmapColourMask;
    }
    BleedColours();
}

void CBitmap32::BleedColours() {
    if (!m_valid) return;
    const int32_t offsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (int32_t y = 0; y < m_height; ++y) {
        for (int32_t x = 0; x < m_width; ++x) {
            uint32_t& word = m_words[Index(x, y)];
            if (AlphaOf(word) != 0) continue;
            for (const auto& offset : offsets) {
                const int32_t nx = x + offset[0], ny = y + offset[1];
                if (nx < 0 || ny < 0 || nx >= m_width || ny >= m_height) continue;
                const uint32_t neighbour = m_words[Index(nx, ny)];
                if (AlphaOf(neighbour) == 0) continue;
                // Alpha stays 0, so a pixel filled here is not taken as a source by later ones and
                // the colour spreads one pixel at most.
                word = (word & kBitmapAlphaMask) | (neighbour & kBitmapColourMask);
                break;
            }
        }
    }
}

void CBitmap32::SoftenEdges() {
    if (!m_valid) return;
    for (int32_t y = 0; y < m_height; ++y) {
        for (int32_t x = 0; x < m_width; ++x) {
            if (AlphaOf(m_words[Index(x, y)]) != 0) continue;
            for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, m_height - 1); ++ny) {
                for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, m_width - 1); ++nx) {
                    uint32_t& neighbour = m_words[Index(nx, ny)];
                    const uint32_t alpha = AlphaOf(neighbour);
                    // A pixel beside a straight edge touches three transparent ones and falls from
                    // 255 to 159. Seven bring it to 31, where it stays, as less than a full step
                    // is not taken. Starting from a multiple of 32 it can reach 0, and if the scan
                    // has yet to visit it, it then softens its own neighbours.
                    if (alpha >= kSoftenStep) neighbour = (alpha - kSoftenStep) << 24 | (neighbour & kBitmapColourMask);
                }
            }
        }
    }
}

void CBitmap32::AlphaFromMask(const CBitmap32& mask) {
    if (!m_valid || !mask.m_valid) return;
    // Only the shared top-left area changes; pixels beyond the mask keep their alpha.
    const int32_t w = std::min(m_width, mask.m_width), h = std::min(m_height, mask.m_height);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t m = mask.At(x, y);
            // The mask's own alpha is ignored. A mask colour of 255, 128, 0 gives 383 / 3 = 127,
            // which lowers an alpha of 255 to 127 but leaves 100 alone.
            const uint32_t level = (((m >> 16) & 0xFF) + ((m >> 8) & 0xFF) + (m & 0xFF)) / 3;
            uint32_t& word = m_words[Index(x, y)];
            word = std::min(AlphaOf(word), level) << 24 | (word & kBitmapColourMask);
        }
    }
}

BitmapBox CBitmap32::BoundingBox() const {
    if (!m_valid || m_words.empty()) return {};
    // Starts inside out so that the first visible pixel sets all four sides. Right and bottom are
    // inclusive: a lone pixel at (3, 2) gives 3, 2, 3, 2.
    BitmapBox box{m_width - 1, m_height - 1, 0, 0};
    for (int32_t y = 0; y < m_height; ++y) {
        for (int32_t x = 0; x < m_width; ++x) {
            if (AlphaOf(m_words[Index(x, y)]) == 0) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

std::vector<uint8_t> CBitmap32::ToRgba() const {
    std::vector<uint8_t> bytes;
    if (!m_valid) return bytes;
    bytes.resize(m_words.size() * 4);
    for (size_t i = 0; i < m_words.size(); ++i) {
        const uint32_t word = m_words[i];
        // Shifts make the byte order independent of the machine: 0x80112233 becomes 11, 22, 33, 80
        // in hexadecimal.
        bytes[i * 4 + 0] = static_cast<uint8_t>(word >> 16);
        bytes[i * 4 + 1] = static_cast<uint8_t>(word >> 8);
        bytes[i * 4 + 2] = static_cast<uint8_t>(word);
        bytes[i * 4 + 3] = static_cast<uint8_t>(word >> 24);
    }
    return bytes;
}
