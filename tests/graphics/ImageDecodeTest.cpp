// Decoding of images made by our own writers: PNG of every colour type, JPEG
// grey, colour and CMYK, GIF with transparency, local maps and placed frames; and
// every truncation of each gives no image; a failed PNG decode says so.
#include "graphics/GifDecode.h"
#include "graphics/JpegDecode.h"
#include "graphics/PngDecode.h"
#include "support/CapturingConsole.h"
#include "support/ImageWriters.h"

#include "gtest/gtest.h"

#include <cstdlib>
#include <functional>

namespace {

using namespace image_writers;
using Decoder = std::function<bool(const uint8_t*, uint32_t, DecodedImage*)>;

// The pixel at (x, y) as 0xAARRGGBB.
uint32_t PixelAt(const DecodedImage& image, int x, int y) {
    // Pixels are four bytes each in the order blue, green, red, alpha, with rows packed without
    // padding. The index is widened to size_t before multiplying. Nothing checks the bounds, so x
    // and y must lie inside a decoded image.
    const uint8_t* p = image.pixels.data() + (static_cast<size_t>(y) * image.width + x) * 4;
    return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// Writes the described PNG and decodes it again. The checks are EXPECTs because ASSERT can't be
// used in a function that returns a value; after a failed decode the caller still gets the image
// and should check its size before reading pixels.
DecodedImage DecodePng(const PngSpec& spec) {
    const Bytes file = WritePng(spec);
    DecodedImage image;
    EXPECT_TRUE(Png_Decode(file.data(), static_cast<uint32_t>(file.size()), &image));
    EXPECT_EQ(image.width, spec.width);
    EXPECT_EQ(image.height, spec.height);
    return image;
}

struct PngCase {
    const char* name;
    PngSpec spec;
    std::vector<uint32_t> expected;  // row by row
};

TEST(ImageDecode, PngColourTypesBecomeThirtyTwoBitPixels) {
    const std::vector<png_color> palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
    // A spec gives width, height, colour type, bit depth, palette, palette alphas and the raw
    // sample bytes. The two alphas cover entries 0 and 1, and later entries are opaque; entry 0
    // keeps its red although its alpha is 0. Sixteen-bit samples keep their high byte, so 0x1234,
    // 0x5678, 0x9ABC become 12, 56, 9A. The 1-bit row 0xA5 is 10100101, read from the top bit,
    // with 1 as white.
    const PngCase cases[] = {
        {"palette with tRNS",
         {2, 2, PNG_COLOR_TYPE_PALETTE, 8, palette, {0, 128}, {0, 1, 2, 3}},
         {0x00FF0000, 0x8000FF00, 0xFF0000FF, 0xFF090909}},
        {"palette without tRNS",
         {2, 1, PNG_COLOR_TYPE_PALETTE, 8, palette, {}, {0, 3}},
         {0xFFFF0000, 0xFF090909}},
        {"grey", {2, 1, PNG_COLOR_TYPE_GRAY, 8, {}, {}, {0x40, 0xC0}}, {0xFF404040, 0xFFC0C0C0}},
        {"grey with alpha", {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {}, {}, {0x40, 0x20, 0xC0, 0xFF}},
         {0x20404040, 0xFFC0C0C0}},
        {"16-bit colour", {1, 1, PNG_COLOR_TYPE_RGB, 16, {}, {}, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}},
         {0xFF12569A}},
        {"1-bit grey", {8, 1, PNG_COLOR_TYPE_GRAY, 1, {}, {}, {0xA5}},
         {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}},
    };
    for (const PngCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedImage image = DecodePng(c.spec);
        // The size is asserted before any pixel is read, since the loop indexes by the expected
        // count.
        ASSERT_EQ(image.pixels.size(), c.expected.size() * 4);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // The expected list runs row by row, so entry i is at column i % width and row i /
            // width: in the 2 x 2 case entry 2 is the first pixel of the second row.
            EXPECT_EQ(PixelAt(image, static_cast<int>(i % c.spec.width), static_cast<int>(i / c.spec.width)),
                      c.expected[i])
                << i;
        }
    }
}

// The PNG standard's tRNS colour of an RGB or grey image is transparent.
TEST(ImageDecode, ATransparentColourOfAnRgbOrGreyPngIsTransparent) {
    PngSpec rgb{2, 1, PNG_COLOR_TYPE_RGB, 8, {}, {}, {10, 20, 30, 40, 50, 60}};
    rgb.transparentColour = true;
    // The transparent colour equals the second pixel exactly and differs from the first, so one
    // pixel must vanish and the other stay opaque.
    rgb.transparent.red = 40;
    rgb.transparent.green = 50;
    rgb.transparent.blue = 60;
    DecodedImage image = DecodePng(rgb);
    EXPECT_EQ(PixelAt(image, 0, 0), 0xFF0A141Eu);
    // Only the alpha is checked; the colour left under a transparent pixel is not part of the
    // promise.
    EXPECT_EQ(PixelAt(image, 1, 0) >> 24, 0u);
    PngSpec grey{2, 1, PNG_COLOR_TYPE_GRAY, 8, {}, {}, {0x40, 0xC0}};
    grey.transparentColour = true;
    grey.transparent.gray = 0x40;
    image = DecodePng(grey);
    EXPECT_EQ(PixelAt(image, 0, 0) >> 24, 0u);
    EXPECT_EQ(PixelAt(image, 1, 0), 0xFFC0C0C0u);
}

TEST(ImageDecode, AFailedPngDecodeSaysSoAndGivesSizesOfMinusOne) {
    struct Case {
        const char* name;
        Bytes data;
        const char* console;
    };
    Bytes cut = WritePng({2, 1, PNG_COLOR_TYPE_GRAY, 8, {}, {}, {0x40, 0xC0}});
    // Half the file keeps the signature but loses the end, so this case gets past the first check
    // and fails later.
    cut.resize(cut.size() / 2);
    // The first case prints two messages with no break between them: the signature check speaks,
    // then the general failure. The cut file prints only the second. The whole console text is
    // compared, so a change of wording shows up here.
    const Case cases[] = {
        {"not a PNG", Bytes(100, 7), "Not a PNGReadPNG :: a PNG error occured"},
        {"cut short", cut, "ReadPNG :: a PNG error occured"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the text starts empty and holds only what this decode
        // prints.
        CapturingConsole console(g_NormalConsole);
        DecodedImage image;
        // Sizes that are neither 0 nor -1 beforehand prove that the failed decode itself writes
        // the -1.
        image.width = image.height = 5;
        EXPECT_FALSE(Png_Decode(c.data.data(), static_cast<uint32_t>(c.data.size()), &image));
        EXPECT_EQ(console.text, c.console);
        EXPECT_EQ(image.width, -1);
        EXPECT_EQ(image.height, -1);
        EXPECT_TRUE(image.pixels.empty());
    }
}

// A CMYK JPEG is the colour on paper, opaque, whether Adobe's marker says its
// inks are stored inverted or there is no marker and they are stored plainly.
TEST(ImageDecode, CmykJpegsBecomeOpaqueRgb) {
    const uint8_t inks[4] = {51, 153, 204, 51};  // 20 %, 60 %, 80 %, 20 %
    for (const bool adobe : {true, false}) {
        SCOPED_TRACE(adobe ? "Adobe, inverted" : "plain");
        Bytes samples;
        for (int i = 0; i < 8 * 8; ++i) {
            // With the marker the samples are stored as 255 - ink, so 51 is written as 204. Both
            // files describe the same ink, and both must decode to the same colour.
            for (const uint8_t ink : inks) samples.push_back(adobe ? static_cast<uint8_t>(255 - ink) : ink);
        }
        const Bytes jpeg = WriteCmykJpeg(samples, 8, 8, adobe);
        DecodedImage image;
        ASSERT_TRUE(Jpeg_Decode(jpeg.data(), static_cast<uint32_t>(jpeg.size()), &image));
        // Every pixel of the block has the same ink, so any position would do. Each channel is 255
        // x (1 - ink) x (1 - black): red is 255 x 0.8 x 0.8 = 163. The margin of 4 allows for the
        // lossy format.
        const uint32_t pixel = PixelAt(image, 4, 4);
        EXPECT_EQ(pixel >> 24, 0xFFu);
        EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 163, 4);  // (1 - 0.2) x (1 - 0.2)
        EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), 82, 4);    // (1 - 0.6) x (1 - 0.2)
        EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 41, 4);           // (1 - 0.8) x (1 - 0.2)
    }
}

TEST(ImageDecode, GreyJpegDecodesToOpaqueGrey) {
    const Bytes jpeg = WriteJpeg(Bytes(16 * 8, 0x80), 16, 8, 1);
    DecodedImage image;
    ASSERT_TRUE(Jpeg_Decode(jpeg.data(), static_cast<uint32_t>(jpeg.size()), &image));
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            const uint32_t pixel = PixelAt(image, x, y);
            EXPECT_EQ(pixel >> 24, 0xFFu);
            // The three channels must agree exactly, as grey may not pick up a tint; only the
            // level itself, checked last, has a small margin for compression.
            EXPECT_EQ((pixel >> 16) & 0xFF, pixel & 0xFF);
            EXPECT_EQ((pixel >> 8) & 0xFF, pixel & 0xFF);
            EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 0x80, 2);
        }
    }
}

TEST(ImageDecode, ColourJpegKeepsItsChannelsInPlace) {
    Bytes samples;
    // Three clearly different values, so swapped channels would land far outside the margin of 4.
    for (int i = 0; i < 8 * 8; ++i) samples.insert(samples.end(), {200, 40, 10});
    const Bytes jpeg = WriteJpeg(samples, 8, 8, 3, 100);
    DecodedImage image;
    ASSERT_TRUE(Jpeg_Decode(jpeg.data(), static_cast<uint32_t>(jpeg.size()), &image));
    const uint32_t pixel = PixelAt(image, 3, 3);
    EXPECT_EQ(pixel >> 24, 0xFFu);
    EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 200, 4);
    EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), 40, 4);
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 10, 4);
}

// The screen's colour map shared by the GIF tests below. They rely on the positions: index 1 is
// red, 2 is green and 3 is blue.
const std::vector<GifColorType> kGlobalColours = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

TEST(ImageDecode, GifTransparentIndexGivesAlphaZeroWhereTheRasterHoldsIt) {
    // A frame gives left, top, width, height, its own colour map, the raster of indices and the
    // transparent index, where -1 means none. Index 0 is transparent here and stands in two
    // opposite corners, while the other two pixels take their colours from the global map.
    GifImage frame{0, 0, 2, 2, {}, {0, 1, 2, 0}, 0};
    const Bytes gif = WriteGif(2, 2, kGlobalColours, {frame});
    DecodedImage image;
    ASSERT_TRUE(Gif_Decode(gif.data(), static_cast<uint32_t>(gif.size()), &image));
    EXPECT_EQ(PixelAt(image, 0, 0) >> 24, 0u);
    EXPECT_EQ(PixelAt(image, 1, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(image, 0, 1), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(image, 1, 1) >> 24, 0u);
}

TEST(ImageDecode, GifFrameSmallerThanItsScreenStandsAtItsPlaceWithItsOwnColours) {
    const std::vector<GifColorType> local = {{10, 20, 30}, {40, 50, 60}};
    // The frame covers only (2, 1) and (3, 1) of the 4 x 3 screen. Its raster is 1 then 0, so the
    // first pixel is local colour (40, 50, 60), or 28323C in hex. The global map would give red
    // for index 1, which shows that the local map wins.
    GifImage frame{2, 1, 2, 1, local, {1, 0}, -1};
    const Bytes gif = WriteGif(4, 3, kGlobalColours, {frame});
    DecodedImage image;
    ASSERT_TRUE(Gif_Decode(gif.data(), static_cast<uint32_t>(gif.size()), &image));
    ASSERT_EQ(image.width, 4);
    ASSERT_EQ(image.height, 3);
    EXPECT_EQ(PixelAt(image, 2, 1), 0xFF28323Cu);
    EXPECT_EQ(PixelAt(image, 3, 1), 0xFF0A141Eu);
    EXPECT_EQ(PixelAt(image, 0, 0), 0u);  // not covered by the frame
    EXPECT_EQ(PixelAt(image, 1, 1), 0u);
}

TEST(ImageDecode, EachDecodeReturnsItsOwnPixels) {
    const Bytes red = WriteGif(1, 1, kGlobalColours, {GifImage{0, 0, 1, 1, {}, {1}, -1}});
    const Bytes blue = WriteGif(1, 1, kGlobalColours, {GifImage{0, 0, 1, 1, {}, {3}, -1}});
    DecodedImage first, second;
    // Both images are decoded before either is checked: if the decodes shared one pixel buffer,
    // the first image would now show blue.
    ASSERT_TRUE(Gif_Decode(red.data(), static_cast<uint32_t>(red.size()), &first));
    ASSERT_TRUE(Gif_Decode(blue.data(), static_cast<uint32_t>(blue.size()), &second));
    EXPECT_EQ(PixelAt(first, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(second, 0, 0), 0xFF0000FFu);
}

struct DecoderCase {
    const char* name;
    Decoder decode;
    Bytes file;
};

// One valid file for each format, used by the tests that go through all the decoders. The sample
// counts must match the sizes: 4 x 4 pixels of four bytes for the PNG's 64, and 9 x 5 = 45 indices
// for the GIF, cycling through the four global colours.
std::vector<DecoderCase> AllDecoders() {
    Bytes samples;
    for (int i = 0; i < 16 * 16; ++i) samples.insert(samples.end(), {uint8_t(i), uint8_t(255 - i), 7});
    PngSpec png{4, 4, PNG_COLOR_TYPE_RGB_ALPHA, 8, {}, {}, Bytes(64, 0x5A)};
    std::vector<uint8_t> indices(9 * 5);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i % 4);
    return {
        {"PNG", &Png_Decode, WritePng(png)},
        {"JPEG", &Jpeg_Decode, WriteJpeg(samples, 16, 16, 3)},
        {"GIF", &Gif_Decode, WriteGif(9, 5, kGlobalColours, {GifImage{0, 0, 9, 5, {}, indices, 2}})},
    };
}

TEST(ImageDecode, EveryTruncationGivesNoImage) {
    for (const DecoderCase& c : AllDecoders()) {
        SCOPED_TRACE(c.name);
        DecodedImage image;
        // The whole file has to decode first; otherwise a file that was bad from the start would
        // make every cut below fail for the wrong reason.
        ASSERT_TRUE(c.decode(c.file.data(), static_cast<uint32_t>(c.file.size()), &image));
        // Runs from no bytes at all up to one byte short of the full file. Even the last byte
        // counts, so a decoder may not return success, or leave pixels behind, once it has met the
        // end too early.
        for (size_t length = 0; length < c.file.size(); ++length) {
            // A block of exactly `length` bytes, so a read past it is caught by the sanitizer.
            Bytes cut(c.file.begin(), c.file.begin() + static_cast<ptrdiff_t>(length));
            cut.shrink_to_fit();
            DecodedImage partial;
            EXPECT_FALSE(c.decode(cut.data(), static_cast<uint32_t>(cut.size()), &partial)) << length;
            EXPECT_TRUE(partial.pixels.empty()) << length;
        }
    }
}

TEST(ImageDecode, BytesOfAnotherKindAreRefusedByEveryDecoder) {
    Bytes noise(100);
    // A fixed pattern rather than random bytes, so every run gives the same input. It starts 11,
    // 48, 85, which matches none of the three signatures.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 37 + 11);
    for (const DecoderCase& c : AllDecoders()) {
        SCOPED_TRACE(c.name);
        DecodedImage image;
        EXPECT_FALSE(c.decode(noise.data(), static_cast<uint32_t>(noise.size()), &image));
        EXPECT_TRUE(image.pixels.empty());
    }
    EXPECT_FALSE(Jpeg_Is(noise.data(), 100));
    EXPECT_FALSE(Gif_Is(noise.data(), 100));
}

TEST(ImageDecode, SignaturesChooseTheDecoder) {
    const Bytes jpeg = WriteJpeg(Bytes(64, 1), 8, 8, 1);
    const Bytes gif = WriteGif(1, 1, kGlobalColours, {GifImage{0, 0, 1, 1, {}, {1}, -1}});
    EXPECT_TRUE(Jpeg_Is(jpeg.data(), static_cast<uint32_t>(jpeg.size())));
    // Each test must also refuse the other format's file, so the order in which a caller asks them
    // doesn't matter for these two.
    EXPECT_FALSE(Gif_Is(jpeg.data(), static_cast<uint32_t>(jpeg.size())));
    EXPECT_TRUE(Gif_Is(gif.data(), static_cast<uint32_t>(gif.size())));
    // Only two bytes are offered here, so the answer must be no for a very short buffer as well.
    EXPECT_FALSE(Jpeg_Is(gif.data(), 2));
}

}  // namespace
