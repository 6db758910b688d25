// Sprites made at run time over the recording device (which keeps texture
// pixels): the pause screen's path (a trimmed container sprite duplicated, a
// sprite made from a surface, deletion), file loading, merging, alpha from
// another sprite, and saving strips.
#include "resources/SpriteCreate.h"

#include "graphics/PngDecode.h"
#include "graphics/PngEncode.h"
#include "graphics/Surfaces.h"
#include "resources/Sprite.h"
#include "support/CapturingConsole.h"
#include "support/ImageWriters.h"
#include "support/ResourceBuiltinTest.h"

namespace {

// Page pixel (x, y) of the test page: distinct opaque words.
uint32_t PagePixel(int32_t x, int32_t y) { return 0xFF000000u | static_cast<uint32_t>(y) << 8 | static_cast<uint32_t>(x); }

// Checks run-time sprites down to their pixels. Sprites come from two helpers: one sets up a
// container sprite whose image lies trimmed on a texture page, the other loads a strip of one
// colour into a new slot. Tests then run built-ins by name, or the list operations directly, and
// read back frame bitmaps, boxes, names and error texts. Each test starts with an empty sprite
// list, so the indices it expects count from 0.
class SpriteCreateTest : public ResourceBuiltinTest {
protected:
    SpriteCreateTest() : ResourceBuiltinTest("sprites") {}
    void SetUp() override {
        ResourceBuiltinTest::SetUp();
        Sprite_FreeAll();
    }
    // Sprites and surfaces live in global lists, so they are emptied here before the base fixture
    // goes; otherwise the next test would start with other indices.
    void TearDown() override {
        Sprite_FreeAll();
        Surfaces_Reset();
        ResourceBuiltinTest::TearDown();
    }

    // A container-like sprite in slot 0: one 4 x 4 frame whose trimmed 2 x 2
    // image lies at (4, 2) of an 8 x 8 page and at (1, 1) of the frame.
    CSprite* PlaceContainerSprite() {
        std::vector<uint32_t> page(64);
        for (int32_t y = 0; y < 8; ++y) {
            for (int32_t x = 0; x < 8; ++x) page[static_cast<size_t>(y) * 8 + x] = PagePixel(x, y);
        }
        const int32_t texture = Texture_CreateFromPixels(8, 8, reinterpret_cast<const uint8_t*>(page.data()));
        // In order: the place on the page (4, 2), its size 2 x 2, the offset (1, 1) within the
        // frame, the size 2 x 2 there, the full frame 4 x 4 and the page's texture.
        m_entry = CTextureRegion{4, 2, 2, 2, 1, 1, 2, 2, 4, 4, static_cast<int16_t>(texture)};
        auto* sprite = new CSprite();
        sprite->width = 4;
        sprite->height = 4;
        sprite->frameCount = 1;
        // The sprite only points at the fixture's entry and has no frame bitmaps of its own. That
        // is what makes it a container sprite for duplicating, merging and saving.
        sprite->pageEntries = {&m_entry};
        Sprite_SetSlot(0, sprite, "spr_pause");
        return sprite;
    }

    // A run-time sprite of `frames` frames of width x height, every pixel `word`.
    int32_t MakeRuntimeSprite(int32_t frames, int32_t width, int32_t height, uint32_t word) {
        std::vector<uint32_t> strip(static_cast<size_t>(width) * frames * height, word);
        SpriteLoadOptions options;
        options.frames = frames;
        const int32_t index = Sprite_CreateEmpty();
        // Frames lie side by side, so the image is width * frames wide: 3 frames of 32 x 16 make a
        // 96 x 16 strip.
        Sprite_LoadFromPixels(*Sprite_Get(index), reinterpret_cast<const uint8_t*>(strip.data()), width * frames,
                              height, options);
        Sprite_RestoreIdentity(index);
        return index;
    }

    // A member and not a local, because the sprite in slot 0 keeps a pointer to it until TearDown
    // frees the sprites.
    CTextureRegion m_entry{};
};

TEST_F(SpriteCreateTest, DuplicatedTrimmedContainerSpriteHasItsPixelsAtTheTrimOffset) {
    PlaceContainerSprite();
    const double copy = Real("sprite_duplicate", {0});
    ASSERT_EQ(copy, 1);
    const CSprite* sprite = Sprite_Get(1);
    ASSERT_NE(sprite, nullptr);
    EXPECT_STREQ(sprite->name, "__newsprite1");
    ASSERT_EQ(sprite->frameBitmaps.size(), 1u);
    const std::vector<uint32_t>& frame = sprite->frameBitmaps[0];
    EXPECT_EQ(frame[0], 0u);                   // outside the trimmed image
    // The trim offset is added to the position in the image: page pixel (4, 2) lands at (1, 1) of
    // the frame and (5, 3) at (2, 2). The distinct page pixels would show any shift.
    EXPECT_EQ(frame[1 * 4 + 1], PagePixel(4, 2));
    EXPECT_EQ(frame[2 * 4 + 2], PagePixel(5, 3));
    EXPECT_EQ(frame[3 * 4 + 3], 0u);
    // Its own texture and page entry, and no masks.
    ASSERT_TRUE(sprite->ownsPageEntries);
    ASSERT_EQ(sprite->pageEntries.size(), 1u);
    // The copy must not share the entry of the original, or deleting one sprite would affect the
    // other.
    EXPECT_NE(sprite->pageEntries[0], &m_entry);
    EXPECT_TRUE(Texture_Exists(sprite->pageEntries[0]->page));
    EXPECT_EQ(sprite->pageEntries[0]->boundingWidth, 4);
    EXPECT_FALSE(sprite->hasMasks);
}

TEST_F(SpriteCreateTest, SpriteFromASurfaceKeepsItsPixelsAndAlpha) {
    const int32_t surface = Surface_Create(4, 2, -1);
    ASSERT_GE(surface, 0);
    // Each pixel has its own alpha and colour, so lost alpha or a shifted region shows at once.
    const std::vector<uint32_t> pixels = {0x11000001, 0x22000002, 0x33000003, 0x44000004,
                                          0x55000005, 0x66000006, 0x77000007, 0x88000008};
    // The surface's texture is filled directly on the device. The last argument is the row length:
    // 4 pixels * 4 bytes = 16.
    device.UpdateTexture(Texture_GetHandle(Surface_GetTexture(surface))->handle, 0, 0, 4, 2, pixels.data(), 16);
    // The region starts at (1, 0) and is 2 x 2, so it takes the middle two columns of both rows.
    // The last two numbers are the origin; (3, 4) lies outside the sprite and is kept as given.
    const double index = Real("sprite_create_from_surface", {surface, 1, 0, 2, 2, 0, 0, 3, 4});
    ASSERT_EQ(index, 0);
    EXPECT_EQ(Real("sprite_exists", {0}), 1);
    const CSprite* sprite = Sprite_Get(0);
    EXPECT_EQ(sprite->width, 2);
    EXPECT_EQ(sprite->height, 2);
    EXPECT_EQ(sprite->xorigin, 3);
    EXPECT_EQ(sprite->yorigin, 4);
    EXPECT_FALSE(sprite->preload);
    EXPECT_TRUE(sprite->precise);
    ASSERT_EQ(sprite->frameBitmaps.size(), 1u);
    EXPECT_EQ(sprite->frameBitmaps[0], (std::vector<uint32_t>{0x22000002, 0x33000003, 0x66000006, 0x77000007}));
}

TEST_F(SpriteCreateTest, ASpriteFromASurfaceSaysItsStepsOnTheConsole) {
    const int32_t surface = Surface_Create(4, 2, -1);
    ASSERT_GE(surface, 0);
    // Listens only from here on, so output from making the surface is not part of the text.
    CapturingConsole console(g_NormalConsole);
    ASSERT_EQ(Real("sprite_create_from_surface", {surface, 0, 0, 4, 2, 0, 0, 0, 0}), 0);
    // The four steps are looked for as one piece of text, so their order counts and nothing may be
    // printed between them.
    EXPECT_NE(console.text.find("Init Texture\nInit local TPE\nCompute Bounding Box\nCreate Mask\n"), std::string::npos)
        << console.text;
}

TEST_F(SpriteCreateTest, ACaptureOfNothingStillGivesANewEmptySprite) {
    // Surface 99 does not exist, yet a valid index comes back instead of -1. Only the frame count
    // of 0 tells that nothing was captured.
    EXPECT_EQ(Real("sprite_create_from_surface", {99, 0, 0, 4, 4, 0, 0, 0, 0}), 0);
    // An area of zero size ends the same way and takes the next index.
    EXPECT_EQ(Real("sprite_create_from_screen", {0, 0, 0, 0, 0, 0, 0, 0}), 1);
    EXPECT_EQ(Real("sprite_get_number", {0}), 0);
    EXPECT_EQ(Real("sprite_get_bbox_right", {1}), 0);
}

// The screen region is cut to the size of the current view's bounds (here
// 100 x 80 of the 640 x 480 target), not to the target alone.
TEST_F(SpriteCreateTest, AScreenCaptureIsClippedToTheViewBounds) {
    View_SetProjection(0, 0, 100, 80, 0);
    // The region starts at (-5, 10) and asks for 1000 x 1000. Clipping leaves x from 0 to 100 and
    // y from 10 to 80, so 100 x 70.
    const double index = Real("sprite_create_from_screen", {-5, 10, 1000, 1000, 0, 0, 0, 0});
    EXPECT_EQ(Real("sprite_get_number", {index}), 1);
    EXPECT_EQ(Real("sprite_get_width", {index}), 100) << "x below 0 starts at 0";
    EXPECT_EQ(Real("sprite_get_height", {index}), 70) << "80 less the 10 above";
    // Columns of the view run from 0 to 99, so x = 100 is the first one outside.
    const double outside = Real("sprite_create_from_screen", {100, 0, 10, 10, 0, 0, 0, 0});
    EXPECT_EQ(Real("sprite_get_number", {outside}), 0) << "right of the view's width: nothing captured";
}

TEST_F(SpriteCreateTest, ADeletedSpriteLeavesAHoleAndTheNextIndexIsTheCount) {
    PlaceContainerSprite();
    ASSERT_EQ(Real("sprite_duplicate", {0}), 1);
    ASSERT_EQ(Real("sprite_duplicate", {0}), 2);
    // Deleting empties the slot without moving later sprites, so index 2 stays valid for game code
    // that has stored it.
    EXPECT_EQ(Real("sprite_delete", {1}), 1);
    EXPECT_EQ(Real("sprite_exists", {1}), 0);
    EXPECT_EQ(Real("sprite_exists", {2}), 1);
    EXPECT_EQ(Real("sprite_delete", {1}), 0);  // reported, not fatal
    EXPECT_NE(m_errors->text.find("Trying to delete non-existing sprite."), std::string::npos);
    // The list still has 3 slots, the hole included, so the new sprite gets 3 and the hole at 1 is
    // not filled.
    EXPECT_EQ(Real("sprite_duplicate", {0}), 3);
}

TEST_F(SpriteCreateTest, AddingAFileDecodesByContentAndCutsTheStrip) {
    // A 7 x 2 JPEG under a PNG name: three frames of 2 pixels, the last column dropped.
    const std::vector<uint8_t> jpeg = image_writers::WriteJpeg(std::vector<uint8_t>(7 * 2, 200), 7, 2, 1);
    m_saves.Write("strip.png", jpeg);
    // 7 columns cut into 3 frames give 7 / 3 = 2 each, and the seventh is left over. The last two
    // arguments are the origin (1, 2).
    const double index = Real("sprite_add", {"strip.png", 3, 0, 0, 1, 2});
    ASSERT_EQ(index, 0);
    EXPECT_EQ(Real("sprite_get_number", {0}), 3);
    EXPECT_EQ(Real("sprite_get_width", {0}), 2);
    EXPECT_EQ(Real("sprite_get_height", {0}), 2);
    EXPECT_EQ(Real("sprite_get_xoffset", {0}), 1);
    EXPECT_EQ(Real("sprite_get_preload", {0}), 1);
    // Opaque, so the box is the whole frame.
    EXPECT_EQ(Real("sprite_get_bbox_right", {0}), 1);
    EXPECT_EQ(Real("sprite_get_bbox_bottom", {0}), 1);
}

TEST_F(SpriteCreateTest, AddingAMissingOrUndecodableFileLeavesTheCountUnchanged) {
    // A file that exists but has no image format's signature, unlike the missing one tried first.
    m_saves.Write("noise.png", std::string(64, 'x'));
    EXPECT_EQ(Real("sprite_add", {"missing.png", 1, 0, 0, 0, 0}), -1);
    EXPECT_EQ(Real("sprite_add", {"noise.png", 1, 0, 0, 0, 0}), -1);
    // Neither failure may leave an empty slot, otherwise the next sprite would get a higher index.
    EXPECT_EQ(Sprite_Count(), 0);
    EXPECT_EQ(Real("sprite_add_sprite", {"x"}), -1);
    EXPECT_NE(m_console->text.find("unsupported function"), std::string::npos);
}

TEST_F(SpriteCreateTest, RemovedBackgroundGivesATransparentSpriteWithATightBox) {
    // Bottom-left is the key colour; one other pixel at (2, 1).
    std::vector<uint32_t> pixels(4 * 3, 0xFF00FF00);
    // Row 1, column 2 of the 4 x 3 image. The bottom-left pixel is green, so only this red one is
    // left once the background is removed.
    pixels[1 * 4 + 2] = 0xFFFF0000;
    // A sprite outside the list: the loader works on the object itself and needs no slot.
    CSprite sprite;
    SpriteLoadOptions options;
    options.removeBackground = true;
    options.ownAlpha = false;
    options.precise = true;
    Sprite_LoadFromPixels(sprite, reinterpret_cast<const uint8_t*>(pixels.data()), 4, 3, options);
    EXPECT_TRUE(sprite.transparent);
    // One pixel is left, and with inclusive edges left equals right and top equals bottom.
    EXPECT_EQ(sprite.box.left, 2);
    EXPECT_EQ(sprite.box.top, 1);
    EXPECT_EQ(sprite.box.right, 2);
    EXPECT_EQ(sprite.box.bottom, 1);
    EXPECT_TRUE(sprite.hasMasks);
}

TEST_F(SpriteCreateTest, MergeAppendsResizedCopiesAndRefusesContainerSprites) {
    PlaceContainerSprite();
    // The destination has 2 frames of 4 x 4 and the source 1 frame of 2 x 2, so the appended frame
    // must be scaled up.
    const int32_t wide = MakeRuntimeSprite(2, 4, 4, 0xFF0000FF);
    const int32_t small = MakeRuntimeSprite(1, 2, 2, 0xFFFF0000);
    Real("sprite_merge", {wide, small});
    const CSprite* merged = Sprite_Get(wide);
    ASSERT_EQ(merged->frameCount, 3);
    // 4 * 4 = 16 pixels: the copy has taken the destination's size, and its last pixel shows that
    // the scaling reached the far corner.
    EXPECT_EQ(merged->frameBitmaps[2].size(), 16u);
    EXPECT_EQ(merged->frameBitmaps[2][15], 0xFFFF0000u);
    EXPECT_EQ(merged->ownTextures.size(), 3u);
    // Slot 0 holds the container sprite, whose frames are only on a page. The call reports an
    // error and leaves its frame count at 1.
    Real("sprite_merge", {0, small});
    EXPECT_NE(m_errors->text.find("sprite_merge() requires the destination sprite to have been duplicated"),
              std::string::npos);
    EXPECT_EQ(Sprite_Get(0)->frameCount, 1);
}

TEST_F(SpriteCreateTest, AlphaFromASpriteCyclesThroughTheSourceFrames) {
    // Five frames against the source's three, so the source must start again at its first frame
    // after the third.
    const int32_t destination = MakeRuntimeSprite(5, 1, 1, 0xFFFFFFFF);
    // Source frames of grey 10, 20, 30.
    std::vector<uint32_t> strip = {0xFF0A0A0A, 0xFF141414, 0xFF1E1E1E};
    SpriteLoadOptions options;
    options.frames = 3;
    const int32_t source = Sprite_CreateEmpty();
    Sprite_LoadFromPixels(*Sprite_Get(source), reinterpret_cast<const uint8_t*>(strip.data()), 3, 1, options);
    Real("sprite_set_alpha_from_sprite", {destination, source});
    std::vector<uint32_t> alphas;
    // The top byte is the alpha. It comes from the grey value of the source and not from the
    // source's own alpha, which is 255 throughout.
    for (const auto& frame : Sprite_Get(destination)->frameBitmaps) alphas.push_back(frame[0] >> 24);
    // Destination frame i uses source frame i mod 3: 0, 1, 2, 0, 1.
    EXPECT_EQ(alphas, (std::vector<uint32_t>{10, 20, 30, 10, 20}));
}

TEST_F(SpriteCreateTest, SavingAStripWritesEveryFrameSideBySide) {
    const int32_t index = MakeRuntimeSprite(3, 32, 16, 0x80402010);
    Real("sprite_save_strip", {index, "strip_out.png"});
    std::ifstream in(SavePath("strip_out.png"), std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    DecodedImage image;
    ASSERT_TRUE(Png_Decode(file.data(), static_cast<uint32_t>(file.size()), &image));
    // 3 frames of 32 make 96 columns.
    EXPECT_EQ(image.width, 96);
    EXPECT_EQ(image.height, 16);
    // The word 0x80402010 lies in memory with its lowest byte first, so the decoded bytes run from
    // 0x10 to the alpha 0x80. Saving and decoding have kept both the order and the alpha.
    EXPECT_EQ(image.pixels[0], 0x10);
    EXPECT_EQ(image.pixels[3], 0x80);

    // Replaces the run-time sprite in slot 0 with one that has no bitmaps. Both save calls must
    // then complain and write no file.
    PlaceContainerSprite();
    Real("sprite_save_strip", {0, "never.png"});
    EXPECT_NE(m_console->text.find("sprite_save_strip() failed - Missing bitmap data\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(SavePath("never.png")));
    Real("sprite_save", {0, 0, "never.png"});
    EXPECT_NE(m_console->text.find("sprite_save() failed - no bitmap data available\n"), std::string::npos);
}

TEST_F(SpriteCreateTest, AddingAFrameToAContainerSpriteReadsItsFramesBackFirst) {
    PlaceContainerSprite();
    const std::vector<uint32_t> pixels(4 * 4, 0xFF123456);
    // The new frame has the sprite's size of 4 x 4 and goes in at the end, as index 1.
    ASSERT_TRUE(Sprite_AddFrameFromPixels(*Sprite_Get(0), reinterpret_cast<const uint8_t*>(pixels.data()), 4, 4,
                                          false, false, true));
    const CSprite* sprite = Sprite_Get(0);
    ASSERT_EQ(sprite->frameCount, 2);
    // The old frame is now a bitmap with its trimmed image in place. Had it not been read from the
    // page first, the sprite would have a bitmap for the new frame only.
    EXPECT_EQ(sprite->frameBitmaps[0][1 * 4 + 1], PagePixel(4, 2));
    EXPECT_EQ(sprite->frameBitmaps[1][0], 0xFF123456u);
}

TEST_F(SpriteCreateTest, QueriesAndChangesOfInvalidIndicesAnswerMinusOneAndDoNothing) {
    const char* queries[] = {"sprite_get_transparent", "sprite_get_smooth", "sprite_get_preload",
                             "sprite_get_bbox_mode",   "sprite_get_bbox_left", "sprite_get_bbox_bottom"};
    for (const char* name : queries) EXPECT_EQ(Real(name, {7}), -1) << name;
    Real("sprite_set_offset", {7, 1, 1});
    // Must come before sprite_assign below, which does report an error: changing the offset of a
    // missing sprite is silent.
    EXPECT_TRUE(m_errors->text.empty());
    EXPECT_EQ(Real("sprite_set_cache_size", {0, 5}), 0);
    EXPECT_EQ(Real("sprite_assign", {3, 4}), 0);
    EXPECT_NE(m_errors->text.find("Cannot assign to non-existing sprite"), std::string::npos);
}

TEST_F(SpriteCreateTest, AssignCopiesFramesIntoAnEmptySlot) {
    const int32_t source = MakeRuntimeSprite(2, 3, 3, 0xFF445566);
    Sprite_CreateEmpty();
    // Empties slot 1 but keeps it in the list, as a deletion does, so index 1 is in range with no
    // sprite behind it.
    Sprite_SetSlot(1, nullptr, nullptr);
    EXPECT_EQ(Real("sprite_assign", {1, source}), 0);  // the built-in refuses an empty destination
    EXPECT_EQ(Sprite_Get(1), nullptr);
    ASSERT_TRUE(Sprite_Assign(1, source));               // the list operation fills it
    const CSprite* copy = Sprite_Get(1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->frameCount, 2);
    // Index 8 is the last pixel of the 3 x 3 second frame, so the whole of both frames was copied.
    EXPECT_EQ(copy->frameBitmaps[1][8], 0xFF445566u);
    // The copy has textures of its own and does not depend on the source staying alive.
    EXPECT_NE(copy->ownTextures[0], Sprite_Get(source)->ownTextures[0]);
    // The name follows the slot, 1, and not the source sprite.
    EXPECT_STREQ(copy->name, "__newsprite1");
}

}  // namespace

namespace {

// The replacing action gives the sprite new frames but keeps its origin and
// load options (a sprite loaded from an image is always preloaded); a missing
// file or sprite leaves everything as it was.
TEST_F(SpriteCreateTest, ReplacingByActionKeepsOriginAndLoadOptions) {
    std::vector<uint8_t> png;
    // 6 * 2 pixels of 4 bytes, all 255: an opaque white image that splits into two frames of 3 x
    // 2.
    ASSERT_TRUE(Png_Encode(std::vector<uint8_t>(6 * 2 * 4, 255).data(), 6, 2, &png));
    m_saves.Write("two.png", png);
    const int32_t index = MakeRuntimeSprite(1, 4, 4, 0xFF102030u);
    CSprite* sprite = Sprite_Get(index);
    sprite->xorigin = 3;
    sprite->yorigin = 1;
    sprite->smooth = true;
    sprite->precise = false;

    // First a missing file for a valid sprite, then a valid file for a missing sprite. The width
    // of 4 shows that neither attempt touched the old frames.
    EXPECT_FALSE(Sprite_ReplaceKeepingOptions(index, "missing.png", 2));
    EXPECT_FALSE(Sprite_ReplaceKeepingOptions(index + 1, "two.png", 2));
    EXPECT_EQ(Sprite_Get(index)->width, 4);

    ASSERT_TRUE(Sprite_ReplaceKeepingOptions(index, "two.png", 2));
    // Fetched again, so the checks read what the slot holds after the replacement and not the
    // earlier pointer.
    sprite = Sprite_Get(index);
    EXPECT_EQ(sprite->frameCount, 2);
    EXPECT_EQ(sprite->width, 3);
    // The origin's x of 3 now equals the new width and so lies just past the frame; it is kept and
    // not pulled inside.
    EXPECT_EQ(sprite->xorigin, 3);
    EXPECT_EQ(sprite->yorigin, 1);
    EXPECT_TRUE(sprite->smooth);
    EXPECT_FALSE(sprite->precise);
}

}  // namespace
