// The window icon built into the program.
#include <gtest/gtest.h>

#include "platform/sdl/SdlWindowIcon.h"

namespace {

// Decodes the built-in icon and checks its size and two alpha samples. Pixels are four bytes with
// alpha last, so the centre at (16, 16) starts at byte 2112.
TEST(SdlWindowIcon, TheBuiltInPngDecodesToAnOpaqueDiscOnATransparentGround) {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(SdlWindowIcon_Decode(&pixels, &width, &height));
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 32);
    ASSERT_EQ(pixels.size(), 32u * 32u * 4u);
    EXPECT_EQ(pixels[3], 0) << "a corner is transparent";
    const size_t centre = (16 * 32 + 16) * 4;
    EXPECT_EQ(pixels[centre + 3], 255) << "the centre is opaque";
}

}  // namespace
