// Damaged containers: each is refused, with a message that says what is wrong,
// by the first pass and by the chunk walk, and nothing of it is read (the
// sanitizer build catches any read outside the container's block).
#include "world/FormTestSupport.h"
#include "world/WordBytesTestSupport.h"

#include "load/internal/ContainerCheck.h"

#include <functional>

namespace {

using packer::FindChunk;
using packer::ReadWord;
using packer::WriteWord;
using ByteList = std::vector<uint8_t>;

// Shared by the whole suite and never reset by the hook itself, so a test sets it to 0 before the
// pass whose registrations it counts.
int g_Registrations = 0;
void CountRegistration() { ++g_Registrations; }

// The smallest game that gives the rows something to damage: one script, one constant, one texture
// page and one region on that page. The messages name entry 0 of these lists, so dropping an item
// here takes the target away from its rows. Offsets may move freely, because the helpers below
// look them up in the built bytes.
packer::FixtureGame BaseGame() {
    packer::FixtureGame game;
    game.Header().roomOrder = {0, 1};
    game.AddConstant(std::string("VersionMajor"), std::string("3"));
    game.AddScript("scr_a", 0);
    game.AddTexturePage(packer::TinyPng());
    game.AddTextureRegion(RegionOnPage(0));
    return game;
}

// A missing chunk is reported with EXPECT, since ASSERT cannot be used in a function that returns
// a value. The 0 returned then makes the caller's edit land near the start of the bytes instead of
// stopping the test.
uint32_t BodyOf(const ByteList& bytes, uint32_t tag) {
    const auto chunk = FindChunk(bytes, tag);
    EXPECT_TRUE(chunk.has_value());
    return chunk ? chunk->bodyOffset : 0;
}

// The first script entry and its name reference.
uint32_t ScriptEntry(const ByteList& bytes) { return ReadWord(bytes, BodyOf(bytes, kTagSCPT) + 4); }
// A list body begins with its count, so the first entry's reference is at body + 4, and the
// entry's own first word refers to the name. That reference points at the characters; the string's
// length word lies 4 bytes before them, which is where the row about an unfinished string writes.
uint32_t ScriptName(const ByteList& bytes) { return ReadWord(bytes, ScriptEntry(bytes)); }

// The length word counts what follows the 8-byte FORM head. A row that changes the size calls this
// so that the frame check passes and the damage is met by a later check.
void SetLength(ByteList& bytes) { WriteWord(bytes, kFormLengthOffset, static_cast<uint32_t>(bytes.size() - 8)); }

ByteList Built(const packer::FixtureGame& game) { return game.Build(); }

// Where the chains of WithChains may start.
struct ChainPlaces {
    uint32_t code;       // the CODE body: the entry list
    uint32_t entry;      // the one code entry's head
    uint32_t bytecode;   // its four instructions with 4-byte operands
    uint32_t variables;  // the VARI record naming scr_a (count 0)
    uint32_t functions;  // the FUNC record naming scr_a (count 0)
};

// The base game with one code entry and a VARI and a FUNC record whose chains
// `edit` sets.
ByteList WithChains(std::function<void(ByteList&, const ChainPlaces&)> edit) {
    // One instruction word that is followed by a 4-byte operand, so each of the four instructions
    // takes 8 bytes: they start at 0, 8, 16 and 24 of the bytecode, with operands at 4, 12, 20 and
    // 28.
    constexpr uint32_t kWithOperand = 0x40020000u;
    // The CODE words are the entry count 1, the entry's reference (patched below), then the
    // entry's head with a name reference of 0 and a length of 32, then the 32 bytes of bytecode.
    // That puts the head at body + 8 and the bytecode at body + 16.
    ByteList b = Built(BaseGame()
                           .AddRawChunk(kTagCODE, Words({1, 0, 0, 32, kWithOperand, 0, kWithOperand, 0, kWithOperand,
                                                         0, kWithOperand, 0}))
                           .AddRawChunk(kTagVARI, Words({0, 0, 0}))
                           .AddRawChunk(kTagFUNC, Words({0, 0, 0})));
    // References are offsets in the finished container, so they can be filled in only after the
    // build. Both records need a name before `edit` runs, or they would be refused for having no
    // string and the chain would never be looked at.
    const uint32_t code = BodyOf(b, kTagCODE);
    const ChainPlaces places{code, code + 8, code + 16, BodyOf(b, kTagVARI), BodyOf(b, kTagFUNC)};
    WriteWord(b, code + 4, places.entry);
    WriteWord(b, places.variables, ScriptName(b));
    WriteWord(b, places.functions, ScriptName(b));
    edit(b, places);
    return b;
}

// A record is three words: name, occurrence count, offset of the first occurrence. The name is
// left alone. Each further occurrence is found by adding the operand of the current instruction to
// that instruction's offset, so the operand 0 that WithChains writes leads back to the same
// instruction.
void SetChain(ByteList& b, uint32_t record, uint32_t count, uint32_t first) {
    WriteWord(b, record + 4, count);
    WriteWord(b, record + 8, first);
}

// For damage that can be done to the finished bytes of the base game. An edit that changes the
// size must also call SetLength, unless the wrong length word is the damage meant.
ByteList Edited(std::function<void(ByteList&)> edit) {
    ByteList bytes = BaseGame().Build();
    edit(bytes);
    return bytes;
}

// `build` is a function and not ready bytes, so the container is made inside the running test,
// after SCOPED_TRACE, and a failed lookup in BodyOf is reported under the row's name.
struct DamageCase {
    const char* name;
    std::function<ByteList()> build;
    const char* message;  // a part of the refusal
    // The walk reads the chunk too (VARI is bound by the first pass only).
    bool walkRefuses = true;
};

// Rows are independent, and their messages print the planted words in decimal: 0xFFFFFF00 appears
// as 4294967040. Several values are chosen to wrap in 32 bits: 0x40000000 entries of 4 bytes come
// to 0, and a SCPT body offset plus 0xFFFFFFF0 comes to a small offset, so a narrow sum would
// accept both. The flag is false where the fault needs the occurrences of a variable record; the
// two rows with malformed VARI records keep true.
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
         // The list's first reference leads to the texture entry, whose second word refers to the
         // image. Five bytes past the end is a plain miss, with no wrapping involved.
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
         // The record is built nameless and named afterwards, because the string's offset is not
         // known earlier. An occurrence at size - 4 leaves room for the instruction word but not
         // for the operand that follows it.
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
         // Occurrence 0 is the instruction right after the zero entry count, and its operand sends
         // occurrence 1 far beyond the end. The expected message names occurrence 1, so the
         // chain's bounds have to be judged before the question whether a code entry covers
         // occurrence 0.
         const uint32_t record = BodyOf(b, kTagFUNC);
         WriteWord(b, record, ScriptName(b));
         WriteWord(b, record + 8, BodyOf(b, kTagCODE) + 4);
         return b;
     },
     "occurrence 1 of function record 0 lies outside the container"},
    {"occurrence count larger than the container",
     [] {
         // The count alone is impossible for a container of this size, so it is refused as a
         // number and not by following 4294967295 links.
         ByteList b = Built(BaseGame().AddRawChunk(kTagFUNC, Words({0, 0xFFFFFFFFu, 16})));
         WriteWord(b, BodyOf(b, kTagFUNC), ScriptName(b));
         return b;
     },
     "function record 0 counts 4294967295 occurrences"},
    // Binding writes each occurrence's operand word: an occurrence outside the
    // bytecode could rewrite a chunk head (the walks then read it for ever).
    {"variable occurrence on a chunk head",
     [] {
         // The FUNC chunk's head is the 8 bytes before its body: tag, then length. An occurrence
         // at the tag has the length word as its operand, the very word a walk uses to find the
         // next chunk.
         return WithChains([](ByteList& b, const ChainPlaces& at) { SetChain(b, at.variables, 1, at.functions - 8); });
     },
     "occurrence 0 of variable record 0 (offset", false},
    {"function occurrence on a code entry's head",
     [] { return WithChains([](ByteList& b, const ChainPlaces& at) { SetChain(b, at.functions, 1, at.entry); }); },
     "occurrence 0 of function record 0 (offset"},
    {"variable occurrence in the code entry list",
     [] { return WithChains([](ByteList& b, const ChainPlaces& at) { SetChain(b, at.variables, 1, at.code); }); },
     "overlaps the code entry list or an entry's head", false},
    {"variable occurrence past its entry's bytecode",
     [] {
         // The last instruction starts at 24 and its operand at 28. An occurrence starting at 28
         // would cover bytes 28 to 36 of a bytecode that ends at 32.
         return WithChains([](ByteList& b, const ChainPlaces& at) { SetChain(b, at.variables, 1, at.bytecode + 28); });
     },
     "lies outside the bytecode of the CODE chunk", false},
    {"a variable and a function sharing an occurrence",
     [] {
         // Either chain would be accepted alone; the fault shows only when both records are held
         // against each other. The walk does not bind variables, so there the function is the sole
         // claimant.
         return WithChains([](ByteList& b, const ChainPlaces& at) {
             SetChain(b, at.variables, 1, at.bytecode);
             SetChain(b, at.functions, 1, at.bytecode);
         });
     },
     "overlaps another occurrence", false},
    {"a chain that comes back on itself",
     [] { return WithChains([](ByteList& b, const ChainPlaces& at) { SetChain(b, at.functions, 2, at.bytecode); }); },
     "occurrence 1 of function record 0 (offset"},
    {"occurrence counts adding up past the container",
     [] {
         // An occurrence takes 8 bytes, so size / 8 is the highest count that one record could
         // still claim, and the single function occurrence tips the sum. The sum has to be judged
         // before the chains are followed, since the variable chain's operand of 0 would otherwise
         // be refused for returning to its start.
         return WithChains([](ByteList& b, const ChainPlaces& at) {
             SetChain(b, at.variables, static_cast<uint32_t>(b.size() / 8), at.bytecode);
             SetChain(b, at.functions, 1, at.bytecode + 8);
         });
     },
     "the occurrence counts add up to more occurrences than the container holds", false},
    // The texture loader writes each region's page field.
    {"texture-page entry in another chunk",
     [] { return Edited([](ByteList& b) { WriteWord(b, BodyOf(b, kTagTPAG) + 4, BodyOf(b, kTagSTRG)); }); },
     "texture-page entry 0 (reference"},
    {"texture-page entry over its list",
     [] { return Edited([](ByteList& b) { WriteWord(b, BodyOf(b, kTagTPAG) + 4, BodyOf(b, kTagTPAG)); }); },
     "overlaps the entry list"},
    {"code entry running past the end",
     [] {
         // The entry's head is the last thing in the chunk: name reference 0 and length 0xFFFF, or
         // 65535, with no bytecode behind it. Its reference is patched to body + 8 so that the
         // length is the only fault.
         ByteList b = Built(BaseGame().AddRawChunk(kTagCODE, Words({1, 0, 0, 0xFFFF})));
         const uint32_t body = BodyOf(b, kTagCODE);
         WriteWord(b, body + 4, body + 8);
         return b;
     },
     "code entry 0 announces 65535 bytes of code"},
};

class ContainerDamage : public FormLoaderTest {};

// The control for the table below: if the base game did not load without errors, a refusal there
// would prove nothing about the damage. It also shows that an accepted first pass calls the
// registration hook exactly once.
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

// Each container goes through both readers separately. The walk is called directly although the
// first pass has just refused the same bytes, so it must detect the damage by itself and cannot
// lean on the earlier check.
TEST_F(ContainerDamage, EveryDamagedContainerIsRefusedWithItsMessageAndNothingIsRead) {
    g_FormLinks.registerBuiltinFunctions = &CountRegistration;
    for (const DamageCase& damage : kDamageCases) {
        SCOPED_TRACE(damage.name);
        const ByteList bytes = damage.build();
        ASSERT_FALSE(bytes.empty());
        Use(bytes);
        errors.text.clear();
        g_Registrations = 0;
        // The sink's record is emptied for every row, so that the count of 0 checked after the
        // walk belongs to this container alone.
        TextureSink_Reset(kFirstTestTextureId);
        TextureSink_Record(true);

        EXPECT_FALSE(PreScan());
        EXPECT_EQ(g_Registrations, 0) << "no built-in function is registered for a refused container";
        EXPECT_NE(errors.text.find(damage.message), std::string::npos) << errors.text;
        // The first newline must also be the last character, which means exactly one line. An
        // empty text would pass this too, since npos equals 0 - 1 in size_t, but the check above
        // has already ruled that out.
        EXPECT_EQ(errors.text.find('\n'), errors.text.size() - 1) << "one line: " << errors.text;

        // Drops the first pass's message; otherwise the search below could find it there and pass
        // although the walk had said nothing.
        errors.text.clear();
        if (damage.walkRefuses) {
            EXPECT_FALSE(Form_ProcessChunks(Bytes(), Size()));
            EXPECT_NE(errors.text.find(damage.message), std::string::npos) << errors.text;
            EXPECT_EQ(Script_Count(), 0);
            EXPECT_EQ(TextureSink_Calls().size(), 0u);
            // Holds also for the rows whose GEN8 chunk is intact: a refused walk leaves no header
            // pointer behind, not even a valid one.
            EXPECT_EQ(g_GameHeader.header, nullptr);
        } else {
            EXPECT_TRUE(Form_ProcessChunks(Bytes(), Size())) << "the walk passes over the chunk: " << errors.text;
        }
        // A walk that was accepted has filled the loader's globals, so they are freed and the
        // compiled game is loaded again before the next row. This is an ASSERT because the later
        // rows would run on a broken starting state.
        Form_Free();
        ASSERT_TRUE(CompiledGame_Load(&LoaderTestGame::Fill));
    }
}

// The counterpart to the refused chains: the variable owns the instructions at 0 and 16 and the
// function the one at 8 between them. Interleaved chains are fine as long as no two occurrences
// share bytes.
TEST_F(ContainerDamage, ChainsInsideTheBytecodeBind) {
    Use(WithChains([](ByteList& b, const ChainPlaces& at) {
        SetChain(b, at.variables, 2, at.bytecode);
        WriteWord(b, at.bytecode + 4, 16);  // the next occurrence, two instructions on
        SetChain(b, at.functions, 1, at.bytecode + 8);
    }));
    ASSERT_TRUE(Load()) << errors.text;
    EXPECT_TRUE(errors.text.empty()) << errors.text;
}

TEST_F(ContainerDamage, AWalkStopsAtAChunkHeadItCannotRead) {
    ByteList bytes = BaseGame().Build();
    const uint32_t head = BodyOf(bytes, kTagSCPT) - kChunkHeadBytes;
    Use(bytes);
    // The view is made before the damage and looks at the fixture's own bytes, so the write below
    // shows through it without a new view being built.
    const ContainerView view(Bytes(), Size());
    ContainerChunk chunk;
    ASSERT_TRUE(Container_ChunkForWalk(view, head, kGameContainerSource, &chunk));
    EXPECT_EQ(chunk.tag, kTagSCPT);
    EXPECT_TRUE(errors.text.empty());

    // Only the length word after the tag is overwritten. The same call that succeeded a moment ago
    // must now fail, which shows that the head is checked again on each step and no earlier result
    // is trusted.
    StoreLittleEndian(Bytes() + head + kWordBytes, 0xFFFFFFF0u, 4);  // as a stray write would leave it
    EXPECT_FALSE(Container_ChunkForWalk(view, head, kGameContainerSource, &chunk));
    EXPECT_EQ(errors.text, "Game container: the chunk head at offset " + std::to_string(head) +
                               " can no longer be read; loading stops.\n");
}

// A null pointer counts as an empty container whatever size comes with it: the message speaks of 0
// bytes although 100 were announced.
TEST_F(ContainerDamage, AContainerWithoutBytesIsRefused) {
    EXPECT_FALSE(Form_PreScan(nullptr, 100));
    EXPECT_TRUE(ErrorSays("Game container refused: 0 bytes are too short for a container.")) << errors.text;
    EXPECT_FALSE(Form_ProcessChunks(nullptr, 0));
}

}  // namespace
