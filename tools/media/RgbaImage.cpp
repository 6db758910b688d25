/*
 * Keeps pixels as four bytes each, row after row, and moves whole images to and from PNG files.
 * Fill and Outline draw through Set, which drops points outside the image, so they need no checks
 * of their own. Blend clips the same way, which lets text run over an edge.
 */
#include "media/RgbaImage.h"

#include "media/WholeFile.h"
#include "graphics/PngDecode.h"
#include "graphics/PngEncode.h"

namespace media {

// Unlike Set and Blend, this doesn't check the range: x and y must lie inside the image.
Rgba RgbaImage::At(int x, int y) const {
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
}

void RgbaImage::Set(int x, int y, Rgba colour) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = colour.a;
}

void RgbaImage::Blend(int x, int y, Rgba colour, uint8_t cover) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    // Coverage and the colour's own alpha combine into one weight of 0 to 255. At weight 128,
    // white over black gives 128; at 0 the pixel stays as it was.
    const int c = cover * colour.a / 255;
    p[0] = static_cast<uint8_t>((colour.r * c + p[0] * (255 - c)) / 255);
    p[1] = static_cast<uint8_t>((colour.g * c + p[1] * (255 - c)) / 255);
    p[2] = static_cast<uint8_t>((colour.b * c + p[2] * (255 - c)) / 255);
    // An opaque pixel stays opaque: at weight 128 the sum is 128 + 127 = 255.
    p[3] = static_cast<uint8_t>(c + p[3] * (255 - c) / 255);
}

void RgbaImage::Fill(Rgba colour) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) Set(x, y, colour);
    }
}

// In an image with no rows or columns the far edge is at -1, which Set ignores.
void RgbaImage::Outline(Rgba colour) {
    for (int x = 0; x < width; ++x) {
        Set(x, 0, colour);
        Set(x, height - 1, colour);
    }
    for (int y = 0; y < height; ++y) {
        Set(0, y, colour);
        Set(width - 1, y, colour);
    }
}

bool RgbaImage_WritePng(const RgbaImage& image, const std::string& path, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!Png_Encode(image.pixels.data(), image.width, image.height, &bytes)) {
        *error = "cannot encode \"" + path + "\" as PNG";
        return false;
    }
    return WholeFile_Write(path, bytes, error);
}

// The target image is replaced only after decoding succeeds, so a failed read leaves it as it was.
bool RgbaImage_ReadPng(const std::string& path, RgbaImage* image) {
    std::vector<uint8_t> bytes;
    if (!WholeFile_Read(path, &bytes)) return false;
    DecodedImage decoded;
    if (!Png_Decode(bytes.data(), static_cast<uint32_t>(bytes.size()), &decoded)) return false;
    *image = RgbaImage(decoded.width, decoded.height);
    // The decoder gives B, G, R, A.
    for (size_t i = 0; i + 3 < decoded.pixels.size(); i += 4) {
        image->pixels[i] = decoded.pixels[i + 2];
        image->pixels[i + 1] = decoded.pixels[i + 1];
        image->pixels[i + 2] = decoded.pixels[i];
        image->pixels[i + 3] = decoded.pixels[i + 3];
    }
    return true;
}

}  // namespace media
