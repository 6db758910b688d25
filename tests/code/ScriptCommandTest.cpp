// The trv2-script command: output and result, both interpreters, arguments,
// the listing, and compile and run errors with their exit statuses.
#include "support/TempFolder.h"

#include "gtest/gtest.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct CommandResult {
    int status = -1;
    std::string output;  // standard output and standard error
};

CommandResult RunCommand(const std::string& arguments) {
    CommandResult result;
    const std::string command = std::string(TRV2_SCRIPT_PATH) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::vector<uint8_t> Text(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

class ScriptCommandTest : public ::testing::Test {
protected:
    TempFolder folder{"trv2-script"};
};

TEST_F(ScriptCommandTest, PrintsWhatTheScriptPrintsThenItsResult) {
    const std::string path = folder.Write("greet.txt", Text("show_debug_message(\"hi \" + argument1);\n"
                                                             "return argument0 * 2;"));
    for (const char* mode : {"", "--tree "}) {
        const CommandResult run = RunCommand(std::string(mode) + path + " 21 you");
        EXPECT_EQ(run.status, 0) << mode << run.output;
        EXPECT_EQ(run.output, "hi you\n42\n") << mode;
    }
}

TEST_F(ScriptCommandTest, TheScriptIsNamedAfterItsFileAndCallsItself) {
    const std::string path = folder.Write("fact.txt", Text("if (argument0 <= 1) return 1;\n"
                                                            "return argument0 * fact(argument0 - 1);"));
    const CommandResult run = RunCommand(path + " 10");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "3628800\n");
}

TEST_F(ScriptCommandTest, TimePrintsTheSecondsAfterTheResult) {
    const std::string path = folder.Write("sum.txt", Text("var s, i; s = 0; for (i = 0; i < 1000; i += 1) s += i; return s;"));
    for (const char* mode : {"--time ", "--time --tree "}) {
        const CommandResult run = RunCommand(std::string(mode) + path);
        EXPECT_EQ(run.status, 0) << mode << run.output;
        const std::string prefix = "499500\ntime=";
        ASSERT_EQ(run.output.compare(0, prefix.size(), prefix), 0) << mode << run.output;
        char* end = nullptr;
        const double seconds = std::strtod(run.output.c_str() + prefix.size(), &end);
        EXPECT_GE(seconds, 0.0) << mode;
        EXPECT_EQ(std::string(end), "s\n") << mode << run.output;
    }
}

TEST_F(ScriptCommandTest, NoReturnPrintsNoResult) {
    const std::string path = folder.Write("quiet.txt", Text("a = 1;"));
    const CommandResult run = RunCommand(path);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
}

TEST_F(ScriptCommandTest, ListsTheBytecode) {
    const std::string path = folder.Write("five.txt", Text("return 5;"));
    const CommandResult run = RunCommand("--list " + path);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output,
              "00000000 : 05000fc0                 push.e    5\n"
              "00000004 : 00005203                 conv.i.v  \n"
              "00000008 : 0000059d                 ret.v     \n");
}

TEST_F(ScriptCommandTest, CompileErrorsNameTheFileAndLineAndFail) {
    const std::string path = folder.Write("broken.txt", Text("a = 1;\nb = ;\n"));
    const CommandResult run = RunCommand(path);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find(path), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("line 2"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Unexpected symbol in expression."), std::string::npos) << run.output;
}

TEST_F(ScriptCommandTest, RunErrorsFail) {
    const std::string path = folder.Write("div.txt", Text("a = 0; return 1 / a;"));
    for (const char* mode : {"", "--tree "}) {
        const CommandResult run = RunCommand(std::string(mode) + path);
        EXPECT_NE(run.status, 0) << mode;
        const bool named = run.output.find("DoDiv :: Divide by zero") != std::string::npos ||
                           run.output.find("Division by 0.") != std::string::npos;
        EXPECT_TRUE(named) << mode << run.output;
    }
}

TEST_F(ScriptCommandTest, AMissingFileOrNoFileFails) {
    EXPECT_NE(RunCommand(folder.PathOf("none.txt")).status, 0);
    EXPECT_NE(RunCommand("").status, 0);
}

}  // namespace
