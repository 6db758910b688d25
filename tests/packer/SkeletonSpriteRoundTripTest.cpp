// Skeleton sprites the packer writes into the SPRT chunk, read back by the
// runner: texts unscrambled, page size from the entry, damaged lengths refused.
#include "LoadedContainer.h"
#include "core/ContainerFormat.h"
#include "packer/ContainerBytes.h"
#include "packer/FixtureGame.h"
#include "resources/SkeletonFixture.h"
#include "resources/Sprite.h"

#include <string>
#include <vector>

namespace {

// Loads skeleton sprites through the runner. The sprite table is global, so it is emptied after
// each test, before the base class tears down its own state.
class SkeletonRoundTrip : public LoadedContainerTest {
protected:
    void SetUp() override {
        LoadedContainerTest::SetUp();
        UseCompiledGameOf(1);
    }
    void TearDown() override {
        Sprite_FreeAll();
        LoadedContainerTest::TearDown();
    }

    // Builds a game with one skeleton sprite in slot 0. The JSON can be replaced to test
    // unreadable data; the atlas text, the page bytes and the page size of 128 by 64 stay the
    // same.
    static packer::FixtureGame SkeletonGame(std::string json = skeletontest::kJson) {
        packer::FixtureGame game;
        packer::SpriteRecord sprite;
        sprite.name = "spr_hero";
        sprite.extendedKind = kSpriteKindSkeleton;
        // Not a PNG: the page is left without a texture, the size still comes from the entry.
        sprite.skeleton = packer::SkeletonSpriteRecord{std::move(json), skeletontest::kAtlas, {1, 2, 3}, 128, 64};
        game.game.sprites = {sprite};
        return game;
    }
};

TEST_F(SkeletonRoundTrip, TheEntryGivesTheSkeletonItsTextsAndPageSize) {
    std::vector<uint8_t> bytes = SkeletonGame().Build();
    const std::string plain(skeletontest::kJson);
    // Searches the whole container for the first 20 characters of the JSON. Getting end() back
    // means they occur nowhere as plain text. The fixture's JSON must be at least that long.
    EXPECT_EQ(std::search(bytes.begin(), bytes.end(), plain.begin(), plain.begin() + 20), bytes.end())
        << "the JSON text is stored scrambled";
    ASSERT_TRUE(Load(bytes)) << errors.text;
    const CSprite* sprite = Sprite_Get(0);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->kind, kSpriteKindSkeleton);
    EXPECT_EQ(sprite->frameCount, kSpriteSkeletonFrameCount);
    ASSERT_NE(sprite->skeleton, nullptr);
    ASSERT_TRUE(sprite->skeleton->IsValid()) << sprite->skeleton->error;
    EXPECT_EQ(sprite->skeleton->data->animations.size(), 2u);
    const SkeletonAtlasPage& page = sprite->skeleton->atlas->pages[0];
    EXPECT_EQ(page.width, 128);
    EXPECT_EQ(page.height, 64);
    // The three page bytes are no image, so there is no texture, but the page and its size remain
    // usable.
    EXPECT_EQ(page.texture, -1);
    // Texture coordinates follow the entry's page size, not the atlas text's.
    EXPECT_FLOAT_EQ(sprite->skeleton->atlas->FindRegion("arm")->u, 32.0f / 128.0f);
}

TEST_F(SkeletonRoundTrip, AnUnreadableSkeletonLeavesTheSpriteWithoutData) {
    // The load itself succeeds: bad JSON affects this one sprite, which keeps a skeleton object
    // that holds the error text. Lengths that do not fit, tested below, fail the whole load.
    ASSERT_TRUE(Load(SkeletonGame("{\"bones\": 5}").Build())) << errors.text;
    const CSprite* sprite = Sprite_Get(0);
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->skeleton, nullptr);
    EXPECT_FALSE(sprite->skeleton->IsValid());
    EXPECT_EQ(sprite->skeleton->error, "\"bones\" is not an array");
}

TEST_F(SkeletonRoundTrip, LengthsThatRunPastTheContainerAreRefused) {
    std::vector<uint8_t> bytes = SkeletonGame().Build();
    const auto chunk = packer::FindChunk(bytes, kTagSPRT);
    ASSERT_TRUE(chunk.has_value());
    // Skips the count at the start of the chunk and reads the first offset, that of sprite 0.
    const uint32_t entry = packer::ReadWord(bytes, chunk->bodyOffset + kWordBytes);
    for (uint32_t word : {kSkeletonEntryWordJsonLength, kSkeletonEntryWordAtlasLength, kSkeletonEntryWordImageSize}) {
        SCOPED_TRACE(word);
        std::vector<uint8_t> damaged = bytes;
        // The position is computed in 64 bits. The length written is so large that adding a start
        // offset in 32 bits could wrap round to a small number.
        packer::WriteWord(damaged, entry + uint64_t{word} * kWordBytes, 0xFFFFFFF0u);
        // Cleared for each round, as otherwise the message of the previous one would satisfy the
        // check below.
        errors.text.clear();
        EXPECT_FALSE(Load(damaged));
        EXPECT_TRUE(ErrorSays("sprite 0:")) << errors.text;
        EXPECT_EQ(Sprite_Count(), 0);
    }
}

}  // namespace
