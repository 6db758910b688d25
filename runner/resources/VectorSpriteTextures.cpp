// The textures of vector sprites: gradient lookup textures computed from the
// stops, and bitmap items decoded from their blocks by graphics' decoders.
#include "resources/VectorSprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <zlib.h>

#include "graphics/GifDecode.h"
#include "graphics/JpegDecode.h"
#include "graphics/PngDecode.h"
#include "graphics/Textures.h"
#include "resources/Sprite.h"

namespace {

constexpr int32_t kMaxBitmapEdge = 16384;
// 67,108,864 texels. This bounds the area as well as the edges: 16384 x 4096 just fits, while
// 16384 x 16384 does not.
constexpr int64_t kMaxBitmapTexels = int64_t{1} << 26;
// Both the middle texel of the radial texture and the radius, in texels, at which the gradient
// reaches position 255.
constexpr int32_t kRadialCentre = 31;

enum class VectorImageCodec { Jpeg, Png, Gif };

uint32_t Channel(uint32_t colour, int shift) { return (colour >> shift) & 0xFFu; }

// For formats whose size comes straight from the block: it is checked before Palette or Direct
// allocates, and the area is computed in 64 bits so the product cannot overflow.
bool SizeInReach(int32_t width, int32_t height) {
    return width > 0 && height > 0 && width <= kMaxBitmapEdge && height <= kMaxBitmapEdge &&
           int64_t{width} * height <= kMaxBitmapTexels;
}

uint32_t TexelFromRGBA(const uint8_t* rgba) {
    // Reads bytes in R, G, B, A order: 11 22 33 FF in hex becomes 0xFF112233.
    return (uint32_t{rgba[3]} << 24) | (uint32_t{rgba[0]} << 16) | (uint32_t{rgba[1]} << 8) | rgba[2];
}

bool DecodeImage(VectorImageCodec codec, const uint8_t* data, uint32_t size, DecodedImage* image) {
    switch (codec) {
        case VectorImageCodec::Jpeg: return Jpeg_Decode(data, size, image);
        case VectorImageCodec::Png: return Png_Decode(data, size, image);
        case VectorImageCodec::Gif: return Gif_Decode(data, size, image);
    }
    return false;
}

// The decoded image as 0xAARRGGBB texels; empty when it cannot be decoded.
std::vector<uint32_t> Decode(VectorImageCodec codec, std::span<const uint8_t> data, int32_t* width,
                             int32_t* height) {
    std::vector<uint32_t> texels;
    // The decoders take a 32-bit size, so longer input is refused rather than cut short by the
    // cast.
    if (data.empty() || data.size() > UINT32_MAX) return texels;
    DecodedImage image;
    if (!DecodeImage(codec, data.data(), static_cast<uint32_t>(data.size()), &image) || image.width <= 0 ||
        image.height <= 0) {
        return texels;
    }
    *width = image.width;
    *height = image.height;
    // The decoders' B, G, R, A bytes are 0xAARRGGBB words in memory.
    texels.resize(image.pixels.size() / 4);
    std::memcpy(texels.data(), image.pixels.data(), texels.size() * 4);
    // Callers rely on a non-empty result holding exactly width x height texels, so a pixel buffer
    // of another size counts as a failure.
    if (texels.size() != static_cast<size_t>(*width) * static_cast<size_t>(*height)) texels.clear();
    return texels;
}

int32_t MakeTexture(int32_t width, int32_t height, const uint32_t* texels) {
    // 0xAARRGGBB words in memory are the B, G, R, A bytes the table takes.
    return Texture_CreateFromPixels(width, height, reinterpret_cast<const uint8_t*>(texels));
}

// Inflates a zlib stream into at most `limit` bytes; what came out before an
// error is kept.
std::vector<uint8_t> InflateBounded(std::span<const uint8_t> data, size_t limit) {
    std::vector<uint8_t> out(limit);
    z_stream z{};
    // The limit is tested first, so nothing is initialised, and nothing needs ending, when there
    // is no room for output.
    if (limit == 0 || inflateInit(&z) != Z_OK) return {};
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(std::min<size_t>(data.size(), UINT32_MAX));
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(std::min<size_t>(limit, UINT32_MAX));
    // The result is ignored on purpose: a damaged or overlong stream still yields the bytes
    // written so far.
    inflate(&z, Z_FINISH);
    // avail_out is the room left over: a limit of 100 with 40 left keeps 60 bytes.
    out.resize(limit - z.avail_out);
    inflateEnd(&z);
    return out;
}

std::vector<uint32_t> JpegWithTables(const VectorBitmapBlocks& blocks, int32_t* width, int32_t* height) {
    // With a blob, its bytes go in front of the block's and the two are decoded as one JPEG
    // stream; without one the block must decode alone.
    if (blocks.blob.empty()) return Decode(VectorImageCodec::Jpeg, blocks.block1, width, height);
    std::vector<uint8_t> whole(blocks.blob.begin(), blocks.blob.end());
    whole.insert(whole.end(), blocks.block1.begin(), blocks.block1.end());
    return Decode(VectorImageCodec::Jpeg, whole, width, height);
}

std::vector<uint32_t> JpegWithAlpha(const VectorBitmapBlocks& blocks, int32_t* width, int32_t* height) {
    std::vector<uint32_t> texels = Decode(VectorImageCodec::Jpeg, blocks.block1, width, height);
    // The limit of one byte per texel keeps the loop below in range. If the JPEG fails, the limit
    // is 0 and the result stays empty; if the alpha runs short, the remaining texels keep the
    // alpha they were decoded with.
    const std::vector<uint8_t> alpha = InflateBounded(blocks.block2, texels.size());
    for (size_t i = 0; i < alpha.size(); ++i) texels[i] = (texels[i] & 0x00FFFFFFu) | (uint32_t{alpha[i]} << 24);
    return texels;
}

// Indices in rows padded to 4 bytes; an index past the palette or the block is clear.
std::vector<uint32_t> Palette(const VectorBitmapBlocks& blocks) {
    std::vector<uint32_t> texels(static_cast<size_t>(blocks.width) * static_cast<size_t>(blocks.height), 0);
    // Rounds the width up to a multiple of 4: a width of 5 gives (5 + 3) & ~3 = 8 bytes per row.
    const size_t rowBytes = (static_cast<size_t>(blocks.width) + 3) & ~size_t{3};
    // Four bytes per palette entry; an incomplete entry at the end is not counted.
    const size_t entries = blocks.block3.size() / 4;
    for (int32_t y = 0; y < blocks.height; ++y) {
        for (int32_t x = 0; x < blocks.width; ++x) {
            const size_t at = static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x);
            if (at >= blocks.block1.size()) continue;
            const size_t index = blocks.block1[at];
            if (index < entries) {
                texels[static_cast<size_t>(y) * blocks.width + x] = TexelFromRGBA(blocks.block3.data() + index * 4);
            }
        }
    }
    return texels;
}

std::vector<uint32_t> Direct(const VectorBitmapBlocks& blocks) {
    std::vector<uint32_t> texels(static_cast<size_t>(blocks.width) * static_cast<size_t>(blocks.height), 0);
    // Texels follow one another at 4 bytes each without row padding. Short data leaves the rest at
    // 0, and surplus data is ignored.
    const size_t count = std::min(texels.size(), blocks.block1.size() / 4);
    for (size_t i = 0; i < count; ++i) texels[i] = TexelFromRGBA(blocks.block1.data() + i * 4);
    return texels;
}

void Release(int32_t* texture) {
    // A negative number means no texture. Setting -1 afterwards makes a second release do nothing.
    if (*texture >= 0) Sprite_ReleaseTexture(*texture);
    *texture = -1;
}

}  // namespace

// Finds the two stops around the position and mixes them channel by channel; outside the stops the
// nearest end colour holds. The search expects the stops in rising order of position.
uint32_t VectorGradient_ColourAt(const VectorFill& fill, int32_t position) {
    const std::vector<VectorGradientStop>& stops = fill.stops;
    if (stops.empty()) return 0;
    position = std::clamp(position, 0, 255);
    if (position < stops[0].position) return stops[0].colour;
    size_t at = 1;
    while (at < stops.size() && stops[at].position < position) ++at;
    if (at == stops.size()) return stops.back().colour;
    const VectorGradientStop& previous = stops[at - 1];
    const VectorGradientStop& stop = stops[at];
    // Two stops at one position would make the division below divide by zero; the earlier stop's
    // colour is used.
    if (stop.position == previous.position) return previous.colour;
    // The weight of the later stop, from 0 to 256. Between stops at 0 and 255, position 128 gives
    // 32768 / 255 = 128, and position 255 gives 256, which is exactly the later stop's colour.
    const int64_t t = ((int64_t{position} - previous.position) * 256) / (int64_t{stop.position} - previous.position);
    uint32_t colour = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Each product is rounded down separately, so mixing 255 with 255 at t = 128 gives 127 +
        // 127 = 254.
        const int64_t mixed = ((int64_t{Channel(stop.colour, shift)} * t) >> 8) +
                              ((int64_t{Channel(previous.colour, shift)} * (256 - t)) >> 8);
        colour |= (static_cast<uint32_t>(mixed) & 0xFFu) << shift;
    }
    return colour;
}

// An unknown gradient type returns no texels and leaves the size unset, so callers must test for
// an empty result before using the size.
std::vector<uint32_t> VectorGradient_Texels(const VectorFill& fill, int32_t* width, int32_t* height) {
    std::vector<uint32_t> texels;
    if (fill.gradientType == kVectorGradientLinear) {
        *width = kVectorLinearTextureWidth;
        *height = 1;
        // One texel per gradient position, so the index is passed on directly.
        for (int32_t i = 0; i < kVectorLinearTextureWidth; ++i) texels.push_back(VectorGradient_ColourAt(fill, i));
    } else if (fill.gradientType == kVectorGradientRadial) {
        *width = kVectorRadialTextureEdge;
        *height = kVectorRadialTextureEdge;
        for (int32_t y = 0; y < kVectorRadialTextureEdge; ++y) {
            for (int32_t x = 0; x < kVectorRadialTextureEdge; ++x) {
                const auto dx = static_cast<float>(x - kRadialCentre), dy = static_cast<float>(y - kRadialCentre);
                const float radius = std::sqrt(dx * dx + dy * dy);
                // A radius of 31 gives position 255. Corners lie farther out: x = 0, y = 0 has
                // radius 43.8 and position 360, which VectorGradient_ColourAt clamps to 255.
                const float position = radius / static_cast<float>(kRadialCentre) * 255.0f;
                texels.push_back(VectorGradient_ColourAt(fill, static_cast<int32_t>(position)));
            }
        }
    }
    return texels;
}

std::vector<uint32_t> VectorBitmap_Texels(const VectorBitmapBlocks& blocks, int32_t* width, int32_t* height) {
    *width = blocks.width;
    *height = blocks.height;
    // The block's own size, stored above, is what formats 5 to 9 use; for the image formats Decode
    // replaces it with the size of the decoded picture.
    switch (blocks.format) {
        case 0: return JpegWithTables(blocks, width, height);
        case 1: return Decode(VectorImageCodec::Jpeg, blocks.block1, width, height);
        case 2: return JpegWithAlpha(blocks, width, height);
        case 3: return Decode(VectorImageCodec::Png, blocks.block1, width, height);
        case 4: return Decode(VectorImageCodec::Gif, blocks.block1, width, height);
        case 5:
        case 8: return SizeInReach(blocks.width, blocks.height) ? Palette(blocks) : std::vector<uint32_t>{};
        case 6:
        case 7:
        case 9: return SizeInReach(blocks.width, blocks.height) ? Direct(blocks) : std::vector<uint32_t>{};
        default: return {};
    }
}

void VectorData_MakeTextures(VectorData& data, const VectorStreamParts& parts) {
    for (VectorItem& item : data.items) {
        for (VectorStyle& style : item.shape.styles) {
            for (VectorFill& fill : style.fills) {
                // Only gradient fills own a texture. Bitmap fills refer to an item by number and
                // look its texture up when drawn, so the bitmaps can be made afterwards.
                if (fill.kind != kVectorFillGradient) continue;
                int32_t width = 0, height = 0;
                const std::vector<uint32_t> texels = VectorGradient_Texels(fill, &width, &height);
                if (!texels.empty()) fill.texture = MakeTexture(width, height, texels.data());
            }
        }
    }
    for (const VectorBitmapBlocks& blocks : parts.bitmaps) {
        if (blocks.item < 0 || static_cast<size_t>(blocks.item) >= data.items.size()) continue;
        VectorBitmap& bitmap = data.items[static_cast<size_t>(blocks.item)].bitmap;
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> texels = VectorBitmap_Texels(blocks, &width, &height);
        // A bitmap that cannot be decoded is passed over and the others still load; its item keeps
        // its earlier texture number and size.
        if (texels.empty()) continue;
        bitmap.texture = MakeTexture(width, height, texels.data());
        bitmap.width = width;
        bitmap.height = height;
    }
}

// Releases what VectorData_MakeTextures created, for bitmaps and gradients alike. Entries that
// never got a texture are expected to hold a negative number, which Release skips.
void VectorData_ReleaseTextures(VectorData& data) {
    for (VectorItem& item : data.items) {
        Release(&item.bitmap.texture);
        for (VectorStyle& style : item.shape.styles) {
            for (VectorFill& fill : style.fills) Release(&fill.texture);
        }
    }
}
