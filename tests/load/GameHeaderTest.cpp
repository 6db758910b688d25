// The game header as the first pass and the chunk walk take it.
#include "world/FormTestSupport.h"

#include "input/Gamepads.h"
#include "world/BuiltinVariableServices.h"
#include "world/CommandLine.h"

namespace {

using packer::FindChunk;
using packer::ReadWord;

// Builds game containers in memory with chosen header fields, loads them through the
// FormLoaderTest helpers and compares the globals the loader fills. Fields are set on the fixture
// before Use hands it over. Load is then expected to fill g_GameHeader, while some tests call
// PreScan or LoadGameData alone to show which pass decides a value. Cases that load repeatedly in
// one test free the form and load the compiled game again between rounds.
class GameHeader : public FormLoaderTest {};

TEST_F(GameHeader, FieldsOfTheCurrentVersion) {
    packer::FixtureGame game;
    packer::HeaderFields& header = game.Header();
    header.debug = true;
    header.configurationName = "Release";
    header.gameName = "TRV2_GAME";
    header.displayName = "The Game";
    header.gameId = 4242;
    header.lastInstanceId = 100661;
    header.lastTileId = 10009864;
    header.windowWidth = 1080;
    header.windowHeight = 720;
    header.windowFlags = kWindowFlagShowCursor | kWindowFlagResizable;
    header.dedovAppId = 77;
    header.version11Value = 0x1122334455667788ull;
    header.version14Value = 9;
    // The bytes count up from 0xA0, so a shifted or shortened copy shows: index 0 must come back
    // as 0xA0 and index 15 as 0xAF.
    for (uint8_t i = 0; i < kHeaderGuidBytes; ++i) header.guid[i] = static_cast<uint8_t>(0xA0 + i);
    header.roomOrder = {5, 3, 9};
    Use(game);
    ASSERT_TRUE(Load()) << errors.text;

    EXPECT_EQ(g_GameHeader.version, 14u);
    EXPECT_EQ(g_GameHeader.debugFlag, 1);
    EXPECT_STREQ(g_GameHeader.configurationName, "Release");
    EXPECT_STREQ(g_GameHeader.gameName, "TRV2_GAME");
    EXPECT_STREQ(g_GameHeader.displayName, "The Game");
    EXPECT_EQ(g_GameHeader.gameId, 4242);
    EXPECT_EQ(g_GameHeader.lastInstanceId, 100661);
    EXPECT_EQ(g_GameHeader.lastTileId, 10009864);
    EXPECT_EQ(g_GameHeader.windowWidth, 1080);
    EXPECT_EQ(g_GameHeader.windowHeight, 720);
    // The display start size has no field of its own in the fixture; it takes the window's 1080 by
    // 720.
    EXPECT_EQ(g_GameHeader.displayStartWidth, 1080);
    EXPECT_EQ(g_GameHeader.displayStartHeight, 720);
    EXPECT_EQ(g_GameHeader.windowFlags, kWindowFlagShowCursor | kWindowFlagResizable);
    EXPECT_EQ(g_GameHeader.dedovAppId, 77);
    EXPECT_EQ(g_GameHeader.version11Value, 0x1122334455667788ull);
    EXPECT_EQ(g_GameHeader.version14Value, 9u);
    EXPECT_EQ(g_GameHeader.guid[0], 0xA0);
    EXPECT_EQ(g_GameHeader.guid[15], 0xAF);
    EXPECT_EQ(g_GameHeader.roomOrder, (std::vector<int32_t>{5, 3, 9}));
    EXPECT_FALSE(g_GameHeader.dedovSupport);
    // The header pointer refers to the chunk's body inside the container itself, not to a copy, so
    // it depends on the container's bytes staying in place.
    EXPECT_EQ(g_GameHeader.header, Bytes() + FindChunk(Span(), kTagGEN8)->bodyOffset);

    EXPECT_EQ(g_GameHeaderInfo.firstByte, 1);
    EXPECT_EQ(g_GameHeaderInfo.gameId, 4242);
    EXPECT_STREQ(g_GameHeaderInfo.displayName, "The Game");
    EXPECT_STREQ(g_GameHeaderInfo.projectName, "TRV2_GAME");
}

// The room count moves with the version because newer headers put more words before it: word 26 in
// version 10, 28 in 11, 30 in 12, 31 in 13 and 32 in 14. Version 14 thus has its count at byte 4 *
// 32 = 128 of the body and the first room index at byte 132. Reading with the wrong version's
// layout would take another field for the count.
TEST_F(GameHeader, RoomOrderAndOptionFlagsFollowTheVersion) {
    struct Case {
        uint8_t version;
        // Counted in 32-bit words from the start of the chunk's body.
        uint32_t countWord;
        uint64_t writtenFlags;
        uint64_t takenFlags;
        bool xinput;
    };
    const Case cases[] = {
        {14, 32, 0, 0, false},
        {13, 31, kHeaderOptionXInputPolling, kHeaderOptionXInputPolling, true},
        {12, 30, 0, 0, false},
        {11, 28, 0, kHeaderOptionFlagsAllSet, true},  // older headers: all bits set
        {10, 26, 0, kHeaderOptionFlagsAllSet, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.version));
        packer::FixtureGame game;
        game.Header().version = c.version;
        game.Header().optionFlags = c.writtenFlags;
        game.Header().roomOrder = {7, 8};
        Use(game);
        ASSERT_TRUE(Load()) << errors.text;
        // Looked up anew for each case, since each builds its own container.
        const uint32_t body = FindChunk(Span(), kTagGEN8)->bodyOffset;
        EXPECT_EQ(WordAt(body + 4 * c.countWord), 2u) << "the count stands at word " << c.countWord;
        EXPECT_EQ(WordAt(body + 4 * (c.countWord + 1)), 7u);
        EXPECT_EQ(g_GameHeader.roomOrder, (std::vector<int32_t>{7, 8}));
        EXPECT_EQ(g_GameHeader.optionFlags, c.takenFlags);
        EXPECT_EQ(GameHeader_XInputPolling(), c.xinput);
        EXPECT_EQ(Gamepad_Scanning(), c.xinput) << "the feature bit reaches the pads";
        Form_Free();
        ASSERT_TRUE(CompiledGame_Load(&LoaderTestGame::Fill));
    }
}

TEST_F(GameHeader, OldVersionsLeaveTheWindowAndDisplayName) {
    packer::FixtureGame game;
    game.Header().version = 7;
    game.Header().windowWidth = 640;
    game.Header().roomOrder = {1};
    Use(game);
    ASSERT_TRUE(Load()) << errors.text;
    EXPECT_EQ(g_GameHeader.windowWidth, 0) << "taken from version 8 on";
    EXPECT_STREQ(g_GameHeader.displayName, "") << "taken from version 10 on";
    EXPECT_STREQ(g_GameHeader.gameName, "") << "word 10 holds the first room index, not a name";
    EXPECT_EQ(g_GameHeader.roomOrder, (std::vector<int32_t>{1}));
}

// EXPECT_STREQ tells a null pointer from an empty text, so these checks hold the loader to giving
// "" and code reading the names needs no null check.
TEST_F(GameHeader, AbsentNamesBecomeEmptyTexts) {
    packer::FixtureGame game;
    game.Header().configurationName.reset();
    game.Header().gameName.reset();
    game.Header().displayName.reset();
    Use(game);
    ASSERT_TRUE(Load()) << errors.text;
    EXPECT_STREQ(g_GameHeader.configurationName, "");
    EXPECT_STREQ(g_GameHeader.gameName, "");
    EXPECT_STREQ(g_GameHeader.displayName, "");
}

// Each of the three sources is turned on alone and must be enough by itself; the first case has
// none and must give false. PreScan is the one pass run here, so the answer has to be settled
// before the chunk walk.
TEST_F(GameHeader, DedovSupportFromTheFlagAChainedGameOrTheSwitch) {
    struct Case {
        uint32_t windowFlags;
        bool chained;
        bool dedovSwitch;
        bool expected;
    };
    for (const Case& c : {Case{0, false, false, false}, Case{kWindowFlagDedovSupport, false, false, true},
                          Case{0, true, false, true}, Case{0, false, true, true}}) {
        packer::FixtureGame game;
        game.Header().windowFlags = c.windowFlags;
        Use(game);
        g_FormLinks.chainedGame = c.chained;
        g_CommandLine.dedovOn = c.dedovSwitch;
        ASSERT_TRUE(PreScan());
        EXPECT_EQ(g_GameHeader.dedovSupport, c.expected) << c.windowFlags << " " << c.chained << " " << c.dedovSwitch;
    }
    // The last case leaves this global switch on, and later tests would inherit it.
    g_CommandLine.dedovOn = false;
}

TEST_F(GameHeader, OlderHeaderTagsSetGeneration700InTheWalk) {
    for (uint32_t tag : {kTagGEN7, kTagGENL}) {
        Use(packer::FixtureGame());
        // The offset is found while the tag is still GEN8; after the rewrite below a search for
        // that tag would no longer find this chunk. A fresh fixture for each tag keeps the lookup
        // valid.
        const uint32_t head = FindChunk(Span(), kTagGEN8)->headOffset;
        StoreLittleEndian(Bytes() + head, tag, 4);
        ASSERT_TRUE(PreScan());
        // The first pass leaves the generation at 800 even with the older tag; the change to 700
        // comes from LoadGameData.
        EXPECT_EQ(g_FormLoader.headerGeneration, kHeaderGeneration800);
        ASSERT_TRUE(LoadGameData());
        EXPECT_EQ(g_FormLoader.headerGeneration, kHeaderGeneration700);
        EXPECT_EQ(g_GameHeader.version, 14u) << "the header was still read";
    }
}

}  // namespace
