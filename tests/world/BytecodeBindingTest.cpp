// Binding the bytecode's variable and function references in place.
#include "world/FormTestSupport.h"
#include "world/WordBytesTestSupport.h"

#include "code/VariableNames.h"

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

}  // namespace
