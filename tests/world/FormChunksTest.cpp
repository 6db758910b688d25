// The first pass and the chunk walk over containers built by the packer.
#include "world/FormTestSupport.h"

#include "code/ExtensionFunctions.h"
#include "core/MemoryManager.h"
#include "graphics/PageDecodeAhead.h"
#include "platform/PlatformGraphics.h"

namespace {

using packer::FindChunk;
using packer::ReadWord;

// Builds small containers with the packer, loads them, and compares what the loader left in its
// globals, the consoles and the texture recording with words read straight from the container
// bytes. Use puts a container in place and must come first. PreScan then runs the first pass and
// LoadGameData walks the chunks; Load covers both, and tests call the two separately where the
// first must succeed and the second fail.
class FormChunks : public FormLoaderTest {};

// The search resumes one character after the start of a match, so overlapping matches count too:
// "aa" is found twice in "aaa". The needle must not be empty, or every position would match.
size_t Count(const std::string& text, const std::string& needle) {
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

TEST_F(FormChunks, PreScanTakesHeaderAndStringsAndRegistersBuiltinsOnce) {
    // A static local can be used by a lambda without captures. It outlives the test body, so it is
    // set back to 0 in case the test is run repeatedly in one process.
    static int registrations = 0;
    registrations = 0;
    g_FormLinks.registerBuiltinFunctions = [] { ++registrations; };
    packer::FixtureGame game;
    game.AddScript("scr_a", 0);
    Use(game);
    ASSERT_TRUE(PreScan()) << errors.text;
    EXPECT_EQ(registrations, 1);
    EXPECT_EQ(g_FormLoader.headerGeneration, kHeaderGeneration800);
    EXPECT_TRUE(NormalSays("Get Header Information\n"));
    EXPECT_TRUE(NormalSays("InitFWLFunctions\n"));
    EXPECT_TRUE(NormalSays("ID_STRG\n"));
    EXPECT_LT(normal.text.find("Get Header Information\n"), normal.text.find("ID_STRG\n")) << "file order";
    const auto strings = FindChunk(Span(), kTagSTRG);
    ASSERT_TRUE(strings.has_value());
    // The body of the string chunk starts with the count word, and the reference table follows 4
    // bytes later. The loader keeps a pointer into the container, not a copy of the table.
    EXPECT_EQ(g_FormLoader.stringCount, ReadWord(Span(), strings->bodyOffset));
    EXPECT_EQ(g_FormLoader.stringReferences, Bytes() + strings->bodyOffset + 4);
    EXPECT_EQ(GameCode_Container().data(), Bytes());
    EXPECT_EQ(GameCode_Container().size(), Size());
}

TEST_F(FormChunks, ZeroLengthCodeChunksAreNotRead) {
    Use(packer::FixtureGame());
    ASSERT_TRUE(Load()) << errors.text;
    for (const char* tag : {"DAFL", "CODE", "VARI", "FUNC"}) {
        EXPECT_TRUE(NormalSays(std::string("Process Chunk: ") + tag + "   0\n")) << tag;
    }
    EXPECT_FALSE(NormalSays("Code_Load()")) << "an empty CODE chunk carries no bytecode";
    EXPECT_FALSE(NormalSays("VARI_Load()"));
    EXPECT_FALSE(GameCode_HasBytecode());
    EXPECT_TRUE(NormalSays("ID_STRG\nLoadGameData()\ninitialise everything!\nProcess Chunk: GEN8   ")) << normal.text;
}

TEST_F(FormChunks, UnknownChunkIsReportedAndTheOthersAreStillRead) {
    packer::FixtureGame game;
    game.AddRawChunk(ChunkTag("ABCD"), {1, 2, 3, 4}, kTagSCPT);
    game.AddScript("scr_a", 2);
    Use(game);
    ASSERT_TRUE(PreScan()) << "the first pass passes over unknown chunks";
    // The unknown chunk makes the walk answer false but does not end it, so the scripts behind it
    // are still there to be checked.
    EXPECT_FALSE(LoadGameData());
    // The number is the tag read as a little-endian word: "ABCD" is 0x44434241, or 1145258561.
    EXPECT_TRUE(NormalSays("unknown Chunk ABCD:1145258561\n")) << normal.text;
    EXPECT_EQ(Script_Count(), 1) << "the chunk after the unknown one was read";
    EXPECT_STREQ(Script_GetName(0), "scr_a");
}

TEST_F(FormChunks, TheExtensionChunkGoesToItsReader) {
    packer::FixtureGame game;
    packer::ExtensionFunctionRecord function;
    function.name = "ext_f";
    function.id = 2;
    packer::ExtensionFileRecord file;
    file.functions = {function};
    packer::ExtensionPackageRecord package;
    package.files = {file};
    game.game.extensions = {{package}};
    Use(game);
    ASSERT_TRUE(Load());
    EXPECT_EQ(Extension_FindFunctionByName("ext_f"), 2);
    EXPECT_FALSE(NormalSays("passed over"));
    EXPECT_FALSE(NormalSays("unknown Chunk"));

    // A second load in the same test shows that the packages of the first container do not carry
    // over into one without the chunk.
    packer::FixtureGame plain;
    Use(plain);
    ASSERT_TRUE(Load());
    EXPECT_EQ(Extension_FindFunctionByName("ext_f"), -1) << "a container without the chunk has no packages";
}

TEST_F(FormChunks, TheOptionsChooseTheAudioReaders) {
    struct Case {
        bool newAudio;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {false, {"Sound_Init()", "Wave_Init()"}},
        {true, {"Audio_Load()", "AudioGroup_Load()", "Audio_WAVs()"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newAudio);
        // Each reader line must appear exactly once, so the text of the previous case has to go
        // first.
        normal.text.clear();
        packer::FixtureGame game;
        if (c.newAudio) game.Options().flags |= kOptionNewAudioEngine;
        game.AddRawChunk(kTagSOND, {0, 0, 0, 0});
        game.AddRawChunk(kTagAGRP, {0, 0, 0, 0});
        game.AddRawChunk(kTagAUDO, {0, 0, 0, 0});
        Use(game);
        ASSERT_TRUE(Load());
        for (const std::string& line : c.lines) EXPECT_EQ(Count(normal.text, line + "\n"), 1u) << line << normal.text;
        EXPECT_FALSE(NormalSays("AGRP passed over")) << normal.text;
        EXPECT_EQ(NormalSays("Audio_Load()"), c.newAudio) << normal.text;
    }
}

TEST_F(FormChunks, TexturePagesBecomeTexturesAndEntriesGetTheirIds) {
    packer::FixtureGame game;
    game.AddTexturePage(packer::TinyPng(), 1);
    game.AddTexturePage(packer::TinyPng(), 2);
    // The regions name pages 1, none, 0, 2 and -1 in that order. With two pages only 0 and 1 are
    // valid, and crossing them over shows that an entry gets the id of its page, not of its own
    // position.
    game.AddTextureRegion(RegionOnPage(1));
    game.AddEmptyTextureRegionSlot();
    game.AddTextureRegion(RegionOnPage(0));
    game.AddTextureRegion(RegionOnPage(2));   // no such page
    game.AddTextureRegion(RegionOnPage(-1));  // no such page
    Use(game);
    ASSERT_TRUE(Load()) << errors.text;

    const auto& calls = TextureSink_Calls();
    ASSERT_EQ(calls.size(), 2u);
    const auto textures = FindChunk(Span(), kTagTXTR);
    ASSERT_TRUE(textures.has_value());
    const std::vector<uint8_t> png = packer::TinyPng();
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        // The chunk body is a count word followed by one offset per page, so page 1 is found at
        // body offset 8. The entry it leads to has its flags first and the offset of the image 4
        // bytes in.
        const uint32_t entry = ReadWord(Span(), textures->bodyOffset + 4 + 4 * i);
        EXPECT_EQ(calls[i].image, Bytes() + ReadWord(Span(), entry + 4));
        EXPECT_EQ((calls[i].image - Bytes()) % kTexturePageAlignment, 0);
        EXPECT_EQ(std::memcmp(calls[i].image, png.data(), png.size()), 0);
        // The loader passes an upper bound, not the exact image size: the chunk length, cut down
        // to the bytes left between the image and the end of the container.
        EXPECT_EQ(calls[i].sizeBound, std::min<uint32_t>(textures->length, Size() - (calls[i].image - Bytes())));
        EXPECT_EQ(g_FormLoader.textureIds[i], kFirstTestTextureId + static_cast<int32_t>(i));
    }
    EXPECT_TRUE(calls[0].flag) << "bit 0 of flags 1";
    EXPECT_FALSE(calls[1].flag) << "bit 0 of flags 2";

    const auto regions = FindChunk(Span(), kTagTPAG);
    ASSERT_TRUE(regions.has_value());
    // The loader overwrites the page field of the record in place with a texture id. The cast to a
    // signed 16-bit value makes a stored 0xFFFF read as -1 instead of 65535.
    const auto pageOf = [&](uint32_t index) {
        const uint32_t record = ReadWord(Span(), regions->bodyOffset + 4 + 4 * index);
        return static_cast<int16_t>(LoadLittleEndian(Bytes() + record + kTextureRegionPageOffset, 2));
    };
    EXPECT_EQ(ReadWord(Span(), regions->bodyOffset + 8), 0u) << "the empty slot stays empty";
    EXPECT_EQ(pageOf(0), kFirstTestTextureId + 1);
    EXPECT_EQ(pageOf(2), kFirstTestTextureId);
    EXPECT_EQ(pageOf(3), 2) << "an index outside the pages is left";
    EXPECT_EQ(pageOf(4), -1);
    // One message for page 2 and one for page -1; the empty slot gives none.
    EXPECT_EQ(Count(normal.text, "what!!!!\n"), 2u);
}

TEST_F(FormChunks, PagesDecodedAheadAreTheBytesTheLoaderUploads) {
    packer::FixtureGame game;
    game.AddTexturePage(packer::TinyPng(), 1);
    game.AddTexturePage(packer::TinyPng(), 2);
    Use(game);
    ASSERT_TRUE(Load()) << errors.text;
    const auto calls = TextureSink_Calls();
    ASSERT_EQ(calls.size(), 2u);

    // A failed ASSERT leaves the test at once, so the cleanup sits in a destructor; otherwise
    // pages still pending would reach the next test.
    struct ForgetAtEnd {
        ~ForgetAtEnd() { PageDecodeAhead_Forget(); }
    } const forget;
    Form_DecodeTexturePagesAhead(g_FormLoader.container);
    EXPECT_EQ(PageDecodeAhead_Pending(), 2u);
    // Pages are asked for with the address and size bound that the real load recorded, so decoding
    // ahead has to arrive at the same images as the loader.
    for (const TextureSinkCall& call : calls) {
        DecodedImage image;
        bool decoded = false;
        ASSERT_TRUE(PageDecodeAhead_Take(call.image, call.sizeBound, &image, &decoded));
        EXPECT_TRUE(decoded);
        EXPECT_GT(image.width, 0);
    }
    EXPECT_EQ(PageDecodeAhead_Pending(), 0u);
}

TEST_F(FormChunks, TexturesBeforeTheirEntriesRewriteNothing) {
    packer::FixtureGame game;
    game.AddTexturePage(packer::TinyPng());
    game.AddTextureRegion(RegionOnPage(0));
    // Moves the texture chunk to just before the region chunk. The tag is removed first so that it
    // is not listed twice.
    std::erase(game.chunkOrder, kTagTXTR);
    game.chunkOrder.insert(std::find(game.chunkOrder.begin(), game.chunkOrder.end(), kTagTPAG), kTagTXTR);
    Use(game);
    ASSERT_TRUE(Load()) << errors.text;
    EXPECT_EQ(TextureSink_Calls().size(), 1u) << "the page is still made";
    const auto regions = FindChunk(Span(), kTagTPAG);
    const uint32_t record = ReadWord(Span(), regions->bodyOffset + 4);
    // The field still holds page index 0; a rewritten one would hold the first texture id, 1000.
    EXPECT_EQ(LoadLittleEndian(Bytes() + record + kTextureRegionPageOffset, 2), 0u);
    EXPECT_FALSE(NormalSays("what!!!!"));
}

TEST_F(FormChunks, CompiledReferencesAreBoundAfterTheScriptsAreRead) {
    // The reference tables end with a null pointer. SetUp has already loaded the compiled game
    // with no tables, so it is loaded again once they are set, and only then does Fill hand them
    // over.
    VarRefEntry variable{"fixture_variable", 0};
    VarRefEntry* variables[] = {&variable, nullptr};
    FuncRefEntry script{"scr_b", 0};
    FuncRefEntry* functions[] = {&script, nullptr};
    LoaderTestGame::variables = variables;
    LoaderTestGame::functions = functions;
    ASSERT_TRUE(CompiledGame_Load(&LoaderTestGame::Fill));
    packer::FixtureGame game;
    game.AddScript("scr_a", 0).AddScript("scr_b", 1);
    Use(game);
    ASSERT_TRUE(Load()) << errors.text;
    EXPECT_EQ(script.index, kScriptIdBase + 1) << "a script of the container resolves";
    EXPECT_GE(variable.id, kFirstUserVariableId);
    EXPECT_EQ(variable.id, Code_Variable_GetId("fixture_variable"));
}

TEST_F(FormChunks, AnUnresolvedFunctionNameFailsTheLoadNamingIt) {
    FuncRefEntry missing{"no_such_function_anywhere", 0};
    FuncRefEntry* functions[] = {&missing, nullptr};
    LoaderTestGame::functions = functions;
    ASSERT_TRUE(CompiledGame_Load(&LoaderTestGame::Fill));
    Use(packer::FixtureGame());
    // The first pass does not look at the references, so the missing name only shows in the
    // second.
    ASSERT_TRUE(PreScan());
    EXPECT_FALSE(LoadGameData());
    EXPECT_EQ(missing.index, kNoCallableId);
    EXPECT_TRUE(ErrorSays("no_such_function_anywhere")) << errors.text;
}

TEST_F(FormChunks, ScriptsBindToTheirCompiledUnits) {
    packer::FixtureGame game;
    // The number is the compiled unit, not the script index. The empty slot keeps its place, so
    // scr_a has index 2 but unit 0, and a mix-up of the two would show.
    game.AddScript("scr_c", 2).AddEmptyScriptSlot().AddScript("scr_a", 0);
    Use(game);
    ASSERT_TRUE(Load());
    ASSERT_TRUE(Script_Prepare());
    ASSERT_EQ(Script_Count(), 3);
    EXPECT_EQ(Script_GetByIndex(0)->compiled, &LoaderTestGame::units[2]);
    EXPECT_FALSE(Script_Exists(1));
    EXPECT_EQ(Script_GetByIndex(2)->compiled, &LoaderTestGame::units[0]);
    EXPECT_EQ(Script_FindByName("scr_a"), 2);
}

TEST_F(FormChunks, FreeGivesBackWhatTheLoaderTook) {
    packer::FixtureGame game;
    game.Header().roomOrder = {2, 0, 1};
    game.AddConstant(std::string("A"), std::string("1")).AddScript("scr_a", 0).AddTexturePage(packer::TinyPng());
    Use(game);
    // The starting totals must not include what SetUp loaded, since the Form_Free at the end gives
    // that up as well and the totals would then fall below the start.
    Form_Free();  // the compiled game of the fixture goes too
    Object_FreeAll();
    TextureSink_Reset();  // no recording: it would hold memory
    // The captured console text must not grow while the totals are compared.
    normal.text.reserve(1 << 16);
    errors.text.reserve(1 << 16);
    const int64_t bytesBefore = MemoryManager_BytesInUse();
    const int64_t blocksBefore = MemoryManager_LiveBlocks();
    ASSERT_TRUE(Load()) << errors.text;
    // Without this check a load that took no memory would pass the comparison below.
    ASSERT_GT(MemoryManager_LiveBlocks(), blocksBefore) << "the load keeps copies, ids and lists";
    Script_DeleteAll();
    Object_FreeAll();
    Form_Free();
    Graphics_FreeTextures();  // the page's texture-table row
    EXPECT_EQ(MemoryManager_BytesInUse(), bytesBefore);
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore);
    // Equal totals would not reveal a global still pointing at freed memory, so the pointers, the
    // count and the container view are checked too.
    EXPECT_EQ(g_FormLoader.textureIds, nullptr);
    EXPECT_EQ(g_GameHeader.gameName, nullptr);
    EXPECT_EQ(g_GameOptions.constantCount, 0);
    EXPECT_EQ(GameCode_Container().data(), nullptr);
}

}  // namespace
