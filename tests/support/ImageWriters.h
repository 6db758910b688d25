// Small images written by our own code for the decoder tests and fuzz seeds:
// JPEG through libjpeg, GIF through giflib, PNG of any colour type and bit
// depth through libpng; all in memory.
#pragma once

#include <cstdint>
#include <cstdio>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace image_writers {

using Bytes = std::vector<uint8_t>;

// `components` 1 (grey) or 3 (R, G, B); samples row by row.
inline Bytes WriteJpeg(const Bytes& samples, int width, int height, int components, int quality = 95) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(samples.data() + static_cast<size_t>(info.next_scanline) * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes bytes(out, out + outSize);
    std::free(out);
    return bytes;
}

// Four samples a pixel (C, M, Y, K as stored in the file), written as a CMYK
// JPEG with Adobe's marker (which tells readers the inks are stored inverted)
// or without it.
inline Bytes WriteCmykJpeg(const Bytes& samples, int width, int height, bool adobeMarker) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    info.write_Adobe_marker = adobeMarker ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(samples.data() + static_cast<size_t>(info.next_scanline) * width * 4);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes bytes(out, out + outSize);
    std::free(out);
    return bytes;
}

struct GifImage {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<GifColorType> localColours;  // empty: the global map
    Bytes indices;                           // width * height
    int transparentIndex = -1;
};

inline int AppendToBytes(GifFileType* file, const GifByteType* data, int length) {
    auto* bytes = static_cast<Bytes*>(file->UserData);
    bytes->insert(bytes->end(), data, data + length);
    return length;
}

// Colour maps must hold a power of two of entries.
inline Bytes WriteGif(int screenWidth, int screenHeight, const std::vector<GifColorType>& globalColours,
                      const std::vector<GifImage>& images) {
    Bytes bytes;
    int error = 0;
    GifFileType* file = EGifOpen(&bytes, &AppendToBytes, &error);
    EGifSetGifVersion(file, true);
    ColorMapObject* global = globalColours.empty()
                                 ? nullptr
                                 : GifMakeMapObject(static_cast<int>(globalColours.size()), globalColours.data());
    EGifPutScreenDesc(file, screenWidth, screenHeight, 8, 0, global);
    for (const GifImage& image : images) {
        if (image.transparentIndex >= 0) {
            GraphicsControlBlock control{};
            control.TransparentColor = image.transparentIndex;
            control.DisposalMode = DISPOSAL_UNSPECIFIED;
            GifByteType block[4];
            const size_t length = EGifGCBToExtension(&control, block);
            EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), block);
        }
        ColorMapObject* local = image.localColours.empty()
                                    ? nullptr
                                    : GifMakeMapObject(static_cast<int>(image.localColours.size()),
                                                       image.localColours.data());
        EGifPutImageDesc(file, image.left, image.top, image.width, image.height, false, local);
        for (int y = 0; y < image.height; ++y) {
            EGifPutLine(file, const_cast<GifPixelType*>(image.indices.data() + static_cast<size_t>(y) * image.width),
                        image.width);
        }
        GifFreeMapObject(local);
    }
    EGifCloseFile(file, &error);
    GifFreeMapObject(global);
    return bytes;
}

struct PngSpec {
    int width = 1, height = 1;
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    std::vector<png_color> palette;
    Bytes paletteAlpha;  // tRNS entries of a palette image
    Bytes rows;          // packed rows as the colour type and depth lay them out
    // The tRNS colour of an RGB or grey image (grey: the red field), when set.
    bool transparentColour = false;
    png_color_16 transparent{};
};

inline void AppendPng(png_structp png, png_bytep data, png_size_t length) {
    auto* bytes = static_cast<Bytes*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}
inline void FlushNothing(png_structp) {}

inline Bytes WritePng(const PngSpec& spec) {
    Bytes bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &bytes, &AppendPng, &FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(spec.width), static_cast<png_uint_32>(spec.height),
                 spec.bitDepth, spec.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty()) png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    if (!spec.paletteAlpha.empty()) {
        png_set_tRNS(png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()), nullptr);
    }
    if (spec.transparentColour) png_set_tRNS(png, info, nullptr, 0, &spec.transparent);
    png_write_info(png, info);
    const size_t rowBytes = spec.rows.size() / static_cast<size_t>(spec.height);
    for (int y = 0; y < spec.height; ++y) {
        png_write_row(png, spec.rows.data() + static_cast<size_t>(y) * rowBytes);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

}  // namespace image_writers
