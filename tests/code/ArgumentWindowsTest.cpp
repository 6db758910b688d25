// Each script call of the bytecode interpreter has an argument window of its
// own: the caller's arguments stay as they were across the call (also those
// it wrote beyond its count), the callee's slots beyond its count read 0, and
// texts it was given or wrote are freed when it returns. Deep recursion runs
// through several chunks of windows; a run stopped deep inside called scripts
// leaves every window behind it.
#include "code/ScriptArguments.h"
#include "code/ScriptTestSupport.h"

#include <string>

namespace {

class ArgumentWindowsTest : public ScriptRunTest {};

// Every level checks its own arguments after the deeper call returns.
constexpr const char* kDeep =
    "var n, r; n = argument0; argument5 = n * 2; argument1 = \"t\" + string(n);"
    "if (argument7 != 0 || argument_count != 1) return -1000000;"
    "if (n > 0) r = deep(n - 1); else r = 0;"
    "if (argument0 != n || argument5 != n * 2 || argument1 != \"t\" + string(n) || argument7 != 0"
    "    || argument_count != 1) return -1000000;"
    "return r + n;";

TEST_F(ArgumentWindowsTest, EachCallKeepsItsOwnArgumentsThroughDeeperCalls) {
    AddScript("deep", kDeep);
    // Depths across the windows' chunks (64 windows each) and back.
    const char* program = "argument3 = \"mine\"; var a, b; a = deep(150); b = deep(3);"
                          "return string(a) + \" \" + string(b) + \" \" + string(argument0) + argument1 + argument3"
                          "+ \" \" + string(argument_count);";
    for (Interpreter interpreter : {Interpreter::kBytecode, Interpreter::kTree}) {
        const ScriptRun run = Run(interpreter, program, {TaggedValue_Real(4), StringValue("ab")});
        EXPECT_TRUE(run.ran) << InterpreterName(interpreter) << ": " << run.error;
        EXPECT_EQ(run.output, "11325 6 4abmine 2\n") << InterpreterName(interpreter);
        EXPECT_EQ(g_ScriptArgumentWindows.depth, 0) << InterpreterName(interpreter);
    }
}

// An error of an operator deep inside calls stops the run: its report names
// every frame, it gives up every window it entered (freeing the texts left in
// them), and the next run reads its own arguments.
TEST_F(ArgumentWindowsTest, ARunStoppedDeepInsideCallsLeavesEveryWindow) {
    AddScript("down", "argument2 = \"held\"; if (argument0 > 0) return down(argument0 - 1, 1); return argument0 + \"x\";");
    for (Interpreter interpreter : {Interpreter::kBytecode, Interpreter::kTree}) {
        const ScriptRun stopped = Run(interpreter, "return down(100, 1);");
        if (interpreter == Interpreter::kBytecode) {
            // Fatal: the report's call stack names the failing frame and its
            // 100 callers, then the program.
            EXPECT_EQ(stopped.exits, 1);
            EXPECT_NE(stopped.error.find("DoAdd :: Execution Error"), std::string::npos) << stopped.error;
            size_t frames = 0;
            for (size_t at = stopped.error.find("\nScript.down"); at != std::string::npos;
                 at = stopped.error.find("\nScript.down", at + 1))
                ++frames;
            EXPECT_EQ(frames, 101u) << stopped.error;
            EXPECT_NE(stopped.error.find("Script.down\nScript.main"), std::string::npos) << stopped.error;
        } else {
            EXPECT_FALSE(stopped.ran);
            EXPECT_NE(stopped.error.find("Wrong type of arguments to +."), std::string::npos) << stopped.error;
        }
        EXPECT_EQ(g_ScriptArgumentWindows.depth, 0) << InterpreterName(interpreter);
        const ScriptRun plain = Run(interpreter, "return argument0 * 10 + argument1 + argument2;",
                                    {TaggedValue_Real(5), TaggedValue_Real(6)});
        EXPECT_TRUE(plain.ran) << InterpreterName(interpreter) << ": " << plain.error;
        EXPECT_EQ(plain.output, "56\n") << InterpreterName(interpreter);
    }
}

}  // namespace
