// An image of 8-bit R, G, B, A pixels (straight alpha, rows top first), and the
// few drawing steps the placeholders need.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace media {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4

    RgbaImage() = default;
    RgbaImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}

    Rgba At(int x, int y) const;
    void Set(int x, int y, Rgba colour);                  // ignored outside the image
    void Blend(int x, int y, Rgba colour, uint8_t cover);  // `colour` over the pixel at `cover`/255
    void Fill(Rgba colour);
    void Outline(Rgba colour);                            // the one-pixel border
};

// Writes the image as an RGBA PNG through a temporary file beside `path`.
bool RgbaImage_WritePng(const RgbaImage& image, const std::string& path, std::string* error);

// Reads an RGBA PNG (tests and checks). False when it is not one.
bool RgbaImage_ReadPng(const std::string& path, RgbaImage* image);

}  // namespace media
