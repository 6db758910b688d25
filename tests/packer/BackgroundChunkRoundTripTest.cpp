// The BGND chunk the packer writes, read back by the runner's background reader.
#include "LoadedContainer.h"
#include "core/ContainerFormat.h"
#include "packer/ContainerBytes.h"
#include "packer/FixtureGame.h"
#include "resources/Background.h"

#include <vector>

namespace {

using packer::BackgroundRecord;
using packer::FixtureGame;

class BackgroundRoundTrip : public LoadedContainerTest {
protected:
    void SetUp() override {
        LoadedContainerTest::SetUp();
        UseCompiledGameOf(1);
    }
    void TearDown() override {
        // The background list is emptied before the base class takes down what it set up, the
        // reverse of the order in SetUp.
        Background_ResetList();
        LoadedContainerTest::TearDown();
    }

    static FixtureGame Game() {
        FixtureGame game;
        // The region's size, 30 by 20, differs from its bounding size, 32 by 24, so the test can
        // tell which of the two the reader takes as the background's size.
        game.AddTextureRegion(CTextureRegion{0, 0, 30, 20, 1, 2, 30, 20, 32, 24, 0});
        BackgroundRecord sky;
        sky.name = "bg_sky";
        sky.transparent = true;
        sky.preload = true;
        sky.region = 0;
        BackgroundRecord bare;
        bare.name = "bg_bare";
        // The list has an empty slot between a background with a picture and one without, so index
        // 2 is right only if the empty slot keeps its place.
        game.game.backgrounds = {sky, std::nullopt, bare};
        return game;
    }
};

TEST_F(BackgroundRoundTrip, EntriesComeBackWithTheirFlagsNamesAndPictureSize) {
    ASSERT_TRUE(Load(Game().Build())) << errors.text;
    ASSERT_EQ(Background_Count(), 3);
    const CBackdrop* sky = Background_Get(0);
    ASSERT_NE(sky, nullptr);
    EXPECT_STREQ(Background_GetName(0), "bg_sky");
    EXPECT_TRUE(sky->transparent);
    EXPECT_FALSE(sky->smooth);
    EXPECT_TRUE(sky->preload);
    ASSERT_NE(sky->pageEntry, nullptr);
    EXPECT_EQ(sky->width, 32) << "the bounding size, not the source size";
    EXPECT_EQ(sky->height, 24);
    EXPECT_EQ(sky->texture, -1);
    // The empty slot counts towards the three entries but is not valid, and its name reads as a
    // placeholder text.
    EXPECT_FALSE(Background_IsValid(1));
    EXPECT_STREQ(Background_GetName(1), "<undefined>");
    const CBackdrop* bare = Background_Get(2);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->pageEntry, nullptr);
    EXPECT_EQ(bare->width, 0);
    EXPECT_EQ(Background_IndexOfName("bg_bare"), 2);
    EXPECT_EQ(Background_IndexOfName("bg_none"), -1);
    // A background made at run time goes behind the loaded ones, and its index, 3, becomes part of
    // its name.
    EXPECT_EQ(Background_CreateEmpty(), 3);
    EXPECT_STREQ(Background_GetName(3), "__newbackground3");
}

TEST_F(BackgroundRoundTrip, AnEntryOrPageEntryPastTheContainerIsRefused) {
    const std::vector<uint8_t> bytes = Game().Build();
    const auto chunk = packer::FindChunk(bytes, kTagBGND);
    ASSERT_TRUE(chunk.has_value());
    // The chunk's body starts with the count, and the offsets of the entries follow. The word
    // after the count is thus where background 0 lies, counted from the start of the container.
    const uint32_t entry = packer::ReadWord(bytes, chunk->bodyOffset + kWordBytes);
    // Three levels are damaged in turn: the region reference inside entry 0, the reference to
    // entry 0, and the count. The first two point 4 and 8 bytes before the end, inside the
    // container but with too little room behind them for a record, so a check of the start offset
    // alone would miss them.
    const struct {
        uint64_t offset;
        uint32_t value;
        const char* says;
    } damages[] = {
        {entry + uint64_t{kBackgroundEntryWordRegion} * kWordBytes, static_cast<uint32_t>(bytes.size() - 4),
         "background 0: its texture-page entry runs past the end of the container."},
        {chunk->bodyOffset + kWordBytes, static_cast<uint32_t>(bytes.size() - 8), "background"},
        {chunk->bodyOffset, 1000000, "background list"},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.says);
        // Each case damages a fresh copy, so the message found belongs to this one change.
        std::vector<uint8_t> damaged = bytes;
        packer::WriteWord(damaged, damage.offset, damage.value);
        errors.text.clear();
        EXPECT_FALSE(Load(damaged));
        EXPECT_TRUE(ErrorSays(damage.says)) << errors.text;
        // A refused chunk leaves no backgrounds behind, not even the entries that were sound.
        EXPECT_EQ(Background_Count(), 0);
    }
}

}  // namespace
