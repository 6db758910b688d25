/*
 * Checks CDataStream, a byte block with a size and one position that reads and writes share,
 * together with the code that fills or transforms it: hex text, copies and views of other streams,
 * files, zlib data and byte scrambling. Size is the extent of the block, which may run past the
 * last byte written, so tests that need an exact end set size to position or load the bytes with
 * FromHex. A stream either owns its block or, when external is 1, looks into another stream's
 * block and may neither grow nor free it. The file tests also need the game folders set, because
 * LoadFile and GameFiles_ResolveRead go by the read rules.
 */
#include "core/Console.h"
#include "core/DataStream.h"
#include "core/MemoryManager.h"
#include "core/internal/Scramble.h"
#include "core/GameFiles.h"

#include "gtest/gtest.h"
#include "support/CapturingConsole.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

// Counts from the start of the block, not from the position. The caller must keep count within the
// size.
std::vector<uint8_t> Bytes(const CDataStream& s, int64_t count) {
    return std::vector<uint8_t>(s.data, s.data + count);
}

// A managed text block exactly as long as the text, so a read past its NUL is caught.
char* ExactText(const char* text) {
    size_t n = std::strlen(text) + 1;
    char* block = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(n), false));
    std::memcpy(block, text, n);
    return block;
}

// Takes over the managed block and frees it after copying. Null turns into "<null>", so it cannot
// be mistaken for an empty text.
std::string TakeText(char* text) {
    std::string copy = text == nullptr ? "<null>" : text;
    MemoryManager_FreeBlock(text);
    return copy;
}

}  // namespace

TEST(DataStream, WordAndStringGiveLittleEndianBytesAndHex) {
    CDataStream s(0);
    EXPECT_EQ(s.WriteUInt32(0x01020304u), 4);
    // WriteString stores a four-byte count without a NUL and then the characters. Like WriteUInt32
    // it returns the new position, here 4 + 4 + 3 = 11.
    EXPECT_EQ(s.WriteString("abc"), 11);
    EXPECT_EQ(Bytes(s, 11), (std::vector<uint8_t>{0x04, 0x03, 0x02, 0x01, 0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63}));
    // count grows 4 -> 8, then the three bytes grow 8 -> max(11, 16)
    EXPECT_EQ(s.GetSize(), 16);
    char* hex = nullptr;
    // Only the 11 bytes before the position are encoded, not the 16 of the grown block.
    s.ToHex(&hex);
    EXPECT_EQ(TakeText(hex), "0403020103000000616263");
}

TEST(DataStream, GrowthDoublesOrFitsTheWrite) {
    CDataStream s(0);
    std::vector<int32_t> sizes;
    for (uint32_t i = 0; i < 4; ++i) {
        s.WriteUInt32(i);
        sizes.push_back(s.GetSize());
    }
    // The block goes 0 to 4, 8 and 16. The fourth word ends exactly at 16, so it needs no growth.
    EXPECT_EQ(sizes, (std::vector<int32_t>{4, 8, 16, 16}));
    // A write larger than double the size grows to exactly what it needs.
    std::vector<uint8_t> big(100, 7);
    // The write ends at 16 + 100 = 116, which is more than twice 16, so the size becomes exactly
    // 116.
    EXPECT_EQ(s.Write(big.data(), 100), 100);
    EXPECT_EQ(s.GetSize(), 116);
    // Bytes beyond those written are zero.
    s.WriteUInt32(1);
    // The word needs only 120 bytes, so doubling wins: 2 * 116 = 232.
    EXPECT_EQ(s.GetSize(), 232);
    for (int64_t i = s.position; i < s.size; ++i) ASSERT_EQ(s.data[i], 0) << i;
}

TEST(DataStream, WriteAndReadBackAllForms) {
    CDataStream s(0);
    s.WriteUInt32(0xDEADBEEFu);
    s.WriteDouble(1.5);
    s.WriteString(nullptr);
    s.WriteString("hello");
    EXPECT_EQ(s.WriteBytes("xyz", 3), 3);
    // The word and the double are both stored low byte first; 1.5 is 0x3FF8000000000000, so its F8
    // 3F comes last.
    EXPECT_EQ(Bytes(s, 12), (std::vector<uint8_t>{0xEF, 0xBE, 0xAD, 0xDE, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}));
    // Reading uses the same position as writing, so it has to go back to the start first.
    s.SetPosition(0);
    EXPECT_EQ(s.ReadUInt32(), 0xDEADBEEFu);
    EXPECT_EQ(s.ReadDouble(), 1.5);
    char* text = nullptr;
    s.ReadString(&text);
    EXPECT_EQ(text, nullptr);  // the null string was written as count 0
    s.ReadString(&text);
    EXPECT_EQ(TakeText(text), "hello");
    char three[3];
    EXPECT_EQ(s.ReadBytes(three, 3), 3);
    EXPECT_EQ(std::string(three, 3), "xyz");
}

TEST(DataStream, FromHexDecodesValidPairsOnly) {
    struct Case {
        const char* text;
        std::vector<uint8_t> bytes;
    };
    // Text is taken two characters at a time. A pair with a character that is no hex digit is
    // skipped whole, and a single character left at the end is dropped. "0G12g0" splits into 0G,
    // 12 and g0, and only 12 gives a byte.
    const Case cases[] = {
        {"0a1B", {0x0A, 0x1B}},
        {"0a1", {0x0A}},
        {"zz41", {0x41}},
        {"A", {}},
        {"fFaA09", {0xFF, 0xAA, 0x09}},
        {"0G12g0", {0x12}},
        {"0403020103000000616263", {4, 3, 2, 1, 3, 0, 0, 0, 0x61, 0x62, 0x63}},
    };
    for (const Case& c : cases) {
        CDataStream s(4);
        // A position other than 0 and a spare block show that FromHex rewinds the stream and
        // replaces the block with one of the exact size.
        s.position = 3;
        char* text = ExactText(c.text);
        s.FromHex(text);
        MemoryManager_FreeBlock(text);
        EXPECT_EQ(s.GetSize(), static_cast<int32_t>(c.bytes.size())) << c.text;
        EXPECT_EQ(s.GetPosition(), 0) << c.text;
        EXPECT_EQ(Bytes(s, s.size), c.bytes) << c.text;
    }
}

TEST(DataStream, FromHexOfEmptyTextLeavesTheStream) {
    CDataStream s(0);
    s.WriteUInt32(5);
    uint8_t* before = s.data;
    // Empty and null text return before the old block is touched. This differs from a text such as
    // "A", which has no valid pair and leaves a stream of size 0.
    s.FromHex("");
    s.FromHex(nullptr);
    EXPECT_EQ(s.data, before);
    EXPECT_EQ(s.GetSize(), 4);
    EXPECT_EQ(s.GetPosition(), 4);
}

TEST(DataStream, HexRoundTripOfEveryByte) {
    CDataStream s(0);
    for (int i = 0; i < 256; ++i) {
        uint8_t b = static_cast<uint8_t>(i);
        s.Write(&b, 1);
    }
    char* hex = nullptr;
    s.ToHex(&hex);
    ASSERT_NE(hex, nullptr);
    EXPECT_EQ(std::strlen(hex), 512u);
    EXPECT_EQ(std::string(hex, 6), "000102");
    // 256 bytes give 512 digits, so the last three bytes start at digit 506.
    EXPECT_EQ(std::string(hex + 506), "FDFEFF");
    CDataStream back(0);
    back.FromHex(hex);
    MemoryManager_FreeBlock(hex);
    ASSERT_EQ(back.GetSize(), 256);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(back.data[i], i);
}

TEST(DataStream, ToHexEncodesOnlyUpToThePosition) {
    CDataStream s(10);
    // Starts as a dummy that is not null, so the null below proves that ToHex stored its result
    // and did not just leave the variable alone.
    char* hex = reinterpret_cast<char*>(1);
    s.ToHex(&hex);
    EXPECT_EQ(hex, nullptr);  // position 0, size 10
    s.data[0] = 0xAB;
    s.data[1] = 0xCD;
    s.SetPosition(1);
    s.ToHex(&hex);
    EXPECT_EQ(TakeText(hex), "AB");
    // A position past the data never encodes bytes outside the block.
    s.SetPosition(50);
    s.ToHex(&hex);
    // The position of 50 is cut to the size of 10: two bytes that were set and eight zero bytes,
    // which are sixteen digits.
    EXPECT_EQ(TakeText(hex), std::string("ABCD") + std::string(16, '0'));
}

TEST(DataStream, ReadStringWithoutTextGivesNull) {
    struct Case {
        const char* what;
        const char* hex;  // the stream's bytes, read from offset 0
        int32_t positionAfter;
    };
    const Case cases[] = {
        {"count zero", "0000000000000000", 4},  // the count is used up
        {"too few bytes for the count", "000000", 0},
    };
    for (const Case& c : cases) {
        CDataStream s(0);
        s.FromHex(c.hex);
        char* text = reinterpret_cast<char*>(1);
        s.ReadString(&text);
        EXPECT_EQ(text, nullptr) << c.what;
        EXPECT_EQ(s.GetPosition(), c.positionAfter) << c.what;
    }
}

TEST(DataStream, ReadStringCountPastTheEndGivesWhatRemains) {
    CDataStream s(0);
    s.WriteUInt32(0xFFFFFFFFu);  // a hostile count
    s.Write("xy", 2);
    // The writes above left a block of 8 bytes with two zeros after "xy". Loading the same bytes
    // from hex ends the data right after the "y".
    s.FromHex("FFFFFFFF7879");  // exact size: 6 bytes
    char* text = nullptr;
    s.ReadString(&text);
    ASSERT_NE(text, nullptr);
    // Two characters and the NUL. Allocating by the count would have asked for about 4 GiB.
    EXPECT_EQ(MemoryManager_BlockSize(text), 3u);  // bounded by the bytes there, not the count
    EXPECT_EQ(TakeText(text), "xy");
    EXPECT_EQ(s.GetPosition(), 6);

    s.FromHex("05000000");  // a count with nothing after it
    s.ReadString(&text);
    ASSERT_NE(text, nullptr);
    // A count above zero with no text behind it gives an empty string, while a count of zero gives
    // null.
    EXPECT_EQ(TakeText(text), "");
}

TEST(DataStream, ShortReadsGiveZeroAndDoNotMove) {
    CDataStream s(0);
    s.FromHex("01020304050607");
    s.SetPosition(4);
    // Reads of a whole number are all or nothing: with too few bytes they return 0 and leave the
    // position, so 0 alone does not tell failure from a stored zero.
    EXPECT_EQ(s.ReadUInt32(), 0u);  // three bytes left
    EXPECT_EQ(s.GetPosition(), 4);
    s.SetPosition(0);
    EXPECT_EQ(s.ReadDouble(), 0.0);  // seven bytes left
    EXPECT_EQ(s.GetPosition(), 0);

    uint8_t buffer[16] = {};
    s.SetPosition(5);
    // Unlike the number reads, Read hands over what is left: from position 5 of 7 these are the
    // last two bytes.
    EXPECT_EQ(s.Read(buffer, 16), 2);
    EXPECT_EQ(buffer[0], 6);
    EXPECT_EQ(buffer[1], 7);
    EXPECT_EQ(s.GetPosition(), 7);
    EXPECT_EQ(s.Read(buffer, 16), 0);
    s.SetPosition(0);
    EXPECT_EQ(s.Read(nullptr, 4), 0);
    EXPECT_EQ(s.Read(buffer, 0), 0);
    EXPECT_EQ(s.Read(buffer, -3), 0);
    EXPECT_EQ(s.GetPosition(), 0);
}

TEST(DataStream, SeekOrigins) {
    CDataStream s(0);
    s.FromHex("00112233445566778899");
    // Origin 0 counts from the start, 1 from the current position and 2 from the end. The stream
    // has 10 bytes, so 4 back from the end is 6.
    EXPECT_EQ(s.Seek(-4, 2), 6);
    EXPECT_EQ(s.ReadUInt32(), 0x99887766u);
    EXPECT_EQ(s.Seek(2, 0), 2);
    EXPECT_EQ(s.Seek(3, 1), 5);
    EXPECT_EQ(s.Seek(-1, 1), 4);
    EXPECT_EQ(s.Seek(100, 7), 4);  // unknown origin leaves the position
    EXPECT_EQ(s.Seek(5, 2), 15);   // not clamped
    EXPECT_EQ(s.ReadUInt32(), 0u);
    EXPECT_EQ(s.Seek(-20, 0), -20);
}

TEST(DataStream, PositionOutsideTheDataNeverTouchesMemoryOutsideTheBlock) {
    CDataStream s(0);
    s.FromHex("0102030405060708");
    // Seek accepts a negative position, so every read and write has to check it for itself.
    s.Seek(-4, 0);
    uint8_t buffer[8] = {};
    EXPECT_EQ(s.Read(buffer, 4), 0);
    EXPECT_EQ(s.ReadUInt32(), 0u);
    EXPECT_EQ(s.ReadDouble(), 0.0);
    EXPECT_EQ(s.Write("abcd", 4), 0);
    // The typed writes return the position, so a refused one shows as an unchanged -4. Write
    // returns the number of bytes written and so gives 0.
    EXPECT_EQ(s.WriteUInt32(9), -4);
    EXPECT_EQ(s.WriteDouble(9.0), -4);
    EXPECT_EQ(s.WriteString("abc"), -4);
    char* text = reinterpret_cast<char*>(1);
    s.ReadString(&text);
    EXPECT_EQ(text, nullptr);
    s.ToHex(&text);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(s.GetSize(), 8);
    EXPECT_EQ(Bytes(s, 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(DataStream, WritePastThePositionGrowsWithZeroGap) {
    CDataStream s(0);
    s.FromHex("0102");
    s.SetPosition(6);
    EXPECT_EQ(s.Write("\x09", 1), 1);
    // The write ends at 7, more than twice the old size of 2, so the block grows to exactly 7. The
    // skipped bytes 2 to 5 must read as zero and not as leftover memory.
    EXPECT_EQ(s.GetSize(), 7);
    EXPECT_EQ(Bytes(s, 7), (std::vector<uint8_t>{1, 2, 0, 0, 0, 0, 9}));
}

TEST(DataStream, WritesThatWouldPassTwoGibibytesAreRefused) {
    CDataStream s(0);
    s.SetPosition(0x7FFFFFFF - 2);
    // The end would lie at 2147483645 + 4, past the largest int32_t. The check has to come before
    // any allocation, which is why data is still null below.
    EXPECT_EQ(s.Write("abcd", 4), 0);
    EXPECT_EQ(s.WriteUInt32(1), 0x7FFFFFFF - 2);
    EXPECT_EQ(s.WriteDouble(1.0), 0x7FFFFFFF - 2);
    EXPECT_EQ(s.WriteString("a"), 0x7FFFFFFF - 2);
    EXPECT_EQ(s.data, nullptr);
    EXPECT_EQ(s.GetSize(), 0);
    // Seeking from there saturates instead of wrapping.
    EXPECT_EQ(s.Seek(0x7FFFFFFF, 1), 0x7FFFFFFF);
}

TEST(DataStream, WriteFromInsideItsOwnBlockSurvivesGrowth) {
    CDataStream s(0);
    // Fills the block exactly, so the next write has to grow it from 4 to 8.
    s.Write("abcd", 4);
    EXPECT_EQ(s.Write(s.data, 4), 4);  // grows, so the source block moves
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s.data), 8), "abcdabcd");
}

TEST(DataStream, InitFromCopiesWholeSourceForCountZero) {
    CDataStream source(0);
    source.FromHex("0102030405");
    source.SetPosition(2);
    CDataStream copy(0);
    // A count of 0 means the whole source from its start. The source position of 2 is ignored and
    // ends up at the end of the data.
    copy.InitFrom(&source, 0, 1);
    EXPECT_EQ(copy.external, 0);  // a copy is owned, whatever the flag asked
    EXPECT_NE(copy.data, source.data);
    EXPECT_EQ(copy.GetPosition(), 5);
    EXPECT_EQ(Bytes(copy, 5), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(source.GetPosition(), 5);
}

TEST(DataStream, InitFromAppendsFromTheSourcePosition) {
    CDataStream source(0);
    source.FromHex("0102030405");
    source.SetPosition(1);
    CDataStream target(0);
    target.Write("\x09", 1);
    // With a count given, copying starts at the source position and appends at the target's own.
    // Bytes 2, 3 and 4 land behind the 9, and the source moves from 1 to 4.
    target.InitFrom(&source, 3, 0);
    EXPECT_EQ(target.GetPosition(), 4);
    EXPECT_EQ(Bytes(target, 4), (std::vector<uint8_t>{9, 2, 3, 4}));
    EXPECT_EQ(source.GetPosition(), 4);
    target.InitFrom(&source, 100, 0);  // only what remains
    EXPECT_EQ(target.GetPosition(), 5);
    EXPECT_EQ(target.data[4], 5);
    EXPECT_EQ(source.GetPosition(), 5);
}

TEST(DataStream, InitFromViewLooksIntoTheSourceBlock) {
    CDataStream source(0);
    source.FromHex("0102030405060708");
    source.SetPosition(2);
    auto* view = new CDataStream(0);
    view->InitFrom(&source, 4, 1);
    EXPECT_EQ(view->external, 1);
    // The view holds a plain pointer into the source's block, so that block must stay in place for
    // as long as the view is used.
    EXPECT_EQ(view->data, source.data + 2);
    EXPECT_EQ(view->GetSize(), 4);
    // A new view stands at its end, just as a copy does, so it must be rewound before reading.
    EXPECT_EQ(view->GetPosition(), 4);
    EXPECT_EQ(source.GetPosition(), 6);
    view->SetPosition(0);
    EXPECT_EQ(view->ReadUInt32(), 0x06050403u);
    // A view never grows: growing would free or move its owner's block.
    EXPECT_EQ(view->Write("abc", 3), 0);
    // The read above left the position at 4. The refused write returns it unchanged.
    EXPECT_EQ(view->WriteUInt32(1), 4);
    EXPECT_EQ(view->data, source.data + 2);
    CDataStream::Delete(view);  // leaves the source's block alone
    EXPECT_EQ(source.data[7], 8);
}

TEST(DataStream, InitFromViewIsBoundedByTheSourceData) {
    CDataStream source(0);
    source.FromHex("01020304");
    source.SetPosition(1);
    CDataStream view(0);
    view.InitFrom(&source, 1000, 1);
    // 1000 bytes were asked for, but only 3 lie between position 1 and the end of the source.
    EXPECT_EQ(view.GetSize(), 3);
    EXPECT_EQ(source.GetPosition(), 4);
    view.SetPosition(0);
    uint8_t buffer[8] = {};
    EXPECT_EQ(view.Read(buffer, 8), 3);
}

TEST(DataStream, InitFromAsViewFreesThePreviouslyOwnedBlock) {
    CDataStream source(0);
    source.FromHex("01020304");
    CDataStream stream(16);
    int64_t blocks = MemoryManager_LiveBlocks();
    stream.InitFrom(&source, 2, 1);
    // The stream's own 16 bytes are released and the view allocates nothing, so there is one block
    // fewer.
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocks - 1);
    // Back to owning: the view is dropped, never written through.
    stream.InitFrom(&source, 2, 0);
    EXPECT_EQ(stream.external, 0);
    // The first call moved the source to 2, so this one copies the bytes 3 and 4. Had the stream
    // still pointed into the source, the copy would have changed the bytes checked next.
    EXPECT_EQ(Bytes(stream, 2), (std::vector<uint8_t>{3, 4}));
    EXPECT_EQ(Bytes(source, 4), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(DataStream, FreeDataKeepsThePositionAndDeleteAcceptsNull) {
    auto* s = new CDataStream(8);
    s->SetPosition(3);
    s->FreeData();
    EXPECT_EQ(s->data, nullptr);
    EXPECT_EQ(s->GetSize(), 0);
    // Only the block and the size are reset, so the position may now lie past the end. The reads
    // and writes allow for that.
    EXPECT_EQ(s->GetPosition(), 3);
    CDataStream::Delete(s);
    CDataStream::Delete(nullptr);
}

TEST(DataStream, ConstructorZeroFillsItsCapacity) {
    CDataStream s(12);
    EXPECT_EQ(s.GetSize(), 12);
    EXPECT_EQ(s.GetPosition(), 0);
    // The capacity given counts as size at once, so these zeros are readable data. A capacity of 0
    // allocates no block.
    EXPECT_EQ(Bytes(s, 12), std::vector<uint8_t>(12, 0));
    CDataStream empty(0);
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(empty.GetSize(), 0);
}

// ---- loading files ----

class DataStreamFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/datastream-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        ASSERT_EQ(mkdir((m_folder + "/sub").c_str(), 0700), 0);
        m_file = m_folder + "/sub/data.bin";
        FILE* f = std::fopen(m_file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Writes 11 bytes without a NUL, so the offsets tested below run up to 11.
        std::fputs("hello world", f);
        std::fclose(f);
        // The folder is the game's: the read rules let its files through.
        GameFiles_SetFolders(m_folder.c_str(), (m_folder + "/").c_str());
    }
    void TearDown() override {
        // The game folders are process-wide and would otherwise still name this deleted folder in
        // later tests. The file and the inner folder go first because rmdir needs an empty folder.
        GameFiles_Reset();
        std::remove(m_file.c_str());
        rmdir((m_folder + "/sub").c_str());
        rmdir(m_folder.c_str());
    }
    std::string m_folder;
    std::string m_file;
};

TEST_F(DataStreamFileTest, LoadFileFromAnOffset) {
    struct Case {
        int32_t offset;
        std::string bytes;
    };
    // Offset 10 is the last byte and 11 the end of the file. An offset at or past the end, or
    // below zero, leaves the stream without a block.
    const Case cases[] = {{0, "hello world"}, {6, "world"}, {10, "d"}, {11, ""}, {50, ""}, {-1, ""}};
    for (const Case& c : cases) {
        CDataStream s(4);
        s.SetPosition(2);
        s.LoadFile(m_file.c_str(), c.offset);
        EXPECT_EQ(s.GetSize(), static_cast<int32_t>(c.bytes.size())) << c.offset;
        // Loading replaces the block but not the position, so the caller has to rewind before
        // reading the file from its start.
        EXPECT_EQ(s.GetPosition(), 2) << c.offset;
        EXPECT_EQ(s.external, 0);
        if (!c.bytes.empty()) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(s.data), static_cast<size_t>(s.size)), c.bytes);
        } else {
            EXPECT_EQ(s.data, nullptr) << c.offset;
        }
    }
}

TEST_F(DataStreamFileTest, MissingFileLeavesTheStreamEmpty) {
    CDataStream s(0);
    s.FromHex("0102");
    // The old bytes are gone even though the load fails, so a caller cannot mistake them for the
    // file's content.
    s.LoadFile((m_folder + "/sub/none.bin").c_str(), 0);
    EXPECT_EQ(s.data, nullptr);
    EXPECT_EQ(s.GetSize(), 0);
    s.LoadFile((m_folder + "/sub").c_str(), 0);  // a folder is not a file
    EXPECT_EQ(s.GetSize(), 0);
    s.LoadFile(nullptr, 0);
    EXPECT_EQ(s.GetSize(), 0);
}

TEST_F(DataStreamFileTest, LoadFileReplacesAViewWithoutFreeingItsOwner) {
    CDataStream source(0);
    source.FromHex("0102030405");
    CDataStream view(0);
    view.InitFrom(&source, 3, 1);
    view.LoadFile(m_file.c_str(), 6);
    EXPECT_EQ(view.external, 0);
    EXPECT_EQ(view.GetSize(), 5);
    // The view's pointer must be dropped and not freed, because it points into the middle of the
    // source's block.
    EXPECT_EQ(Bytes(source, 5), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
}

TEST_F(DataStreamFileTest, ResolveReadFollowsTheReadRules) {
    std::string backslashed = m_folder + "\\sub\\data.bin";
    EXPECT_EQ(TakeText(GameFiles_ResolveRead(backslashed.c_str())), m_file);
    // ".." folds away lexically; a name that stays in the game folder is read.
    const std::string folded = m_folder + "\\sub\\..\\sub\\data.bin";
    EXPECT_EQ(TakeText(GameFiles_ResolveRead(folded.c_str())), m_file);
    // substr(5) cuts off "/tmp/", so the first name folds to a sibling folder whose name is the
    // game folder's plus an "x". Comparing only the leading characters, without the separator
    // after them, would let it through.
    const std::string refused[] = {m_folder + "/../" + m_folder.substr(5) + "x/sub/data.bin", "/etc/passwd"};
    for (const std::string& name : refused) EXPECT_EQ(GameFiles_ResolveRead(name.c_str()), nullptr) << name;
    // A ".." inside a longer component is an ordinary (here missing) name.
    EXPECT_EQ(GameFiles_ResolveRead((m_folder + "/sub/..data.bin").c_str()), nullptr);
}

TEST_F(DataStreamFileTest, ResolveReadAcceptsNamesRelativeToTheWorkingFolder) {
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(m_folder.c_str()), 0);
    char* path = GameFiles_ResolveRead("sub\\data.bin");
    CDataStream s(0);
    s.LoadFile("sub/data.bin", 0);
    // The working folder belongs to the whole process, so it is put back before the results are
    // checked. The resolved path must be absolute to still be right after that.
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(TakeText(path), m_file);
    EXPECT_EQ(s.GetSize(), 11);
}

// ---- zlib ----

namespace {

// A length word followed by the zlib form of the payload.
CDataStream* CompressedBlock(const std::vector<uint8_t>& payload, std::vector<uint8_t>* compressedOut = nullptr) {
    // Starts as the largest size the compressed form can have. compress replaces it with the real
    // size, to which the vector is then cut.
    uLongf length = compressBound(payload.size());
    std::vector<uint8_t> compressed(length);
    EXPECT_EQ(compress(compressed.data(), &length, payload.data(), payload.size()), Z_OK);
    compressed.resize(length);
    auto* s = new CDataStream(0);
    s->WriteUInt32(static_cast<uint32_t>(length));
    s->Write(compressed.data(), static_cast<int32_t>(length));
    s->size = s->position;  // exact, as a loaded file would be
    s->SetPosition(0);
    if (compressedOut != nullptr) *compressedOut = compressed;
    return s;
}

// Gives the same bytes on every run, from a linear congruential generator with a fixed start. The
// bytes come from bits 16 to 23 because the lowest bits of such a generator repeat after a few
// steps. The multiplication may wrap, which is well defined for unsigned numbers.
std::vector<uint8_t> NoisyPayload(size_t count) {
    std::vector<uint8_t> bytes(count);
    uint32_t x = 12345;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return bytes;
}

}  // namespace

TEST(DataStreamZlib, RoundTripAcrossSeveralChunks) {
    // Incompressible, so both the input and the output span several 16 KiB chunks.
    std::vector<uint8_t> payload = NoisyPayload(70000);
    CDataStream* source = CompressedBlock(payload);
    // Puts four more bytes behind the compressed block, to show that decompression stops at the
    // length word's end and not at the end of the stream.
    source->Seek(0, 2);
    source->Write("tail", 4);
    source->size = source->position;
    source->SetPosition(0);
    CapturingConsole console(g_NormalConsole);
    CDataStream* out = ZDecompressStream(source);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetPosition(), 0);
    EXPECT_EQ(out->external, 0);
    ASSERT_EQ(out->GetSize(), 70000);
    EXPECT_EQ(Bytes(*out, 70000), payload);
    // The source stands just after the compressed block.
    char tail[4];
    EXPECT_EQ(source->Read(tail, 4), 4);
    EXPECT_EQ(std::string(tail, 4), "tail");
    // The number printed is the compressed length: the whole stream less the 4-byte length word
    // and the 4-byte tail.
    std::string expected = "ZDecompressStream " + std::to_string(source->GetSize() - 8) + "\nDone ZDecompressStream\n";
    EXPECT_EQ(console.text, expected);
    CDataStream::Delete(out);
    CDataStream::Delete(source);
}

TEST(DataStreamZlib, SmallCompressiblePayload) {
    // The opposite case to the noisy payload: a tiny input that unpacks to more than three 16 KiB
    // chunks, so output must go on after all input has been read.
    std::vector<uint8_t> payload(50000, 'x');
    CDataStream* source = CompressedBlock(payload);
    CapturingConsole console(g_NormalConsole);
    CDataStream* out = ZDecompressStream(source);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Bytes(*out, out->size), payload);
    CDataStream::Delete(out);
    CDataStream::Delete(source);
}

TEST(DataStreamZlib, NotZlibDataGivesNull) {
    CDataStream source(0);
    source.WriteUInt32(12);
    source.Write("this is text", 12);
    source.size = source.position;
    source.SetPosition(0);
    CapturingConsole console(g_NormalConsole);
    EXPECT_EQ(ZDecompressStream(&source), nullptr);
    // Only the opening line appears. The closing one is printed on success alone.
    EXPECT_EQ(console.text, "ZDecompressStream 12\n");
    // 4 + 12: the source moves past the whole block even when its content is bad, so a caller can
    // go on with what follows.
    EXPECT_EQ(source.GetPosition(), 16);
}

TEST(DataStreamZlib, TruncatedDataGivesNull) {
    std::vector<uint8_t> compressed;
    CDataStream* full = CompressedBlock(NoisyPayload(40000), &compressed);
    CDataStream::Delete(full);
    CDataStream source(0);
    // The length word matches the shortened data, so it is the zlib stream itself that ends too
    // early.
    source.WriteUInt32(static_cast<uint32_t>(compressed.size() / 2));
    source.Write(compressed.data(), static_cast<int32_t>(compressed.size() / 2));
    source.size = source.position;
    source.SetPosition(0);
    CapturingConsole console(g_NormalConsole);
    EXPECT_EQ(ZDecompressStream(&source), nullptr);
}

TEST(DataStreamZlib, LengthPastTheEndUsesWhatIsThere) {
    std::vector<uint8_t> compressed;
    std::vector<uint8_t> payload = NoisyPayload(1000);
    CDataStream::Delete(CompressedBlock(payload, &compressed));
    CDataStream source(0);
    source.WriteUInt32(0x7FFFFFF0u);  // claims far more than the stream holds
    source.Write(compressed.data(), static_cast<int32_t>(compressed.size()));
    source.size = source.position;
    source.SetPosition(0);
    CapturingConsole console(g_NormalConsole);
    CDataStream* out = ZDecompressStream(&source);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Bytes(*out, out->size), payload);
    // The claimed length is cut to the bytes present, so the source stops at its end and not
    // somewhere beyond.
    EXPECT_EQ(source.GetPosition(), source.GetSize());
    CDataStream::Delete(out);
}

TEST(DataStreamZlib, StreamInflateReportsZlibCodes) {
    std::vector<uint8_t> compressed;
    std::vector<uint8_t> payload = NoisyPayload(300);
    CDataStream::Delete(CompressedBlock(payload, &compressed));
    CDataStream source(0);
    source.Write(compressed.data(), static_cast<int32_t>(compressed.size()));
    source.size = source.position;
    source.SetPosition(0);
    CDataStream out(0);
    // Works on the bare zlib bytes with no length word in front, and returns a zlib code where
    // ZDecompressStream returns a stream or null.
    EXPECT_EQ(Stream_Inflate(&source, &out), Z_OK);
    // The output is left at its end, whereas ZDecompressStream hands its result back rewound to 0.
    EXPECT_EQ(out.GetPosition(), 300);
    EXPECT_EQ(Bytes(out, 300), payload);

    CDataStream garbage(0);
    garbage.FromHex("FFFFFFFFFFFF");
    CDataStream ignored(0);
    EXPECT_EQ(Stream_Inflate(&garbage, &ignored), Z_DATA_ERROR);
    CDataStream empty(0);
    EXPECT_EQ(Stream_Inflate(&empty, &ignored), Z_DATA_ERROR);  // input ran out before the end
}

// ---- scrambling ----

TEST(Scramble, PermutationHoldsEveryByteOnce) {
    for (uint32_t seed : {0u, 1u, 0x12345678u, 0xFFFFFFFFu}) {
        uint8_t perm[256];
        Scramble_BuildPermutation(seed, perm);
        bool seen[256] = {};
        // There are 256 entries for 256 flags, so if every flag is set, no value can occur twice.
        // Without that the table could not be inverted.
        for (uint8_t v : perm) seen[v] = true;
        for (int i = 0; i < 256; ++i) ASSERT_TRUE(seen[i]) << "seed " << seed << " misses " << i;
        uint8_t inverse[256];
        Scramble_InvertPermutation(perm, inverse);
        for (int i = 0; i < 256; ++i) ASSERT_EQ(inverse[perm[i]], i);
    }
}

TEST(Scramble, PermutationFollowsTheDocumentedConstruction) {
    // Computed by a separate script from the construction described in Scramble.h;
    // the container's producer depends on it staying the same.
    uint8_t perm[256];
    Scramble_BuildPermutation(0, perm);
    EXPECT_EQ(std::vector<uint8_t>(perm, perm + 8), (std::vector<uint8_t>{10, 240, 170, 41, 163, 94, 243, 57}));
    EXPECT_EQ(std::vector<uint8_t>(perm + 252, perm + 256), (std::vector<uint8_t>{75, 26, 60, 146}));
    Scramble_BuildPermutation(0x12345678u, perm);
    EXPECT_EQ(std::vector<uint8_t>(perm, perm + 8), (std::vector<uint8_t>{58, 156, 226, 51, 27, 52, 69, 90}));
    EXPECT_EQ(std::vector<uint8_t>(perm + 252, perm + 256), (std::vector<uint8_t>{59, 73, 96, 4}));
}

TEST(Scramble, UnscrambleRestoresWhatTheForwardTableScrambled) {
    std::vector<uint8_t> original(600);
    // 7 shares no factor with 256, so each run of 256 steps passes through every byte value once,
    // and 600 bytes cover the whole table at least twice.
    for (size_t i = 0; i < original.size(); ++i) original[i] = static_cast<uint8_t>(i * 7);
    CDataStream s(0);
    s.Write(original.data(), static_cast<int32_t>(original.size()));
    s.size = s.position;
    Scramble_Bytes(0xC0FFEEu, s.data, original.size());
    EXPECT_NE(Bytes(s, s.size), original);
    s.Unscramble(0xC0FFEEu, 0, 0);  // count < 1: to the end
    EXPECT_EQ(Bytes(s, s.size), original);
}

TEST(Scramble, UnscrambleTouchesOnlyItsRange) {
    std::vector<uint8_t> original(64);
    for (size_t i = 0; i < original.size(); ++i) original[i] = static_cast<uint8_t>(i);
    CDataStream s(0);
    s.Write(original.data(), 64);
    s.Unscramble(99, 10, 20);
    uint8_t perm[256];
    uint8_t inverse[256];
    Scramble_BuildPermutation(99, perm);
    Scramble_InvertPermutation(perm, inverse);
    for (int i = 0; i < 64; ++i) {
        // Each original byte equals its index, so an unscrambled byte is inverse[i]. Offset 10 and
        // count 20 cover the indices 10 to 29.
        uint8_t expected = (i >= 10 && i < 30) ? inverse[i] : static_cast<uint8_t>(i);
        ASSERT_EQ(s.data[i], expected) << i;
    }
    // Ranges outside the data change nothing and read nothing.
    std::vector<uint8_t> before = Bytes(s, 64);
    // Offset 65 lies past the 64 bytes, so even a count of 0, which means up to the end, has
    // nothing to work on.
    s.Unscramble(99, 65, 0);
    s.Unscramble(99, -1, 4);
    EXPECT_EQ(Bytes(s, 64), before);
    s.Unscramble(99, 60, 1000);  // clipped at the end
    // Bytes 60 to 63 lay outside the earlier range, so this is their first pass through the table.
    for (int i = 60; i < 64; ++i) EXPECT_EQ(s.data[i], inverse[before[i]]);
}
