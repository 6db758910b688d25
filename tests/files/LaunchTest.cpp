// Program launch, the desktop opener, the environment, the command line and the
// runner's temporary folder.
#include "FilesTestSupport.h"
#include "files/ProgramLaunch.h"
#include "files/TempDirectory.h"
#include "support/RegisteredRows.h"
#include "world/CommandLine.h"

#include <cstdlib>
#include <sys/stat.h>

namespace {

using LaunchTest = FilesTest;

// The third argument is 0 here and 1 in the waiting launch below. The answer and the message are
// checked right after the call, so even a launch that does not wait must learn, before it returns,
// that the program could not be started.
TEST_F(LaunchTest, AMissingProgramGivesMinusOneAndItsName) {
    EXPECT_EQ(Call("execute_program", {"trv2-no-such-program", "", 0}).Real(), -1.0);
    EXPECT_NE(normal.text.find("Cannot execute trv2-no-such-program\n"), std::string::npos);
    EXPECT_EQ(Call("execute_program", {"-rf", "", 0}).Real(), -1.0) << "an option is no program";
}

TEST_F(LaunchTest, AWaitingLaunchReturnsAfterTheChildWithItsArgumentsApart) {
    const std::string marker = Save("marker.txt");
    // Without the C++ escapes, the child gets -c, the script, sh, two words and x;y. After -c and
    // its script, sh takes the next word as $0, so "two words" is $1 and x;y is $2. The marker
    // path stands unquoted in the script and must therefore hold no space.
    const std::string arguments = "-c \"printf '%s|%s' \\\"$1\\\" \\\"$2\\\" > " + marker + "\" sh \"two words\" x;y";
    EXPECT_EQ(Call("execute_program", {"sh", arguments, 1}).Real(), 0.0);
    // The file is read straight after the call, so it holds the text only if the launch has waited
    // for the child to end. A shell reading the argument text would have ended the command at the
    // semicolon.
    EXPECT_EQ(ReadFile(marker), "two words|x;y") << "no shell reads the argument text";
}

TEST_F(LaunchTest, ArgumentTextsSplitByTheCommandLineRules) {
    // Two backslashes before a quote give one backslash and the quote still opens, so a\\"b c"
    // becomes a\b c. One backslash before a quote gives a plain quote, and a backslash before any
    // other character stays. A doubled quote inside quotes gives one quote. A pair of quotes alone
    // is one empty argument, while an empty text gives none.
    const struct {
        const char* text;
        std::vector<std::string> arguments;
    } cases[] = {
        {"a b\t c", {"a", "b", "c"}},
        {"\"a b\" c", {"a b", "c"}},
        {"a\\\\\"b c\"", {"a\\b c"}},
        {"a\\\"b", {"a\"b"}},
        {"a\\b", {"a\\b"}},
        {"\"x\"\"y\"", {"x\"y"}},
        {"\"\"", {""}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Launch_SplitArguments(c.text), c.arguments) << c.text;
}

TEST_F(LaunchTest, OpeningLogsUnderTheTestSwitchAndRefusesOptions) {
    setenv("TRV2_LOG_SHELL_OPEN", "1", 1);
    // The space in the address reaches the log unchanged: it is neither encoded nor taken as the
    // start of another argument.
    EXPECT_EQ(Call("execute_shell", {"https://example.org/a b", ""}).Real(), 0.0);
    EXPECT_NE(normal.text.find("ShellOpen: https://example.org/a b\n"), std::string::npos);
    EXPECT_EQ(Call("execute_shell", {"--help", ""}).Real(), -1.0);
    EXPECT_NE(normal.text.find("Cannot execute --help\n"), std::string::npos);
    EXPECT_EQ(Call("execute_shell", {"", ""}).Real(), 0.0) << "no file: nothing to do";
    // The environment belongs to the whole process, so a switch left set would carry over into
    // later tests.
    unsetenv("TRV2_LOG_SHELL_OPEN");
}

TEST_F(LaunchTest, EnvironmentVariablesAreReadOrEmpty) {
    // The two escaped bytes are one accented letter in UTF-8 and must come back as the same two
    // bytes.
    setenv("TRV2_TEST_VARIABLE", "value \xC3\xA9", 1);
    EXPECT_EQ(Call("environment_get_variable", {"TRV2_TEST_VARIABLE"}).Text(), "value \xC3\xA9");
    unsetenv("TRV2_TEST_VARIABLE");
    EXPECT_EQ(Call("environment_get_variable", {"TRV2_TEST_VARIABLE"}).Text(), "");
}

const char* const kTokens[] = {"trv2", "-game", "x y"};
int32_t TokenCount() { return 3; }
// Null outside 0 to 2 keeps the test from reading past the array for the indices -1 and 3.
const char* Token(int32_t n) { return n >= 0 && n < 3 ? kTokens[n] : nullptr; }

TEST_F(LaunchTest, ParametersComeFromTheCommandLine) {
    Launch_SetCommandLineSource(CommandLineSource{&TokenCount, &Token});
    EXPECT_EQ(Call("parameter_count", {}).Real(), 3.0);
    // The index 2.4 counts as 2, the last of the three tokens.
    EXPECT_EQ(Call("parameter_string", {2.4}).Text(), "x y");
    EXPECT_EQ(Call("parameter_string", {0}).Text(), "trv2");
    EXPECT_EQ(Call("parameter_string", {-1}).Text(), "");
    EXPECT_EQ(Call("parameter_string", {3}).Text(), "");
    // With both functions null the count is 0, so a source without functions must be accepted.
    Launch_SetCommandLineSource(CommandLineSource{nullptr, nullptr});
    EXPECT_EQ(Call("parameter_count", {}).Real(), 0.0);
    // The source outlives the test, so the real command line is put back for whatever runs next.
    Launch_SetCommandLineSource(CommandLineSource{&CommandLine_ParameterCount, &CommandLine_Parameter});
}

TEST_F(LaunchTest, TheTemporaryFolderIsPrivateUniqueAndRemovedWithoutFollowingLinks) {
    // TMPDIR is needed only while the folder is made. Pointing it at the test's root lets the
    // prefix check below name the exact parent.
    setenv("TMPDIR", root.Path().c_str(), 1);
    ASSERT_TRUE(TempDirectory_Init());
    char* folder = GetTempDirectory();
    unsetenv("TMPDIR");
    ASSERT_NE(folder, nullptr);
    const std::string path = folder;
    // The caller owns the block that GetTempDirectory returns, so the path is copied before the
    // block is freed.
    MemoryManager_FreeBlock(folder);
    // A match of rfind at position 0 means that the path starts with this prefix.
    EXPECT_EQ(path.rfind(root.Path() + "/fw_ttt_", 0), 0u) << path;
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits. 0700 leaves read, write and search rights to the owner
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // mkdtemp writes the chosen name over the six X characters, so the pattern must be a writable
    // array.
    char pattern[] = "/tmp/fw_ttt_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr) << "a second folder made at the same moment";
    EXPECT_NE(std::string(pattern), path);
    std::filesystem::remove(pattern);

    WriteFile(Outside("victim.txt"), "keep");
    WriteFile(path + "/inner/file.txt", "x");
    // The link inside the folder leads to the directory outside. A removal that followed it would
    // delete victim.txt, whose text is checked afterwards.
    std::filesystem::create_directory_symlink(root.PathOf("outside"), path + "/planted");
    TempDirectory_Remove();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(ReadFile(Outside("victim.txt")), "keep");
    EXPECT_EQ(GetTempDirectory(), nullptr);
}

TEST_F(LaunchTest, TheFamilyRegistersInItsOrder) {
    // Each row pairs a name with its argument count. Since the order is checked too, a new
    // built-in has to be entered here at the place where it registers.
    static constexpr RegisteredRow kRows[] = {
        {"file_bin_open", 2}, {"file_bin_rewrite", 1}, {"file_bin_close", 1}, {"file_bin_position", 1},
        {"file_bin_size", 1}, {"file_bin_seek", 2}, {"file_bin_read_byte", 1}, {"file_bin_write_byte", 2},
        {"file_text_open_read", 1}, {"file_text_open_write", 1}, {"file_text_open_append", 1},
        {"file_text_open_from_string", 1}, {"file_text_close", 1}, {"file_text_eof", 1}, {"file_text_eoln", 1},
        {"file_text_read_string", 1}, {"file_text_read_real", 1}, {"file_text_readln", 1},
        {"file_text_write_string", 2}, {"file_text_write_real", 2}, {"file_text_writeln", 1},
        {"file_open_read", 1}, {"file_open_write", 1}, {"file_open_append", 1}, {"file_close", 0},
        {"file_eof", 0}, {"file_read_string", 0}, {"file_read_real", 0}, {"file_readln", 0},
        {"file_write_string", 1}, {"file_write_real", 1}, {"file_writeln", 0},
        {"file_exists", 1}, {"file_delete", 1}, {"file_rename", 2}, {"file_copy", 2}, {"directory_exists", 1},
        {"directory_create", 1}, {"directory_destroy", 1}, {"file_find_first", 2}, {"file_find_next", 0},
        {"file_find_close", 0}, {"file_attributes", 2}, {"filename_name", 1}, {"filename_path", 1},
        {"filename_dir", 1}, {"filename_drive", 1}, {"filename_ext", 1}, {"filename_change_ext", 2},
        {"execute_program", 3}, {"execute_shell", 2}, {"parameter_count", 0}, {"parameter_string", 1},
        {"environment_get_variable", 1},
        {"registry_write_string", 2}, {"registry_write_real", 2}, {"registry_read_string", 1},
        {"registry_read_real", 1}, {"registry_exists", 1}, {"registry_write_string_ext", 3},
        {"registry_write_real_ext", 3}, {"registry_read_string_ext", 2}, {"registry_read_real_ext", 2},
        {"registry_exists_ext", 2}, {"registry_set_root", 1},
        {"ini_open_from_string", 1}, {"ini_open", 1}, {"ini_close", 0}, {"ini_read_string", 3},
        {"ini_read_real", 3}, {"ini_write_string", 3}, {"ini_write_real", 3}, {"ini_key_exists", 2},
        {"ini_section_exists", 1}, {"ini_key_delete", 2}, {"ini_section_delete", 1},
    };
    ExpectRegisteredRows(kRows);
}

}  // namespace
