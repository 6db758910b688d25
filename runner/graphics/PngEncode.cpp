#include "graphics/PngEncode.h"

#include <png.h>

#include <cstdio>
#include <string>

#include "core/Console.h"

bool Png_Encode(const uint8_t* pixels, int32_t width, int32_t height, std::vector<uint8_t>* out) {
    out->clear();
    if (pixels == nullptr || width <= 0 || height <= 0) return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call measures, the second writes.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr)) return false;
    out->resize(size);
    if (!png_image_write_to_memory(&image, out->data(), &size, 0, pixels, 0, nullptr)) {
        out->clear();
        return false;
    }
    out->resize(size);
    return true;
}

bool write_png_file(const char* path, const uint8_t* pixels, int32_t width, int32_t height) {
    std::vector<uint8_t> bytes;
    if (path == nullptr || !Png_Encode(pixels, width, height, &bytes)) return false;
    const std::string temporary = std::string(path) + ".part";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path) != 0) {
        std::remove(temporary.c_str());
        g_NormalConsole->Output("[write_png_file] Error during writing bytes");
        return false;
    }
    return true;
}
