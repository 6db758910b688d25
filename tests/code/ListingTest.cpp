// The bytecode listing of a small program, and the source-line lookup through
// line tables and "#line " markers.
#include "code/BytecodeListing.h"
#include "code/ScriptTestSupport.h"
#include "core/MemoryManager.h"
#include "support/CapturingConsole.h"

#include <cstring>
#include <string>

namespace {

class ListingTest : public ScriptRunTest {};

TEST_F(ListingTest, ListsASmallProgramExactly) {
    const ScriptRun run = Run(Interpreter::kBytecode,
                              "var i;\ni = 40000;\nif (i > 1.5) s = \"hi\" else s = 3000000000;\n"
                              "with (all) { break; }\nreturn -s;\n");
    ASSERT_TRUE(run.compiled) << run.error;
    BasicCapturingConsole<std::string> console;
    VM_DumpCodeBlock(Script_GetByIndex(0)->GetCode()->bytecode, &console);
    // Branch operands count four-byte steps from the branch itself and are printed as absolute
    // addresses: bf at 0x28 with 6 gives 0x28 + 24 = 0x40. The first popenv holds ffffff, which is
    // -1, so 0x60 - 4 = 0x5c. The last one holds f00000, sign-extended to -0x100000, so 0x68 -
    // 0x400000 wraps to 0xffc00068.
    const char* expected =
        "00000000 : 000002c0409c0000         push.i    40000\n"
        "00000008 : f9ff2541a08601a0         pop.v.i   $i$\n"
        "00000010 : f9ff05c0a08601a0         push.v    $i$\n"
        "00000018 : 000000c0000000000000f83f push.d    1.500000\n"
        "00000024 : 00005016                 sgt.d.v   \n"
        "00000028 : 060000b9                 bf        0x00000040\n"
        "0000002c : 000006c000000000         push.s    \"hi\"\n"
        "00000034 : faff6541a18601a0         pop.v.s   $s$\n"
        "0000003c : 060000b7                 b         0x00000054\n"
        "00000040 : 000003c0005ed0b200000000 push.l    3000000000\n"
        "0000004c : faff3541a18601a0         pop.v.l   $s$\n"
        "00000054 : fdff0fc0                 push.e    -3\n"
        "00000058 : 020000bb                 pushenv   0x00000060\n"
        "0000005c : 030000b7                 b         0x00000068\n"
        "00000060 : ffffffbc                 popenv    0x0000005c\n"
        "00000064 : 020000b7                 b         0x0000006c\n"
        "00000068 : 0000f0bc                 popenv    0xffc00068\n"
        "0000006c : faff05c0a18601a0         push.v    $s$\n"
        "00000074 : 0000050d                 neg.v.d   \n"
        "00000078 : 0000059d                 ret.v     \n";
    EXPECT_EQ(console.text, expected);
}

TEST_F(ListingTest, CallsNameBuiltInsAndNumberScripts) {
    AddScript("helper", "return 1;");
    const ScriptRun run = Run(Interpreter::kBytecode, "a = abs(1); b = helper();");
    ASSERT_TRUE(run.compiled) << run.error;
    BasicCapturingConsole<std::string> console;
    // Index 0 is the calling program here too, although the helper was added first.
    VM_DumpCodeBlock(Script_GetByIndex(0)->GetCode()->bytecode, &console);
    EXPECT_NE(console.text.find("call.i    abs\n"), std::string::npos) << console.text;
    EXPECT_NE(console.text.find("call.i    100001\n"), std::string::npos) << console.text;
}

TEST(ListingFormatTest, PushEAndBranchTargets) {
    // Three instructions, each with its opcode in the fourth byte. The first keeps its value 5 in
    // the low two bytes and needs no operand after it. The branch at 8 holds feffff, which is -2,
    // so its target is 8 - 2 * 4 = 0.
    uint8_t bytes[] = {0x05, 0x00, 0x0f, 0xc0, 0x00, 0x00, 0x05, 0x9f, 0xfe, 0xff, 0xff, 0xb7};
    VMBuffer block(sizeof bytes, bytes, false);
    BasicCapturingConsole<std::string> console;
    VM_DumpCodeBlock(&block, &console);
    EXPECT_EQ(console.text,
              "00000000 : 05000fc0                 push.e    5\n"
              "00000004 : 0000059f                 popz.v    \n"
              "00000008 : feffffb7                 b         0x00000000\n");
}

TEST(ListingFormatTest, AnOperandCutByTheBlockEndIsNotRead) {
    // The double push needs eight operand bytes but two are left. Those two are still shown among
    // the raw bytes, while the operand column stays empty.
    uint8_t bytes[] = {0x00, 0x00, 0x00, 0xc0, 0x00, 0x00};
    VMBuffer block(sizeof bytes, bytes, false);
    BasicCapturingConsole<std::string> console;
    VM_DumpCodeBlock(&block, &console);
    EXPECT_EQ(console.text, "00000000 : 000000c00000             push.d    \n");
}

// The buffer points into the caller's vector, so a test can compare a found entry with the address
// of a stored one. The vector must outlive the buffer and must not grow meanwhile; the caller
// deletes the buffer.
VMBuffer* LineTable(std::initializer_list<LineEntry> entries, std::vector<LineEntry>& storage) {
    storage.assign(entries);
    return new VMBuffer(static_cast<int32_t>(storage.size() * sizeof(LineEntry)),
                        reinterpret_cast<uint8_t*>(storage.data()), false);
}

TEST(SourceLineTest, FindsTheEntryAtOrBeforeAnOffset) {
    std::vector<LineEntry> storage;
    // Each entry pairs a code offset with a position in the source text. Offset 4 lies before the
    // first entry and finds nothing, 15 still belongs to the entry at 8, and 40 falls to the last
    // entry.
    VMBuffer* table = LineTable({{8, 0}, {16, 4}}, storage);
    EXPECT_EQ(DebugInfo_FindLineEntry(table, 4), nullptr);
    EXPECT_EQ(DebugInfo_FindLineEntry(table, 8), &storage[0]);
    EXPECT_EQ(DebugInfo_FindLineEntry(table, 15), &storage[0]);
    EXPECT_EQ(DebugInfo_FindLineEntry(table, 40), &storage[1]);
    EXPECT_EQ(DebugInfo_FindLineEntry(nullptr, 8), nullptr);
    delete table;
}

TEST(SourceLineTest, LineTextStopsAtLineFeedAndCarriageReturn) {
    const LineEntry second{0, 6};
    EXPECT_STREQ(DebugInfo_GetSourceLine(&second, "a = 1\nb = 2\nc"), "b = 2");
    EXPECT_STREQ(DebugInfo_GetSourceLine(&second, "a = 1\nb = 2\r\nc"), "b = 2");
    // Position 2 is the equals sign in the middle of the line, yet the whole line is expected, so
    // the lookup has to go back to the line's start.
    const LineEntry first{0, 2};
    EXPECT_STREQ(DebugInfo_GetSourceLine(&first, "a = 1\nb"), "a = 1");
    EXPECT_STREQ(DebugInfo_GetSourceLine(nullptr, "a"), "<unknown source line>");
    // With no line end in reach the text is cut at 255 characters.
    const std::string longLine(1000, 'z');
    EXPECT_EQ(std::strlen(DebugInfo_GetSourceLine(&first, longLine.c_str())), 255u);
}

TEST(SourceLineTest, LineNumbersFollowMarkers) {
    // The b sits at position 15, right after the marker line, and so takes the marker's number 10
    // and its name.
    const char* marked = "a\n#line scr 10\nb";
    const LineEntry atB{0, 15};
    char* file = nullptr;
    EXPECT_EQ(DebugInfo_LineFromMarkers(&atB, marked, &file), 10);
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file, "scr");
    // The name handed out is a block of its own that the caller frees; passing a null pointer, as
    // below, asks for the number alone.
    MemoryManager_FreeBlock(file);
    const LineEntry plainB{0, 2};
    EXPECT_EQ(DebugInfo_LineFromMarkers(&plainB, "a\nb", nullptr), 2);
    const LineEntry start{0, 0};
    EXPECT_EQ(DebugInfo_LineFromMarkers(&start, "a\nb", nullptr), 1);
    EXPECT_EQ(DebugInfo_LineFromMarkers(nullptr, "a", nullptr), -1);
}

}  // namespace
