// The text, binary and legacy file built-ins over buffered files and the path
// rules.
#include "FilesTestSupport.h"
#include "files/internal/FileSlots.h"

namespace {

using FileTextTest = FilesTest;

TEST_F(FileTextTest, TheSaveFileCycleWritesNumbersAndReadsThemBack) {
    // The name mixes a slash and a backslash and points into the game folder, yet the file must be
    // written to and read from the save area.
    const std::string name = Game("") + "/\\trv2.dat";  // working_directory + "\trv2.dat"
    const int32_t id = static_cast<int32_t>(Call("file_text_open_write", {name}).Real());
    // Ids start at 1, and the first free one is handed out.
    ASSERT_EQ(id, 1);
    Call("file_text_write_real", {id, 0.5});
    Call("file_text_writeln", {id});
    // Numbers are written with six significant digits and a space after them, so 123456789 becomes
    // "1.23457e+08" and reads back as 123457000.
    Call("file_text_write_real", {id, 123456789.0});
    Call("file_text_write_real", {id, -3.0});
    Call("file_text_writeln", {id});
    EXPECT_EQ(ReadFile(Save("trv2.dat")), std::nullopt) << "nothing reaches the disk before the close";
    Call("file_text_close", {id});
    EXPECT_EQ(ReadFile(Save("trv2.dat")), "0.5 \r\n1.23457e+08 -3 \r\n");
    EXPECT_EQ(ReadFile(Game("trv2.dat")), std::nullopt) << "the game folder is never written";

    const int32_t in = static_cast<int32_t>(Call("file_text_open_read", {name}).Real());
    ASSERT_EQ(in, 1) << "the closed id is free again";
    EXPECT_EQ(Call("file_text_read_real", {in}).Real(), 0.5);
    Call("file_text_readln", {in});
    EXPECT_EQ(Call("file_text_read_real", {in}).Real(), 123457000.0);
    EXPECT_EQ(Call("file_text_read_real", {in}).Real(), -3.0);
    // The space and line end after -3 are still unread, so this is not yet the end of the file.
    // Stepping past them with readln makes it so.
    EXPECT_EQ(Call("file_text_eof", {in}).Real(), 0.0);
    Call("file_text_readln", {in});
    EXPECT_EQ(Call("file_text_eof", {in}).Real(), 1.0);
    Call("file_text_close", {in});
}

TEST_F(FileTextTest, LinesReadUpToTheirEndAndReadlnStepsPastIt) {
    // Reading a string stops in front of the line end and leaves it there, which is why eoln turns
    // to 1 and readln then returns "\r\n". Once the text is used up, both calls give an empty
    // string.
    WriteFile(Game("lines.txt"), "a\r\nb");
    const int32_t id = static_cast<int32_t>(Call("file_text_open_read", {"lines.txt"}).Real());
    EXPECT_EQ(Call("file_text_eoln", {id}).Real(), 0.0);
    EXPECT_EQ(Call("file_text_read_string", {id}).Text(), "a");
    EXPECT_EQ(Call("file_text_eoln", {id}).Real(), 1.0);
    EXPECT_EQ(Call("file_text_readln", {id}).Text(), "\r\n");
    EXPECT_EQ(Call("file_text_read_string", {id}).Text(), "b");
    EXPECT_EQ(Call("file_text_read_string", {id}).Text(), "");
    EXPECT_EQ(Call("file_text_readln", {id}).Text(), "");
    EXPECT_EQ(Call("file_text_eof", {id}).Real(), 1.0);
}

TEST_F(FileTextTest, TheSaveAreaCopyIsReadBeforeTheGamesOwn) {
    // The two copies differ in content, so the text read shows which folder was searched first.
    WriteFile(Game("both.txt"), "game");
    WriteFile(Save("both.txt"), "saved");
    const int32_t id = static_cast<int32_t>(Call("file_text_open_read", {"both.txt"}).Real());
    EXPECT_EQ(Call("file_text_read_string", {id}).Text(), "saved");
}

TEST_F(FileTextTest, OpeningFailuresGiveMinusOneAndAConsoleLine) {
    EXPECT_EQ(Call("file_text_open_read", {"missing.txt"}).Real(), -1.0);
    EXPECT_NE(normal.text.find("ERROR!!! :: Failed to open file: missing.txt\n"), std::string::npos);
    // A number is not turned into a name; it is refused with a message of its own.
    EXPECT_EQ(Call("file_text_open_read", {3.0}).Real(), -1.0);
    EXPECT_NE(normal.text.find("ERROR!!! :: wrong type for filename\n"), std::string::npos);
    // The file exists and could be read, so the -1 comes from where it lies.
    WriteFile(Outside("secret.txt"), "x");
    EXPECT_EQ(Call("file_text_open_read", {Outside("secret.txt")}).Real(), -1.0) << "outside the allowed folders";
}

TEST_F(FileTextTest, AppendCopiesTheGamesFileIntoTheSaveAreaFirst) {
    WriteFile(Game("log.txt"), "one\r\n");
    const int32_t id = static_cast<int32_t>(Call("file_text_open_append", {"log.txt"}).Real());
    // A bare "\n" is stored as "\r\n", so the save area copy holds the game's line followed by
    // "two\r\n", while the game's file stays as it was.
    Call("file_text_write_string", {id, "two\n"});
    Call("file_text_close", {id});
    EXPECT_EQ(ReadFile(Save("log.txt")), "one\r\ntwo\r\n");
    EXPECT_EQ(ReadFile(Game("log.txt")), "one\r\n");

    // Neither the file nor its folder exists in either place; appending starts from nothing and
    // makes the folder in the save area.
    const int32_t fresh = static_cast<int32_t>(Call("file_text_open_append", {"new/a.txt"}).Real());
    Call("file_text_write_string", {fresh, "x\ny\r\nz"});
    Call("file_text_close", {fresh});
    EXPECT_EQ(ReadFile(Save("new/a.txt")), "x\r\ny\r\nz") << "a missing file starts empty; an existing CR LF stays";
}

TEST_F(FileTextTest, TextFromAStringReadsLikeAFile) {
    const int32_t id = static_cast<int32_t>(Call("file_text_open_from_string", {"12 x"}).Real());
    EXPECT_EQ(Call("file_text_read_real", {id}).Real(), 12.0);
    // The failed number leaves "x" in place, so the next string read still gets it. The space
    // after 12 has been passed by then.
    EXPECT_EQ(Call("file_text_read_real", {id}).Real(), 0.0) << "no number: 0";
    EXPECT_EQ(Call("file_text_read_string", {id}).Text(), "x");
    EXPECT_STREQ(g_TextFiles[id].fileName, "FileFromString");
    Call("file_text_write_string", {id, "no"});
    EXPECT_NE(TakeErrors().find("File not opened for writing."), std::string::npos);
}

TEST_F(FileTextTest, IdsAreCheckedAndTheThirtySecondOpenIsRefused) {
    // An id within range that was never opened is ignored on close, while 0 and 32 lie outside the
    // usable range 1 to 31 and raise an error.
    Call("file_text_close", {5});
    EXPECT_EQ(TakeErrors(), "") << "closing a never opened id does nothing";
    for (const double id : {0.0, 32.0}) {
        Call("file_text_close", {id});
        EXPECT_NE(TakeErrors().find("Trying to close text file that has not been opened."), std::string::npos);
    }
    Call("file_text_eof", {3});
    EXPECT_NE(TakeErrors().find("File is not opened for reading."), std::string::npos);
    // Each open must get the next id in turn, so the first mismatch stops the test. None of the
    // earlier calls may have taken a slot.
    for (int i = 1; i <= 31; ++i) ASSERT_EQ(Call("file_text_open_from_string", {"t"}).Real(), i);
    EXPECT_EQ(Call("file_text_open_from_string", {"t"}).Real(), -1.0);
    EXPECT_NE(TakeErrors().find("Cannot open another file (maximum exceeded)."), std::string::npos);
    // Binary files have their own 31 slots: all of these opens succeed although the text slots are
    // full.
    for (int i = 1; i <= 31; ++i) ASSERT_EQ(Call("file_bin_open", {"b" + std::to_string(i), 1}).Real(), i);
    EXPECT_EQ(Call("file_bin_open", {"b32", 1}).Real(), -1.0);
    EXPECT_NE(TakeErrors().find("Cannot open another file (maximum exceeded)."), std::string::npos);
    EXPECT_FALSE(s_exitStatus.has_value()) << "not fatal";
}

TEST_F(FileTextTest, ARefusedNameStillGivesAnIdButWritesNothing) {
    const int32_t id = static_cast<int32_t>(Call("file_text_open_write", {Outside("x.txt")}).Real());
    // Opening for writing gives an id even for a refused place, unlike opening for reading, which
    // gives -1. The text is accepted, and no file appears on close.
    EXPECT_EQ(id, 1);
    Call("file_text_write_string", {id, "data"});
    Call("file_text_close", {id});
    EXPECT_FALSE(std::filesystem::exists(Outside("x.txt")));
    EXPECT_NE(normal.text.find("Error! not allowing save with filename"), std::string::npos);
}

TEST_F(FileTextTest, AFailedWriteBackIsToldOnTheConsole) {
    // The open succeeds because the place is still allowed at this point. The text stays in memory
    // until the close, so that is where the failure has to show.
    const int32_t id = static_cast<int32_t>(Call("file_text_open_write", {"blocked/f.txt"}).Real());
    std::filesystem::remove_all(Save("blocked"));
    // The folder is cleared away first, since a file cannot take the name while it exists. With a
    // file called "blocked" the path blocked/f.txt can no longer be created.
    WriteFile(Save("blocked"), "a file where the folder should be");
    Call("file_text_write_string", {id, "data"});
    Call("file_text_close", {id});
    EXPECT_NE(normal.text.find("ERROR!!! :: Failed to write file: " + Save("blocked/f.txt")), std::string::npos)
        << normal.text;
}

TEST_F(FileTextTest, BinaryFilesReadAndWriteBytes) {
    const int32_t id = static_cast<int32_t>(Call("file_bin_open", {"data.bin", 1}).Real());
    // Only the low eight bits are kept: 300 is 0x12C and becomes 0x2C, -1 becomes 0xFF, and 65 is
    // 0x41.
    Call("file_bin_write_byte", {id, 300});
    Call("file_bin_write_byte", {id, -1});
    Call("file_bin_write_byte", {id, 65});
    EXPECT_EQ(Call("file_bin_size", {id}).Real(), 3.0);
    EXPECT_EQ(Call("file_bin_read_byte", {id}).Real(), 0.0);
    EXPECT_NE(TakeErrors().find("Error reading byte."), std::string::npos) << "mode 1 does not read";
    Call("file_bin_close", {id});
    EXPECT_EQ(ReadFile(Save("data.bin")), std::string("\x2C\xFF\x41", 3));

    const int32_t rw = static_cast<int32_t>(Call("file_bin_open", {"data.bin", 2}).Real());
    // Seeking to 1 reads 0xFF, or 255, and moves to position 2. The write then replaces the third
    // byte with 66, so the size stays 3 and the next read finds no byte left.
    Call("file_bin_seek", {rw, 1});
    EXPECT_EQ(Call("file_bin_read_byte", {rw}).Real(), 255.0);
    EXPECT_EQ(Call("file_bin_position", {rw}).Real(), 2.0);
    Call("file_bin_write_byte", {rw, 66});
    EXPECT_EQ(Call("file_bin_size", {rw}).Real(), 3.0);
    EXPECT_EQ(Call("file_bin_read_byte", {rw}).Real(), 0.0);
    EXPECT_NE(TakeErrors().find("Error reading byte."), std::string::npos) << "no byte left";
    Call("file_bin_close", {rw});
    EXPECT_EQ(ReadFile(Save("data.bin")), std::string("\x2C\xFF\x42", 3));

    // An unknown mode still gives an id, but reads report an error and writes leave the stored
    // bytes alone.
    const int32_t odd = static_cast<int32_t>(Call("file_bin_open", {"data.bin", 3}).Real());
    Call("file_bin_write_byte", {odd, 1});
    Call("file_bin_read_byte", {odd});
    EXPECT_NE(TakeErrors().find("Error reading byte."), std::string::npos) << "mode 3 neither reads";
    Call("file_bin_close", {odd});
    EXPECT_EQ(ReadFile(Save("data.bin")), std::string("\x2C\xFF\x42", 3)) << "... nor writes";

    // Mode 1 starts from an empty file, so opening and closing without a write leaves it with no
    // bytes.
    const int32_t truncating = static_cast<int32_t>(Call("file_bin_open", {"data.bin", 1}).Real());
    Call("file_bin_close", {truncating});
    EXPECT_EQ(ReadFile(Save("data.bin")), "");
}

TEST_F(FileTextTest, BinaryIdsAreChecked) {
    // Closing an unused binary id within range raises an error, whereas the same on a text id
    // passes silently.
    Call("file_bin_close", {4});
    EXPECT_NE(TakeErrors().find("Trying to close unopened file."), std::string::npos);
    Call("file_bin_rewrite", {40});
    EXPECT_NE(TakeErrors().find("Trying to rewrite unopened file."), std::string::npos);
    Call("file_bin_size", {0});
    EXPECT_NE(TakeErrors().find("File is not opened."), std::string::npos);
    // Mode 0 needs an existing file: a missing one gives -1 and a console line instead of an empty
    // file.
    EXPECT_EQ(Call("file_bin_open", {"missing.bin", 0}).Real(), -1.0);
    EXPECT_NE(normal.text.find("Error opening binary file missing.bin\n"), std::string::npos);
}

TEST_F(FileTextTest, RewriteEmptiesTheFileAndWritesOnClose) {
    WriteFile(Game("g.bin"), "abc");
    const int32_t id = static_cast<int32_t>(Call("file_bin_open", {"g.bin", 0}).Real());
    EXPECT_EQ(Call("file_bin_read_byte", {id}).Real(), 'a');
    // The file was opened for reading in mode 0. The rewrite drops its old content and lets writes
    // through, so just "z" is stored, and it goes to the save area although the content came from
    // the game folder.
    Call("file_bin_rewrite", {id});
    Call("file_bin_write_byte", {id, 'z'});
    Call("file_bin_close", {id});
    EXPECT_EQ(ReadFile(Game("g.bin")), "abc") << "the game's own file is never changed";
    EXPECT_EQ(ReadFile(Save("g.bin")), "z");
}

TEST_F(FileTextTest, TheLegacyFileGoesThroughThePathRules) {
    // These calls take no id; they work on the one file opened last.
    Call("file_open_write", {"legacy.txt"});
    Call("file_write_string", {"x"});
    // The number is padded to ten characters with four decimals, so 2.5 follows the "x" as four
    // spaces and "2.5000".
    Call("file_write_real", {2.5});
    Call("file_writeln", {});
    Call("file_close", {});
    EXPECT_EQ(ReadFile(Save("legacy.txt")), "x    2.5000\r\n");
    EXPECT_FALSE(std::filesystem::exists(Game("legacy.txt")));

    Call("file_open_read", {"legacy.txt"});
    EXPECT_EQ(Call("file_read_string", {}).Text(), "x    2.5000");
    // The end is reported right after the only line has been read as a string, with no call to
    // step past its line end.
    EXPECT_EQ(Call("file_eof", {}).Real(), 1.0);
    Call("file_close", {});

    Call("file_open_write", {Outside("l.txt")});
    // The refused open leaves no file open, so this write raises the error. The read below fails
    // likewise, because the earlier file has been closed.
    Call("file_write_string", {"x"});
    EXPECT_NE(TakeErrors().find("File not opened for writing."), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Outside("l.txt")));
    Call("file_read_real", {});
    EXPECT_NE(TakeErrors().find("File not opened for reading."), std::string::npos);
}

}  // namespace
