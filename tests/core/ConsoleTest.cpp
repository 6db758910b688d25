/*
 * Checks where console text ends up. Both consoles print to stdout and, while the debugger link is
 * active, to the debug buffer; error lines also go to the output file and progress lines to the
 * debug output file. These file names, the link flag and the buffer are process-wide, so the
 * fixture gives each test its own temporary folder and resets them afterwards. The last tests
 * cover the debug buffer's limit and TErrStreamConsole, which collects formatted text in a growing
 * block of memory.
 */
#include "core/Console.h"
#include "core/DebugOutput.h"
#include "core/ErrStreamConsole.h"

#include "gtest/gtest.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Read during this file's static initialisation: the consoles must already exist.
tagIConsole* const g_normalConsoleAtStaticInit = g_NormalConsole;
tagIConsole* const g_errorConsoleAtStaticInit = g_ErrorConsole;

// A file that cannot be opened reads as an empty string, so tests that must tell a missing file
// from an empty one use FileExists.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/console-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        m_outputPath = m_folder + "/output.log";
        m_debugOutputPath = m_folder + "/debugoutput.log";
        // Drains text that an earlier test may have left in the shared debug buffer.
        Debug_TakeOutput();
    }

    void TearDown() override {
        // The file names are switched off first so that later output cannot create the files
        // again. The files go before the folder because rmdir only removes an empty one.
        Console_SetOutputFile(nullptr);
        Console_SetDebugOutputFile(nullptr);
        Debug_SetLinkActive(false);
        Debug_TakeOutput();
        std::remove(m_outputPath.c_str());
        std::remove(m_debugOutputPath.c_str());
        rmdir(m_folder.c_str());
    }

    std::string m_folder;
    std::string m_outputPath;
    std::string m_debugOutputPath;
};

TEST_F(ConsoleTest, ConsolesExistDuringStaticInitialisation) {
    ASSERT_NE(g_normalConsoleAtStaticInit, nullptr);
    ASSERT_NE(g_errorConsoleAtStaticInit, nullptr);
    EXPECT_EQ(g_normalConsoleAtStaticInit, g_NormalConsole);
    EXPECT_EQ(g_errorConsoleAtStaticInit, g_ErrorConsole);
    EXPECT_NE(g_NormalConsole, g_ErrorConsole);
}

TEST_F(ConsoleTest, OutputFileOnlyReceivesErrorLinesNotProgressLines) {
    Console_SetOutputFile(m_outputPath.c_str());
    testing::internal::CaptureStdout();
    g_NormalConsole->Output("StartGame()\n");
    g_ErrorConsole->Output("ERROR in action number %d\n", 3);
    g_NormalConsole->Output("%s", "progress\n");
    // Stdout gets the lines of both consoles in the order of the calls, whichever file is set.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "StartGame()\nERROR in action number 3\nprogress\n");
    EXPECT_EQ(ReadFile(m_outputPath), "ERROR in action number 3\n");
    EXPECT_FALSE(FileExists(m_debugOutputPath));
}

TEST_F(ConsoleTest, DebugOutputFileOnlyReceivesProgressLinesNotErrorLines) {
    Console_SetDebugOutputFile(m_debugOutputPath.c_str());
    testing::internal::CaptureStdout();
    g_NormalConsole->Output("StartGame()\n");
    g_ErrorConsole->Output("ERROR\n");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadFile(m_debugOutputPath), "StartGame()\n");
    EXPECT_FALSE(FileExists(m_outputPath));
}

TEST_F(ConsoleTest, LogFileIsAppendedToAndTurnedOffByNull) {
    {
        // The inner scope closes this stream, so the earlier line is on disk before the console
        // appends to the file.
        std::ofstream existing(m_outputPath);
        existing << "earlier run\n";
    }
    Console_SetOutputFile(m_outputPath.c_str());
    testing::internal::CaptureStdout();
    g_ErrorConsole->Output("first\n");
    g_ErrorConsole->Output("second\n");
    Console_SetOutputFile(nullptr);
    g_ErrorConsole->Output("after off\n");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadFile(m_outputPath), "earlier run\nfirst\nsecond\n");
}

TEST_F(ConsoleTest, SettingKeepsItsOwnCopyOfTheName) {
    std::string name = m_outputPath;
    Console_SetOutputFile(name.c_str());
    // Overwrites the characters at the same length, so a console that had kept only the pointer
    // would now see a name made of z's.
    name.assign(name.size(), 'z');
    testing::internal::CaptureStdout();
    g_ErrorConsole->Output("kept\n");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadFile(m_outputPath), "kept\n");
}

TEST_F(ConsoleTest, LongLineIsWholeOnStdoutButCutInFileAndDebugger) {
    Console_SetDebugOutputFile(m_debugOutputPath.c_str());
    Debug_SetLinkActive(true);
    const std::string line(5000, 'x');
    testing::internal::CaptureStdout();
    g_NormalConsole->Output("%s", line.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), line);
    // The file and the debugger get at most kConsoleLineBufferSize - 1 characters, which leaves
    // room for the terminating NUL. Stdout is not bound by that buffer.
    const std::string cut = line.substr(0, kConsoleLineBufferSize - 1);
    EXPECT_EQ(ReadFile(m_debugOutputPath), cut);
    EXPECT_EQ(Debug_TakeOutput(), cut);
}

TEST_F(ConsoleTest, PercentSignsReachTheFileUnchanged) {
    Console_SetOutputFile(m_outputPath.c_str());
    testing::internal::CaptureStdout();
    // The percent signs arrive as an argument, so the finished line must not be used as a format
    // again on its way to the file. A second pass would look for arguments that were never given,
    // and %n would even write through one.
    g_ErrorConsole->Output("%s", "100% of %s and %d %n\n");
    g_ErrorConsole->Output("%d%%\n", 50);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadFile(m_outputPath), "100% of %s and %d %n\n50%\n");
}

TEST_F(ConsoleTest, DebuggerReceivesLinesOnlyWhileLinkIsActive) {
    testing::internal::CaptureStdout();
    g_NormalConsole->Output("before\n");
    Debug_SetLinkActive(true);
    g_NormalConsole->Output("normal\n");
    g_ErrorConsole->Output("error\n");
    Debug_SetLinkActive(false);
    g_NormalConsole->Output("after\n");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Debug_TakeOutput(), "normal\nerror\n");
    // Taking the output also empties the buffer, so a second call returns nothing.
    EXPECT_EQ(Debug_TakeOutput(), "");
}

TEST_F(ConsoleTest, UnopenableLogFileIsSkipped) {
    // The parent folders do not exist, so the log cannot be created. The line must still reach
    // stdout.
    Console_SetOutputFile((m_folder + "/missing/folder/output.log").c_str());
    testing::internal::CaptureStdout();
    g_ErrorConsole->Output("still printed\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "still printed\n");
}

TEST_F(ConsoleTest, NullFormatDoesNothing) {
    Console_SetOutputFile(m_outputPath.c_str());
    const char* noFormat = nullptr;
    testing::internal::CaptureStdout();
    g_ErrorConsole->Output(noFormat, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The log file is not even created, so the call returns before any output step.
    EXPECT_FALSE(FileExists(m_outputPath));
}

TEST_F(ConsoleTest, QueryAnswersTrue) {
    EXPECT_TRUE(g_NormalConsole->Query(0, 0));
    // The answer does not depend on the arguments, so odd values such as -1 give true as well.
    EXPECT_TRUE(g_ErrorConsole->Query(-1, 7));
    TErrStreamConsole stream;
    EXPECT_TRUE(stream.Query(1, 2));
}

TEST(DebugOutputTest, TextThatWouldOverfillTheBufferIsDroppedWhole) {
    Debug_TakeOutput();
    const std::string tooLong(40000, 'a');
    Debug_AppendOutput(tooLong.c_str());
    // The short text still fits after the refused one, which shows that no part of the long text
    // was stored.
    Debug_AppendOutput("0123456789");
    EXPECT_EQ(Debug_TakeOutput(), "0123456789");

    // The buffered text must stay below 32767 bytes.
    const std::string fits(kDebugOutputBufferSize - 2, 'b');
    // This is the longest text the buffer takes. One more byte would reach the limit, so the "c"
    // is dropped and the stored text stays as it was.
    Debug_AppendOutput(fits.c_str());
    Debug_AppendOutput("c");
    EXPECT_EQ(Debug_TakeOutput(), fits);
}

TEST(ErrStreamConsoleTest, StartsEmptyWithInitialCapacity) {
    TErrStreamConsole stream;
    EXPECT_STREQ(stream.Text(), "");
    EXPECT_EQ(stream.Capacity(), 102400);
}

TEST(ErrStreamConsoleTest, AppendsFormattedPieces) {
    TErrStreamConsole stream;
    stream.Output("%s: %d", "value", 42);
    stream.Output("%c%%\n", '!');
    EXPECT_STREQ(stream.Text(), "value: 42!%\n");
    // "value: 42" has 9 characters and "!%" with its newline has 3, and the terminating NUL is not
    // counted.
    EXPECT_EQ(stream.Length(), 12u);
}

TEST(ErrStreamConsoleTest, KeepsEveryPieceAndGrowsByPieceLengthPlusSlack) {
    TErrStreamConsole stream;
    std::string expected;
    std::vector<int32_t> growthSteps;
    constexpr size_t kPieceLength = 1000;
    // 150 pieces of 1000 characters pass the initial 102400, so the block has to grow several
    // times. Each step must be 1000 + 1024 = 2024, and the changing letters reveal a piece that is
    // lost or out of order.
    for (size_t i = 0; i < 150; ++i) {
        const std::string piece(kPieceLength, static_cast<char>('A' + i % 26));
        const int32_t before = stream.Capacity();
        stream.Output("%s", piece.c_str());
        if (stream.Capacity() != before) growthSteps.push_back(stream.Capacity() - before);
        expected += piece;
    }
    EXPECT_EQ(stream.Length(), 150000u);
    EXPECT_EQ(std::string(stream.Text()), expected);
    ASSERT_FALSE(growthSteps.empty());
    for (int32_t step : growthSteps) EXPECT_EQ(step, static_cast<int32_t>(kPieceLength) + 1024);
    // More than two bytes stay spare after the last piece.
    EXPECT_LT(static_cast<int64_t>(stream.Length()) + 2, stream.Capacity());
}

TEST(ErrStreamConsoleTest, PiecesLongerThanScratchArriveWhole) {
    const size_t lengths[] = {TErrStreamConsole::kScratchSize - 1, TErrStreamConsole::kScratchSize,
                              TErrStreamConsole::kScratchSize + 1, 150000};
    for (size_t length : lengths) {
        TErrStreamConsole stream;
        const std::string piece(length, 'q');
        // The brackets add two characters, so the formatted pieces are kScratchSize + 1, + 2, + 3
        // and 150002 long, all more than the scratch buffer holds. They also show whether either
        // end was cut off.
        stream.Output("<%s>", piece.c_str());
        EXPECT_EQ(std::string(stream.Text()), "<" + piece + ">") << length;
    }
}

TEST(ErrStreamConsoleTest, OnePieceBeyondCapacityGrowsOnceByItsLengthPlusSlack) {
    TErrStreamConsole stream;
    const std::string piece(150000, 'z');
    stream.Output("%s", piece.c_str());
    // The old capacity is kept and added to: 102400 + 150000 + 1024 = 253424, reached in one step.
    EXPECT_EQ(stream.Capacity(), 102400 + 150000 + 1024);
    EXPECT_EQ(std::string(stream.Text()), piece);
}

}  // namespace
