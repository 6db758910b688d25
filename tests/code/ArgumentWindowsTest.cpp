// Each script call of the bytecode interpreter has an argument window of its
// own: the caller's arguments stay as they were across the call (also those
// it wrote beyond its count), the callee's slots beyond its count read 0, and
// texts it was given or wrote are freed when it returns. Deep recursion runs
// through many windows; a run that starts deep inside calls runs its own calls
// in a block of its own; a run stopped deep inside called scripts leaves every
// window behind it.
#include "code/ScriptArguments.h"
#include "code/ScriptTestSupport.h"

#include "code/VMInterpreter.h"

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
        EXPECT_EQ(ScriptArguments_Depth(), 0) << InterpreterName(interpreter);
    }
}

// Runs the code of script "inner" as a run of its own in the running window,
// as event code started by a built-in does.
void RunInner(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t, CTaggedValue*) {
    CCode* code = Script_GetByIndex(Script_FindByName("inner"))->GetCode();
    VM_ExecuteCode("inner", self, other, code->bytecode, &result, nullptr, nullptr);
}

// What the innermost call sees of the windows: whether its own lies in the
// running block, the first argument of the window at depth 1 and that of the
// window at depth 1300 (below the moved one), and whether the window at depth
// 1301 holds the array in its second slot.
void ProbeWindows(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {
    const ScriptArgumentWindows& table = g_ScriptArgumentWindows;
    const bool inside = g_ScriptArguments >= table.begin && g_ScriptArguments + kScriptArgumentSlots <= table.end &&
                        ScriptArguments_Window(ScriptArguments_Depth()) == g_ScriptArguments;
    const std::string text = std::to_string(inside) + " " + std::to_string(static_cast<int>(ScriptArguments_Window(1)[0].real)) +
                             " " + std::to_string(static_cast<int>(ScriptArguments_Window(1300)[0].real)) + " " +
                             std::to_string(ScriptArguments_Window(1301)[1].Kind() == KIND_ARRAY);
    TaggedValue_SetString(&result, text.c_str());
}

// A run started 1,301 calls deep has too little room left for its own calls
// in the block it starts in: its first window moves into a block of its own
// (an array its slot owns still written in place there, and after the move
// back) and its 9,991 calls deep run there; every caller's window stays as it
// was.
TEST_F(ArgumentWindowsTest, ARunStartedDeepInsideCallsRunsItsCallsInABlockOfItsOwn) {
    Code_Function_Register("run_inner", &RunInner, 0);
    Code_Function_Register("probe_windows", &ProbeWindows, 0);
    AddScript("down",
              "var r, n; n = argument0; if (n > 0) r = down(n - 1, argument1); else {"
              "  argument1[0] = 7; argument1[1] = 0; argument1[2] = 0; global.shared = argument1;"
              "  r = run_inner(); argument1[2] = 9;"
              "  r += \" \" + string(global.shared[1]) + string(global.shared[2]) + string(argument1[1]); }"
              "if (argument0 != n || argument_count != 2) return \"lost\"; if (n > 0) { if (argument1 != 5) return \"lost\"; }"
              "return r;");
    AddScript("inner", "argument1[1] = 8; return deepest(9990, \"x\");");
    AddScript("deepest", "if (argument0 > 0) return deepest(argument0 - 1, argument1 + \"\"); return probe_windows();");
    const ScriptRun run = Run(Interpreter::kBytecode, "return down(1300, 5);");
    EXPECT_TRUE(run.ran) << run.error;
    EXPECT_EQ(run.output, "1 1300 1 1 898\n");
    EXPECT_EQ(ScriptArguments_Depth(), 0);
    EXPECT_EQ(g_ScriptArgumentWindows.moves, 0);
    EXPECT_EQ(g_ScriptArguments, ScriptArguments_Window(0));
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
        EXPECT_EQ(ScriptArguments_Depth(), 0) << InterpreterName(interpreter);
        const ScriptRun plain = Run(interpreter, "return argument0 * 10 + argument1 + argument2;",
                                    {TaggedValue_Real(5), TaggedValue_Real(6)});
        EXPECT_TRUE(plain.ran) << InterpreterName(interpreter) << ": " << plain.error;
        EXPECT_EQ(plain.output, "56\n") << InterpreterName(interpreter);
    }
}

}  // namespace
