/*
 * Turns PNG files and raw pages held in memory into 32-bit B, G, R, A pixels, and reads a page
 * image's size without decoding it. The PNG entry points check the signature, set an error return
 * with setjmp and hand the rest to a helper, which libpng errors leave by a jump. Both helpers use
 * the same transforms, so whole and banded decodes give the same pixel layout. The size reader
 * walks the chunk structure itself and needs no libpng decoder state.
 */
#include "graphics/PngDecode.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "core/Console.h"
#include "core/LittleEndian.h"

namespace {

// At this bound an image takes 16384 * 16384 * 4 = 1073741824 bytes, so pixel sizes still fit in
// 32 bits.
constexpr uint32_t kMaxDecodedEdge = 16384;
constexpr uint32_t kRawHeaderBytes = 16;

// Multiplying by 17 repeats the nibble in both halves of the byte, so 0 stays 0, 8 becomes 136 and
// 15 becomes 255.
uint8_t Expand4(uint32_t nibble) { return static_cast<uint8_t>(nibble * 17); }

}  // namespace

namespace {

// The bytes are borrowed and must outlive the decode. The cursor never passes size, which keeps
// the subtraction in ReadFromMemory from wrapping.
struct PngSource {
    const uint8_t* data;
    uint32_t size;
    uint32_t cursor;
};

// A read past the data is a libpng error, so a cut file never reads beyond it.
void ReadFromMemory(png_structp png, png_bytep into, png_size_t wanted) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (wanted > source->size - source->cursor) png_error(png, "read past the end of the data");
    std::memcpy(into, source->data + source->cursor, wanted);
    source->cursor += static_cast<uint32_t>(wanted);
}

void WarnNothing(png_structp, png_const_charp) {}
// libpng's own text is not printed; the decode's one line says it failed.
[[noreturn]] void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Also drops whatever a broken decode had already put into the image. It returns false so that
// callers can return its result directly.
bool DecodeFailed(DecodedImage* out) {
    g_NormalConsole->Output("ReadPNG :: a PNG error occured");
    out->pixels.clear();
    out->width = -1;
    out->height = -1;
    return false;
}

// Every colour type and depth becomes 8-bit B, G, R, A.
void RequestBgra(png_structp png, png_infop info) {
    // The colour type is taken from the file's header, before any transform is requested, so the
    // tests below see the stored format.
    const int colourType = png_get_color_type(png, info);
    png_set_strip_16(png);
    png_set_packing(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) png_set_tRNS_to_alpha(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Fills in opaque alpha only where the image still has none; alpha from the file or from tRNS
    // is kept.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    // Applies the requests to the info structure, so the row size that callers check next is that
    // of the converted pixels. Transforms must be requested before this call.
    png_read_update_info(png, info);
}

// The decode proper; libpng errors jump back to Png_Decode. No object with a
// destructor is made here, so the jump skips nothing.
bool ReadPng(png_structp png, png_infop info, DecodedImage* out, std::vector<png_bytep>* rows) {
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (width == 0 || height == 0 || width > kMaxDecodedEdge || height > kMaxDecodedEdge) return false;
    RequestBgra(png, info);
    // The row pointers are spaced width * 4 bytes apart, so any other row size would make libpng
    // write outside its row.
    if (png_get_rowbytes(png, info) != size_t{width} * 4) return false;
    out->width = static_cast<int32_t>(width);
    out->height = static_cast<int32_t>(height);
    out->pixels.resize(size_t{width} * height * 4);
    rows->resize(height);
    // The pointers are taken only after the resize, which may move the buffer.
    for (png_uint_32 y = 0; y < height; ++y) (*rows)[y] = out->pixels.data() + size_t{y} * width * 4;
    png_read_image(png, rows->data());
    // Reads on to the end chunk, so a file cut after its pixel data still fails.
    png_read_end(png, nullptr);
    return true;
}

// Bundles the request with borrowed pointers; Png_DecodeInBands owns both buffers.
struct BandedRead {
    int32_t bandRows;
    PngBandSink sink;
    void* context;
    std::vector<uint8_t>* band;
    std::vector<png_bytep>* rows;
};

// The decode a band at a time; libpng errors jump back to Png_DecodeInBands.
// The buffers are the caller's, so the jump skips no destructor.
bool ReadPngInBands(png_structp png, png_infop info, const BandedRead& read) {
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (width == 0 || height == 0 || width > kMaxDecodedEdge || height > kMaxDecodedEdge) return false;
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    RequestBgra(png, info);
    const size_t stride = size_t{width} * 4;
    if (png_get_rowbytes(png, info) != stride) return false;
    const auto w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    // The clamp turns a zero or negative bandRows into 1, so the loop below always advances. For
    // 100 rows and bandRows 32, the bands start at 0, 32, 64 and 96, and the last has 4 rows.
    const int32_t band = interlaced ? h : std::clamp(read.bandRows, 1, h);
    read.band->resize(stride * static_cast<size_t>(band));
    if (interlaced) {
        read.rows->resize(height);
        for (png_uint_32 y = 0; y < height; ++y) (*read.rows)[y] = read.band->data() + size_t{y} * stride;
        png_read_image(png, read.rows->data());
        read.sink(read.context, w, h, 0, h, read.band->data());
    } else {
        for (int32_t first = 0; first < h; first += band) {
            const int32_t count = std::min(band, h - first);
            for (int32_t r = 0; r < count; ++r) png_read_row(png, read.band->data() + static_cast<size_t>(r) * stride, nullptr);
            // The next band overwrites this buffer, so the sink must use or copy the pixels before
            // it returns.
            read.sink(read.context, w, h, first, count, read.band->data());
        }
    }
    // An error here comes after every band was delivered, so a sink may have seen the whole image
    // although the result is false.
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

bool Png_DecodeInBands(const uint8_t* data, uint32_t size, int32_t bandRows, PngBandSink sink, void* context) {
    // The size test comes first because the signature check reads 8 bytes.
    if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0 || sink == nullptr) {
        g_NormalConsole->Output("Not a PNG");
        g_NormalConsole->Output("ReadPNG :: a PNG error occured");
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &QuietError, &WarnNothing);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // The cursor starts behind the 8 signature bytes already checked; png_set_sig_bytes below
    // tells libpng the same, and the two must agree.
    PngSource source{data, size, 8};
    std::vector<uint8_t> band;
    std::vector<png_bytep> rows;
    bool decoded = false;
    // A libpng error returns here a second time with a non-zero value. The flag is assigned only
    // when the helper returns normally, so it is still false then.
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &source, &ReadFromMemory);
        png_set_sig_bytes(png, 8);
        decoded = ReadPngInBands(png, info, BandedRead{bandRows, sink, context, &band, &rows});
    }
    // Reached after success and after an error alike, so the libpng structures are released on
    // both paths.
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    if (!decoded) g_NormalConsole->Output("ReadPNG :: a PNG error occured");
    return decoded;
}

bool Png_Decode(const uint8_t* data, uint32_t size, DecodedImage* out) {
    out->pixels.clear();
    if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        g_NormalConsole->Output("Not a PNG");
        return DecodeFailed(out);
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &QuietError, &WarnNothing);
    if (png == nullptr) return DecodeFailed(out);
    png_infop info = png_create_info_struct(png);
    PngSource source{data, size, 8};
    std::vector<png_bytep> rows;
    bool decoded = false;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &source, &ReadFromMemory);
        png_set_sig_bytes(png, 8);
        decoded = ReadPng(png, info, out, &rows);
    }
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    // DecodeFailed runs only when decoding did not succeed, and it clears a half-filled image.
    return decoded || DecodeFailed(out);
}

bool RawPage_Is(const uint8_t* data, uint32_t size) {
    return data != nullptr && size >= 4 && std::memcmp(data, "RAW ", 4) == 0;
}

// When this returns false, the pixels are empty but width and height keep their earlier values,
// unlike Png_Decode, which sets them to -1.
bool RawPage_Decode(const uint8_t* data, uint32_t size, DecodedImage* out) {
    out->pixels.clear();
    if (!RawPage_Is(data, size) || size < kRawHeaderBytes) return false;
    const uint32_t width = static_cast<uint32_t>(LoadLittleEndian(data + 4, 4));
    const uint32_t height = static_cast<uint32_t>(LoadLittleEndian(data + 8, 4));
    const uint32_t kind = static_cast<uint32_t>(LoadLittleEndian(data + 12, 4));
    if (width == 0 || height == 0 || width > kMaxDecodedEdge || height > kMaxDecodedEdge || kind > 1) return false;
    const uint64_t texels = uint64_t{width} * height;
    const uint64_t texelBytes = kind == 0 ? 4 : 2;
    // The header check above keeps the subtraction from wrapping. A 2 x 2 page of kind 1 needs 8
    // texel bytes, so at least 24 bytes in all.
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
            // For t = 0x123F the bytes written are 17, 34, 51 and 255: blue 1, green 2, red 3,
            // alpha 15.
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

namespace {

constexpr uint32_t kPngSignatureBytes = 8;
constexpr uint32_t kPngChunkFrameBytes = 12;  // length, type, CRC
constexpr uint32_t kPngHeaderDataBytes = 13;

// PNG stores its numbers high byte first. Widening each byte before the shift keeps the top one
// out of the sign bit of an int.
uint32_t BigEndianWord(const uint8_t* at) {
    return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
}

bool EdgesDecodable(uint32_t width, uint32_t height) {
    return width > 0 && height > 0 && width <= kMaxDecodedEdge && height <= kMaxDecodedEdge;
}

// Relies on the caller having matched the tag. It may write width and height and still return
// false, so the caller passes locals.
bool RawPageSize(const uint8_t* data, uint32_t size, uint32_t* width, uint32_t* height, uint32_t* extent) {
    if (size < kRawHeaderBytes) return false;
    *width = static_cast<uint32_t>(LoadLittleEndian(data + 4, 4));
    *height = static_cast<uint32_t>(LoadLittleEndian(data + 8, 4));
    const uint32_t kind = static_cast<uint32_t>(LoadLittleEndian(data + 12, 4));
    if (!EdgesDecodable(*width, *height) || kind > 1) return false;
    const uint64_t texelBytes = kind == 0 ? 4 : 2;
    const uint64_t bytes = uint64_t{*width} * *height * texelBytes;
    if (bytes > size - kRawHeaderBytes) return false;
    *extent = static_cast<uint32_t>(kRawHeaderBytes + bytes);
    return true;
}

// The header chunk first, then chunks up to IEND, each wholly inside the data.
bool PngSize(const uint8_t* data, uint32_t size, uint32_t* width, uint32_t* height, uint32_t* extent) {
    if (size < kPngSignatureBytes || png_sig_cmp(data, 0, kPngSignatureBytes) != 0) return false;
    // Offsets are 64-bit so that a chunk length near the 32-bit maximum cannot wrap past the size
    // test.
    uint64_t at = kPngSignatureBytes;
    bool first = true;
    while (at + kPngChunkFrameBytes <= size) {
        const uint32_t length = BigEndianWord(data + at);
        const uint8_t* type = data + at + 4;
        // The header chunk starts at 8 and ends at 8 + 12 + 13 = 33. Each step advances by at
        // least 12 bytes, so the walk ends; CRCs are stepped over, not checked.
        const uint64_t end = at + kPngChunkFrameBytes + length;
        if (end > size) return false;
        if (first) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length != kPngHeaderDataBytes) return false;
            *width = BigEndianWord(type + 4);
            *height = BigEndianWord(type + 8);
            if (!EdgesDecodable(*width, *height)) return false;
            first = false;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            *extent = static_cast<uint32_t>(end);
            return true;
        }
        at = end;
    }
    // The data ran out before an IEND chunk was found.
    return false;
}

}  // namespace

bool PageImage_ReadSize(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height, uint32_t* extent) {
    if (data == nullptr) return false;
    // Results go into locals first, so a failed read leaves the caller's variables untouched.
    uint32_t w = 0, h = 0, bytes = 0;
    const bool whole =
        RawPage_Is(data, size) ? RawPageSize(data, size, &w, &h, &bytes) : PngSize(data, size, &w, &h, &bytes);
    if (!whole) return false;
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    if (extent != nullptr) *extent = bytes;
    return true;
}
