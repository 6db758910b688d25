// Run-time errors: the texts of the bytecode's data and control instructions
// (fatal: the process would end) and of the tree interpreter (the run fails),
// and deep recursion, which ends in an error instead of a crash.
#include "code/ScriptTestSupport.h"
#include "code/internal/VMLocalsPool.h"
#include "support/CapturingConsole.h"

#include <regex>
#include <string>

namespace {

struct RunErrorCase {
    const char* name;
    const char* text;
    const char* bytecodeMessage;
    const char* treeMessage;
};

const RunErrorCase kRunErrors[] = {
    {"sub_string", "a = \"s\"; b = a - 1;", "DoSub :: Execution Engine - Cannot operate on string type",
     "Wrong type of arguments to -."},
    {"add_string_number", "a = \"s\"; b = a + 1;", "DoAdd :: Execution Error", "Wrong type of arguments to +."},
    {"mul_two_strings", "a = \"s\"; b = a * a;", "DoMul :: Execution Error", "Wrong type of arguments to *."},
    {"div_string", "a = \"s\"; b = a / 2;", "DoDiv :: Execution Engine - Cannot operate on string type",
     "Wrong type of arguments to /."},
    {"div_by_zero", "a = 1; b = 0.00000000001; c = a / b;", "DoDiv :: Divide by zero", nullptr},
    {"div_by_exact_zero", "a = 1; b = 0; c = a / b;", "DoDiv :: Divide by zero", "Division by 0."},
    {"int_div_by_zero", "a = 1; b = 0.5; c = a div b;", "DoRem :: Divide by zero", "Division by 0."},
    {"mod_by_zero", "a = 1; b = 0; c = a mod b;", "DoMod :: Divide by zero", "Modulo by 0."},
    {"rem_string", "a = \"s\"; b = a div 2;", "DoRem :: Execution Engine - Cannot operate on string type",
     "Wrong type of arguments to div."},
    {"mod_string", "a = \"s\"; b = a mod 2;", "DoMod :: Execution Engine - Cannot operate on string type",
     "Wrong type of arguments to mod."},
    {"compare_string_number", "a = \"s\"; b = a < 1;", "DoSet :: Invalid comparison type", "Cannot compare arguments."},
    {"negate_string", "a = \"s\"; b = -a;", "DoNeg :: Execution Engine - Cannot operate on string type",
     "Wrong type of arguments to unary operator."},
    {"bitwise_string", "a = \"s\"; b = a & 1;", "DoConv :: Execution Error", "Wrong type of arguments for &."},
    {"with_local", "with (local) { a = 1; }", "Cannot use local in with statement", "Cannot use local in with statement."},
    {"with_global", "with (global) { a = 1; }", "Cannot use global in with statement",
     "Cannot use global in with statement."},
    {"read_through_noone", "a = noone.k;", "Unable to find any instance for object index '-4'", "Unknown variable k"},
    {"read_object_without_instances", "a = (77).k;", "Unable to find any instance for object index '77'",
     "Unknown variable k"},
    {"index_out_of_range", "a[1] = 1; b = a[5];", "Push :: Execution Error - Variable Index [0,5] out of range [1,2]",
     "Unknown variable a or array index out of bounds"},
    {"read_only_variable", "instance_count = 3;", "Pop :: Execution Error - Variable set failed instance_count - read only variable?",
     "Cannot assign to the variable"},
    {"negative_index", "a[0] = 1; i = -1; b = a[i];", "Push :: Execution Error - Variable Index", "Negative array index"},
    {"local_index_out_of_range", "var a, b; a[1] = 1; b = a[5];",
     "Push :: Execution Error - Variable Index [0,5] out of range [1,2] - -7.a", "array index out of bounds"},
    {"local_negative_column_read", "var a, b, i; a[0] = 1; i = -1; b = a[0, i];",
     "Push :: Execution Error - Variable Index [0,-1] out of range [1,1] - -7.a", "Negative array index"},
    {"local_negative_index_write", "var a, i; a[0] = 1; i = -1; a[i] = 2;",
     "Pop :: Execution Error - Variable Index [0,-1] out of range [1,1] - -7.a", "Negative array index"},
    {"index_beyond_32000", "i = 32000; a[i] = 1;", nullptr, "Array index >= 32000"},
    // An index that converts to no integer names no cell, and never the whole
    // variable: the bytecode reports the row and column of the mark it converts to.
    {"index_beyond_32_bits_read", "a[0] = 1; i = 5000000000; b = a[i];",
     "Push :: Execution Error - Variable Index [-67108,-27648] out of range [1,-1] - -6.a", "Array index >= 32000"},
    {"infinite_index_written", "a[0] = 1; i = power(10, 400); a[i] = 2;",
     "Pop :: Execution Error - Variable Index [-67108,-27648] out of range [1,-1] - -6.a", "Array index >= 32000"},
    {"nan_index_read", "a[0] = 1; i = power(10, 400); j = i - i; b = a[j];",
     "Push :: Execution Error - Variable Index [-67108,-27648] out of range [1,-1]", "Negative array index"},
    {"text_written_to_a_local_at_an_infinite_index", "var a, i; a[0] = 1; i = -power(10, 400); a[i] = \"t\";",
     "Pop :: Execution Error - Variable Index [-67108,-27648] out of range [1,-1] - -7.a", "Negative array index"},
    {"global_index_beyond_32_bits", "global.g[0] = 1; i = -5000000000; global.g[i] = 2;",
     "Pop :: Execution Error - Variable Index [-67108,-27648] out of range [1,-1] - -5.g", "Negative array index"},
    {"index_beyond_32_bits_of_a_variable_never_set", "i = 5000000000; b = never[i];",
     "Push :: Execution Error - Variable Index [-67108,-27648] out of range [0,-1]", "Array index >= 32000"},
    {"repeat_count_string", "repeat (\"s\") {}", "DoConv :: Execution Error", "Repeat count must be a number"},
    // A text repeated by a huge count ends in an error at once instead of
    // building gigabytes (or, for an empty text, looping without end).
    {"text_repeated_too_often", "a = \"x\"; n = 2000000000; b = n * a;",
     "DoMul :: Execution Error - the repeated text would be too long", "The repeated text would be too long."},
    {"long_text_repeated_too_often", "a = \"abcdefgh\"; n = 40000000; b = n * a;",
     "DoMul :: Execution Error - the repeated text would be too long", "The repeated text would be too long."},
};

class RunErrorTest : public ScriptRunTest, public ::testing::WithParamInterface<RunErrorCase> {};

TEST_P(RunErrorTest, ReportsItsTextThroughEachInterpreter) {
    const RunErrorCase& error = GetParam();
    if (error.bytecodeMessage != nullptr) {
        const ScriptRun run = Run(Interpreter::kBytecode, error.text);
        ASSERT_TRUE(run.compiled) << run.error;
        EXPECT_EQ(run.exits, 1) << "a bytecode error is fatal";
        EXPECT_NE(run.error.find(error.bytecodeMessage), std::string::npos) << run.error;
    }
    if (error.treeMessage != nullptr) {
        const ScriptRun run = Run(Interpreter::kTree, error.text);
        ASSERT_TRUE(run.compiled) << run.error;
        EXPECT_FALSE(run.ran);
        EXPECT_EQ(run.exits, 0);
        EXPECT_NE(run.error.find(error.treeMessage), std::string::npos) << run.error;
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, RunErrorTest, ::testing::ValuesIn(kRunErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// Repeats within the bound still give their text; an empty text repeated by
// any count is the empty text, without a pass per count.
class TextRepeatTest : public ScriptRunTest, public ::testing::WithParamInterface<Interpreter> {};

TEST_P(TextRepeatTest, RepeatsWithinTheBoundAndEmptyTextsAtOnce) {
    const ScriptRun run = Run(GetParam(),
                              "a = \"ab\"; n = 100000; e = \"\"; m = 2000000000;"
                              "show_debug_message(string_length(n * a)); show_debug_message(string_length(m * e));"
                              "return string_copy(3 * a, 1, 6);");
    EXPECT_EQ(run.exits, 0) << run.error;
    EXPECT_EQ(run.output, "200000\n0\nababab\n") << run.error;
}

INSTANTIATE_TEST_SUITE_P(BothInterpreters, TextRepeatTest, ::testing::Values(Interpreter::kBytecode, Interpreter::kTree),
                         [](const auto& info) { return std::string(InterpreterName(info.param)); });

// A run stopped by an error leaves texts and values on its stack, in the
// frames of the scripts it was inside and in their argument slots: all of it
// is released when the run ends. The same failing run repeated leaves the
// memory manager's count of live blocks as it was.
struct StoppedRunCase {
    const char* name;
    const char* text;
};

const StoppedRunCase kStoppedRuns[] = {
    {"text_values_below_the_failing_operation", "var t; t = \"held text\"; b = t + (t + (t - 1));"},
    {"constant_text_below_the_failing_operation", "var t, u; t = \"held\"; u = 1; b = \"constant\" + (t - u);"},
    {"texts_in_the_callers_of_a_failing_script",
     "var s; s = \"caller's\"; return s + outer(\"first argument\", s, 3);"},
    {"argument_slots_of_the_callers", "return outer(argument0, argument1, 1);"},
    {"inside_a_with_statement", "with (all) { var t; t = \"in with\"; b = t + (t - 1); }"},
    {"array_below_the_failing_operation", "var a, t; a[2] = \"cell\"; t = \"x\"; b = a + (t + (t - 1));"},
    {"recursion_too_deep_with_a_text_in_every_frame", "return deep(0);"},
    {"call_of_a_missing_script", "var t, n; t = \"held\"; n = 999; b = t + (t + script_execute(n, t));"},
};

class StoppedRunReleaseTest : public ScriptRunTest, public ::testing::WithParamInterface<StoppedRunCase> {};

TEST_P(StoppedRunReleaseTest, ReleasesEverythingTheStackHeld) {
    AddScript("inner", "var t; t = argument0 + \" inner\"; return t + (t - argument2);");
    AddScript("outer", "var k; k = argument1 + \" outer\"; return k + inner(argument0, k, argument2);");
    AddScript("deep", "var t; t = \"frame\"; return t + deep(argument0 + 1);");
    const auto runOnce = [this] {
        const ScriptRun run =
            Run(Interpreter::kBytecode, GetParam().text, {StringValue("main's first"), StringValue("main's second")});
        EXPECT_EQ(run.exits, 1) << "the program must fail: " << run.output;
        EXPECT_FALSE(run.error.empty());
    };
    runOnce();  // tables and interned texts are made by the first run
    const int64_t liveBefore = MemoryManager_LiveBlocks();
    for (int i = 0; i < 3; ++i) runOnce();
    EXPECT_EQ(MemoryManager_LiveBlocks(), liveBefore);
}

INSTANTIATE_TEST_SUITE_P(Programs, StoppedRunReleaseTest, ::testing::ValuesIn(kStoppedRuns),
                         [](const auto& info) { return std::string(info.param.name); });

class RecursionTest : public ScriptRunTest {};

TEST_F(RecursionTest, DeepBytecodeRecursionGrowsTheValueStack) {
    AddScript("down", "if (argument0 <= 0) return 0; return down(argument0 - 1) + 1;");
    const ScriptRun run = Run(Interpreter::kBytecode, "return down(5000);");
    EXPECT_EQ(run.exits, 0) << run.error;
    EXPECT_EQ(run.output, "5000\n");
}

TEST_F(RecursionTest, ModerateTreeRecursionRuns) {
    AddScript("down", "if (argument0 <= 0) return 0; return down(argument0 - 1) + 1;");
    const ScriptRun run = Run(Interpreter::kTree, "return down(200);");
    EXPECT_EQ(run.output, "200\n") << run.error;
}

TEST_F(RecursionTest, EndlessRecursionEndsInAnErrorNotACrash) {
    AddScript("forever", "return forever(argument0 + 1);");
    ScriptRun run = Run(Interpreter::kBytecode, "return forever(0);");
    EXPECT_EQ(run.exits, 1);
    EXPECT_NE(run.error.find("Stack overflow..."), std::string::npos) << run.error;
    run = Run(Interpreter::kTree, "return forever(0);");
    EXPECT_FALSE(run.ran);
    EXPECT_NE(run.error.find("Stack overflow..."), std::string::npos) << run.error;
}

}  // namespace

namespace {

class ErrorReportTest : public ScriptRunTest {};

TEST_F(ErrorReportTest, ABytecodeErrorNamesItsCodeAndTheCallStack) {
    AddScript("inner", "return argument0 / 0.0000000000001;");
    AddScript("middle", "return inner(argument0);");
    const ScriptRun run = Run(Interpreter::kBytecode, "return middle(1);");
    EXPECT_EQ(run.exits, 1);
    EXPECT_NE(run.error.find("DoDiv :: Divide by zero\nat Script.inner\n"), std::string::npos) << run.error;
    EXPECT_NE(run.error.find("stack frame is\nScript.inner (line -1)\nScript.middle\nScript.main\n"),
              std::string::npos)
        << run.error;
}

TEST_F(ErrorReportTest, AnErrorInACalledScriptGivesBackTheListsOfItsLocals) {
    AddScript("deeper", "var t; t = \"held\"; return argument0 / 0.0000000000001;");
    AddScript("keeps", "var k; k = argument0; return deeper(k);");
    const int32_t before = g_VMLocalsPool.depth;
    for (int i = 0; i < 3; ++i) {
        const ScriptRun run = Run(Interpreter::kBytecode, "return keeps(1);");
        EXPECT_EQ(run.exits, 1);
        EXPECT_EQ(g_VMLocalsPool.depth, before);
    }
    // The lists are emptied too: the text of the abandoned local is not kept.
    for (int32_t i = before; i < g_VMLocalsPool.count; ++i) EXPECT_EQ(g_VMLocalsPool.frames[i]->list.Count(), 0) << i;
}

// A called script's fast instructions keep the locals they make aside from its
// list until other code looks there: the error report finds them all.
TEST_F(ErrorReportTest, AnErrorInACalledScriptDumpsTheLocalsItsFastInstructionsMade) {
    AddScript("counts", "var c, d; c = argument0; d = c * 2; return d - \"s\";");
    BasicCapturingConsole<std::string> errors(g_ErrorConsole);
    const ScriptRun run = Run(Interpreter::kBytecode, "return counts(3);", {}, /*showDialogs=*/true);
    EXPECT_EQ(run.exits, 1);
    EXPECT_TRUE(std::regex_search(errors.text, std::regex("Local Variables : \n(.*\n)*c\\(\\d+\\) = 3\n")))
        << errors.text;
    EXPECT_TRUE(std::regex_search(errors.text, std::regex("Local Variables : \n(.*\n)*d\\(\\d+\\) = 6\n")))
        << errors.text;
}

// Built-ins are called without moving those locals first: the report of a
// built-in's error moves them, and the code goes on with them where they are.
TEST_F(ErrorReportTest, ABuiltinsReportDumpsTheLocalsOfTheCallingScriptThatGoesOnWithThem) {
    AddScript("counts", "var c, d; c = argument0; d = c * 2; sqrt(0 - d); c += 1; return c + d;");
    BasicCapturingConsole<std::string> errors(g_ErrorConsole);
    const ScriptRun run = Run(Interpreter::kBytecode, "return counts(3);", {}, /*showDialogs=*/true);
    EXPECT_TRUE(run.ran) << run.error;
    EXPECT_EQ(run.output, "10\n");
    EXPECT_NE(errors.text.find("Cannot apply sqrt to negative number."), std::string::npos) << errors.text;
    EXPECT_TRUE(std::regex_search(errors.text, std::regex("Local Variables : \n(.*\n)*c\\(\\d+\\) = 3\n")))
        << errors.text;
    EXPECT_TRUE(std::regex_search(errors.text, std::regex("Local Variables : \n(.*\n)*d\\(\\d+\\) = 6\n")))
        << errors.text;
}

TEST_F(ErrorReportTest, DumpsLocalAndSelfVariablesWhenDialogsAreOn) {
    BasicCapturingConsole<std::string> errors(g_ErrorConsole);
    const ScriptRun run = Run(Interpreter::kBytecode, "var v; v = 3; w = \"self's\"; v = v - \"s\";",
                              {}, /*showDialogs=*/true);
    EXPECT_EQ(run.exits, 1);
    EXPECT_NE(errors.text.find("Local Variables : \nv(100000) = 3\n"), std::string::npos) << errors.text;
    EXPECT_NE(errors.text.find("Self Variables : \nw(100001) = \"self's\"\n"), std::string::npos) << errors.text;
}

}  // namespace

namespace {

// Bytecode from outside (a game container) may be malformed: the interpreter
// stops it with an error instead of reading outside its stack or code.
class MalformedBytecodeTest : public ScriptRunTest {
protected:
    std::string RunWords(std::vector<uint32_t> words) {
        g_ScriptExits = 0;
        Code_Error_ResetState();
        std::vector<uint8_t> bytes;
        for (uint32_t word : words)
            for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(word >> (8 * b)));
        VMBuffer code(static_cast<int32_t>(bytes.size()), bytes.data(), false);
        CTaggedValue result = TaggedValue_Undefined();
        VM_ExecuteCode("malformed", m_self, m_self, &code, &result, nullptr, nullptr);
        TaggedValue_Release(&result);
        EXPECT_EQ(g_ScriptExits, 1);
        return Code_Error_LastText() != nullptr ? Code_Error_LastText() : "";
    }
};

TEST_F(MalformedBytecodeTest, PoppingAnEmptyStackStops) {
    EXPECT_NE(RunWords({0x9F050000u, 0x9F050000u}).find("Stack underflow in malformed"), std::string::npos);
}

TEST_F(MalformedBytecodeTest, BranchingBeforeTheCodeStops) {
    EXPECT_NE(RunWords({0xB7FFFFF0u}).find("Branch outside the code of malformed"), std::string::npos);
}

TEST_F(MalformedBytecodeTest, ACallWithMoreArgumentsThanValuesStops) {
    EXPECT_NE(RunWords({0xDA020005u, 0u}).find("more arguments than values"), std::string::npos);
}

TEST_F(MalformedBytecodeTest, AnUnknownOpcodeStops) {
    EXPECT_NE(RunWords({0x01000000u}).find("Unknown instruction 01"), std::string::npos);
}

TEST_F(MalformedBytecodeTest, AnOperandCutByTheEndStops) {
    EXPECT_NE(RunWords({0xC0000000u}).find("operand beyond the end"), std::string::npos);
}

}  // namespace
