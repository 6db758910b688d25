// Every chunk the packer writes, read back by the runner's own readers: what
// was written is what the loader takes.
#include "LoadedContainer.h"
#include "core/LittleEndian.h"
#include "packer/ContainerBytes.h"
#include "packer/ContainerWriter.h"
#include "packer/FixtureGame.h"
#include "packer/OptionsChunk.h"
#include "world/GameHeader.h"
#include "graphics/TextureOpacity.h"
#include "load/FormLoader.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using packer::FixtureGame;

class ChunkRoundTrip : public LoadedContainerTest {};

// ---------------------------------------------------------------------------
// GEN8

struct HeaderCase {
    // The flags after the version say which values that layout carries. Where one is false, the
    // test expects the loader's default in place of the value the fixture was given.
    uint8_t version;
    bool window;       // window size and flags read (version 8 on)
    bool displayName;  // version 10 on
    bool value11;      // version 11 on
    bool optionFlags;  // version 12 on
    bool appId;        // version 13 on
    bool value14;      // version 14 on
};

TEST_F(ChunkRoundTrip, HeaderFieldsAndRoomOrderOfEveryVersionLayout) {
    const HeaderCase cases[] = {
        {14, true, true, true, true, true, true},   {13, true, true, true, true, true, false},
        {12, true, true, true, true, false, false}, {11, true, true, true, false, false, false},
        {10, true, true, false, false, false, false}, {9, true, false, false, false, false, false},
        {8, true, false, false, false, false, false},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(int(c.version));
        FixtureGame game;
        packer::HeaderFields& header = game.Header();
        // Every field gets a value whatever the version, so a reader that took a value the layout
        // lacks would not show the expected default.
        header.debug = true;
        header.version = c.version;
        header.configurationName = "Config";
        header.gameName = "Game Name";
        header.displayName = "Shown Name";
        header.lastInstanceId = 100661;
        header.lastTileId = 10009864;
        header.gameId = 4242;
        for (size_t i = 0; i < header.guid.size(); ++i) header.guid[i] = static_cast<uint8_t>(0xA0 + i);
        header.windowWidth = 1080;
        header.windowHeight = 720;
        header.windowFlags = kWindowFlagShowCursor | kWindowFlagResizable;
        header.version11Value = 0x1122334455667788ull;
        // Bit 40 lies outside the low 32 bits, so reading half of this field would fail the
        // comparison.
        header.optionFlags = kHeaderOptionXInputPolling | (uint64_t{1} << 40);
        header.dedovAppId = 777;
        header.version14Value = 99;
        // The order is neither rising nor falling, so a sorted or reversed list would be noticed.
        header.roomOrder = {3, 0, 2, 1};
        ASSERT_TRUE(Load(game.Build())) << errors.text;

        EXPECT_EQ(g_GameHeader.version, c.version);
        EXPECT_EQ(g_GameHeader.debugFlag, 1);
        EXPECT_STREQ(g_GameHeader.configurationName, "Config");
        EXPECT_STREQ(g_GameHeader.gameName, "Game Name");
        EXPECT_STREQ(g_GameHeader.displayName, c.displayName ? "Shown Name" : "");
        EXPECT_EQ(g_GameHeader.lastInstanceId, 100661);
        EXPECT_EQ(g_GameHeader.lastTileId, 10009864);
        EXPECT_EQ(g_GameHeader.gameId, 4242);
        EXPECT_EQ(0, std::memcmp(g_GameHeader.guid, header.guid.data(), header.guid.size()));
        EXPECT_EQ(g_GameHeader.windowWidth, 1080);
        EXPECT_EQ(g_GameHeader.windowHeight, 720);
        EXPECT_EQ(g_GameHeader.windowFlags, kWindowFlagShowCursor | kWindowFlagResizable);
        EXPECT_EQ(g_GameHeader.version11Value, c.value11 ? header.version11Value : 0u);
        // Missing option flags read as all set, whereas the other missing numbers read as 0. A
        // version 11 header thus gives kHeaderOptionFlagsAllSet, and a version 12 header gives the
        // written flags.
        EXPECT_EQ(g_GameHeader.optionFlags, c.optionFlags ? header.optionFlags : kHeaderOptionFlagsAllSet);
        EXPECT_EQ(g_GameHeader.dedovAppId, c.appId ? 777 : 0);
        EXPECT_EQ(g_GameHeader.version14Value, c.value14 ? 99u : 0u);
        EXPECT_EQ(g_GameHeader.roomOrder, (std::vector<int32_t>{3, 0, 2, 1}));
        // The loaded game is freed before the next version is built and loaded, so each case
        // starts without the last one's data.
        Form_Free();
    }
}

TEST_F(ChunkRoundTrip, HeaderRoomOrderSitsWhereTheVersionPutsIt) {
    // From version 15 the room order count shares word 25 with the display name.
    for (uint8_t version : {7, 8, 9, 10, 11, 12, 13, 14, 15}) {
        SCOPED_TRACE(int(version));
        FixtureGame game;
        game.Header().version = version;
        game.Header().roomOrder = {5, 6};
        // The container is not loaded here. The words are read straight from the built bytes, so
        // the packer's layout is checked on its own, apart from the reader.
        std::vector<uint8_t> bytes = game.Build();
        auto header = packer::FindChunk(bytes, kTagGEN8);
        ASSERT_TRUE(header);
        RoomOrderPosition position = RoomOrderPositionForVersion(version);
        EXPECT_EQ(packer::ReadWord(bytes, header->bodyOffset + position.countWord * kWordBytes), 2u);
        EXPECT_EQ(packer::ReadWord(bytes, header->bodyOffset + position.firstIndexWord * kWordBytes), 5u);
        EXPECT_EQ(packer::ReadWord(bytes, header->bodyOffset + (position.firstIndexWord + 1) * kWordBytes), 6u);
        // The chunk ends after the two room indices but is no shorter than the fixed words. If the
        // first index is word 26, as when the count is word 25 and the indices follow it, the list
        // needs 28 words, or 112 bytes.
        EXPECT_EQ(header->length, std::max(kHeaderFixedWords, position.firstIndexWord + 2) * kWordBytes);
    }
}

TEST_F(ChunkRoundTrip, HeaderNamesGivenAsNoneAreReadAsEmptyTexts) {
    FixtureGame game;
    game.Header().configurationName.reset();
    game.Header().gameName.reset();
    game.Header().displayName.reset();
    game.Header().fileName.reset();
    std::vector<uint8_t> bytes = game.Build();
    auto header = packer::FindChunk(bytes, kTagGEN8);
    // This pins what was written: without it the test would also pass if the packer stored a
    // reference to an empty string. The loader turns the missing reference into "" and not into
    // null.
    EXPECT_EQ(packer::ReadWord(bytes, header->bodyOffset + kHeaderWordGameName * kWordBytes), kNoReference);
    ASSERT_TRUE(Load(bytes)) << errors.text;
    EXPECT_STREQ(g_GameHeader.gameName, "");
    EXPECT_STREQ(g_GameHeader.displayName, "");
}

// ---------------------------------------------------------------------------
// OPTN

packer::OptionsFields EveryOptionSet(packer::OptionsForm form, uint32_t flags) {
    // The numbers differ from field to field, so two fields swapped by the packer or the reader
    // would show up in ExpectOptions.
    packer::OptionsFields options;
    options.form = form;
    options.flags = flags;
    options.value4 = 55;
    options.windowColour = 0x123456;
    options.colourDepth = 2;
    options.resolution = 4;
    options.frequency = 3;
    options.value9 = 9;
    options.value10 = 10;
    options.value14 = 14;
    // The four constants cover a plain text, a missing value and an empty one. The first two also
    // feed the version numbers that ExpectOptions checks, 3 and 17.
    options.constants = {{"VersionMajor", "3"}, {"VersionMinor", "17"}, {"Unset", std::nullopt}, {"Empty", ""}};
    return options;
}

void ExpectOptions(const packer::OptionsFields& written) {
    EXPECT_EQ(g_GameOptions.flags, written.flags);
    EXPECT_EQ(g_GameOptions.value4, written.value4);
    EXPECT_EQ(g_GameOptions.windowColour, written.windowColour);
    EXPECT_EQ(g_GameOptions.colourDepthCode, int32_t(written.colourDepth));
    EXPECT_EQ(g_GameOptions.resolutionCode, int32_t(written.resolution));
    EXPECT_EQ(g_GameOptions.frequencyCode, int32_t(written.frequency));
    EXPECT_EQ(g_GameOptions.value9, written.value9);
    EXPECT_EQ(g_GameOptions.value10, written.value10);
    // The reader keeps this value as a yes or no, so the written 14 comes back as true.
    EXPECT_EQ(g_GameOptions.value14, written.value14 != 0);
    EXPECT_EQ(g_GameOptions.versionMajor, 3);
    EXPECT_EQ(g_GameOptions.versionMinor, 17);
    // The count has to be right before the arrays are indexed, so a mismatch ends this helper
    // here. The calling test goes on with its next step.
    ASSERT_EQ(g_GameOptions.constantCount, 4);
    EXPECT_STREQ(g_GameOptions.constantNames[0], "VersionMajor");
    EXPECT_STREQ(g_GameOptions.constantValues[1], "17");
    EXPECT_STREQ(g_GameOptions.constantNames[2], "Unset");
    // A missing value stays null and an empty one stays "", so code that uses the values must
    // allow for null.
    EXPECT_EQ(g_GameOptions.constantValues[2], nullptr);
    EXPECT_STREQ(g_GameOptions.constantValues[3], "");
}

TEST_F(ChunkRoundTrip, OptionsOfBothFormsReadBackAsWritten) {
    // The game's own flag word, and for the old form every flag it has a word for.
    const uint32_t newFlags = 0x00CC7817 & kOptionFlagsRead;
    const struct {
        packer::OptionsForm form;
        uint32_t flags;
    } cases[] = {
        {packer::OptionsForm::New, newFlags},
        {packer::OptionsForm::New, kOptionFlagsRead},
        {packer::OptionsForm::Old, newFlags & packer::OldOptionsFormFlags()},
        {packer::OptionsForm::Old, packer::OldOptionsFormFlags()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        FixtureGame game;
        game.Options() = EveryOptionSet(c.form, c.flags);
        ASSERT_TRUE(Load(game.Build())) << errors.text;
        ExpectOptions(*game.game.options);
        Form_Free();
        // The options go back to their defaults, so a case cannot pass on values left by the one
        // before it.
        Options_SetDefaults();
    }
}

TEST_F(ChunkRoundTrip, NewFormOptionsOfAnotherFormVersionAreRefusedByTheReader) {
    FixtureGame game;
    game.Options() = EveryOptionSet(packer::OptionsForm::New, kOptionFullScreen);
    game.Options().formVersion = 3;
    // The load as a whole succeeds: an unknown form version costs the game its options, not its
    // start. The written colour and the four constants must not come through, and the defaults
    // stay.
    ASSERT_TRUE(Load(game.Build())) << errors.text;
    EXPECT_EQ(g_GameOptions.flags, kOptionDefaultFlags);
    EXPECT_EQ(g_GameOptions.windowColour, kOptionDefaultWindowColour);
    EXPECT_EQ(g_GameOptions.constantCount, 0);
}

TEST_F(ChunkRoundTrip, OldFormCannotCarryFlagsItHasNoWordFor) {
    for (uint32_t flag : {kOptionStored0x1000000, kOptionStored0x2000000, kOptionNotRead0x80000}) {
        FixtureGame game;
        game.Options().form = packer::OptionsForm::Old;
        game.Options().flags = kOptionShowCursor | flag;
        std::vector<uint8_t> bytes;
        std::string error;
        // The build fails and names the problem, so a flag is not dropped silently. Each of the
        // three flags is tried alone, next to one more flag.
        EXPECT_FALSE(game.TryBuild(&bytes, &error));
        EXPECT_NE(error.find("the old options form has no word for the flags"), std::string::npos) << error;
    }
}

// ---------------------------------------------------------------------------
// SCPT

TEST_F(ChunkRoundTrip, ScriptsKeepTheirSlotsNamesAndCodeIds) {
    UseCompiledGameOf(8);
    FixtureGame game;
    // The code ids 5, 0 and 7 don't follow the slot numbers 0, 2 and 3, so an id guessed from the
    // slot would fail. The first and last names differ only in case, and the lookup of "First"
    // must give 3 and not 0.
    game.AddScript("first", 5).AddEmptyScriptSlot().AddScript("third", 0).AddScript("First", 7);
    ASSERT_TRUE(Load(game.Build())) << errors.text;

    ASSERT_EQ(Script_Count(), 4);
    EXPECT_STREQ(Script_GetName(0), "first");
    EXPECT_FALSE(Script_Exists(1));
    EXPECT_STREQ(Script_GetName(1), "<undefined>");
    EXPECT_STREQ(Script_GetName(2), "third");
    EXPECT_EQ(Script_GetByIndex(0)->codeIndex, 5);
    EXPECT_EQ(Script_GetByIndex(2)->codeIndex, 0);
    EXPECT_EQ(Script_GetByIndex(3)->codeIndex, 7);
    EXPECT_EQ(Script_FindByName("First"), 3);
}

TEST_F(ChunkRoundTrip, ScriptsCarryTheirSourceTextWhenTheGameHasNoCode) {
    FixtureGame game;  // no compiled game, no bytecode: code comes as text
    // The script is added with its text in place of a code id, and the reader has to hand that
    // text back unchanged.
    game.AddSourceScript("sum", "return argument0 + argument1;");
    ASSERT_TRUE(Load(game.Build())) << errors.text;
    ASSERT_EQ(Script_Count(), 1);
    EXPECT_STREQ(Script_GetName(0), "sum");
    EXPECT_STREQ(Script_GetByIndex(0)->GetSourceText(), "return argument0 + argument1;");
}

// ---------------------------------------------------------------------------
// STRG

TEST_F(ChunkRoundTrip, StringTableListsEveryStringTheLoaderCanRead) {
    UseCompiledGameOf(2);
    FixtureGame game;
    game.AddScript("a script", 0).AddScript("Default", 1).AddConstant("K", "");
    ASSERT_TRUE(Load(game.Build())) << errors.text;
    // Fixture header names, options constant and scripts; "Default" only once.
    const std::vector<std::string> expected = {"fixture", "Default", "Fixture", "K", "", "a script"};
    // A wrong count stops the test here, before the loop could index past the end of the expected
    // list.
    ASSERT_EQ(g_FormLoader.stringCount, expected.size());
    for (uint32_t i = 0; i < g_FormLoader.stringCount; ++i) {
        SCOPED_TRACE(i);
        // The table holds one 4-byte little-endian offset for each string. The offset leads to the
        // string's length word, so the characters start kStringLengthBytes further on.
        uint32_t entry = static_cast<uint32_t>(LoadLittleEndian(g_FormLoader.stringReferences + 4 * i, 4));
        const char* text = g_FormLoader.container.String(entry + kStringLengthBytes);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text, expected[i]);
    }
}

// ---------------------------------------------------------------------------
// TXTR and TPAG

TEST_F(ChunkRoundTrip, TexturePagesAreHandedOverAndRegionsGetTheirTextureIds) {
    std::vector<uint8_t> longer = packer::TinyPng();
    // The second image is 300 bytes longer than the first, so a packer or loader that assumed one
    // size for all pages would fail. The added bytes have to come back as well.
    longer.resize(longer.size() + 300, 0x5A);
    FixtureGame game;
    game.AddTexturePage(packer::TinyPng(), 0).AddTexturePage(longer, kTextureEntryFlagBit0);
    CTextureRegion onFirst{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0};
    // Negative coordinates check that the fields stay signed on the way through.
    CTextureRegion onSecond{-1, -2, 30, 40, 0, 0, 30, 40, 32, 48, 1};
    // Page 2 does not exist, as the game has pages 0 and 1.
    CTextureRegion onNoPage{0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 2};
    game.AddTextureRegion(onFirst).AddEmptyTextureRegionSlot().AddTextureRegion(onSecond).AddTextureRegion(onNoPage);
    ASSERT_TRUE(Load(game.Build())) << errors.text;

    const auto& calls = TextureSink_Calls();
    ASSERT_EQ(calls.size(), 2u);
    const std::vector<uint8_t>* images[] = {&game.game.texturePages[0].image, &game.game.texturePages[1].image};
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(calls[i].image, nullptr);
        // The alignment is measured from the start of the container, not from address zero, since
        // the container may lie anywhere in memory.
        EXPECT_EQ((calls[i].image - Bytes()) % kTexturePageAlignment, 0);
        EXPECT_EQ(0, std::memcmp(calls[i].image, images[i]->data(), images[i]->size()));
        EXPECT_EQ(calls[i].flag, i == 1);
        EXPECT_EQ(calls[i].id, kFirstRoundTripTextureId + int32_t(i));
    }

    // The loader changes the region records in place, so the container is read again from memory
    // after the load and not from the built bytes.
    std::span<const uint8_t> loaded(Bytes(), Size());
    auto regions = packer::FindChunk(loaded, kTagTPAG);
    ASSERT_TRUE(regions);
    ASSERT_EQ(packer::ReadWord(loaded, regions->bodyOffset), 4u);
    // Word 0 of the body is the count and word 1 is slot 0, so byte 8 is slot 1, the empty one.
    EXPECT_EQ(packer::ReadWord(loaded, regions->bodyOffset + 8), kNoReference);
    const CTextureRegion* written[] = {&onFirst, nullptr, &onSecond, &onNoPage};
    // Pages 0 and 1 are replaced by the texture ids given for them. The region on the missing page
    // keeps its 2, and the 0 for the empty slot is not compared.
    const int16_t pageAfterLoad[] = {kFirstRoundTripTextureId, 0, kFirstRoundTripTextureId + 1, 2};
    for (uint32_t i = 0; i < 4; ++i) {
        if (written[i] == nullptr) continue;
        SCOPED_TRACE(i);
        uint32_t record = packer::ReadWord(loaded, regions->bodyOffset + 4 + 4 * i);
        CTextureRegion expected = *written[i];
        expected.page = pageAfterLoad[i];
        // The expected record is the written one with its page exchanged, so comparing all its
        // bytes also shows that the loader touched no other field.
        EXPECT_EQ(0, std::memcmp(Bytes() + record, &expected, kTextureRegionBytes));
    }
    EXPECT_TRUE(NormalSays("what!!!!\n"));
}

// The loaded regions' records, in list order (null for an empty slot).
std::vector<const CTextureRegion*> LoadedRegions(const uint8_t* bytes, size_t size) {
    std::span<const uint8_t> loaded(bytes, size);
    std::vector<const CTextureRegion*> records;
    const auto regions = packer::FindChunk(loaded, kTagTPAG);
    if (!regions) return records;
    const uint32_t count = packer::ReadWord(loaded, regions->bodyOffset);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = packer::ReadWord(loaded, regions->bodyOffset + 4 + 4 * i);
        records.push_back(record == kNoReference ? nullptr : reinterpret_cast<const CTextureRegion*>(bytes + record));
    }
    return records;
}

// A page of 16 x 16 opaque texels noted for the opacity of its regions.
void NoteOpaquePage(int32_t id) {
    // 1024 bytes of 0xFF, four for each texel, so the alpha of each texel is full. The calls must
    // come in this order: start the page, note its rows, finish it.
    const std::vector<uint8_t> texels(16 * 16 * 4, 0xFF);
    TextureOpacity_Start(id, 16, 16);
    TextureOpacity_NoteRows(id, 0, 16, texels.data());
    TextureOpacity_Finish(id);
}

TEST_F(ChunkRoundTrip, RegionsLaidOutInARunAreKnownOpaqueOnceTheirPagesTexelsAre) {
    FixtureGame game;
    game.AddTexturePage(packer::TinyPng(), 0).AddTexturePage(packer::TinyPng(), 0);
    // Both slots are filled, one right after the other, which is the run that the next test breaks
    // with an empty slot.
    game.AddTextureRegion(CTextureRegion{1, 2, 3, 4, 0, 0, 3, 4, 3, 4, 0})
        .AddTextureRegion(CTextureRegion{4, 4, 8, 8, 0, 0, 8, 8, 8, 8, 1});
    ASSERT_TRUE(Load(game.Build())) << errors.text;
    const std::vector<const CTextureRegion*> regions = LoadedRegions(Bytes(), Size());
    ASSERT_EQ(regions.size(), 2u);
    // Only the second page is noted, so the two regions must give different answers although they
    // were laid out alike.
    NoteOpaquePage(kFirstRoundTripTextureId + 1);
    EXPECT_FALSE(TextureOpacity_IsOpaque(regions[0])) << "its page's texels not noted";
    EXPECT_TRUE(TextureOpacity_IsOpaque(regions[1]));
    Form_Free();
    // The same pointer is asked about again after the game is freed, and what was known about it
    // must be gone.
    EXPECT_FALSE(TextureOpacity_IsOpaque(regions[1])) << "forgotten with the game's data";
}

TEST_F(ChunkRoundTrip, RegionsNotLaidOutInARunAreNeverKnownOpaque) {
    FixtureGame game;
    game.AddTexturePage(packer::TinyPng(), 0);
    // Both regions lie inside the 16 by 16 page, ending at 5 and 10 on each axis, and the page's
    // texels are all opaque. The gap in the list is therefore what keeps the answer at false.
    game.AddTextureRegion(CTextureRegion{1, 1, 4, 4, 0, 0, 4, 4, 4, 4, 0}).AddEmptyTextureRegionSlot()
        .AddTextureRegion(CTextureRegion{6, 6, 4, 4, 0, 0, 4, 4, 4, 4, 0});
    ASSERT_TRUE(Load(game.Build())) << errors.text;
    const std::vector<const CTextureRegion*> regions = LoadedRegions(Bytes(), Size());
    ASSERT_EQ(regions.size(), 3u);
    NoteOpaquePage(kFirstRoundTripTextureId);
    EXPECT_FALSE(TextureOpacity_IsOpaque(regions[0]));
    EXPECT_FALSE(TextureOpacity_IsOpaque(regions[2]));
}

// ---------------------------------------------------------------------------
// The chunks of a game with compiled code

TEST_F(ChunkRoundTrip, CodeChunksAreWrittenEmptyAndPassedOver) {
    UseCompiledGameOf(1);
    FixtureGame game;
    game.AddScript("only", 0);
    std::vector<uint8_t> bytes = game.Build();
    // The tags are compared as a list, so the order of the chunks is fixed as well as their
    // presence.
    EXPECT_EQ(packer::ChunkTags(bytes), (std::vector<std::string>{"GEN8", "OPTN", "SCPT", "DAFL", "TPAG", "CODE",
                                                                  "VARI", "FUNC", "STRG", "TXTR"}));
    for (uint32_t tag : {kTagDAFL, kTagCODE, kTagVARI, kTagFUNC}) EXPECT_EQ(packer::FindChunk(bytes, tag)->length, 0u);
    ASSERT_TRUE(Load(bytes)) << errors.text;
    // The code chunks appear in the log with length 0, yet their loaders do not run, and the
    // chunks are not reported as unknown.
    EXPECT_FALSE(NormalSays("Code_Load()"));
    EXPECT_FALSE(NormalSays("VARI_Load()"));
    EXPECT_TRUE(NormalSays("Process Chunk: CODE   0\n"));
    EXPECT_FALSE(NormalSays("unknown Chunk"));
}

TEST_F(ChunkRoundTrip, EveryChunkOfAWrittenContainerStartsOnAWord) {
    FixtureGame game;
    // Texts of uneven length, such as the three letters of "odd", would push what follows off a
    // word boundary if the packer did not pad.
    game.AddScript("odd", 0).AddConstant("K", "odd length").AddTexturePage(packer::TinyPng());
    game.AddTextureRegion(CTextureRegion{}).AddEmptyTextureRegionSlot();
    std::vector<uint8_t> bytes = game.Build();
    for (uint32_t tag : kContainerChunkOrder) {
        auto chunk = packer::FindChunk(bytes, tag);
        // Chunks this game does not have are skipped; the rule is checked for those that are
        // present.
        if (chunk) {
            EXPECT_EQ(chunk->bodyOffset % kWordBytes, 0u) << packer::TagText(tag);
        }
    }
}

}  // namespace
