// Buffered files: whole-file loads, positions, the end marker, line ends and
// numbers read from text.
#include "FilesTestSupport.h"
#include "files/BufferedFile.h"

namespace {

using BufferedFileTest = FilesTest;


TEST_F(BufferedFileTest, AppendingToAMissingFileStartsEmptyAndCreatesItOnClose) {
    BufferedFile* file = BufferedFile_Open(Save("new.txt").c_str(), "a+");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(BufferedFile_Size(file), 0);
    EXPECT_EQ(BufferedFile_Tell(file), 0);
    // A lone line feed is written as a carriage return and line feed, while a pair already present
    // stays a pair and does not gain a second carriage return.
    BufferedFile_WriteText(file, "x\ny\r\nz\n");
    // The content is held in memory until closing, which puts it on disk; the result tells whether
    // that worked.
    EXPECT_TRUE(BufferedFile_Close(file));
    EXPECT_EQ(ReadFile(Save("new.txt")), "x\r\ny\r\nz\r\n");
}

TEST_F(BufferedFileTest, TheByteOrderMarkIsSkippedInTextModeOnly) {
    WriteFile(Game("bom.txt"), "\xEF\xBB\xBFk");
    struct Case {
        const char* mode;
        int32_t firstByte;
    };
    // Plain "r" behaves like "rb" here: text handling needs the explicit t. The byte comes back
    // unsigned, as 0xEF and not as a negative number.
    for (const Case& c : {Case{"rt", 'k'}, Case{"rb", 0xEF}, Case{"r", 0xEF}}) {
        SCOPED_TRACE(c.mode);
        BufferedFile* file = BufferedFile_Open("bom.txt", c.mode);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(BufferedFile_ReadByte(file), c.firstByte);
        BufferedFile_Close(file);
    }
}

TEST_F(BufferedFileTest, ReadingPastTheEndGivesTheEndMarker) {
    WriteFile(Game("one.bin"), "A");
    BufferedFile* file = BufferedFile_Open("one.bin", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(BufferedFile_EOF(file));
    EXPECT_EQ(BufferedFile_ReadByte(file), 'A');
    // The end is reported as soon as the last byte has been read, with no failed read needed
    // first, unlike feof in C.
    EXPECT_TRUE(BufferedFile_EOF(file));
    EXPECT_TRUE(BufferedFile_EOLN(file));
    // The marker equals a genuine byte of 0xFF, so the end test, not the value, has to tell the
    // two apart.
    EXPECT_EQ(BufferedFile_ReadByte(file), 255);
    EXPECT_EQ(BufferedFile_Tell(file), 2) << "the position still moves";
    EXPECT_TRUE(BufferedFile_EOF(file));
    BufferedFile_Close(file);
    EXPECT_EQ(BufferedFile_Open("missing.bin", "rb"), nullptr);
}

TEST_F(BufferedFileTest, SeekingFollowsItsThreeOrigins) {
    BufferedFile* file = BufferedFile_FromText("0123456789");
    const struct {
        int32_t offset, whence, expected;
    } cases[] = {{4, 0, 4}, {-3, 0, 0}, {2, 1, 2}, {-9, 1, 0}, {3, 2, 7}, {-5, 2, 10}, {50, 2, 0}, {1, 7, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(BufferedFile_Seek(file, c.offset, c.whence), c.expected) << c.offset << " " << c.whence;
    }
    BufferedFile_Close(file);
}

TEST_F(BufferedFileTest, NumbersAreReadAfterWhiteSpaceAndNeverPastTheEnd) {
    const struct {
        const char* text;
        double value;
        int32_t consumed;
    } cases[] = {{" \r\n\t12.5e1x", 125.0, 10}, {"-0.25", -0.25, 5}, {"  abc", 0.0, 2},
                 {"1e", 1.0, 1},              {"inf", 0.0, 0},      {"", 0.0, 0}, {".5", 0.5, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        BufferedFile* file = BufferedFile_FromText(c.text);
        // The start value of -1 shows that 0 is stored when no number is found.
        double value = -1.0;
        EXPECT_EQ(BufferedFile_ReadReal(file, &value), c.consumed);
        EXPECT_EQ(value, c.value);
        BufferedFile_Close(file);
    }
}

TEST_F(BufferedFileTest, BlocksMoveAtThePositionAndGrowTheFile) {
    BufferedFile* file = BufferedFile_Open(Save("block.bin").c_str(), "wb");
    for (int i = 0; i < 1000; ++i) {
        const auto byte = static_cast<uint8_t>(i);
        ASSERT_EQ(BufferedFile_WriteBlock(&byte, 1, 1, file), 1);
    }
    EXPECT_EQ(BufferedFile_Size(file), 1000);
    BufferedFile_Seek(file, 998, 0);
    uint8_t tail[4] = {};
    // Two bytes lie between 998 and the end at 1000, so a read of 4 gives 2.
    EXPECT_EQ(BufferedFile_ReadBlock(tail, 1, 4, file), 2);
    // The bytes repeat every 256, so position 998 holds 998 - 768 = 230.
    EXPECT_EQ(tail[0], static_cast<uint8_t>(998));
    EXPECT_TRUE(BufferedFile_Close(file));
    EXPECT_EQ(ReadFile(Save("block.bin"))->size(), 1000u);
}

TEST_F(BufferedFileTest, WriteRawFileWritesThroughTheSaveRules) {
    // The backslash is taken as a folder separator, and the folder is made when missing.
    EXPECT_TRUE(WriteRawFile("sub\\raw.bin", "ab", 2));
    EXPECT_EQ(ReadFile(Save("sub/raw.bin")), "ab");
    EXPECT_FALSE(WriteRawFile(Outside("raw.bin").c_str(), "ab", 2));
    // The refused path must leave no file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(Outside("raw.bin")));
}

}  // namespace
