// The debugger's commands over a loopback connection: data-structure pages and
// writes, buffers, bundles, the game structure, and requests that are short,
// malformed or name nothing.
#include "DebuggerTestSupport.h"

#include "graphics/GraphicsDevice.h"
#include "graphics/RecordingDevice.h"
#include "graphics/Textures.h"
#include "packer/ContainerWriter.h"
#include "load/DebugInfo.h"
#include "debugger/internal/DebuggerCommands.h"
#include "world/RoomList.h"
#include "world/VariableAccess.h"
#include "debugger/internal/DebuggerRecords.h"

using namespace dbgtest;

namespace {

constexpr uint32_t kGameStructure = 2, kInstances = 7, kBreakpoints = 8, kDsPages = 12, kPicked = 14,
                   kBuffers = 15, kWriteDs = 16, kBundle = 18, kStatus = 1;

CTaggedValue Real(double v) { return TaggedValue_Real(v); }

// Builds a list of reals in the order given and returns its table index, so {1, 2, 3} puts 3 at
// position 2.
int32_t ListOf(std::initializer_list<double> values) {
    const int32_t list = DsList_Create();
    for (double v : values) {
        const CTaggedValue value = Real(v);
        DsList_Table().Find(list)->Add(&value);
    }
    return list;
}

// A write names a structure kind, its index and two position words, then a value record: a 0 word
// and a double for a real. In these tests a grid uses both positions, as x and y, and the other
// kinds leave the second at 0.
std::string WriteRequest(uint32_t kind, int32_t index, int32_t a, int32_t b, double value) {
    return Bytes().U32(kind).S32(index).S32(a).S32(b).U32(0).F64(value).Data();
}

std::string WriteTextRequest(uint32_t kind, int32_t index, int32_t a, int32_t b, const std::string& text) {
    return Bytes().U32(kind).S32(index).S32(a).S32(b).U32(1).Str(text).Data();
}

// A write is answered with 1 when done and 0 when refused. A missing reply becomes 0xDEAD, which
// matches neither, so silence is not mistaken for a refusal.
uint32_t WriteAnswer(const Reply& reply) {
    Reader r(reply.data);
    return reply.arrived ? r.U32() : 0xDEAD;
}

TEST_F(DebuggerTest, AToolWritesListAndMapElementsWhereThePagesShowThem) {
    ConnectTool();
    const int32_t list = ListOf({1, 2, 3});
    const int32_t map = DsMap_Create();
    CDS_Dictionary* dictionary = DsMap_Table().Find(map);
    const CTaggedValue keyA = Real(10), keyB = Real(20), one = Real(1), two = Real(2);
    dictionary->Insert(&keyA, &one);
    dictionary->Insert(&keyB, &two);

    EXPECT_EQ(WriteAnswer(Ask(kWriteDs, WriteTextRequest(kDebugList, list, 0, 0, "abc"))), 1u);
    // The map is addressed by entry position, not by key: position 1 is the second entry in the
    // order the dictionary walks them.
    EXPECT_EQ(WriteAnswer(Ask(kWriteDs, WriteRequest(kDebugMap, map, 1, 0, 42.0))), 1u);

    const Reply pages =
        Ask(kDsPages, Bytes().U32(2).U32(kDebugList).S32(list).S32(0).U32(kDebugMap).S32(map).S32(-1).Data());
    ASSERT_TRUE(pages.arrived);
    Reader r(pages.data);
    ASSERT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), kDebugList);
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(list));
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 3u);  // size
    EXPECT_EQ(r.U32(), 3u);  // count
    const auto first = r.Val();
    EXPECT_EQ(first.kind, static_cast<uint32_t>(KIND_STRING));
    EXPECT_EQ(first.text, "abc");
    EXPECT_EQ(r.Val().real, 2.0);
    EXPECT_EQ(r.Val().real, 3.0);
    EXPECT_EQ(r.U32(), kDebugMap);
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(map));
    EXPECT_EQ(r.U32(), 0u);  // a negative start is echoed as 0
    EXPECT_EQ(r.U32(), 2u);
    ASSERT_EQ(r.U32(), 2u);
    // The keys stay in their order; only the second entry's value changed.
    std::vector<std::pair<double, double>> entries;
    for (int i = 0; i < 2; ++i) {
        // The key goes into a variable first, because the order in which function arguments are
        // evaluated is not fixed, and two reads in one call could swap key and value.
        const double key = r.Val().real;
        entries.emplace_back(key, r.Val().real);
    }
    // Compared with the dictionary's own walk, so the test does not depend on which of the two
    // keys comes first.
    dictionary->ForEachPair([&, at = 0](KeyValuePair& pair) mutable {
        EXPECT_EQ(entries[static_cast<size_t>(at)].first, pair.key.real);
        EXPECT_EQ(entries[static_cast<size_t>(at)].second, pair.value.real);
        ++at;
    });
    EXPECT_EQ(entries[1].second, 42.0);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(DsList_Table().Find(list)->Size(), 3);
}

TEST_F(DebuggerTest, WritesOutsideAStructureOrToAMissingOneAreRefused) {
    ConnectTool();
    const int32_t list = ListOf({1, 2, 3});
    const int32_t stack = DsStack_Create();
    for (double v : {1.0, 2.0, 3.0}) {
        const CTaggedValue value = Real(v);
        DsStack_Table().Find(stack)->Push(&value);
    }
    const int32_t queue = DsQueue_Table().Add(new CDS_Queue());
    for (double v : {4.0, 5.0}) {
        const CTaggedValue value = Real(v);
        DsQueue_Table().Find(queue)->Enqueue(&value);
    }
    const int32_t grid = DsGrid_Create(4, 3);
    struct Case {
        const char* name;
        std::string request;
        uint32_t answer;
    };
    // Valid positions run from 0 to size minus 1. The grid is 4 by 3, so (3, 2) is its last cell,
    // while x = 4 or y = 3 lies outside.
    const Case cases[] = {
        {"list position equal to its size", WriteRequest(kDebugList, list, 3, 0, 9), 0},
        {"negative list position", WriteRequest(kDebugList, list, -1, 0, 9), 0},
        {"missing list", WriteRequest(kDebugList, list + 7, 0, 0, 9), 0},
        {"stack top", WriteRequest(kDebugStack, stack, 0, 0, 30), 1},
        {"queue position equal to its length", WriteRequest(kDebugQueue, queue, 2, 0, 9), 0},
        {"queue head", WriteRequest(kDebugQueue, queue, 0, 0, 40), 1},
        {"grid x equal to its width", WriteRequest(kDebugGrid, grid, 4, 0, 9), 0},
        {"grid y equal to its height", WriteRequest(kDebugGrid, grid, 0, 3, 9), 0},
        {"grid corner", WriteRequest(kDebugGrid, grid, 3, 2, 8), 1},
        {"unknown kind", WriteRequest(9, list, 0, 0, 9), 0},
        {"request cut short", Bytes().U32(kDebugList).S32(list).Data(), 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(WriteAnswer(Ask(kWriteDs, test.request)), test.answer);
    }
    EXPECT_EQ(DsStack_Table().Find(stack)->Top()->real, 30.0);
    EXPECT_EQ(DsQueue_Table().Find(queue)->Head()->real, 40.0);
    EXPECT_EQ(DsGrid_Find(grid)->Cell(3, 2)->real, 8.0);
    EXPECT_EQ(DsList_Table().Find(list)->At(2)->real, 3.0);
}

TEST_F(DebuggerTest, PagesFollowTheirStartRules) {
    ConnectTool();
    const int32_t list = DsList_Create();
    for (int i = 0; i < 120; ++i) {
        const CTaggedValue value = Real(i);
        DsList_Table().Find(list)->Add(&value);
    }
    const int32_t stack = DsStack_Create();
    for (double v : {1.0, 2.0, 3.0}) {
        const CTaggedValue value = Real(v);
        DsStack_Table().Find(stack)->Push(&value);
    }
    struct Case {
        uint32_t kind;
        int32_t index;
        int32_t start;
        uint32_t size;
        int32_t count;
        std::vector<double> values;  // the first ones shown
    };
    // A list page counts size minus start elements, at most 50: from 100 in a list of 120 that is
    // 20, from 0 it is 50. Past the end the count goes negative, 120 - 130 = -10, which is why it
    // is read as signed below. Start -1 yields the size with a count of 0.
    const Case cases[] = {
        {kDebugList, list, -1, 120, 0, {}},
        {kDebugList, list, 100, 120, 20, {100, 101}},
        {kDebugList, list, 130, 120, -10, {}},
        {kDebugList, list, 0, 120, 50, {0, 1}},
        {kDebugStack, stack, 0, 3, 3, {3, 2, 1}},
        {kDebugStack, stack, 1, 3, 2, {2, 1}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.start);
        const Reply reply = Ask(kDsPages, Bytes().U32(1).U32(test.kind).S32(test.index).S32(test.start).Data());
        Reader r(reply.data);
        r.U32();
        r.U32();
        r.U32();
        r.U32();
        EXPECT_EQ(r.U32(), test.size);
        const auto count = static_cast<int32_t>(r.U32());
        EXPECT_EQ(count, test.count);
        for (double expected : test.values) EXPECT_EQ(r.Val().real, expected);
    }
    // A missing structure answers the short form.
    const Reply missing = Ask(kDsPages, Bytes().U32(1).U32(kDebugMap).S32(77).S32(0).Data());
    Reader r(missing.data);
    r.U32();
    r.U32();
    r.U32();
    r.U32();
    // All bits set stands in the place of the size and ends the answer.
    EXPECT_EQ(r.U32(), 0xFFFFFFFFu);
    EXPECT_TRUE(r.AtEnd());
}

TEST_F(DebuggerTest, ArraysAreFollowedOnlyFromHandlesTheGameCanReach) {
    // A single index writes to row 0, so the first two lines fill cells 0 and 1 there. The third
    // creates row 1 with three cells, of which only the last was assigned.
    ASSERT_TRUE(Compile({{"main", "global.grid[0] = 5;\nglobal.grid[1] = \"x\";\nglobal.grid[1, 2] = 7;\nreturn 0;\n"}}));
    RunMain();
    const CVariableEntry* entry = Variable_GlobalList()->Find(Code_Variable_GetId("grid"));
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->value.Kind(), KIND_ARRAY);
    const auto handle = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(entry->value.arr));
    ConnectTool();
    // Start -1 is answered as start 0 with both rows. The second handle is a made-up number, sent
    // to show that a handle is looked up and not simply followed as a pointer.
    const Reply reply = Ask(11, Bytes().U32(2).U64(handle).S32(-1).U64(0x12345678).S32(0).Data());
    ASSERT_TRUE(reply.arrived);
    Reader r(reply.data);
    ASSERT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U64(), handle);
    EXPECT_EQ(r.U32(), 2u);  // rows
    EXPECT_EQ(r.U32(), 0u);  // start
    ASSERT_EQ(r.U32(), 2u);  // count
    // Each row begins with its own length, so rows of different lengths fit in one page.
    ASSERT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.Val().real, 5.0);
    EXPECT_EQ(r.Val().text, "x");
    ASSERT_EQ(r.U32(), 3u);
    // Cells 0 and 1 of this row were not assigned; they are read only to reach the 7.
    r.Val();
    r.Val();
    EXPECT_EQ(r.Val().real, 7.0);
    // A handle naming no live array is answered as an array without rows.
    EXPECT_EQ(r.U64(), 0x12345678u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_TRUE(r.AtEnd());
}

// A row that has only held reals keeps plain doubles; the page shows them as
// real values, and an array in a tagged row after it is still reachable.
TEST_F(DebuggerTest, ArrayPagesShowRowsOfRealsAsRealValues) {
    ASSERT_TRUE(Compile({{"main", "var inner;\ninner[0] = 9;\nglobal.grid[0, 0] = 1.5;\nglobal.grid[0, 1] = 2.5;\n"
                                  "global.grid[1, 0] = inner;\nreturn 0;\n"}}));
    RunMain();
    const CVariableEntry* entry = Variable_GlobalList()->Find(Code_Variable_GetId("grid"));
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->value.Kind(), KIND_ARRAY);
    // The page can show both storage forms only if row 0 really holds plain doubles and row 1 an
    // array, so this is asserted before anything is asked.
    ASSERT_EQ(entry->value.arr->rows[0].holdsReals, 1u);
    const CTaggedValue innerValue = ArrayRow_Cell(entry->value.arr->rows[1], 0);
    ASSERT_EQ(innerValue.Kind(), KIND_ARRAY);
    ASSERT_EQ(innerValue.arr->rows[0].holdsReals, 1u);
    const auto handle = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(entry->value.arr));
    const auto innerHandle = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(innerValue.arr));
    ConnectTool();
    // The inner array can be reached only through row 1 of the outer one, because the variable
    // inner was local to a script run that has ended.
    const Reply reply = Ask(11, Bytes().U32(2).U64(handle).S32(-1).U64(innerHandle).S32(-1).Data());
    ASSERT_TRUE(reply.arrived);
    Reader r(reply.data);
    ASSERT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U64(), handle);
    EXPECT_EQ(r.U32(), 2u);  // rows
    EXPECT_EQ(r.U32(), 0u);  // start
    ASSERT_EQ(r.U32(), 2u);  // count
    ASSERT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.Val().real, 1.5);
    EXPECT_EQ(r.Val().real, 2.5);
    // Row 1 has one cell, the inner array itself. Its value record is read past, and its content
    // comes from the second handle.
    ASSERT_EQ(r.U32(), 1u);
    r.Val();
    EXPECT_EQ(r.U64(), innerHandle);
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), 0u);
    ASSERT_EQ(r.U32(), 1u);
    ASSERT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.Val().real, 9.0);
    EXPECT_TRUE(r.AtEnd());
}

TEST_F(DebuggerTest, BufferPagesStayInsideTheBuffer) {
    ConnectTool();
    const int32_t buffer = Buffer_Create(3000, eBuffer_Fixed, 1);
    for (int i = 0; i < 3000; ++i) Buffer_Get(buffer)->Data()[i] = static_cast<uint8_t>(i);
    const int32_t empty = Buffer_Create(0, eBuffer_Grow, 1);
    struct Case {
        int32_t index;
        uint32_t page;
        uint32_t offset;
        uint32_t count;
    };
    // Pages are 1024 bytes, so 3000 bytes make pages 0 to 2, the last starting at 2048 with 952
    // bytes. Page 5 lies beyond that and is answered with the last page; the empty buffer gives
    // offset 0 and no bytes.
    for (const Case& test : {Case{buffer, 5, 2048, 952}, Case{buffer, 2, 2048, 952}, Case{buffer, 0, 0, 1024},
                             Case{empty, 3, 0, 0}}) {
        SCOPED_TRACE(test.page);
        const Reply reply = Ask(kBuffers, Bytes().S32(1).S32(test.index).U32(test.page).Data());
        Reader r(reply.data);
        EXPECT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(test.index));
        r.U32();  // size
        r.U32();  // kind
        r.U32();  // alignment
        r.U32();  // position
        EXPECT_EQ(r.U32(), test.offset);
        ASSERT_EQ(r.U32(), test.count);
        const std::string bytes = r.Raw(test.count);
        if (test.count > 0) {
            EXPECT_EQ(static_cast<uint8_t>(bytes[0]), static_cast<uint8_t>(test.offset));
        }
        EXPECT_TRUE(r.AtEnd());
    }
    const Reply missing = Ask(kBuffers, Bytes().S32(1).S32(999).U32(0).Data());
    Reader r(missing.data);
    r.U32();
    EXPECT_EQ(r.U32(), 999u);
    EXPECT_EQ(r.U32(), 0xFFFFFFFFu);
}

TEST_F(DebuggerTest, ABundleAnswersEachCommandBehindOneHeader) {
    ConnectTool();
    // The body is a count and then, for each command, its word and its own arguments: status with
    // tag 5 and flags 0, then command 10 with one argument.
    const Reply reply = Ask(kBundle, Bytes().S32(2).S32(kStatus).U32(5).S32(0).S32(10).S32(0).Data());
    ASSERT_TRUE(reply.arrived);
    EXPECT_EQ(reply.command, kBundle);
    Reader r(reply.data);
    EXPECT_EQ(r.U32(), 2u);
    // Each answer starts with its command word and continues with the data of the separate reply,
    // so the status fields follow in their usual order.
    EXPECT_EQ(r.U32(), kStatus);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 5u);
    r.S32();
    r.U32();
    r.U64();
    r.Str();
    // The profiler's report: its own layout, up to the state reply's command word.
    const std::string rest = r.Raw(r.Left());
    // The report's length is not known here, so the state answer is searched for: word 10 followed
    // by 0, its first word when nothing is paused.
    const std::string stateWord = Bytes().U32(10).U32(0).Data();
    EXPECT_NE(rest.find(stateWord), std::string::npos);
}

TEST_F(DebuggerTest, MalformedAndUnknownRequestsAreAnsweredSafelyOrRefused) {
    ConnectTool();
    struct Case {
        const char* name;
        std::string packet;
        bool replies;
        std::string replyData;  // when it replies
        const char* message;    // expected on a console, or null
    };
    // As signed numbers, a missing count is answered with -3. A count of 1000000 is repeated
    // although only the id -5 arrived, followed by that id and a 0 for not found: reading stops
    // where the data ends, not after the promised count.
    const Case cases[] = {
        {"instances with no count", Request(kInstances), true, Bytes().U32(0xFFFFFFFDu).Data(), "ended early"},
        {"instances counting more than arrived", Request(kInstances, Bytes().U32(1000000).S32(-5).Data()), true,
         Bytes().U32(1000000).U32(0xFFFFFFFBu).U32(0).Data(), "ended early"},
        {"command 5", Request(5), false, {}, "ProcessDebugPacket called with unknown command 5"},
        {"command 99", Request(99), false, {}, "ProcessDebugPacket called with unknown command 99"},
        {"step without its mode", Request(6), false, {}, "carries no step mode"},
        {"breakpoints cut short", Request(kBreakpoints, Bytes().U32(50).U64(1).Data()), false, {},
         "ended after 0 of 50"},
        {"unknown command in a bundle", Request(kBundle, Bytes().S32(1).S32(3).Data()), true,
         Bytes().U32(1).U32(3).Data(), "Debug_ReadCommand: unknown command 3"},
        {"a string record longer than the packet",
         Request(kWriteDs, Bytes().U32(kDebugList).S32(50).S32(0).S32(0).U32(1).U32(0x7FFFFFFF).Data()), true,
         Bytes().U32(0).Data(), nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Cleared for each case, so a message of an earlier one cannot satisfy the check.
        m_Console->text.clear();
        m_Errors->text.clear();
        m_Tool.Send(test.packet);
        // A picked-instance request behind it shows whether anything came first.
        m_Tool.Send(Request(kPicked));
        // Replies arrive in the order of the requests. If the packet was not to be answered, the
        // first reply is already the one for the picked instance, so a stray answer fails the
        // command check below.
        Reply first = m_Tool.NextReply(&Pump);
        ASSERT_TRUE(first.arrived);
        if (test.replies) {
            EXPECT_EQ(first.data, test.replyData);
            first = m_Tool.NextReply(&Pump);
        }
        EXPECT_EQ(first.command, kPicked);
        EXPECT_EQ(first.data, Bytes().S32(-1).Data());
        if (test.message != nullptr) {
            EXPECT_NE((m_Console->text + m_Errors->text).find(test.message), std::string::npos)
                << m_Console->text << m_Errors->text;
        }
    }
    EXPECT_TRUE(Debug_IsConnected());
}

TEST_F(DebuggerTest, ImagesAreReadWholeFromTheirTextureOrAnsweredAsUnreadable) {
    ConnectTool();
    RecordingDevice device{640, 480};
    device.SetDisplayMode(DeviceDisplayMode{640, 480, 60, 32}, true);
    Graphics_SetDevice(&device);
    // Sixteen pixels of four bytes, filled with 0 to 63, so a moved or swapped byte shows up in
    // the comparison.
    std::vector<uint8_t> pixels(4 * 4 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i);
    const int32_t texture = Texture_CreateFromPixels(4, 4, pixels.data());
    ASSERT_GE(texture, 0);
    // Three entries, each an id and a word that is 1 for a texture and 0 for a surface.
    const Reply reply = Ask(17, Bytes().S32(3).U32(static_cast<uint32_t>(texture)).U32(1).U32(999).U32(1).U32(5).U32(0).Data());
    // The texture is freed while its device is still set. Both steps come before the reply is
    // checked, because the device is a local object and must not stay registered when a failing
    // ASSERT returns.
    Texture_FreeAll();
    Graphics_SetDevice(nullptr);
    ASSERT_TRUE(reply.arrived);
    Reader r(reply.data);
    ASSERT_EQ(r.U32(), 3u);
    EXPECT_EQ(r.S32(), texture);
    EXPECT_EQ(r.S32(), -1);  // not a surface
    EXPECT_EQ(r.U32(), 4u);
    EXPECT_EQ(r.U32(), 4u);
    ASSERT_EQ(r.U32(), 64u);
    EXPECT_EQ(r.Raw(64), std::string(pixels.begin(), pixels.end()));
    EXPECT_EQ(r.S32(), -1);  // no texture 999
    EXPECT_EQ(r.S32(), -1);  // no surface 5
    EXPECT_TRUE(r.AtEnd());
}

TEST(DebuggerPacketTest, PacketsShorterThanTheHeaderOrWithAFalseSizeAreRefused) {
    CapturingConsole errors(g_ErrorConsole);
    const std::string header = Request(1, Bytes().U32(1).S32(0).Data());
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // Byte 8 belongs to the size word and byte 0 to the magic; the rest of each packet stays as it
    // was.
    std::string wrongSize = header;
    wrongSize[8] = 99;
    std::string wrongMagic = header;
    wrongMagic[0] = 1;
    const Case cases[] = {
        {"eight bytes", header.substr(0, 8), "shorter than its 16-byte header"},
        {"size word above what arrived", wrongSize, "malformed header"},
        {"another magic", wrongMagic, "malformed header"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        errors.text.clear();
        ProcessDebugPacket(nullptr, reinterpret_cast<const uint8_t*>(test.bytes.data()),
                           static_cast<int32_t>(test.bytes.size()));
        EXPECT_NE(errors.text.find(test.message), std::string::npos) << errors.text;
    }
}

TEST_F(DebuggerTest, TheGameStructureListsCodeScriptsAndNames) {
    ASSERT_TRUE(Compile({{"main", "return 1;\n"}, {"helper", "var r;\nr = 2;\nreturn r;\n"}}));
    Code_Variable_GetId("score_of_test");
    ConnectTool();
    const Reply reply = Ask(kGameStructure);
    ASSERT_TRUE(reply.arrived);
    EXPECT_EQ(reply.command, kGameStructure);
    Reader r(reply.data);
    // The reply is one stream of sections, each opened by a fixed word. No section states its
    // length in bytes, so the test has to consume every field of one before it can check the start
    // of the next.
    EXPECT_EQ(r.U32(), 0x5645525Fu);
    EXPECT_EQ(r.U32(), 4u);
    r.U32();  // operating system
    EXPECT_EQ(r.U32(), 0x434F4445u);
    const uint32_t codes = r.U32();
    ASSERT_GE(codes, 2u);
    for (uint32_t i = 0; i < codes; ++i) {
        r.U32();
        r.Str();
        const uint32_t size = r.U32();
        r.Raw(size);
        // Code bytes are padded to a multiple of four: size 6 is followed by 2 bytes, size 8 by
        // none, which is what the outer remainder is for.
        r.Raw((4 - size % 4) % 4);
    }
    EXPECT_EQ(r.U32(), 0x4F424A5Fu);
    const uint32_t objects = r.U32();
    for (uint32_t i = 0; i < objects; ++i) {
        // Six words come before the name, then eleven lists of handlers, each with its own count
        // that may be 0.
        for (int w = 0; w < 6; ++w) r.U32();
        r.Str();
        for (int type = 0; type < 11; ++type) {
            const uint32_t handlers = r.U32();
            for (uint32_t h = 0; h < handlers; ++h) {
                r.U32();
                r.U32();
                r.U64();
                r.Str();
            }
        }
    }
    EXPECT_EQ(objects, 4u);  // the fixture's objects
    EXPECT_EQ(r.U32(), 0x53435254u);
    ASSERT_EQ(r.U32(), 2u);
    r.U32();
    EXPECT_EQ(r.U64(), CodeAddressOf(0));
    EXPECT_EQ(r.Str(), "main");
    r.U32();
    EXPECT_EQ(r.U64(), CodeAddressOf(1));
    EXPECT_EQ(r.Str(), "helper");
    EXPECT_EQ(r.U32(), 0x46554E43u);
    const uint32_t functions = r.U32();
    EXPECT_EQ(functions, static_cast<uint32_t>(Code_Function_Count()));
    bool sawMessage = false;
    // The compound assignment evaluates the read for each name, even after the match, so the
    // reader ends up behind the whole list.
    for (uint32_t i = 0; i < functions; ++i) sawMessage |= r.Str() == "show_debug_message";
    EXPECT_TRUE(sawMessage);
    const uint32_t builtIns = r.U32();
    for (uint32_t i = 0; i < builtIns; ++i) r.Str();
    const uint32_t users = r.U32();
    bool sawUser = false;
    for (uint32_t i = 0; i < users; ++i) {
        const uint32_t id = r.U32();
        if (r.Str() == "score_of_test") sawUser = id == static_cast<uint32_t>(Code_Variable_GetId("score_of_test"));
    }
    EXPECT_TRUE(sawUser);
    r.U64();
    const uint32_t strings = r.U32();
    for (uint32_t i = 0; i < strings; ++i) r.Str();
    EXPECT_EQ(r.U32(), 0x43434F44u);
    const uint32_t rooms = r.U32();
    for (uint32_t i = 0; i < rooms; ++i) {
        r.Str();
        // All bits set means the room has no creation code, and then no address follows; otherwise
        // the 64-bit address has to be read too.
        if (r.U32() != 0xFFFFFFFFu) r.U64();
        const uint32_t count = r.U32();
        for (uint32_t c = 0; c < count; ++c) {
            r.U32();
            r.U64();
            r.Str();
            r.U32();
        }
    }
    EXPECT_EQ(r.U32(), 0x544D4C4Eu);
    const uint32_t timeLines = r.U32();
    for (uint32_t i = 0; i < timeLines; ++i) {
        r.Str();
        const uint32_t moments = r.U32();
        for (uint32_t m = 0; m < moments; ++m) {
            r.U32();
            r.U32();
            r.U64();
        }
    }
    // Reaching the end exactly shows that the counts and field widths above account for the whole
    // reply.
    EXPECT_TRUE(r.AtEnd());
}

// A room whose instance definitions carry creation code: their names come from
// the debug information's table, in the order they are written over all rooms.
TEST_F(DebuggerTest, InstanceCreationCodesAreNamedFromTheDebugInformation) {
    // INST {2 names: file offsets 36 and 43}, then the names in a chunk of their own.
    std::string names("inst_a\0inst_b\0", 14);
    // inst_a and its terminator take 7 bytes, which is why the second name is at 36 + 7 = 43. Two
    // zero bytes bring the 14 up to 16.
    names.resize(16, '\0');
    packer::ContainerWriter writer;
    writer.SetRawChunk(kTagINST, std::vector<uint8_t>{2, 0, 0, 0, 36, 0, 0, 0, 43, 0, 0, 0});
    writer.SetRawChunk(ChunkTag("XTRA"), std::vector<uint8_t>(names.begin(), names.end()));
    std::vector<uint8_t> file;
    std::string error;
    // INST has to come first: the offsets written into it hold only if the names follow it
    // directly. The check on byte 36 below confirms this.
    const std::vector<uint32_t> order{kTagINST, ChunkTag("XTRA")};
    ASSERT_TRUE(writer.Finish(order, &file, &error)) << error;
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(file.data()) + 36, 6), "inst_a");
    // The loader receives a block from the program's allocator, not the vector's memory; the test
    // does not free it itself and calls DebugInfo_Free at the end.
    auto* block = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint32_t>(file.size()), false));
    std::memcpy(block, file.data(), file.size());
    ASSERT_TRUE(DebugInfo_Load(block, static_cast<uint32_t>(file.size())));

    Code_AddUnit(-1, 0);  // table index 0 means "no creation code"
    const int32_t first = Code_AddUnit(11, 0);
    const int32_t second = Code_AddUnit(12, 0);
    // Units as the container's code indices 11 and 12 give them.
    for (int32_t unit : {first, second}) {
        ASSERT_NE(Code_GetByIndex(unit), nullptr);
        Code_GetByIndex(unit)->index = unit == first ? 11 : 12;
    }
    const int32_t room = Room_Add();
    // The middle definition has no creation code. It must not use up a name, or second would not
    // get inst_b.
    for (int32_t code : {first, 0, second}) {
        RoomInstanceDef definition{};
        definition.objectIndex = kObjectA;
        definition.creationCode = static_cast<uint32_t>(code);
        Room_Get(room)->instanceDefinitions.TakeCopiesAndAppend(&definition);
    }
    ConnectTool();
    const Reply reply = Ask(kGameStructure);
    // Rooms, code units and debug information are cleared before the assertions, so a failing one
    // does not leave them to later tests; the reply already holds its own bytes.
    Room_Reset();
    Code_FreeTable();
    DebugInfo_Free();
    ASSERT_TRUE(reply.arrived);
    const std::string& data = reply.data;
    // Finds the section by searching for its opening word instead of walking through those before
    // it; the reader then starts 4 bytes on, behind that word.
    const size_t at = data.find(Bytes().U32(0x43434F44u).Data());
    ASSERT_NE(at, std::string::npos);
    Reader r(data.substr(at + 4));
    ASSERT_EQ(r.U32(), static_cast<uint32_t>(Room_Count() == 0 ? room + 1 : Room_Count()));
    for (int32_t index = 0; index < room; ++index) {
        r.Str();
        if (r.U32() != 0xFFFFFFFFu) r.U64();
        ASSERT_EQ(r.U32(), 0u);
    }
    r.Str();
    EXPECT_EQ(r.U32(), 0xFFFFFFFFu);  // no room creation code
    ASSERT_EQ(r.U32(), 2u);          // the definition without code is left out
    EXPECT_EQ(r.U32(), 11u);
    EXPECT_EQ(r.U64(), 0u);  // no bytecode
    EXPECT_EQ(r.Str(), "inst_a");
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(kObjectA));
    EXPECT_EQ(r.U32(), 12u);
    r.U64();
    EXPECT_EQ(r.Str(), "inst_b");
}

TEST_F(DebuggerTest, TheBreakpointTableHolds255DistinctWordAddresses) {
    std::string text = "var a;\n";
    // Two hundred assignments give enough code for 256 word addresses, 1024 bytes, which the
    // assertion on size confirms.
    for (int i = 0; i < 200; ++i) text += "a = " + std::to_string(i) + ";\n";
    ASSERT_TRUE(Compile({{"main", text}}));
    const uint64_t base = CodeAddressOf(0);
    const int32_t size = Script_GetByIndex(0)->GetCode()->bytecode->size;
    ASSERT_GE(size, 256 * 4);
    Breakpoints_Add(base + 2);          // not on a word
    Breakpoints_Add(base + size);       // past the end
    Breakpoints_Add(12345);             // in no code
    EXPECT_EQ(Breakpoints_Count(), 0);
    Breakpoints_Add(base);
    Breakpoints_Add(base);
    EXPECT_EQ(Breakpoints_Count(), 1);
    // With base already in the table these are 255 more distinct addresses, 256 in all; the last
    // one finds the table full and the count stays at 255.
    for (int32_t i = 1; i < 256; ++i) Breakpoints_Add(base + static_cast<uint64_t>(i) * 4);
    EXPECT_EQ(Breakpoints_Count(), 255);
    // Applied and restored, the code is as it was.
    const std::string before(reinterpret_cast<const char*>(Script_GetByIndex(0)->GetCode()->bytecode->data),
                             static_cast<size_t>(size));
    // Applying writes the break word over the code in place, so reading the first word through its
    // address shows it; restoring must bring back every original byte.
    Breakpoints_Apply();
    uint32_t word = 0;
    std::memcpy(&word, reinterpret_cast<const void*>(base), 4);
    EXPECT_EQ(word, kBreakWord);
    Breakpoints_Restore();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(base), static_cast<size_t>(size)), before);
    Breakpoints_Remove(base + 8);
    EXPECT_EQ(Breakpoints_Count(), 254);
    Breakpoints_Clear();
    EXPECT_EQ(Breakpoints_Count(), 0);
}

}  // namespace
