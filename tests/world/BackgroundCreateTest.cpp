// Backgrounds made at run time over the recording device (which keeps texture
// pixels): duplicates of trimmed container backgrounds, solid colours and
// gradients, files that are missing, undecodable or too large, deletion,
// alpha transfer and saving.
#include "resources/BackgroundCreate.h"

#include "graphics/PngDecode.h"
#include "graphics/PngEncode.h"
#include "resources/Background.h"
#include "support/ResourceBuiltinTest.h"

namespace {

// Empties the background list before and after each test, so the first background made in a test
// gets index 0 and the next ones count up from there.
class BackgroundCreateTest : public ResourceBuiltinTest {
protected:
    BackgroundCreateTest() : ResourceBuiltinTest("backgrounds") {}
    void SetUp() override {
        ResourceBuiltinTest::SetUp();
        Background_ResetList();
    }
    void TearDown() override {
        Background_ResetList();
        ResourceBuiltinTest::TearDown();
    }

    // A container-like background in slot 0: a 3 x 2 picture at (1, 1) of a
    // 4 x 4 page, trimmed from a 5 x 4 bounding box.
    int32_t PlaceContainerBackground() {
        std::vector<uint32_t> page(16);
        // Each pixel carries its own position in the low byte, 4 * y + x, so a copied pixel tells
        // where it came from: (1, 1) is 5 and (3, 2) is 11, or 0x0B.
        for (uint32_t i = 0; i < 16; ++i) page[i] = 0xFF000000u | i;
        const int32_t texture = Texture_CreateFromPixels(4, 4, reinterpret_cast<const uint8_t*>(page.data()));
        m_entry = CTextureRegion{1, 1, 3, 2, 1, 1, 3, 2, 5, 4, static_cast<int16_t>(texture)};
        const int32_t index = Background_CreateEmpty();
        CBackdrop* background = Background_Get(index);
        // The background borrows the fixture's region, which therefore has to outlive it. A second
        // call in one test would overwrite the region of the first.
        background->pageEntry = &m_entry;
        background->width = 5;
        background->height = 4;
        return index;
    }

    CTextureRegion m_entry{};
};

// The source has a page region but no bitmap, so saving it is refused. Duplicating copies the
// trimmed 3 x 2 picture into a bitmap and a texture of its own, and the copy can be saved.
TEST_F(BackgroundCreateTest, ADuplicatedTrimmedBackgroundOwnsItsPictureAndSavesItsBitmapsSize) {
    const int32_t source = PlaceContainerBackground();
    Real("background_save", {source, "never.png"});
    EXPECT_NE(m_console->text.find("background_save() failed - no bitmap data available\n"), std::string::npos);

    const double copy = Real("background_duplicate", {source});
    ASSERT_EQ(copy, 1);
    const CBackdrop* background = Background_Get(1);
    ASSERT_TRUE(background->bitmap.IsValid());
    EXPECT_EQ(background->pageEntry, nullptr);
    EXPECT_TRUE(Texture_Exists(background->texture));
    EXPECT_EQ(background->width, 5);  // the bounding size stays
    EXPECT_EQ(background->bitmap.Width(), 3);
    EXPECT_EQ(background->bitmap.At(0, 0), 0xFF000005u);  // page (1, 1)
    EXPECT_EQ(background->bitmap.At(2, 1), 0xFF00000Bu);  // page (3, 2)

    // The file takes the bitmap's 3 x 2, not the 5 x 4 kept in the background's width and height.
    Real("background_save", {1, "copy.png"});
    const std::vector<uint8_t> file = SavedFile("copy.png");
    DecodedImage image;
    ASSERT_TRUE(Png_Decode(file.data(), static_cast<uint32_t>(file.size()), &image));
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
}

TEST_F(BackgroundCreateTest, ColoursAndGradientsMakeOpaqueBitmapsAtTheNextIndex) {
    EXPECT_EQ(Real("background_create_colour", {0, 3, 0x0000FF}), 0);
    const CBackdrop* solid = Background_Get(0);
    EXPECT_EQ(solid->width, 0);  // the field keeps the asked size, the bitmap is at least 1
    EXPECT_EQ(solid->bitmap.Width(), 1);
    // The colour argument has red in its low byte while bitmap words have blue there, so 0x0000FF
    // turns into 0xFFFF0000.
    EXPECT_EQ(solid->bitmap.At(0, 2), 0xFFFF0000u);
    EXPECT_TRUE(solid->preload);
    EXPECT_STREQ(Background_GetName(0), "__newbackground0");

    EXPECT_EQ(Real("background_create_gradient", {4, 1, 0x000000, 0x0000FF, 0}), 1);
    // Column 2 of 4 is halfway from black to red, 0x80. The step is x / width; dividing by width -
    // 1 would give two thirds, 0xAA.
    EXPECT_EQ(Background_Get(1)->bitmap.At(2, 0), 0xFF800000u);
    EXPECT_TRUE(Texture_Exists(Background_Get(1)->texture));
}

// A missing file adds nothing and gives -1, whereas a file that exists but cannot be decoded still
// takes up an index. For background_replace a result of 0 means failure, whatever the reason.
TEST_F(BackgroundCreateTest, MissingAndUndecodableFiles) {
    m_saves.Write("noise.png", std::string(80, 'z'));
    EXPECT_EQ(Real("background_add", {"missing.png", 0, 0}), -1);
    EXPECT_EQ(Background_Count(), 0);
    EXPECT_EQ(Real("background_add", {"noise.png", 0, 0}), 0);  // an empty background stays
    EXPECT_NE(m_console->text.find("Failed to decode background data in noise.png\n"), std::string::npos);
    EXPECT_FALSE(Background_Get(0)->bitmap.IsValid());
    EXPECT_EQ(Real("background_replace", {0, "noise.png", 0, 0}), 0);  // a failed decode is no success
    EXPECT_EQ(Real("background_replace", {0, "missing.png", 0, 0}), 0);
    EXPECT_EQ(Real("background_replace", {5, "noise.png", 0, 0}), 0);
    EXPECT_NE(m_errors->text.find("Trying to replace non-existing background."), std::string::npos);
}

TEST_F(BackgroundCreateTest, AFileReplacesTheBackgroundsPicture) {
    // Two pixels as red, green, blue, alpha bytes. The second has alpha 128, which shows up as the
    // 0x80 on top of the bitmap word.
    const std::vector<uint8_t> rgba = {1, 2, 3, 255, 4, 5, 6, 128};
    std::vector<uint8_t> png;
    ASSERT_TRUE(Png_Encode(rgba.data(), 2, 1, &png));
    m_saves.Write("two.png", png);
    // Starts from a background with a page region, so the replacement has to clear pageEntry as
    // well as set the new picture.
    PlaceContainerBackground();
    EXPECT_EQ(Real("background_replace", {0, "two.png", 0, 0}), 1);
    const CBackdrop* background = Background_Get(0);
    EXPECT_EQ(background->width, 2);
    EXPECT_EQ(background->pageEntry, nullptr);
    EXPECT_EQ(background->bitmap.At(1, 0), 0x80040506u);  // own alpha kept without the colour key
}

TEST_F(BackgroundCreateTest, ImagesBeyondTheLargestTextureBecomeBlue) {
    // Opaque green, so the blue found later cannot come from the source pixels.
    std::vector<uint32_t> wide(5000, 0xFF00FF00);
    CBackdrop background;
    Backdrop_CreateFromPixels(background, reinterpret_cast<const uint8_t*>(wide.data()), 5000, 1, BackdropFlags{});
    EXPECT_EQ(background.width, 4096);
    EXPECT_EQ(background.bitmap.Width(), 4096);
    EXPECT_EQ(background.bitmap.At(100, 0), 0xFF0000FFu);
    EXPECT_NE(m_console->text.find("exceeds maximum texture size of 4096\n"), std::string::npos);
    // This background was built outside the list, so Background_ResetList does not reach its
    // texture.
    Texture_Free(background.texture);
}

TEST_F(BackgroundCreateTest, DeletionLeavesAHoleAndAlphaNeedsTwoBitmaps) {
    const int32_t container = PlaceContainerBackground();
    Real("background_create_colour", {2, 2, 0xFFFFFF});
    // Background 1 has a bitmap but the container has just its page region, so the call logs a
    // message and the alpha stays 0xFF.
    Real("background_set_alpha_from_background", {1, container});
    EXPECT_NE(m_console->text.find("Both bitmaps need to be duplicated first\n"), std::string::npos);
    EXPECT_EQ(Background_Get(1)->bitmap.At(0, 0) >> 24, 0xFFu);

    // A grey with 0x40 in all three channels, which becomes the alpha 0x40.
    Real("background_create_colour", {2, 2, 0x404040});
    Real("background_set_alpha_from_background", {1, 2});
    EXPECT_EQ(Background_Get(1)->bitmap.At(1, 1) >> 24, 0x40u);

    EXPECT_EQ(Real("background_delete", {1}), 1);
    EXPECT_FALSE(Background_IsValid(1));
    EXPECT_EQ(Real("background_delete", {1}), 0);
    // Slot 1 is free again but is not reused: the copy goes to the end, at index 3.
    EXPECT_EQ(Real("background_duplicate", {2}), 3);
    Real("background_assign", {1, 1});
    EXPECT_NE(m_errors->text.find("Error assigning a background."), std::string::npos);
}

}  // namespace

namespace {

TEST_F(BackgroundCreateTest, ReplacingByActionKeepsTheFlags) {
    std::vector<uint8_t> png;
    // The temporary pixel vector lives until the whole expression has been evaluated, so its data
    // is still valid while Png_Encode reads it.
    ASSERT_TRUE(Png_Encode(std::vector<uint8_t>(2 * 1 * 4, 255).data(), 2, 1, &png));
    m_saves.Write("two.png", png);
    const int32_t index = PlaceContainerBackground();
    CBackdrop* background = Background_Get(index);
    background->smooth = true;
    background->preload = true;
    background->transparent = false;
    // No background exists at the next index, so the call reports failure.
    EXPECT_FALSE(Background_ReplaceKeepingFlags(index + 1, "two.png"));
    ASSERT_TRUE(Background_ReplaceKeepingFlags(index, "two.png"));
    // Looked up again, as the replacement worked through the index and not through this pointer.
    background = Background_Get(index);
    EXPECT_EQ(background->width, 2);
    EXPECT_TRUE(background->smooth);
    EXPECT_TRUE(background->preload);
    EXPECT_FALSE(background->transparent);
}

}  // namespace
