// PNG writing: encoded pixels decode back to the same image, and a file is
// replaced only by a complete write; the game's saves make their folders and
// report a failed stage.
#include "graphics/PngDecode.h"
#include "graphics/PngEncode.h"
#include "core/SaveArea.h"
#include "support/CapturingConsole.h"
#include "support/TempFolder.h"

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
    ASSERT_TRUE(Png_WriteFile(file.c_str(), kPixels.data(), 3, 2));
    const std::vector<uint8_t> first = FileBytes(file);
    DecodedImage image;
    ASSERT_TRUE(Png_Decode(first.data(), static_cast<uint32_t>(first.size()), &image));
    EXPECT_EQ(image.width, 3);
    EXPECT_FALSE(Png_WriteFile(file.c_str(), kPixels.data(), 0, 0));
    EXPECT_EQ(FileBytes(file), first);
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.png.part"));
    EXPECT_FALSE(Png_WriteFile((dir / "missing" / "x.png").c_str(), kPixels.data(), 3, 2));
    std::filesystem::remove_all(dir);
}

// A save into folders that do not exist yet lands in the save area with them.
TEST(PngEncode, AGameSaveMakesItsFoldersInTheSaveArea) {
    TempFolder folder("png-save");
    SaveArea_UseFolder(folder.Path());
    ASSERT_NE(SavePrePend(), nullptr);  // logged once, before the console is taken
    CapturingConsole console(g_NormalConsole);
    EXPECT_TRUE(write_png_file("shots/today/x.png", kPixels.data(), 3, 2));
    const std::vector<uint8_t> bytes = FileBytes(folder.PathOf("shots/today/x.png"));
    DecodedImage image;
    ASSERT_TRUE(Png_Decode(bytes.data(), static_cast<uint32_t>(bytes.size()), &image));
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(console.text, "");
    // A name the save rules refuse writes nothing; only the rules speak.
    EXPECT_FALSE(write_png_file("/outside-the-save-area.png", kPixels.data(), 3, 2));
    EXPECT_FALSE(std::filesystem::exists("/outside-the-save-area.png"));
    EXPECT_EQ(console.text.find("[write_png_file]"), std::string::npos) << console.text;
    SaveArea_Reset();
}

TEST(PngEncode, AFailedStageOfAGameSavePrintsItsLine) {
    TempFolder folder("png-stage");
    SaveArea_UseFolder(folder.Path());
    ASSERT_NE(SavePrePend(), nullptr);
    CapturingConsole console(g_NormalConsole);
    EXPECT_FALSE(write_png_file("empty.png", kPixels.data(), 0, 2));
    EXPECT_EQ(console.text, "[write_png_file] Error during writing header\n");
    EXPECT_FALSE(std::filesystem::exists(folder.PathOf("empty.png")));
    SaveArea_Reset();
}

}  // namespace
