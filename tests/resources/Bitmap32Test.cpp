// The working image: construction, colour key, edge softening, alpha masks,
// resizing, bounding boxes and gradients.
#include "resources/Bitmap32.h"

#include "gtest/gtest.h"

#include <vector>

namespace {

// Checks CBitmap32 on images small enough to work out by hand: a test builds one, runs a single
// operation and compares pixel words. Words read 0xAARRGGBB and lie row by row, so pixel (x, y) is
// at y * width + x; game colours have red in the lowest byte instead. A refused construction shows
// as an image that is not valid. The second half writes BMP files in memory and damages them to
// test the reader.
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;

// The cast comes before the product, so the size is computed as size_t and not as int32_t.
CBitmap32 Filled(int32_t w, int32_t h, uint32_t word) {
    return CBitmap32::FromWords(std::vector<uint32_t>(static_cast<size_t>(w) * h, word), w, h);
}

TEST(Bitmap32, SolidSizesBelowOneBecomeOneAndColoursBecomeOpaquePixels) {
    const CBitmap32 solid = CBitmap32::Solid(0, 5, 0x0000FF);  // game colour: red
    ASSERT_TRUE(solid.IsValid());
    EXPECT_EQ(solid.Width(), 1);
    EXPECT_EQ(solid.Height(), 5);
    EXPECT_EQ(solid.At(0, 4), kRed);
}

TEST(Bitmap32, SubRectangleMustLieInsideItsSource) {
    CBitmap32 source = Filled(4, 3, 0);
    // This is pixel (3, 2), the last of the source. The 2 x 2 piece taken from (2, 1) ends exactly
    // there, so it appears at (1, 1); one more column would reach 2 + 3 = 5, past the width of 4.
    source.Words()[2 * 4 + 3] = kRed;
    const CBitmap32 touching = CBitmap32::SubRectangle(source, 2, 1, 2, 2);
    ASSERT_TRUE(touching.IsValid());
    EXPECT_EQ(touching.At(1, 1), kRed);
    EXPECT_FALSE(CBitmap32::SubRectangle(source, 2, 1, 3, 2).IsValid());
    EXPECT_FALSE(CBitmap32::SubRectangle(source, -1, 0, 1, 1).IsValid());
    EXPECT_FALSE(CBitmap32::SubRectangle(CBitmap32{}, 0, 0, 1, 1).IsValid());
}

TEST(Bitmap32, ColourKeyMakesTheBottomLeftColourTransparentAndBleedsNeighbours) {
    // White everywhere but a red pixel at (1, 0).
    CBitmap32 image = Filled(3, 2, kWhite);
    image.Words()[1] = kRed;
    // The key is the white of pixel (0, 1), so everything but the red pixel loses its alpha. The
    // pixels beside and below the red one also take its colour. Pixel (0, 1) touches it just
    // diagonally, so its alpha alone is checked.
    image.RemoveBackground();
    EXPECT_EQ(image.At(1, 0), kRed);
    EXPECT_EQ(image.At(0, 0), 0x00FF0000u);  // right neighbour's colour, no alpha
    EXPECT_EQ(image.At(2, 0), 0x00FF0000u);  // left neighbour's colour
    EXPECT_EQ(image.At(1, 1), 0x00FF0000u);  // upper neighbour's colour
    EXPECT_EQ(image.At(0, 1) >> 24, 0u);
}

TEST(Bitmap32, FromBgraKeepsOrDropsAlphaAndAppliesTheKey) {
    const std::vector<uint8_t> bgra = {1, 2, 3, 40, 9, 9, 9, 255};
    // The last flag keeps the stored alpha, 40 = 0x28; without it pixels become opaque. The first
    // flag applies the colour key, which in a single row is taken from pixel 0, so that pixel
    // turns transparent and the other stays.
    const CBitmap32 kept = CBitmap32::FromBgra(bgra.data(), 2, 1, false, false, true);
    EXPECT_EQ(kept.At(0, 0), 0x28030201u);
    const CBitmap32 opaque = CBitmap32::FromBgra(bgra.data(), 2, 1, false, false, false);
    EXPECT_EQ(opaque.At(0, 0), 0xFF030201u);
    const CBitmap32 keyed = CBitmap32::FromBgra(bgra.data(), 2, 1, true, false, false);
    EXPECT_EQ(keyed.At(0, 0) >> 24, 0u);
    EXPECT_EQ(keyed.At(1, 0), 0xFF090909u);
    EXPECT_FALSE(CBitmap32::FromBgra(nullptr, 2, 1, false, false, false).IsValid());
}

TEST(Bitmap32, SoftenEdgesTakesThirtyTwoFromEachNeighbourOfATransparentPixel) {
    CBitmap32 image = Filled(5, 5, kWhite);
    image.Words()[2 * 5 + 2] = 0;
    image.SoftenEdges();
    for (int32_t y = 0; y < 5; ++y) {
        for (int32_t x = 0; x < 5; ++x) {
            // The eight pixels around the clear centre, diagonals included, drop from 255 to 255 -
            // 32 = 223; the outer ring is out of reach.
            const bool neighbour = x >= 1 && x <= 3 && y >= 1 && y <= 3 && !(x == 2 && y == 2);
            const uint32_t alpha = image.At(x, y) >> 24;
            EXPECT_EQ(alpha, x == 2 && y == 2 ? 0u : neighbour ? 223u : 255u) << x << "," << y;
        }
    }
}

TEST(Bitmap32, ResizeTakesTheNearestPixels) {
    std::vector<uint32_t> words(16);
    for (uint32_t i = 0; i < 16; ++i) words[i] = i;
    CBitmap32 image = CBitmap32::FromWords(words, 4, 4);
    // Halving picks columns and rows 0 and 2, with no averaging: 0, 2, 8 and 10.
    image.Resize(2, 2);
    EXPECT_EQ(image.Words(), (std::vector<uint32_t>{0, 2, 8, 10}));
}

TEST(Bitmap32, AlphaFromMaskTakesTheLesserOfAlphaAndTheMaskMean) {
    CBitmap32 image = Filled(2, 1, 0x80112233);
    const CBitmap32 mask = CBitmap32::FromWords({0xFF302010, 0xFFFFFFFF}, 2, 1);
    // The mask's own alpha, 0xFF, stays out of the mean. The first pixel takes the lower 0x20; the
    // second keeps its 0x80 because the mask's mean is 0xFF. The colours are untouched.
    image.AlphaFromMask(mask);
    EXPECT_EQ(image.At(0, 0), 0x20112233u);  // (0x30 + 0x20 + 0x10) / 3
    EXPECT_EQ(image.At(1, 0), 0x80112233u);
}

TEST(Bitmap32, BoundingBoxCoversPixelsWithAlpha) {
    CBitmap32 image = Filled(6, 8, 0);
    image.Words()[5 * 6 + 3] = kRed;
    // Right and bottom are inclusive, so a single pixel gives equal edges.
    const BitmapBox box = image.BoundingBox();
    EXPECT_EQ((std::vector<int32_t>{box.left, box.top, box.right, box.bottom}), (std::vector<int32_t>{3, 5, 3, 5}));
    // Without a visible pixel the box comes out inverted, left 5 beyond right 0, so a width
    // computed from it is not meaningful.
    const BitmapBox empty = Filled(6, 8, 0).BoundingBox();
    EXPECT_EQ((std::vector<int32_t>{empty.left, empty.top, empty.right, empty.bottom}),
              (std::vector<int32_t>{5, 7, 0, 0}));
    const BitmapBox invalid = CBitmap32{}.BoundingBox();
    EXPECT_EQ(invalid.right, 0);
}

TEST(Bitmap32, GradientKindsMixTheTwoColours) {
    // Game colours: black to white in red only (0x0000FF).
    const CBitmap32 horizontal = CBitmap32::Gradient(4, 1, 0x000000, 0x0000FF, 0);
    // The position is divided by the width, not by width - 1, so the last of four pixels stands at
    // 0.75 and colour 2 is not reached: 0.75 * 255 = 191.25 gives 191.
    std::vector<uint32_t> reds;
    for (uint32_t word : horizontal.Words()) reds.push_back((word >> 16) & 0xFF);
    EXPECT_EQ(reds, (std::vector<uint32_t>{0, 64, 128, 191}));  // t = 0, .25, .5, .75; ties to even
    EXPECT_EQ(horizontal.At(0, 0) >> 24, 0xFFu);

    // The second of two rows is at t = 0.5, and 127.5 rounds to 128 = 0x80.
    const CBitmap32 vertical = CBitmap32::Gradient(1, 2, 0x000000, 0xFF0000, 1);
    EXPECT_EQ(vertical.At(0, 1), 0xFF000080u);  // blue channel of the game colour

    const CBitmap32 doubled = CBitmap32::Gradient(5, 1, 0x0000FF, 0x000000, 4);
    EXPECT_EQ(doubled.At(0, 0), doubled.At(4, 0));  // colour 1 at both edges
    EXPECT_EQ(doubled.At(0, 0), 0xFFFF0000u);

    const CBitmap32 ellipse = CBitmap32::Gradient(9, 9, 0x000000, 0x00FF00, 3);
    EXPECT_EQ(ellipse.At(0, 0), 0xFF000000u);             // corner keeps colour 1
    EXPECT_GT((ellipse.At(4, 4) >> 8) & 0xFF, 0x80u);     // middle near colour 2

    // Both colours are white, so the opaque black shows that an unknown kind uses neither of them.
    const CBitmap32 unknown = CBitmap32::Gradient(2, 2, 0xFFFFFF, 0xFFFFFF, 9);
    EXPECT_EQ(unknown.At(1, 1), 0xFF000000u);
}

TEST(Bitmap32, OnePixelGradientsOfEveryKindAreDefined) {
    // A single pixel leaves no distance to blend over, the edge case for whatever divides by the
    // extent; the result must be colour 1 with its bytes swapped and full alpha.
    for (int32_t kind = 0; kind <= 5; ++kind) {
        const CBitmap32 image = CBitmap32::Gradient(1, 1, 0x123456, 0x654321, kind);
        ASSERT_TRUE(image.IsValid()) << kind;
        EXPECT_EQ(image.At(0, 0), 0xFF563412u) << kind;  // colour 1 at t = 0
    }
}

TEST(Bitmap32, ToRgbaReordersTheBytes) {
    const CBitmap32 image = CBitmap32::FromWords({0x80112233}, 1, 1);
    EXPECT_EQ(image.ToRgba(), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x80}));
    EXPECT_TRUE(CBitmap32{}.ToRgba().empty());
}

}  // namespace

namespace {

// A BMP file written here: rows bottom first, each padded to 4 bytes.
std::vector<uint8_t> WriteBmp(int32_t width, int32_t height, uint16_t bits, const std::vector<uint8_t>& palette,
                              const std::vector<std::vector<uint8_t>>& rowsTopFirst) {
    // Rounds a row up to whole 32-bit units: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3
    // units, 12 bytes.
    const uint32_t stride = (static_cast<uint32_t>(width) * bits + 31) / 32 * 4;
    // 54 is the 14-byte file header plus the 40-byte info header; the palette follows directly.
    const uint32_t pixelOffset = 54 + static_cast<uint32_t>(palette.size());
    // Zero-filled, so row padding and the header fields not set below, such as compression, are 0.
    std::vector<uint8_t> file(pixelOffset + stride * static_cast<uint32_t>(height), 0);
    // Writes byte by byte, low byte first, because fields such as the one at offset 2 are not
    // aligned.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    put32(10, pixelOffset);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    file[26] = 1;
    file[28] = static_cast<uint8_t>(bits);
    std::copy(palette.begin(), palette.end(), file.begin() + 54);
    for (int32_t y = 0; y < height; ++y) {
        const auto& row = rowsTopFirst[static_cast<size_t>(y)];
        // The top row, y = 0, goes to the last stored place. The caller must supply at least
        // height rows, none longer than the stride.
        std::copy(row.begin(), row.end(), file.begin() + pixelOffset + stride * static_cast<uint32_t>(height - 1 - y));
    }
    return file;
}

TEST(Bitmap32, BmpRowsAreFlippedAndPaddedRowsSkipped) {
    // 3 x 2 at 24 bits: rows of 9 bytes padded to 12.
    const auto file = WriteBmp(3, 2, 24, {}, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}});
    EXPECT_EQ(file.size(), 54u + 24u);
    const CBitmap32 image = CBitmap32::FromBmp(file.data(), file.size());
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(image.At(0, 0), 0xFF030201u);
    // The last pixel of the lower row has bytes 16, 17, 18, that is 0x10, 0x11, 0x12 in B, G, R
    // order. Reading padding as pixels or missing the flip would give other values.
    EXPECT_EQ(image.At(2, 1), 0xFF121110u);
}

TEST(Bitmap32, EightBitBmpTakesItsPaletteAndRefusesIndicesBeyondIt) {
    const std::vector<uint8_t> palette = {0, 0, 255, 0, 0, 255, 0, 0};  // red, green (B, G, R, 0)
    const auto file = WriteBmp(2, 1, 8, palette, {{1, 0}});
    const CBitmap32 image = CBitmap32::FromBmp(file.data(), file.size());
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(image.At(0, 0), 0xFF00FF00u);
    EXPECT_EQ(image.At(1, 0), 0xFFFF0000u);
    // The palette has 8 bytes, two entries, so 2 is the first index beyond it.
    const auto beyond = WriteBmp(2, 1, 8, palette, {{2, 0}});
    EXPECT_FALSE(CBitmap32::FromBmp(beyond.data(), beyond.size()).IsValid());
}

TEST(Bitmap32, BmpHeadersAreCheckedAgainstTheirData) {
    const auto file = WriteBmp(4, 4, 32, {}, std::vector<std::vector<uint8_t>>(4, std::vector<uint8_t>(16, 7)));
    ASSERT_TRUE(CBitmap32::FromBmp(file.data(), file.size()).IsValid());
    // The file is 54 + 4 * 16 = 118 bytes long; every shorter length from 0 to 117 must be
    // refused, whether the cut falls in the headers or in the rows.
    for (size_t cut = 0; cut < file.size(); ++cut) {
        std::vector<uint8_t> shorter(file.begin(), file.begin() + static_cast<ptrdiff_t>(cut));
        EXPECT_FALSE(CBitmap32::FromBmp(shorter.data(), shorter.size()).IsValid()) << cut;
    }
    auto huge = file;
    // The low byte of the height goes from 4 to 255, which needs 255 * 16 = 4080 bytes where 64
    // are present.
    huge[22] = 0xFF;  // a height the rows cannot hold
    EXPECT_FALSE(CBitmap32::FromBmp(huge.data(), huge.size()).IsValid());
    auto packed = file;
    packed[30] = 1;  // compressed
    EXPECT_FALSE(CBitmap32::FromBmp(packed.data(), packed.size()).IsValid());
    // Sixteen palette entries are enough for 4-bit indices, so the refusal is due to the depth and
    // not to a short palette.
    auto fourBit = WriteBmp(2, 1, 4, std::vector<uint8_t>(64, 0), {{0x12}});
    EXPECT_FALSE(CBitmap32::FromBmp(fourBit.data(), fourBit.size()).IsValid());
}

}  // namespace
