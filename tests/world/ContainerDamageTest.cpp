// Damaged containers: each is refused, with a message that says what is wrong,
// by the first pass and by the chunk walk, and nothing of it is read (the
// sanitizer build catches any read outside the container's block).
#include "world/FormTestSupport.h"
#include "world/WordBytesTestSupport.h"

#include <functional>

namespace {

using packer::FindChunk;
using packer::ReadWord;
using packer::WriteWord;
using ByteList = std::vector<uint8_t>;

int g_Registrations = 0;
void CountRegistration() { ++g_Registrations; }

packer::FixtureGame BaseGame() {
    packer::FixtureGame game;
    game.Header().roomOrder = {0, 1};
    game.AddConstant(std::string("VersionMajor"), std::string("3"));
    game.AddScript("scr_a", 0);
    game.AddTexturePage(packer::TinyPng());
    game.AddTextureRegion(RegionOnPage(0));
    return game;
}

uint32_t BodyOf(const ByteList& bytes, uint32_t tag) {
    const auto chunk = FindChunk(bytes, tag);
    EXPECT_TRUE(chunk.has_value());
    return chunk ? chunk->bodyOffset : 0;
}

// The first script entry and its name reference.
uint32_t ScriptEntry(const ByteList& bytes) { return ReadWord(bytes, BodyOf(bytes, kTagSCPT) + 4); }
uint32_t ScriptName(const ByteList& bytes) { return ReadWord(bytes, ScriptEntry(bytes)); }

void SetLength(ByteList& bytes) { WriteWord(bytes, kFormLengthOffset, static_cast<uint32_t>(bytes.size() - 8)); }

ByteList Built(const packer::FixtureGame& game) { return game.Build(); }

ByteList Edited(std::function<void(ByteList&)> edit) {
    ByteList bytes = BaseGame().Build();
    edit(bytes);
    return bytes;
}

struct DamageCase {
    const char* name;
    std::function<ByteList()> build;
    const char* message;  // a part of the refusal
    // The walk reads the chunk too (VARI is bound by the first pass only).
    bool walkRefuses = true;
};

const DamageCase kDamageCases[] = {
    {"length word one too many", [] { return Edited([](ByteList& b) { WriteWord(b, 4, ReadWord(b, 4) + 1); }); },
     "Game container refused: its length word says"},
    {"truncated to half", [] { return Edited([](ByteList& b) { b.resize(b.size() / 2); }); },
     "its length word says"},
    {"truncated, length word made to match",
     [] { return Edited([](ByteList& b) { b.resize(b.size() - 10); SetLength(b); }); }, "announces"},
    {"shorter than a chunk head", [] { return Edited([](ByteList& b) { b.resize(8); SetLength(b); }); },
     "8 bytes are too short for a container"},
    {"chunk head cut at the end",
     [] { return Edited([](ByteList& b) { b.insert(b.end(), {1, 2, 3, 4}); SetLength(b); }); },
     "the chunk head at offset"},
    {"chunk running past the end",
     [] { return Edited([](ByteList& b) { WriteWord(b, BodyOf(b, kTagSCPT) - 4, 0xFFFFFFF0u); }); },
     "the SCPT chunk at offset"},
    {"script entry outside the container",
     [] { return Edited([](ByteList& b) { WriteWord(b, BodyOf(b, kTagSCPT) + 4, static_cast<uint32_t>(b.size() + 100)); }); },
     "SCPT chunk at offset"},
    {"script name reference outside the container",
     [] { return Edited([](ByteList& b) { WriteWord(b, ScriptEntry(b), 0xFFFFFF00u); }); },
     "the string of a script entry (reference 4294967040) does not end inside the container"},
    {"string not ending inside the container",
     [] { return Edited([](ByteList& b) { WriteWord(b, ScriptName(b) - 4, 0x7FFFFFFFu); }); },
     "does not end inside the container"},
    {"script count larger than the bytes left",
     [] { return Edited([](ByteList& b) { WriteWord(b, BodyOf(b, kTagSCPT), 1000); }); },
     "the script list counts 1000 entries, more than the"},
    {"string table count larger than the bytes left",
     [] { return Edited([](ByteList& b) { WriteWord(b, BodyOf(b, kTagSTRG), 0x40000000u); }); },
     "the string table counts 1073741824 entries"},
    {"room order count larger than the bytes left",
     [] { return Edited([](ByteList& b) { WriteWord(b, BodyOf(b, kTagGEN8) + 4 * 32, 1000); }); },
     "the room order counts 1000 rooms"},
    {"constant count larger than the bytes left",
     [] { return Edited([](ByteList& b) { WriteWord(b, BodyOf(b, kTagOPTN) + 4 * kOptionsWordConstantCount, 1000); }); },
     "the options count 1000 constants"},
    {"texture-page entry not fitting",
     [] { return Edited([](ByteList& b) { WriteWord(b, BodyOf(b, kTagTPAG) + 4, static_cast<uint32_t>(b.size() - 10)); }); },
     "texture-page entry 0"},
    {"texture count larger than the bytes left",
     [] { return Edited([](ByteList& b) { WriteWord(b, BodyOf(b, kTagTXTR), 5000); }); },
     "the texture list counts 5000 entries"},
    {"texture image outside the container",
     [] {
         return Edited([](ByteList& b) {
             const uint32_t entry = ReadWord(b, BodyOf(b, kTagTXTR) + 4);
             WriteWord(b, entry + 4, static_cast<uint32_t>(b.size() + 5));
         });
     },
     "a texture page's image"},
    {"header too short for its version",
     [] { return Built(BaseGame().AddRawChunk(kTagGEN8, Words({14u << 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}))); },
     "a header of this version needs 128 bytes, the chunk has 48"},
    {"options too short for their form",
     [] { return Built(BaseGame().AddRawChunk(kTagOPTN, Words({kOptionsNewFormMarker, 2, 0}))); },
     "the options of this form needs 64 bytes"},
    {"variable records not whole", [] { return Built(BaseGame().AddRawChunk(kTagVARI, ByteList(13, 0))); },
     "13 bytes are not a whole number of 12-byte records"},
    {"variable record without a name", [] { return Built(BaseGame().AddRawChunk(kTagVARI, Words({0, 0, 0}))); },
     "variable has no string"},
    {"variable occurrence outside the container",
     [] {
         ByteList b = Built(BaseGame().AddRawChunk(kTagVARI, Words({0, 1, 0})));
         const uint32_t record = BodyOf(b, kTagVARI);
         WriteWord(b, record, ScriptName(b));
         WriteWord(b, record + 8, static_cast<uint32_t>(b.size() - 4));
         return b;
     },
     "occurrence 0 of variable record 0 lies outside the container", false},
    {"function occurrence outside the container",
     [] {
         // CODE: no entries, then one instruction whose operand links 0x7FFFFFFF bytes on.
         ByteList b = Built(BaseGame()
                                .AddRawChunk(kTagCODE, Words({0, 0x40020000u, 0x7FFFFFFFu}))
                                .AddRawChunk(kTagFUNC, Words({0, 2, 0})));
         const uint32_t record = BodyOf(b, kTagFUNC);
         WriteWord(b, record, ScriptName(b));
         WriteWord(b, record + 8, BodyOf(b, kTagCODE) + 4);
         return b;
     },
     "occurrence 1 of function record 0 lies outside the container"},
    {"occurrence count larger than the container",
     [] {
         ByteList b = Built(BaseGame().AddRawChunk(kTagFUNC, Words({0, 0xFFFFFFFFu, 16})));
         WriteWord(b, BodyOf(b, kTagFUNC), ScriptName(b));
         return b;
     },
     "function record 0 counts 4294967295 occurrences"},
    {"code entry running past the end",
     [] {
         ByteList b = Built(BaseGame().AddRawChunk(kTagCODE, Words({1, 0, 0, 0xFFFF})));
         const uint32_t body = BodyOf(b, kTagCODE);
         WriteWord(b, body + 4, body + 8);
         return b;
     },
     "code entry 0 announces 65535 bytes of code"},
};

class ContainerDamage : public FormLoaderTest {};

TEST_F(ContainerDamage, TheUndamagedBaseLoads) {
    g_Registrations = 0;
    g_FormLinks.registerBuiltinFunctions = &CountRegistration;
    Use(BaseGame());
    ASSERT_TRUE(PreScan()) << errors.text;
    EXPECT_EQ(g_Registrations, 1);
    ASSERT_TRUE(LoadGameData()) << errors.text << normal.text;
    EXPECT_EQ(Script_Count(), 1);
    EXPECT_TRUE(errors.text.empty()) << errors.text;
}

TEST_F(ContainerDamage, EveryDamagedContainerIsRefusedWithItsMessageAndNothingIsRead) {
    g_FormLinks.registerBuiltinFunctions = &CountRegistration;
    for (const DamageCase& damage : kDamageCases) {
        SCOPED_TRACE(damage.name);
        const ByteList bytes = damage.build();
        ASSERT_FALSE(bytes.empty());
        Use(bytes);
        errors.text.clear();
        g_Registrations = 0;
        NullTextures_Reset(kFirstTestTextureId);
        NullTextures_Record(true);

        EXPECT_FALSE(PreScan());
        EXPECT_EQ(g_Registrations, 0) << "no built-in function is registered for a refused container";
        EXPECT_NE(errors.text.find(damage.message), std::string::npos) << errors.text;
        EXPECT_EQ(errors.text.find('\n'), errors.text.size() - 1) << "one line: " << errors.text;

        errors.text.clear();
        if (damage.walkRefuses) {
            EXPECT_FALSE(Form_ProcessChunks(Bytes(), Size()));
            EXPECT_NE(errors.text.find(damage.message), std::string::npos) << errors.text;
            EXPECT_EQ(Script_Count(), 0);
            EXPECT_EQ(NullTextures_Calls().size(), 0u);
            EXPECT_EQ(g_GameHeader.header, nullptr);
        } else {
            EXPECT_TRUE(Form_ProcessChunks(Bytes(), Size())) << "the walk passes over the chunk: " << errors.text;
        }
        Form_Free();
        ASSERT_TRUE(CompiledGame_Load(&LoaderTestGame::Fill));
    }
}

TEST_F(ContainerDamage, AContainerWithoutBytesIsRefused) {
    EXPECT_FALSE(Form_PreScan(nullptr, 100));
    EXPECT_TRUE(ErrorSays("Game container refused: 0 bytes are too short for a container.")) << errors.text;
    EXPECT_FALSE(Form_ProcessChunks(nullptr, 0));
}

}  // namespace
