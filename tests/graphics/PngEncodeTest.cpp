// PNG writing: encoded pixels decode back to the same image, and a file is
// replaced only by a complete write.
#include "graphics/PngDecode.h"
#include "graphics/PngEncode.h"

#include "gtest/gtest.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

// 3 x 2 pixels R, G, B, A with partial alpha.
const std::vector<uint8_t> kPixels = {
    255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0,  //
    10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120,
};

std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PngEncode, EncodedImageDecodesToTheSamePixels) {
    std::vector<uint8_t> png;
    ASSERT_TRUE(Png_Encode(kPixels.data(), 3, 2, &png));
    DecodedImage image;
    ASSERT_TRUE(Png_Decode(png.data(), static_cast<uint32_t>(png.size()), &image));
    ASSERT_EQ(image.width, 3);
    ASSERT_EQ(image.height, 2);
    ASSERT_EQ(image.pixels.size(), kPixels.size());
    for (size_t i = 0; i < kPixels.size(); i += 4) {  // decoding gives B, G, R, A
        EXPECT_EQ(image.pixels[i], kPixels[i + 2]) << i;
        EXPECT_EQ(image.pixels[i + 1], kPixels[i + 1]) << i;
        EXPECT_EQ(image.pixels[i + 2], kPixels[i]) << i;
        EXPECT_EQ(image.pixels[i + 3], kPixels[i + 3]) << i;
    }
}

TEST(PngEncode, EmptyImagesAreRefused) {
    std::vector<uint8_t> png{1, 2, 3};
    EXPECT_FALSE(Png_Encode(kPixels.data(), 0, 2, &png));
    EXPECT_TRUE(png.empty());
    EXPECT_FALSE(Png_Encode(nullptr, 3, 2, &png));
}

TEST(PngEncode, FileIsReplacedOnlyByACompleteWrite) {
    const auto dir = std::filesystem::temp_directory_path() / ("png_write_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "shot.png";
    ASSERT_TRUE(write_png_file(file.c_str(), kPixels.data(), 3, 2));
    const std::vector<uint8_t> first = FileBytes(file);
    DecodedImage image;
    ASSERT_TRUE(Png_Decode(first.data(), static_cast<uint32_t>(first.size()), &image));
    EXPECT_EQ(image.width, 3);
    EXPECT_FALSE(write_png_file(file.c_str(), kPixels.data(), 0, 0));
    EXPECT_EQ(FileBytes(file), first);
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.png.part"));
    EXPECT_FALSE(write_png_file((dir / "missing" / "x.png").c_str(), kPixels.data(), 3, 2));
    std::filesystem::remove_all(dir);
}

}  // namespace
