// Binding the bytecode's variable and function references in place.
#include "world/FormTestSupport.h"
#include "world/WordBytesTestSupport.h"

#include "code/BytecodeListing.h"
#include "code/Code.h"
#include "code/CompiledGame.h"
#include "code/GameCode.h"
#include "code/VariableNames.h"
#include "core/MemoryManager.h"
#include "load/DebugInfo.h"
#include "packer/ContainerWriter.h"

#include <cstring>

namespace {

using packer::FindChunk;
using packer::ReadWord;
using packer::WriteWord;
using ByteList = std::vector<uint8_t>;

constexpr uint32_t kWithOperand = 0x40020000u;  // bit 30 and operand type 2: a 4-byte operand

// One code entry of 56 bytes whose instructions hold two occurrences of a
// variable (at 0 and 16) and two of a function (at 8 and 24).
const std::initializer_list<uint32_t> kCodeEntryWords = {
    1, 0 /* entry reference */, 0 /* name */, 56,
    kWithOperand, 0xA0000000u | 16,  // variable, next one 16 bytes on
    kWithOperand, 16,                // function, next one 16 bytes on
    kWithOperand, 0xE0000000u,       // variable, last
    kWithOperand, 0,                 // function, last
    0x00000001u,                     // no operand
    0x40000000u, 0x11111111u, 0x22222222u,  // an 8-byte operand
    0, 0,
};
constexpr uint32_t kCodeStart = 16;  // the bytecode within the CODE body

class BytecodeBinding : public FormLoaderTest {
protected:
    // A container whose scripts name the variable and the function, the CODE
    // entry above, and VARI and FUNC records with the given counts.
    void Build(uint32_t variableCount, uint32_t functionCount) {
        packer::FixtureGame game;
        game.AddScript("fixture_counter", 0).AddScript("scr_called", 1);
        game.AddRawChunk(kTagCODE, Words(kCodeEntryWords));
        game.AddRawChunk(kTagVARI, Words({0, variableCount, 0}));
        game.AddRawChunk(kTagFUNC, Words({0, functionCount, 0}));
        ByteList bytes = game.Build();
        const uint32_t scripts = FindChunk(bytes, kTagSCPT)->bodyOffset;
        const uint32_t code = FindChunk(bytes, kTagCODE)->bodyOffset;
        m_code = code + kCodeStart;
        WriteWord(bytes, code + 4, code + 8);
        const uint32_t variables = FindChunk(bytes, kTagVARI)->bodyOffset;
        WriteWord(bytes, variables, ReadWord(bytes, ReadWord(bytes, scripts + 4)));
        WriteWord(bytes, variables + 8, m_code);
        const uint32_t functions = FindChunk(bytes, kTagFUNC)->bodyOffset;
        WriteWord(bytes, functions, ReadWord(bytes, ReadWord(bytes, scripts + 8)));
        WriteWord(bytes, functions + 8, m_code + 8);
        Use(bytes);
    }
    uint32_t Operand(uint32_t at) const { return WordAt(m_code + at + 4); }

    uint32_t m_code = 0;
};

TEST_F(BytecodeBinding, VariablesAreBoundByTheFirstPassAndFunctionsByTheWalk) {
    Build(2, 2);
    ASSERT_TRUE(PreScan()) << errors.text;
    EXPECT_TRUE(NormalSays("Code_Load()\n"));
    EXPECT_TRUE(NormalSays("VARI_Load()\n"));
    EXPECT_TRUE(GameCode_HasBytecode());
    const int32_t id = Code_Variable_GetId("fixture_counter");
    EXPECT_EQ(Operand(0), 0xA0000000u | static_cast<uint32_t>(id)) << "top 3 bits kept, id below";
    EXPECT_EQ(Operand(16), 0xE0000000u | static_cast<uint32_t>(id));
    EXPECT_EQ(Operand(8), 16u) << "functions wait for the walk";
    EXPECT_EQ(g_FormLoader.variableWords, 3u);

    ASSERT_TRUE(LoadGameData()) << errors.text;
    EXPECT_EQ(Operand(8), static_cast<uint32_t>(kScriptIdBase + 1)) << "scr_called is script 1";
    EXPECT_EQ(Operand(24), static_cast<uint32_t>(kScriptIdBase + 1));
    EXPECT_EQ(WordAt(m_code + 36), 0x40000000u) << "the rest of the code is untouched";
    EXPECT_EQ(WordAt(m_code + 40), 0x11111111u);
}

TEST_F(BytecodeBinding, ARecordWithoutOccurrencesChangesNothing) {
    Build(0, 0);
    ASSERT_TRUE(Load()) << errors.text;
    EXPECT_EQ(Operand(0), 0xA0000000u | 16);
    EXPECT_EQ(Operand(8), 16u);
}

TEST_F(BytecodeBinding, AnUnknownFunctionNameFailsTheLoad) {
    Build(0, 1);
    const uint32_t functions = FindChunk(Span(), kTagFUNC)->bodyOffset;
    // The name of the FUNC record becomes the header's configuration name, which no function has.
    const uint32_t header = FindChunk(Span(), kTagGEN8)->bodyOffset;
    StoreLittleEndian(Bytes() + functions, WordAt(header + 4 * kHeaderWordConfigurationName), 4);
    ASSERT_TRUE(PreScan());
    EXPECT_FALSE(LoadGameData());
    EXPECT_TRUE(ErrorSays("Error on load\nUnable to find function Default\n")) << errors.text;
    EXPECT_EQ(Operand(8), 16u) << "nothing patched";
}

// A debug-information file whose DBGI and SCPT tables give code index 0 a line
// table of two entries and a source text; index 1 gets an offset past the end.
ByteList DebugFileForUnitZero(const char* source) {
    // Each body: count, offsets, then the data the offsets point at. Offsets are
    // file offsets, patched once the file's layout is known.
    ByteList lines = Words({2, 0, 0, /* at 12: */ 4, 0, 0, 16, 7});
    ByteList texts = Words({2, 0, 0});
    const size_t textAt = texts.size();
    texts.insert(texts.end(), source, source + std::strlen(source) + 1);
    while (texts.size() % 4 != 0) texts.push_back(0);
    packer::ContainerWriter writer;
    writer.SetRawChunk(kTagDBGI, lines);
    writer.SetRawChunk(kTagDebugSCPT, texts);
    writer.SetRawChunk(kTagINST, Words({0}));
    ByteList bytes;
    std::string error;
    const std::vector<uint32_t> order{kTagDBGI, kTagDebugSCPT, kTagINST};
    EXPECT_TRUE(writer.Finish(order, &bytes, &error)) << error;
    const uint32_t dbgi = FindChunk(bytes, kTagDBGI)->bodyOffset;
    const uint32_t scpt = FindChunk(bytes, kTagDebugSCPT)->bodyOffset;
    WriteWord(bytes, dbgi + 4, dbgi + 12);
    WriteWord(bytes, dbgi + 8, static_cast<uint32_t>(bytes.size()) + 64);
    WriteWord(bytes, scpt + 4, scpt + static_cast<uint32_t>(textAt));
    WriteWord(bytes, scpt + 8, static_cast<uint32_t>(bytes.size()) + 64);
    return bytes;
}

TEST_F(BytecodeBinding, ABytecodeUnitTakesItsSourceAndLineTableFromTheDebugInformation) {
    // One code entry of six exit instructions, which the checker accepts.
    packer::FixtureGame game;
    game.AddScript("fixture_counter", 0).AddScript("scr_called", 1);
    constexpr uint32_t kExit = 0x9E000000u;
    game.AddRawChunk(kTagCODE, Words({1, 0, 0, 24, kExit, kExit, kExit, kExit, kExit, kExit}));
    game.AddRawChunk(kTagVARI, Words({0, 0, 0}));
    game.AddRawChunk(kTagFUNC, Words({0, 0, 0}));
    ByteList bytes = game.Build();
    const uint32_t scripts = FindChunk(bytes, kTagSCPT)->bodyOffset;
    const uint32_t code = FindChunk(bytes, kTagCODE)->bodyOffset;
    WriteWord(bytes, code + 4, code + 8);
    WriteWord(bytes, FindChunk(bytes, kTagVARI)->bodyOffset, ReadWord(bytes, ReadWord(bytes, scripts + 4)));
    WriteWord(bytes, FindChunk(bytes, kTagFUNC)->bodyOffset, ReadWord(bytes, ReadWord(bytes, scripts + 8)));
    Use(bytes);
    ASSERT_TRUE(Load()) << errors.text;
    const char* source = "counter = 1;\nscr_called();\n";
    const ByteList file = DebugFileForUnitZero(source);
    auto* block = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint32_t>(file.size()), false));
    std::memcpy(block, file.data(), file.size());
    ASSERT_TRUE(DebugInfo_Load(block, static_cast<uint32_t>(file.size())));

    ASSERT_TRUE(GameCode_HasBytecode());
    BytecodeEntry entry{};
    ASSERT_TRUE(GameCode_GetBytecodeEntry(0, &entry));
    CompiledGame_Free();  // a bytecode game carries no compiled code
    CCode unit(0, 0);
    ASSERT_TRUE(unit.HasBytecode()) << errors.text;
    EXPECT_STREQ(unit.text, source);
    EXPECT_STREQ(unit.bytecodeSource, source) << "what the interpreter reports from";
    ASSERT_NE(unit.lineTable, nullptr);
    ASSERT_EQ(unit.lineTable->size, 16);
    const struct {
        int32_t offset;
        int32_t position;
    } lookups[] = {{0, 0}, {8, 0}, {16, 7}, {40, 7}};
    for (const auto& at : lookups) {
        const LineEntry* entry = DebugInfo_FindLineEntry(unit.lineTable, at.offset);
        ASSERT_NE(entry, nullptr) << at.offset;
        EXPECT_EQ(entry->sourcePosition, at.position) << at.offset;
    }
    // Offsets past the end of the file, and indices beyond the tables, give nothing.
    const char* text = "unset";
    uint8_t* table = nullptr;
    int32_t tableBytes = -1;
    EXPECT_FALSE(DebugInfo_ForCode(1, &text, &table, &tableBytes));
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(table, nullptr);
    EXPECT_FALSE(DebugInfo_ForCode(2, &text, &table, &tableBytes));
    DebugInfo_Free();
}

}  // namespace
