// The SPRT chunk the packer writes, read back by the runner's sprite reader;
// pixel collision of instances whose sprites and masks the packer built.
#include "LoadedContainer.h"
#include "ManifestTestSupport.h"
#include "packer/ContainerBytes.h"
#include "packer/FixtureGame.h"
#include "packer/Manifest.h"
#include "packer/SpriteChunk.h"
#include "resources/Sprite.h"
#include "world/Collision.h"
#include "core/ContainerFormat.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using packer::FixtureGame;
using packer::SpriteRecord;

// Loads packed sprites through the runner and empties the global sprite table afterwards, before
// the base class cleans up. PackedMaskCollision builds on it.
class SpriteRoundTrip : public LoadedContainerTest {
protected:
    void SetUp() override {
        LoadedContainerTest::SetUp();
        UseCompiledGameOf(1);
    }
    void TearDown() override {
        Sprite_FreeAll();
        LoadedContainerTest::TearDown();
    }

    static FixtureGame WithRegions(int32_t count) {
        FixtureGame game;
        // Region i has sourceX i, so a loaded frame shows which region it was linked to.
        for (int16_t i = 0; i < count; ++i) game.AddTextureRegion(CTextureRegion{i, 0, 4, 2, 0, 0, 4, 2, 4, 2, 0});
        return game;
    }
};

bool ParseManifestForTest(const std::string& json, packer::Manifest* manifest, std::string* error) {
    // The parser wants a unit list, but the sprite manifests name no code, so a single script is
    // enough.
    const packer::UnitList units = ParsedUnits("fwl_Script_Any\n");
    return packer::Manifest_Parse(json, ".", &units, manifest, error);
}

std::vector<uint8_t> Rows(std::vector<std::string> rows, int32_t width) {
    std::vector<uint8_t> mask;
    // The height is the number of rows, and # stands for a solid pixel. The mask has one byte per
    // pixel, row after row: "#..#" over ".##." gives 1 0 0 1 0 1 1 0.
    EXPECT_TRUE(packer::Packer_MaskFromRows(rows, width, static_cast<int32_t>(rows.size()), &mask));
    return mask;
}

SpriteRecord Sprite(std::string name, int32_t width, int32_t height, std::vector<int32_t> frames,
                    std::vector<std::vector<uint8_t>> masks) {
    SpriteRecord sprite;
    sprite.name = std::move(name);
    sprite.width = width;
    sprite.height = height;
    // The box edges are inclusive, so a sprite 4 wide ends at 3. By default the box covers the
    // whole frame; tests that need another box overwrite it.
    sprite.boxRight = width - 1;
    sprite.boxBottom = height - 1;
    sprite.frames = std::move(frames);
    sprite.masks = std::move(masks);
    return sprite;
}

TEST_F(SpriteRoundTrip, EntriesComeBackWithTheirFieldsFramesAndMasks) {
    FixtureGame game = WithRegions(2);
    // One mask for one frame. Every field below is then set by hand, so the loaded values cannot
    // come from the helper's defaults.
    SpriteRecord one = Sprite("spr_one", 4, 2, {0}, {Rows({"#..#", ".##."}, 4)});
    one.xorigin = 2;
    one.yorigin = 1;
    one.boxLeft = 1;
    one.boxTop = 0;
    one.boxRight = 2;
    one.boxBottom = 1;
    one.boxMode = kBoxModeManual;
    one.smooth = true;
    one.transparent = false;
    // At 33 pixels a row needs four full bytes and one bit of a fifth once it is packed into bits.
    // A writer or reader that ignores the padding would shift the second row.
    std::vector<uint8_t> wide(33 * 2, 0);
    for (size_t i = 0; i < wide.size(); i += 3) wide[i] = 1;  // a pattern across whole and partial bytes
    wide[32] = 1;  // pixel 32 of row 0: the top bit of the row's fifth byte
    // Six frames alternate between two regions and share one mask, which tests the frame links and
    // mask sharing together.
    SpriteRecord six = Sprite("spr_six", 33, 2, {0, 1, 0, 1, 0, 1}, {wide});
    // Frame -1 stands for no texture region and must load as a null page entry. The sprite has no
    // masks either.
    SpriteRecord bare = Sprite("spr_bare", 160, 160, {-1}, {});
    bare.xorigin = 80;
    bare.yorigin = 64;
    SpriteRecord round = bare;
    round.name = "spr_round";
    round.masks = {std::vector<uint8_t>(160 * 160, 1)};
    SpriteRecord vector;
    vector.name = "spr_kind3";
    vector.extendedKind = 3;
    // The second slot is empty but keeps its index, so spr_six is sprite 2 and spr_round is sprite
    // 4.
    game.game.sprites = {one, std::nullopt, six, bare, round, vector};
    ASSERT_TRUE(Load(game.Build())) << errors.text;

    ASSERT_EQ(Sprite_Count(), 6);
    const CSprite* first = Sprite_Get(0);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name, "spr_one");
    EXPECT_EQ(first->width, 4);
    EXPECT_EQ(first->xorigin, 2);
    EXPECT_EQ(first->yorigin, 1);
    EXPECT_EQ(first->box.left, 1);
    EXPECT_EQ(first->box.top, 0);
    EXPECT_EQ(first->box.right, 2);
    EXPECT_EQ(first->box.bottom, 1);
    EXPECT_EQ(first->boxMode, kBoxModeManual);
    EXPECT_TRUE(first->smooth);
    EXPECT_FALSE(first->transparent);
    EXPECT_TRUE(first->separateMasks) << "one mask for one frame";
    ASSERT_EQ(first->MaskCount(), 1);
    EXPECT_EQ(first->Mask(0).bytes, Rows({"#..#", ".##."}, 4));
    ASSERT_EQ(first->pageEntries.size(), 1u);
    ASSERT_NE(first->pageEntries[0], nullptr);

    EXPECT_FALSE(Sprite_IsValid(1));
    EXPECT_STREQ(Sprite_GetName(1), "<undefined>");

    const CSprite* shared = Sprite_Get(2);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->frameCount, 6);
    EXPECT_FALSE(shared->separateMasks) << "one mask for six frames";
    // Even the last frame gets the one stored mask, since MaskForFrame must not index past it.
    EXPECT_EQ(shared->MaskForFrame(5), shared->Mask(0).bytes.data());
    EXPECT_EQ(shared->Mask(0).bytes[32], 1);
    // Pixel 31 is not a multiple of 3 and stays clear. Together with pixel 32 it pins down the
    // border between the fourth and fifth byte.
    EXPECT_EQ(shared->Mask(0).bytes[31], 0);
    EXPECT_EQ(shared->Mask(0).bytes, wide) << "every pixel of both rows";
    EXPECT_EQ(shared->pageEntries[1]->sourceX, 1) << "frame 1 is texture region 1";
    // Frames 0 and 2 both name region 0, and they point to the same entry rather than to copies.
    EXPECT_EQ(shared->pageEntries[2], shared->pageEntries[0]);

    EXPECT_FALSE(Sprite_Get(3)->hasMasks);
    // The corner farthest from the origin (80, 64) lies 80 across and 96 down: the root of 6400 +
    // 9216 is about 124.96, hence 125.
    EXPECT_EQ(Sprite_Get(3)->boundsRadius, 125) << "a sprite without masks is still culled by its radius";
    EXPECT_EQ(Sprite_Get(3)->pageEntries[0], nullptr);
    EXPECT_EQ(Sprite_Get(4)->boundsRadius, 125);
    EXPECT_EQ(Sprite_Get(5)->kind, 3);
    EXPECT_EQ(Sprite_Get(5)->frameCount, 0);
    EXPECT_EQ(Sprite_IndexOfName("spr_round"), 4);
}

TEST_F(SpriteRoundTrip, DamagedEntriesAreRefusedBeforeAnythingIsRead) {
    FixtureGame game = WithRegions(1);
    game.game.sprites = {Sprite("spr_one", 4, 2, {0}, {Rows({"####", "####"}, 4)})};
    std::vector<uint8_t> bytes = game.Build();
    const auto chunk = packer::FindChunk(bytes, kTagSPRT);
    ASSERT_TRUE(chunk.has_value());
    // The first word of the chunk is the count; the next one is the offset of sprite 0.
    const uint32_t entry = packer::ReadWord(bytes, chunk->bodyOffset + kWordBytes);
    // The mask count follows the list of frames, so with one frame it is the word right after the
    // first frame's. The assertion below confirms the position before anything there is
    // overwritten; giving the sprite more frames would move it.
    const uint64_t maskCountWord = entry + uint64_t{kSpriteEntryWordFirstFrame + 1} * kWordBytes;
    ASSERT_EQ(packer::ReadWord(bytes, maskCountWord), 1u);
    // One word to overwrite: its byte position in the container, the new value and a part of the
    // error the load must report.
    struct Damage {
        uint64_t offset;
        uint32_t value;
        const char* says;
    };
    // The cases are too many masks, too many frames, a frame offset outside the container and a
    // width of 0. All of them must fail the same check on the entry's extent.
    const Damage damages[] = {
        {maskCountWord, 100000, "sprite 0: its frames or masks run past the end of the container."},
        {entry + uint64_t{kSpriteEntryWordFrameCount} * kWordBytes, 0x7FFFFFFF, "sprite 0: its frames or masks"},
        {entry + uint64_t{kSpriteEntryWordFirstFrame} * kWordBytes, 0xFFFFFFF0u, "sprite 0: its frames or masks"},
        {entry + uint64_t{kSpriteEntryWordWidth} * kWordBytes, 0, "sprite 0: its frames or masks"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.says);
        // Each case starts from an intact copy, so just one word is wrong at a time and the error
        // can be put down to it.
        std::vector<uint8_t> damaged = bytes;
        packer::WriteWord(damaged, damage.offset, damage.value);
        errors.text.clear();
        EXPECT_FALSE(Load(damaged));
        EXPECT_TRUE(ErrorSays(damage.says)) << errors.text;
        // A refused load leaves no sprites behind, not even a partly read one.
        EXPECT_EQ(Sprite_Count(), 0);
    }
}

TEST_F(SpriteRoundTrip, ManifestDescribesMasksByShapeAndByRows) {
    const std::string json = R"({
        "texture_regions": [{"source": [0, 0, 6, 4], "target": [0, 0, 6, 4], "bounding": [6, 4], "page": 0}],
        "sprites": [
            {"name": "spr_block", "size": [6, 4], "origin": [3, 2], "frames": [0, 0],
             "masks": [{"shape": "rectangle", "box": [1, 1, 4, 2]}, {"rows": ["#.....", "......", "......", ".....#"]}]},
            null
        ]})";
    packer::Manifest manifest;
    std::string error;
    // The null in the manifest stays as an empty slot, so the list has two elements.
    ASSERT_TRUE(ParseManifestForTest(json, &manifest, &error)) << error;
    ASSERT_EQ(manifest.game.sprites.size(), 2u);
    const SpriteRecord& block = *manifest.game.sprites[0];
    EXPECT_EQ(block.xorigin, 3);
    EXPECT_EQ(block.boxRight, 5) << "the box defaults to the whole frame";
    ASSERT_EQ(block.masks.size(), 2u);
    // The mask's box is inclusive at both ends: [1, 1, 4, 2] fills columns 1 to 4 of rows 1 and 2,
    // eight pixels in all.
    EXPECT_EQ(block.masks[0], Rows({"......", ".####.", ".####.", "......"}, 6));
    // Index 23 is row 3 times width 6 plus column 5, the last pixel of the frame.
    EXPECT_EQ(block.masks[1][23], 1);

    // An unknown shape, one row for a sprite two high, a width of 0 and a missing name: all must
    // fail with an error that names the sprite by its index.
    for (const char* bad : {R"({"sprites": [{"name": "s", "size": [2, 2], "masks": [{"shape": "star"}]}]})",
                            R"({"sprites": [{"name": "s", "size": [2, 2], "masks": [{"rows": ["##"]}]}]})",
                            R"({"sprites": [{"name": "s", "size": [0, 2]}]})",
                            R"({"sprites": [{"size": [2, 2]}]})"}) {
        EXPECT_FALSE(ParseManifestForTest(bad, &manifest, &error)) << bad;
        EXPECT_NE(error.find("sprites[0]"), std::string::npos) << error;
    }
}

// Instances of packed sprites: each test places two instances and asks the
// precise pair test, the way the collision stage and the place tests do.
class PackedMaskCollision : public SpriteRoundTrip {
protected:
    // The values are used as sprite indices, so their order has to match the sprite list built in
    // SetUp.
    enum SpriteIndex : int32_t { kBlock, kRing, kCross, kPerFrame, kShared };

    void SetUp() override {
        SpriteRoundTrip::SetUp();
        FixtureGame game = WithRegions(1);
        // 8x8 sprites, origin (0, 0).
        auto make = [](std::string name, std::vector<std::vector<uint8_t>> masks, int32_t frames) {
            // Every frame uses region 0. The sprites differ in their masks and in the number of
            // frames, which is what the collision tests are about.
            return Sprite(std::move(name), 8, 8, std::vector<int32_t>(static_cast<size_t>(frames), 0),
                          std::move(masks));
        };
        const std::vector<std::string> cross = {"...##...", "...##...", "...##...", "########",
                                                "########", "...##...", "...##...", "...##..."};
        const std::vector<std::string> left = {"#.......", "#.......", "#.......", "#.......",
                                               "#.......", "#.......", "#.......", "#......."};
        const std::vector<std::string> right = {".......#", ".......#", ".......#", ".......#",
                                                ".......#", ".......#", ".......#", ".......#"};
        // The block is solid only from 2 to 5 in both directions, while its box is the whole 8 by
        // 8 frame; several tests depend on that difference. spr_frames has a mask for each of its
        // two frames, spr_shared one mask for both.
        game.game.sprites = {
            make("spr_block", {packer::Packer_ShapeMask(8, 8, kMaskKindRectangle, 2, 2, 5, 5)}, 1),
            make("spr_ring", {packer::Packer_ShapeMask(8, 8, kMaskKindEllipse, 0, 0, 7, 7)}, 1),
            make("spr_cross", {Rows(cross, 8)}, 1),
            make("spr_frames", {Rows(left, 8), Rows(right, 8)}, 2),
            make("spr_shared", {Rows(right, 8)}, 2),
        };
        ASSERT_TRUE(Load(game.Build())) << errors.text;
    }

    CLiveInstance* Place(int32_t sprite, float x, float y, float frame = 0) {
        // The id is worked out before the new element is added, so the first instance gets 100001
        // and the next 100002. The vector owns the instances. The plain pointer returned stays
        // valid when the vector grows, because only the unique_ptr moves.
        auto& instance = m_instances.emplace_back(
            std::make_unique<CLiveInstance>(x, y, kFirstId + static_cast<int32_t>(m_instances.size()), -1, false));
        instance->SetSpriteIndex(sprite);
        instance->image_index = frame;
        return instance.get();
    }

    static constexpr int32_t kFirstId = 100001;
    std::vector<std::unique_ptr<CLiveInstance>> m_instances;
};

TEST_F(PackedMaskCollision, RectangleMasksMeetOnlyInsideTheirBox) {
    CLiveInstance* a = Place(kBlock, 0, 0);
    // The solid part of the first block covers 2 to 5 and that of the second 5 to 8, so they share
    // the single pixel (5, 5).
    EXPECT_TRUE(Collision_Instance(a, Place(kBlock, 3, 3), true));
    // Moved by 4, the solid columns are 6 to 9 and miss 2 to 5, while the boxes 0 to 7 and 4 to 11
    // still overlap.
    EXPECT_FALSE(Collision_Instance(a, Place(kBlock, 4, 0), true)) << "the boxes meet, the masks do not";
    EXPECT_TRUE(Collision_Instance(a, Place(kBlock, 4, 0), false)) << "without precision the boxes decide";
}

TEST_F(PackedMaskCollision, EllipseMasksLeaveTheirCornersFree) {
    CLiveInstance* ring = Place(kRing, 0, 0);
    EXPECT_FALSE(Collision_Instance(ring, Place(kBlock, 5, 5), true)) << "block pixels 7..10 meet ring corners only";
    // Here the block covers 4 to 7 in both directions and so reaches the middle of the ellipse.
    EXPECT_TRUE(Collision_Instance(ring, Place(kBlock, 2, 2), true));
}

TEST_F(PackedMaskCollision, PreciseMasksFromRowsAndPointTests) {
    CLiveInstance* cross = Place(kCross, 10, 10);
    // Relative to the cross the point is (3.5, 0.2), which falls on column 3 of row 0, a solid
    // pixel of the upright bar.
    EXPECT_TRUE(Instance_ContainsPoint(cross, 13.5f, 10.2f, true));
    EXPECT_FALSE(Instance_ContainsPoint(cross, 10.5f, 10.5f, true)) << "a corner of the cross is clear";
    // The same point as before, now tested against the box alone, which covers the corner.
    EXPECT_TRUE(Instance_ContainsPoint(cross, 10.5f, 10.5f, false));
    // The two frames overlap, but the block's solid pixels end at 9 and the cross begins at 10.
    EXPECT_FALSE(Collision_Instance(cross, Place(kBlock, 4, 4), true)) << "only the clear corner is reached";
    // The block covers columns 8 to 11 and rows 11 to 14. That takes in pixel (10, 13), which is
    // column 0 of row 3 in the cross, the left end of its crossbar.
    EXPECT_TRUE(Collision_Instance(cross, Place(kBlock, 6, 9), true));
}

TEST_F(PackedMaskCollision, PerFrameMasksFollowTheImageIndexAndSharedMasksDoNot) {
    // A block at x 3 reaches columns 5..8 of the room: column 7 of the sprite at 0.
    CLiveInstance* block = Place(kBlock, 3, 0);
    // Each call places a further instance on the same spot. They do not disturb one another,
    // because Collision_Instance is asked about one pair at a time.
    EXPECT_FALSE(Collision_Instance(Place(kPerFrame, 0, 0, 0.0f), block, true)) << "frame 0 is the left column";
    EXPECT_TRUE(Collision_Instance(Place(kPerFrame, 0, 0, 1.9f), block, true)) << "frame 1 (1.9 truncated)";
    // The shared mask is the right column, so both frames hit the block, whereas spr_frames does
    // so in frame 1 only.
    EXPECT_TRUE(Collision_Instance(Place(kShared, 0, 0, 0.0f), block, true));
    EXPECT_TRUE(Collision_Instance(Place(kShared, 0, 0, 1.0f), block, true));
}

}  // namespace
