// Colour helpers and pixel read-back edge cases (on the recording device).
#include "DisplayTestSupport.h"

#include "core/MemoryManager.h"
#include "graphics/Colour.h"
#include "graphics/PixelReadback.h"
#include "graphics/Transforms.h"

namespace {

// Plain value tests cover packing, mixing and HSV conversion, while a fixture covers reading
// pixels back from the screen and from textures. Game colours keep red in the low byte and device
// colours keep it in bits 16 to 23, so many expected values are the input with red and blue
// swapped. The read-back tests paint or upload pixels whose value encodes their position, so a
// wrong offset shows up as a wrong colour. Blocks returned by a read are freed by the test that
// asked for them.
TEST(Colour, PackingAndMixing) {
    EXPECT_EQ(Colour_Lerp(0x0000FF, 0xFF0000, 0.5), 0x800080u) << "127.5 rounds to 128";
    EXPECT_EQ(Colour_Lerp(0x123456, 0xABCDEF, 0.0), 0x123456u);
    EXPECT_EQ(Colour_Merge(0x123456, 0xABCDEF, 1.0), 0xABCDEFu);
    EXPECT_EQ(Colour_ToARGB(0x0000FF, 0x80), 0x80FF0000u);
    EXPECT_EQ(Colour_SetAlpha(0x12345678u, 0xFF), 0xFF345678u);
    EXPECT_EQ(ColourRGB_ToColour(ColourRGB_Make(1, 2, 3)), 0x030201u);
}

TEST(Colour, AlphaBytesTruncate) {
    const struct {
        double alpha;
        // Alpha is clamped to 0..1, scaled by 255 and cut, not rounded as in the mixing above:
        // 0.999 * 255 = 254.7 gives 254, and 0.5 gives 127.
        uint8_t byte;
    } cases[] = {{1.5, 255}, {0.999, 254}, {1.0, 255}, {0.0, 0}, {-3.0, 0}, {0.5, 127}};
    for (const auto& c : cases) EXPECT_EQ(Colour_AlphaToByte(c.alpha), c.byte) << c.alpha;
}

TEST(Colour, HsvConversions) {
    // This form takes red in the high byte, unlike a game colour. Hue spans 0 to 255 for a full
    // turn, so blue at 240 degrees is 240 / 360 * 255 = 170.
    const ColourHSV red = ColourHSV_FromRGB(0xFF0000);
    EXPECT_EQ(red.hue, 0);
    EXPECT_EQ(red.saturation, 255);
    EXPECT_EQ(red.value, 255);
    EXPECT_EQ(ColourHSV_FromRGB(0x0000FF).hue, 170);
    // Black has no brightest channel to divide by, so its saturation has to come out as 0.
    const ColourHSV black = ColourHSV_FromRGB(0);
    EXPECT_EQ(black.saturation, 0);
    EXPECT_EQ(black.value, 0);
    EXPECT_EQ(ColourHSV_ToColour(ColourHSV_Make(255, 255, 255)), 0x0000FFu) << "hue 255 is 360 degrees: red";
    EXPECT_EQ(ColourHSV_ToColour(ColourHSV_Make(85, 255, 255)), 0x00FF00u);
    EXPECT_EQ(ColourHSV_ToColour(ColourHSV_Make(0, 0, 128)), 0x808080u);
    const ColourHSV fromGame = Colour_ToHSV(0xFF0000);  // blue as a game colour
    EXPECT_EQ(fromGame.hue, 170);
}

class ReadbackTest : public DisplayTest {
protected:
    // A clear fills just the viewport, so a 1 by 1 viewport paints a single pixel. Pixel (x, y)
    // becomes 0xFF00yyxx, which fits because both sizes are below 256.
    void SetUp() override {
        DisplayTest::SetUp();
        ASSERT_TRUE(Open(100, 80));
        ASSERT_TRUE(Start_Frame());  // clears need the frame's scene
        for (int32_t y = 0; y < 80; ++y) {
            for (int32_t x = 0; x < 100; ++x) {
                Graphics_SetViewport(x, y, 1, 1);
                ClearScreen(0xFF000000u | static_cast<uint32_t>(y << 8) | static_cast<uint32_t>(x), 1.0f, 0, kClearTarget);
            }
        }
    }
    static uint32_t Pixel(const uint8_t* block, int32_t width, int32_t x, int32_t y) {
        // Rows are packed without padding, so width must be that of the returned block, which can
        // be smaller than the width asked for.
        const uint8_t* p = block + (static_cast<size_t>(y) * width + x) * 4;
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
               (static_cast<uint32_t>(p[3]) << 24);
    }
};

TEST_F(ReadbackTest, ANegativeCornerReadsFromTheOrigin) {
    int32_t width = 1;
    int32_t height = 1;
    // The corner moves to 0 while the size stays 1; narrowing the read instead would leave nothing
    // to return.
    uint8_t* block = Screen_ReadPixels(100, 80, -5, -5, &width, &height);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Pixel(block, 1, 0, 0), 0xFF000000u);
    MemoryManager_FreeBlock(block);
}

TEST_F(ReadbackTest, AReadPastTheLimitIsCutAndSaysSo) {
    int32_t width = 100;
    int32_t height = 100;
    uint8_t* block = Screen_ReadPixels(100, 80, 90, 5, &width, &height);
    ASSERT_NE(block, nullptr);
    // From x = 90 there are 100 - 90 = 10 columns left, and from y = 5 there are 80 - 5 = 75 rows.
    // The last pixel is then (99, 79), or 0x63 and 0x4F.
    EXPECT_EQ(width, 10);
    EXPECT_EQ(height, 75);
    EXPECT_EQ(Pixel(block, width, 0, 0), 0xFF00055Au) << "B, G, R, A bytes in memory: x in blue, y in green";
    EXPECT_EQ(Pixel(block, width, 9, 74), 0xFF004F63u);
    MemoryManager_FreeBlock(block);
    // The previous read wrote the cut size back, so both are set again.
    width = height = 10;
    EXPECT_EQ(Screen_ReadPixels(100, 80, 100, 0, &width, &height), nullptr) << "wholly outside";
    width = 0;
    EXPECT_EQ(Screen_ReadPixels(100, 80, 0, 0, &width, &height), nullptr);
}

TEST_F(ReadbackTest, ATextureReadPastItsEdgesPadsWithZero) {
    IRenderDevice* device = Graphics_Device();
    const DeviceTextureHandle texture = device->CreateTexture(64, 64, false);
    std::vector<uint32_t> pixels(64 * 64, 0xFFABCDEFu);
    ASSERT_TRUE(device->UpdateTexture(texture, 0, 0, 64, 64, pixels.data(), 64 * 4));
    uint8_t* block = Texture_ReadPixels(texture, 60, 60, 10, 10);
    ASSERT_NE(block, nullptr);
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 10; ++x) {
            // Texels 60 to 63 exist, which fills the first 4 columns and rows. Unlike a screen
            // read, the block keeps the size asked for and the rest is zero, alpha included.
            EXPECT_EQ(Pixel(block, 10, x, y), x < 4 && y < 4 ? 0xFFABCDEFu : 0u) << x << "," << y;
        }
    }
    MemoryManager_FreeBlock(block);
    EXPECT_EQ(Texture_ReadPixels(texture, 64, 0, 4, 4), nullptr);
    EXPECT_EQ(Texture_ReadPixels(texture, 0, 0, 0, 4), nullptr);
    device->ReleaseTexture(texture);
    EXPECT_EQ(Texture_ReadPixels(texture, 0, 0, 4, 4), nullptr) << "a released texture's handle names nothing";
}

TEST_F(ReadbackTest, ACopyWithNegativeCornersMovesBothRectangles) {
    IRenderDevice* device = Graphics_Device();
    const DeviceTextureHandle source = device->CreateTexture(8, 8, false);
    const DeviceTextureHandle destination = device->CreateTexture(8, 8, false);
    std::vector<uint32_t> pixels(64);
    for (uint32_t i = 0; i < 64; ++i) pixels[i] = 0xFF000000u | i;
    ASSERT_TRUE(device->UpdateTexture(source, 0, 0, 8, 8, pixels.data(), 32));
    // Source x = -1 moves to 0, so the destination moves from 2 to 3 and the width drops from 4 to
    // 3. Columns 3 to 5 are written, and (5, 4) holds source texel (2, 3), number 3 * 8 + 2 = 26.
    Texture_CopyRegion(destination, 2, 1, source, -1, 0, 4, 4);
    uint8_t* block = Texture_ReadPixels(destination, 0, 0, 8, 8);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Pixel(block, 8, 2, 1), 0u) << "the destination moved right by one";
    EXPECT_EQ(Pixel(block, 8, 3, 1), 0xFF000000u);
    EXPECT_EQ(Pixel(block, 8, 5, 4), 0xFF000000u | (3 * 8 + 2));
    EXPECT_EQ(Pixel(block, 8, 6, 1), 0u) << "the width narrowed by one";
    MemoryManager_FreeBlock(block);
}

}  // namespace
