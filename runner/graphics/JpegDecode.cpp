#include "graphics/JpegDecode.h"

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Console.h"
#include "graphics/JpegLibrary.h"

namespace {

constexpr uint32_t kMaxDecodedEdge = 16384;
// Images are bounded by what a texture can hold.
constexpr uint64_t kMaxDecodedPixels = uint64_t{4096} * 4096;

// The library's standard messages, except that an error returns to the decoder
// instead of ending the process.
struct ReturningErrors {
    jpeg_error_mgr base;
    jmp_buf back;
};

[[noreturn]] void ReturnOnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ReturningErrors*>(info->err)->back, 1);
}

// Warnings are counted by the library (a stream that ends early is one);
// nothing is printed.
void CountOnly(j_common_ptr info, int level) {
    if (level < 0) ++info->err->num_warnings;
}
void PrintNothing(j_common_ptr) {}

// Four components are CMYK (YCCK is turned into CMYK by the library). Files
// with Adobe's marker store the inks inverted (0 is full ink), as Adobe's own
// programs write them; others store them plainly. Either way the pixel is the
// colour on paper, opaque.
uint32_t PixelFromCmyk(const JSAMPLE* s, bool inverted) {
    uint32_t rgb[3];
    for (int channel = 0; channel < 3; ++channel) {
        const uint32_t ink = inverted ? s[channel] : 255u - s[channel];
        const uint32_t key = inverted ? s[3] : 255u - s[3];
        rgb[channel] = (ink * key + 127) / 255;
    }
    return 0xFF000000u | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
}

uint32_t PixelFromScanline(const JSAMPLE* s, int components, bool adobeInverted) {
    switch (components) {
        case 1: return 0xFF000000u | uint32_t{s[0]} << 16 | uint32_t{s[0]} << 8 | s[0];
        case 3: return 0xFF000000u | uint32_t{s[0]} << 16 | uint32_t{s[1]} << 8 | s[2];
        case 4: return PixelFromCmyk(s, adobeInverted);
        default: return 0;
    }
}

void StoreWord(uint8_t* at, uint32_t word) {
    at[0] = static_cast<uint8_t>(word);
    at[1] = static_cast<uint8_t>(word >> 8);
    at[2] = static_cast<uint8_t>(word >> 16);
    at[3] = static_cast<uint8_t>(word >> 24);
}

// Runs the decode; false on any error or warning. Kept apart from the setjmp
// frame so that no object with a destructor lives across the jump.
bool ReadImage(const JpegLibrary& jpeg, jpeg_decompress_struct& info, std::vector<JSAMPLE>& row, DecodedImage* out) {
    int header = JPEG_HEADER_TABLES_ONLY;
    while (header == JPEG_HEADER_TABLES_ONLY) header = jpeg.jpeg_read_header(&info, FALSE);
    if (header != JPEG_HEADER_OK) return false;
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > kMaxDecodedEdge ||
        info.image_height > kMaxDecodedEdge || uint64_t{info.image_width} * info.image_height > kMaxDecodedPixels) {
        return false;
    }
    jpeg.jpeg_start_decompress(&info);
    const uint32_t width = info.output_width, height = info.output_height;
    const int components = info.output_components;
    const bool adobeInverted = info.saw_Adobe_marker != 0;
    row.assign(static_cast<size_t>(width) * static_cast<size_t>(components), 0);
    out->width = static_cast<int32_t>(width);
    out->height = static_cast<int32_t>(height);
    out->pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    while (info.output_scanline < height) {
        const uint32_t y = info.output_scanline;
        JSAMPROW rows[1] = {row.data()};
        if (jpeg.jpeg_read_scanlines(&info, rows, 1) != 1) return false;
        uint8_t* target = out->pixels.data() + static_cast<size_t>(y) * width * 4;
        for (uint32_t x = 0; x < width; ++x) {
            const JSAMPLE* samples = row.data() + static_cast<size_t>(x) * components;
            StoreWord(target + x * 4, PixelFromScanline(samples, components, adobeInverted));
        }
    }
    jpeg.jpeg_finish_decompress(&info);
    return info.err->num_warnings == 0;
}

// The decode in the library's error frame.
bool DecodeWith(const JpegLibrary& jpeg, const uint8_t* data, uint32_t size, DecodedImage* out) {
    jpeg_decompress_struct info{};
    ReturningErrors errors{};
    info.err = jpeg.jpeg_std_error(&errors.base);
    errors.base.error_exit = &ReturnOnError;
    errors.base.emit_message = &CountOnly;
    errors.base.output_message = &PrintNothing;
    std::vector<JSAMPLE> row;
    bool decoded = false;
    if (setjmp(errors.back) == 0) {
        jpeg.jpeg_CreateDecompress(&info, JPEG_LIB_VERSION, sizeof info);
        // The library's memory source ends a short stream with a warning, which
        // the decode counts as a failure.
        jpeg.jpeg_mem_src(&info, data, size);
        decoded = ReadImage(jpeg, info, row, out);
    }
    jpeg.jpeg_destroy_decompress(&info);
    if (!decoded) out->pixels.clear();
    return decoded;
}

}  // namespace

bool Jpeg_Is(const uint8_t* data, uint32_t size) {
    return data != nullptr && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool Jpeg_Decode(const uint8_t* data, uint32_t size, DecodedImage* out) {
    out->pixels.clear();
    if (data == nullptr || size == 0) return false;
    std::string why;
    const JpegLibrary* library = JpegLibrary_Get(&why);
    if (library == nullptr) {
        g_NormalConsole->Output("Unable to decode a JPEG image: %s\n", why.c_str());
        return false;
    }
    return DecodeWith(*library, data, size, out);
}
