// Script calls and returns of the bytecode interpreter, measured against the
// tree interpreter: a call starts past its callee's opening test of the
// argument count, decided by the count the call passes; `argument_count` and
// the argument slots read as passed, more or fewer than the callee names; a
// return ends the with-statements its call began and no others; the profiler
// counts every call.
#include "code/ScriptTestSupport.h"

#include "code/Profiler.h"
#include "support/TempFolder.h"

#include <string>
#include <vector>

namespace {

class ScriptCallsTest : public ScriptRunTest {
protected:
    // Runs the program under both interpreters: both must run it and print
    // the same, which the bytecode's text is checked against.
    void ExpectBothPrint(const std::string& program, const std::string& expected) {
        const ScriptRun tree = Run(Interpreter::kTree, program);
        const ScriptRun bytecode = Run(Interpreter::kBytecode, program);
        ASSERT_TRUE(tree.ran) << tree.error;
        ASSERT_TRUE(bytecode.ran) << bytecode.error;
        EXPECT_EQ(bytecode.output, tree.output);
        EXPECT_EQ(bytecode.output, expected);
    }
};

// Each comparison a script may open with, against counts below, at and above
// its constant; each called with 0 to 3 arguments by a call of its own (the
// general call by count), by the fused call of one argument ("t(n - 1)"), and
// with 16 (every slot).
TEST_F(ScriptCallsTest, ACallGoesOnWhereTheCalleesOpeningTestOfItsCountWouldTakeIt) {
    struct Opening {
        const char* name;
        const char* test;
    };
    const Opening openings[] = {{"eq1", "argument_count == 1"}, {"ne2", "argument_count != 2"},
                                {"lt2", "argument_count < 2"},  {"le0", "argument_count <= 0"},
                                {"gt1", "argument_count > 1"},  {"ge3", "argument_count >= 3"},
                                {"eq16", "argument_count == 16"}, {"not1", "!(argument_count == 1)"}};
    std::string program = "var s, n; n = 1; s = \"\";";
    std::string expected;
    for (const Opening& opening : openings) {
        AddScript(opening.name, (std::string("if (") + opening.test + ") return \"y\"; return \"n\" + string(argument_count);").c_str());
        const std::string name = opening.name;
        program += "s += " + name + "() + " + name + "(7) + " + name + "(n - 1) + " + name + "(7, 8) + " + name +
                   "(7, 8, 9) + " + name + "(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16) + \" \";";
    }
    program += "return s;";
    // 0, 1, 1, 2, 3 and 16 arguments: "y" where the test holds, else "n" and the count.
    expected = "n0yyn2n3n16 yyyn2yy yyyn2n3n16 yn1n1n2n3n16 n0n1n1yyy n0n1n1n2yy n0n1n1n2n3y yn1n1yyy \n";
    ExpectBothPrint(program, expected);
}

// The callee reads its count and each slot it names, given fewer or more
// arguments than it names; the caller's own count and slots stay as they were
// across the calls, also past a callee that tested its count first.
TEST_F(ScriptCallsTest, ArgumentCountAndSlotsReadAsPassedWithExtraOrMissingArguments) {
    AddScript("names", "return string(argument_count) + \":\" + string(argument0) + string(argument1) + string(argument3);");
    AddScript("tests", "if (argument_count < 2) return \"few\" + string(argument_count) + string(argument1);"
                       "return names(argument0, argument1, argument2) + \"/\" + string(argument_count) + string(argument[argument_count - 1]);");
    const std::string program =
        "var r; r = names() + \" \" + names(5) + \" \" + names(5, 6, 7, 8, 9, 10) + \" \" + tests(4) + \" \" + tests(4, 5)"
        "+ \" \" + tests(4, 5, 6, 7); return r + \" \" + string(argument_count) + string(argument0);";
    const ScriptRun tree = Run(Interpreter::kTree, program, {TaggedValue_Real(3)});
    const ScriptRun bytecode = Run(Interpreter::kBytecode, program, {TaggedValue_Real(3)});
    ASSERT_TRUE(tree.ran) << tree.error;
    ASSERT_TRUE(bytecode.ran) << bytecode.error;
    EXPECT_EQ(bytecode.output, tree.output);
    EXPECT_EQ(bytecode.output, "0:000 1:500 6:568 few10 3:450/25 3:450/47 13\n");
}

// A return from inside a with-statement ends it (the caller runs on as its own
// self), as does an exit there, which the return leaves to the frame's
// taking down; a call made inside the caller's with-statement returns without
// ending the caller's (its loop goes on over every instance).
TEST_F(ScriptCallsTest, AReturnEndsTheWithStatementsOfItsCallAndNoOthers) {
    Add(100101, kObjectA, 0);
    Add(100102, kObjectA, 0);
    Add(100103, kObjectB, 0);
    AddScript("inside", "with (argument0) { if (id > 0) return id; } return -1;");
    AddScript("plain", "return id;");
    AddScript("leaves", "with (argument0) { if (id > 0) exit; } return -1;");
    AddScript("deep", "if (argument0 > 0) return deep(argument0 - 1); with (100103) return string(id) + string(plain());");
    const std::string program =
        "var s; s = string(inside(100102)) + \":\" + string(id) + \" \" + string(leaves(100101)) + \":\" + string(id) + \" \";"
        "with (1) { if (plain() == id) s += \"+\"; else s += \"-\"; }"
        "s += \" \" + string(id) + \" \" + deep(3) + \":\" + string(id);"
        "with (100101) s += \" \" + string(inside(100103)) + \":\" + string(id);"
        "return s + \":\" + string(id);";
    // (Object 1: that of the first two instances, and the parent of the third's.)
    const std::string self = std::to_string(kSelfId);
    ExpectBothPrint(program, "100102:" + self + " 0:" + self + " +++ " + self + " 100103100103:" + self +
                                 " 100103:100101:" + self + "\n");
}

// Every call of a recursion through the fused call and returns is counted
// once in the profile, under both interpreters, also with a with-statement in
// progress around the calls (a return then has both to look at).
TEST_F(ScriptCallsTest, TheProfilerCountsEveryCallOfARecursion) {
    TempFolder folder;
    const std::string path = folder.Path() + "/profile.txt";
    for (const char* around : {"return f(6);", "var r; with (self) r = f(6); return r;"}) {
        for (Interpreter interpreter : {Interpreter::kBytecode, Interpreter::kTree}) {
            GameCode_SetLegacyExecution(interpreter == Interpreter::kTree);
            Script_DeleteAll();
            const int32_t main = Script_AddFromText("main", around);
            const int32_t f = Script_AddFromText("f", "var n; n = argument0; if (n < 2) return n; return f(n - 1) + f(n - 2);");
            for (int32_t i = 0; i < Script_Count(); ++i) {
                ASSERT_TRUE(Script_GetByIndex(i)->Compile()) << Code_ErrorText;
                Script_GetByIndex(i)->GetCode()->index = 71000 + i;
            }
            g_Profiler.Start(path.c_str(), 0);
            g_Profiler.BeginFrame();
            CTaggedValue result = TaggedValue_Undefined();
            ASSERT_TRUE(Script_RunWithArgs(main, m_self, m_self, 0, &result, nullptr)) << InterpreterName(interpreter);
            g_Profiler.Stop();
            EXPECT_EQ(result.Kind(), KIND_REAL);
            EXPECT_EQ(result.real, 8.0) << InterpreterName(interpreter);
            TaggedValue_Release(&result);
            const uint32_t key = (uint32_t{kProfileCode} << 28) | static_cast<uint32_t>(71000 + f);
            uint64_t calls = 0;
            int32_t nodes = 0;
            for (const ProfilerRecord& record : g_Profiler.Records()) {
                if (record.key != key) continue;
                calls += record.calls;
                ++nodes;
            }
            // f(6) makes 25 calls of f, nested six deep: one node per depth
            // (a call whose return went uncounted would nest the next below it).
            EXPECT_EQ(calls, 25u) << InterpreterName(interpreter) << ", " << around;
            EXPECT_EQ(nodes, 6) << InterpreterName(interpreter) << ", " << around;
            g_Profiler.Free();
        }
    }
}

// What the debugger's call stack shows of each caller of the running script,
// innermost first: its argument count and first argument.
std::string g_callers;
void ProbeCallers(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {
    g_callers = "running " + std::to_string(ScriptArguments_Count()) + ":";
    for (const VMCallerFrame& frame : VM_CallerFrames(VM_CurrentContext())) {
        g_callers += " " + std::to_string(frame.argumentCount) + "/" +
                     (frame.arguments != nullptr ? DisplayText(frame.arguments[0]) : std::string("-"));
    }
    result = TaggedValue_Real(0.0);
}

// Each caller keeps its own argument count and arguments while it waits on a
// call (the count and slots stay with its own window), as the debugger shows
// them: callers of 3, 1 and 0 arguments below a callee of 2.
TEST_F(ScriptCallsTest, EachWaitingCallerKeepsItsOwnArgumentCountAsTheDebuggerShowsIt) {
    Code_Function_Register("probe_callers", &ProbeCallers, 0);
    AddScript("three", "return one(argument2 + 1);");
    AddScript("one", "return none();");
    AddScript("none", "return two(\"t\", 9);");
    AddScript("two", "probe_callers(); return argument_count;");
    g_callers.clear();
    const ScriptRun run = Run(Interpreter::kBytecode, "return three(4, 5, 6) + argument_count;", {TaggedValue_Real(8)});
    ASSERT_TRUE(run.ran) << run.error;
    EXPECT_EQ(run.output, "3\n");
    EXPECT_EQ(g_callers, "running 2: 0/0 1/7 3/4 1/8") << g_callers;
}

}  // namespace
