#include "graphics/PngDecode.h"

#include <png.h>

#include <cstring>

#include "core/LittleEndian.h"

namespace {

constexpr uint32_t kMaxDecodedEdge = 16384;
constexpr uint32_t kRawHeaderBytes = 16;

uint8_t Expand4(uint32_t nibble) { return static_cast<uint8_t>(nibble * 17); }

}  // namespace

bool Png_Decode(const uint8_t* data, uint32_t size, DecodedImage* out) {
    out->pixels.clear();
    if (data == nullptr || size < 8) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return false;
    if (image.width == 0 || image.height == 0 || image.width > kMaxDecodedEdge || image.height > kMaxDecodedEdge) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_BGRA;
    out->width = static_cast<int32_t>(image.width);
    out->height = static_cast<int32_t>(image.height);
    out->pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out->pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        out->pixels.clear();
        return false;
    }
    return true;
}

bool RawPage_Is(const uint8_t* data, uint32_t size) {
    return data != nullptr && size >= 4 && std::memcmp(data, "RAW ", 4) == 0;
}

bool RawPage_Decode(const uint8_t* data, uint32_t size, DecodedImage* out) {
    out->pixels.clear();
    if (!RawPage_Is(data, size) || size < kRawHeaderBytes) return false;
    const uint32_t width = static_cast<uint32_t>(LoadLittleEndian(data + 4, 4));
    const uint32_t height = static_cast<uint32_t>(LoadLittleEndian(data + 8, 4));
    const uint32_t kind = static_cast<uint32_t>(LoadLittleEndian(data + 12, 4));
    if (width == 0 || height == 0 || width > kMaxDecodedEdge || height > kMaxDecodedEdge || kind > 1) return false;
    const uint64_t texels = uint64_t{width} * height;
    const uint64_t texelBytes = kind == 0 ? 4 : 2;
    if (texels * texelBytes > size - kRawHeaderBytes) return false;
    out->width = static_cast<int32_t>(width);
    out->height = static_cast<int32_t>(height);
    out->pixels.resize(texels * 4);
    const uint8_t* in = data + kRawHeaderBytes;
    uint8_t* px = out->pixels.data();
    for (uint64_t i = 0; i < texels; ++i, px += 4) {
        if (kind == 0) {
            // R, G, B, A becomes B, G, R, A.
            px[0] = in[i * 4 + 2];
            px[1] = in[i * 4 + 1];
            px[2] = in[i * 4 + 0];
            px[3] = in[i * 4 + 3];
        } else {
            const uint32_t t = static_cast<uint32_t>(LoadLittleEndian(in + i * 2, 2));
            // Stored low field first: alpha, red, green, blue.
            px[0] = Expand4((t >> 12) & 0xF);
            px[1] = Expand4((t >> 8) & 0xF);
            px[2] = Expand4((t >> 4) & 0xF);
            px[3] = Expand4(t & 0xF);
        }
    }
    return true;
}
