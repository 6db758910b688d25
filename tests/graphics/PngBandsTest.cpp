// PNG images decoded a band of rows at a time: the bands, top first and
// joined, are the pixels a whole decode gives; an interlaced image comes in
// one band; damaged data fail as the whole decode does.
#include <png.h>

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdint>
#include <vector>

#include "graphics/PngDecode.h"

namespace {

// Builds PNG files in memory with libpng, decodes them once whole and once in bands, and compares
// the two results. The encoder's output reaches a vector through this write callback, which finds
// its target in libpng's io pointer. The band decoder reports to Collect, which records each
// band's position and joins the pixels. Damaged and unrecognisable input goes through the same
// decoders, where only the failure is checked.
void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Given explicitly because libpng replaces a null flush callback with its default, which would
// treat the vector pointer as a FILE.
void FlushNothing(png_structp) {}

// An RGBA image of `width` x `height` whose every texel differs, as a PNG file.
std::vector<uint8_t> Encode(uint32_t width, uint32_t height, bool interlaced) {
    std::vector<uint8_t> rgba;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // Every seventh row, starting with row 0, is fully transparent but still has colour,
            // so the comparison also covers texels of alpha 0.
            rgba.insert(rgba.end(), {uint8_t(x * 5 + y), uint8_t(y * 3), uint8_t(x ^ y), uint8_t(y % 7 == 0 ? 0 : 200)});
        }
    }
    std::vector<uint8_t> file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point with a nonzero value, so the write
    // struct is released here as well as at the normal end.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "the test image cannot be encoded";
        return {};
    }
    png_set_write_fn(png, &file, &AppendToVector, &FlushNothing);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_bytep> rows(height);
    // The row pointers lead into rgba, which must stay unchanged until png_write_png has returned.
    for (uint32_t y = 0; y < height; ++y) rows[y] = rgba.data() + size_t{y} * width * 4;
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

struct Received {
    int32_t width = 0, height = 0;
    std::vector<std::pair<int32_t, int32_t>> bands;  // first row, count
    std::vector<uint8_t> pixels;
};

// Copies the rows in the order they arrive, without using firstRow to place them, so bands out of
// order would show as wrong pixels. Rows are taken as packed, 4 bytes a texel: a band of 22 rows
// 37 wide is 3256 bytes.
void Collect(void* context, int32_t width, int32_t height, int32_t firstRow, int32_t rowCount, const uint8_t* pixels) {
    auto* received = static_cast<Received*>(context);
    received->width = width;
    received->height = height;
    received->bands.emplace_back(firstRow, rowCount);
    received->pixels.insert(received->pixels.end(), pixels, pixels + static_cast<size_t>(rowCount) * width * 4);
}

struct BandCase {
    const char* name;
    uint32_t width, height;
    bool interlaced;
    int32_t bandRows;
    std::vector<std::pair<int32_t, int32_t>> bands;
};

TEST(PngBands, TheBandsJoinedAreTheWholeDecode) {
    // 150 rows in bands of 64 leave 150 - 128 = 22 for the last. Adam7 interlacing spreads each
    // part of the image over several passes, so rows are complete only near the end and the
    // requested 64 gives way to a single band.
    const BandCase cases[] = {
        {"bands of 64, the last short", 37, 150, false, 64, {{0, 64}, {64, 64}, {128, 22}}},
        {"a row a band", 5, 3, false, 1, {{0, 1}, {1, 1}, {2, 1}}},
        {"a band taller than the image", 9, 20, false, 64, {{0, 20}}},
        {"interlaced: one band", 37, 150, true, 64, {{0, 150}}},
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = Encode(c.width, c.height, c.interlaced);
        DecodedImage whole;
        ASSERT_TRUE(Png_Decode(file.data(), static_cast<uint32_t>(file.size()), &whole));
        Received received;
        ASSERT_TRUE(Png_DecodeInBands(file.data(), static_cast<uint32_t>(file.size()), c.bandRows, &Collect, &received));
        EXPECT_EQ(received.width, static_cast<int32_t>(c.width));
        EXPECT_EQ(received.height, static_cast<int32_t>(c.height));
        EXPECT_EQ(received.bands, c.bands);
        EXPECT_EQ(received.pixels, whole.pixels);
    }
}

TEST(PngBands, DamagedDataFailAsTheWholeDecodeDoes) {
    std::vector<uint8_t> file = Encode(40, 200, false);
    // The compressed data's middle overwritten: the header stays readable.
    for (size_t i = file.size() / 2; i < file.size() / 2 + 64; ++i) file[i] ^= 0x5A;
    DecodedImage whole;
    EXPECT_FALSE(Png_Decode(file.data(), static_cast<uint32_t>(file.size()), &whole));
    Received received;
    // Only the return value is checked, since bands decoded ahead of the damage may already have
    // been delivered to received.
    EXPECT_FALSE(Png_DecodeInBands(file.data(), static_cast<uint32_t>(file.size()), 16, &Collect, &received));
    const uint8_t notPng[16] = {'R', 'A', 'W', ' '};
    EXPECT_FALSE(Png_DecodeInBands(notPng, sizeof notPng, 16, &Collect, &received));
    EXPECT_FALSE(Png_DecodeInBands(nullptr, 0, 16, &Collect, &received));
}

}  // namespace
