// Vector sprites in SPRT entries of the extended form, written by the packer
// and read by the runner's loader; damaged vector data refused before
// anything is read.
#include "LoadedContainer.h"
#include "core/ContainerFormat.h"
#include "packer/ContainerBytes.h"
#include "packer/FixtureGame.h"
#include "packer/VectorStream.h"
#include "resources/Sprite.h"
#include "resources/VectorSprite.h"
#include "support/VectorSpriteRecords.h"

#include <string>
#include <vector>

namespace {

using packer::FixtureGame;
using packer::SpriteRecord;

class VectorSpriteRoundTrip : public LoadedContainerTest {
protected:
    void SetUp() override {
        LoadedContainerTest::SetUp();
        UseCompiledGameOf(1);
    }
    // The sprites are freed before the base class takes down what it set up, the reverse of the
    // order in SetUp.
    void TearDown() override {
        Sprite_FreeAll();
        LoadedContainerTest::TearDown();
    }

    // Wraps a vector stream in a sprite entry. The entry's size, box and origin are all different
    // numbers and differ from the stream's own bounds, so a test can tell which of the two a
    // loaded value came from.
    static SpriteRecord VectorEntry(const std::string& name, const packer::VectorSpriteRecord& stream) {
        SpriteRecord sprite;
        sprite.name = name;
        sprite.width = 99;
        sprite.height = 98;
        sprite.boxLeft = 1;
        sprite.boxTop = 2;
        sprite.boxRight = 3;
        sprite.boxBottom = 4;
        sprite.xorigin = 5;
        sprite.yorigin = 6;
        sprite.precise = false;
        sprite.extendedKind = kSpriteKindVector;
        sprite.extendedData = packer::Packer_VectorStream(stream);
        return sprite;
    }
};

TEST_F(VectorSpriteRoundTrip, ContainerVectorSpritesLoadWithTheirFramesAndMasks) {
    packer::VectorSpriteRecord masked = OneSquareSprite();
    // A copied frame gives the sprite two frames while it has just one mask, so the two counts
    // can't be confused.
    masked.frames.push_back(masked.frames[0]);
    masked.maskWidth = 4;
    masked.maskHeight = 2;
    // One value for each pixel of the 4 by 2 mask, row by row, which makes 8.
    masked.maskCode = {packer::Packer_VectorMaskCode({1, 1, 0, 0, 0, 0, 1, 1})};
    SpriteRecord precise = VectorEntry("spr_precise", masked);
    precise.precise = true;
    FixtureGame game;
    game.game.sprites = {VectorEntry("spr_plain", OneSquareSprite()), precise};
    ASSERT_TRUE(Load(game.Build())) << errors.text;

    ASSERT_EQ(Sprite_Count(), 2);
    const CSprite* plain = Sprite_Get(0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->kind, kSpriteKindVector);
    EXPECT_TRUE(plain->vectorFromContainer);
    ASSERT_NE(plain->vector, nullptr);
    EXPECT_EQ(plain->frameCount, 1);
    EXPECT_EQ(plain->vector->items.size(), 1u);
    // The entry said 99 by 98, so the size stored there is not used for a vector sprite.
    EXPECT_EQ(plain->width, 32) << "from the timeline bounds";
    EXPECT_EQ(plain->height, 16);
    EXPECT_EQ(plain->box.right, 3) << "a container sprite that is not precise keeps its entry's box";
    EXPECT_EQ(plain->xorigin, 5);
    EXPECT_FALSE(plain->hasMasks);
    EXPECT_STREQ(plain->name, "spr_plain");

    const CSprite* withMasks = Sprite_Get(1);
    ASSERT_NE(withMasks, nullptr);
    EXPECT_EQ(withMasks->frameCount, 2);
    // The mask's size wins over the timeline's bounds when there is a mask: 4 by 2 here, although
    // the same square gives 32 by 16 without one.
    EXPECT_EQ(withMasks->width, 4);
    EXPECT_EQ(withMasks->height, 2);
    ASSERT_TRUE(withMasks->hasMasks);
    // Loading unpacks the mask code to one byte per pixel again, equal to the values that were
    // packed.
    EXPECT_EQ(withMasks->masks.at(0).bytes, (std::vector<uint8_t>{1, 1, 0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(withMasks->box.right, 32) << "a precise one takes the timeline's box";
    EXPECT_EQ(withMasks->box.bottom, 16);
}

TEST_F(VectorSpriteRoundTrip, DamagedVectorDataIsRefusedWithWhatIsWrong) {
    packer::VectorSpriteRecord badIndex = OneSquareSprite();
    // The mesh has 4 vertices, so its indices may run from 0 to 3, and 12 must be refused.
    badIndex.items[0].styles[0].meshes[0].fillTriangles[0] = {0, 1, 12};
    FixtureGame game;
    game.game.sprites = {VectorEntry("spr_bad", badIndex)};
    EXPECT_FALSE(Load(game.Build()));
    EXPECT_TRUE(ErrorSays("sprite 0: its vector data is damaged: fill triangle index at byte")) << errors.text;
    EXPECT_TRUE(ErrorSays("names vertex 12 of 4")) << errors.text;
    // A refused container leaves no half-loaded sprite behind.
    EXPECT_EQ(Sprite_Count(), 0);

    // A frame count that the entry cannot hold.
    game.game.sprites = {VectorEntry("spr_long", OneSquareSprite())};
    std::vector<uint8_t> bytes = game.Build();
    const auto chunk = packer::FindChunk(bytes, kTagSPRT);
    ASSERT_TRUE(chunk.has_value());
    // The chunk's first word is the sprite count, so the first entry's offset is one word further
    // on.
    const uint32_t entry = packer::ReadWord(bytes, chunk->bodyOffset + kWordBytes);
    const std::vector<uint8_t> stream = packer::Packer_VectorStream(OneSquareSprite());
    // The timeline's frame count: 5 + 25 + 1 + 3 + 4 + 1 words before the stream's end.
    const uint64_t streamStart = entry + uint64_t{kSpriteEntryWordExtendedData} * kWordBytes;
    // Found by counting back from the end of the stream, since the words behind the frame count
    // have a known size for this one-square sprite.
    const uint64_t frameCountWord = streamStart + stream.size() - 4 * (kVectorPlacementWords + 5 + 3 + 4 + 1);
    // Proves that the computed place holds the count of the single frame. If the stream's layout
    // changes, the test stops here instead of damaging some other word.
    ASSERT_EQ(packer::ReadWord(bytes, frameCountWord), 1u);
    packer::WriteWord(bytes, frameCountWord, 5000);
    // The first refused load left its text here, and the check below must see only the messages of
    // the second.
    errors.text.clear();
    EXPECT_FALSE(Load(bytes));
    EXPECT_TRUE(ErrorSays("sprite 0: its vector data is damaged: frame count 5000 runs past the end of the stream"))
        << errors.text;
}

TEST_F(VectorSpriteRoundTrip, VectorDataMustEndInsideItsChunk) {
    packer::VectorSpriteRecord masked = OneSquareSprite();
    masked.maskWidth = 1;
    masked.maskHeight = 1;
    // One byte of code for a single pixel keeps the mask as small as it can be, at the very end of
    // the stream.
    masked.maskCode = {{0x80}};
    FixtureGame game;
    game.game.sprites = {VectorEntry("spr_masked", masked)};
    std::vector<uint8_t> bytes = game.Build();
    // The undamaged bytes must load first, so that the later refusal can only come from the
    // changed length.
    ASSERT_TRUE(Load(bytes)) << errors.text;

    const auto chunk = packer::FindChunk(bytes, kTagSPRT);
    ASSERT_TRUE(chunk.has_value());
    const uint32_t entry = packer::ReadWord(bytes, chunk->bodyOffset + kWordBytes);
    const uint64_t streamEnd =
        entry + uint64_t{kSpriteEntryWordExtendedData} * kWordBytes + packer::Packer_VectorStream(masked).size();
    // The damage reaches past the chunk only if this entry is the last thing in it, without
    // padding behind.
    ASSERT_EQ(streamEnd, chunk->bodyOffset + chunk->length) << "the entry closes the chunk";
    ASSERT_GT(bytes.size(), streamEnd + 16) << "other chunks follow";
    // The last mask's code grows by 12 bytes: into the next chunk, still inside the container.
    const uint64_t codeLength = streamEnd - 8;
    ASSERT_EQ(packer::ReadWord(bytes, codeLength), 1u);
    // Thirteen bytes pad to 16 instead of 4, so the stream would end 12 bytes after the chunk. At
    // least 16 bytes follow, so a check against the container's size alone would let this through.
    packer::WriteWord(bytes, codeLength, 13);
    errors.text.clear();
    EXPECT_FALSE(Load(bytes));
    EXPECT_TRUE(ErrorSays("sprite 0: its vector data runs past the end of the chunk.")) << errors.text;
}

}  // namespace
