// The differences between the two interpreters that a program can see, one row
// each as the table of intended differences in docs/design.md lists them: what
// the bytecode gives and what the tree gives, a printed result or an error.
#include "code/ScriptTestSupport.h"
#include "code/VariableOptions.h"

#include <string>

namespace {

// What one interpreter gives: the printed lines and result, or (when `error`
// is set) a failed run whose error text holds it.
struct Outcome {
    const char* output;
    const char* error;
};

Outcome Prints(const char* output) { return {output, nullptr}; }
Outcome Fails(const char* error) { return {"", error}; }

struct DifferenceCase {
    const char* name;
    const char* program;
    Outcome bytecode;
    Outcome tree;
};

const DifferenceCase kDifferences[] = {
    {"case_label_of_another_kind", "switch (1) { case \"1\": return \"match\"; } return \"none\";",
     Fails("DoSet :: Invalid comparison type"), Prints("none\n")},
    {"compound_assignment_to_an_indexed_target", "global.calls = 0; a[0] = 1; a[counted()] += 1; return global.calls;",
     Prints("2\n"), Prints("1\n")},
    {"compound_assignment_whose_call_changes_the_target", "x = 1; x += change(); return x;", Prints("2\n"),
     Prints("11\n")},
    {"null_text_against_an_empty_case",
     "switch (string_repeat(\"a\", 0)) { case \"\": return \"match\"; } return \"none\";", Prints("match\n"),
     Prints("none\n")},
    {"order_of_a_calls_arguments", "return max(traced(3), traced(4));", Prints("4\n3\n4\n"), Prints("3\n4\n4\n")},
    {"arrays_compared", "a[0] = 1; b = a; return a == b;", Fails("illegal array use"), Prints("1\n")},
    {"index_of_32000", "a[0] = 1; i = 32000; a[i] = 5; return a[1, 0];", Prints("5\n"), Fails("Array index >= 32000")},
    {"column_of_a_pair_reaching_into_the_row_beside",
     "a[0, 31999] = 4; a[1, 0] = 6; i = -1; j = 32000; return string(a[1, i]) + string(a[0, j]);", Prints("46\n"),
     Fails("Negative array index")},
    {"negative_index_written_to_an_instance_variable", "a[0] = 1; i = -1; a[i] = 5; return a[0];", Prints("1\n"),
     Fails("Negative array index")},
    {"negative_index_written_to_a_global", "global.g[0] = 1; i = -1; global.g[i] = 5; return global.g[0];",
     Fails("Pop :: Execution Error - Variable Index [0,-1] out of range [1,1] - -5.g"), Fails("Negative array index")},
    // A pair with a NaN row names no cell in either (the bytecode's 32-bit index
    // arithmetic keeps the no-index mark the row converts to, where wrapping
    // gave row 0): only the error texts differ.
    {"nan_row_of_an_index_pair", "a[0] = 10; a[1] = 11; i = power(10, 400); j = i - i; return a[j, 1];",
     Fails("Push :: Execution Error - Variable Index [-67108,-27648] out of range [1,-1] - -6.a"),
     Fails("Negative array index")},
    {"fractional_index_truncated_or_rounded", "a[0] = 10; a[1] = 11; a[2] = 12; i = 1.5; return a[i];",
     Prints("11\n"), Prints("12\n")},
    {"index_just_below_zero", "a[0] = 10; i = -0.7; return a[i];", Prints("10\n"), Fails("Negative array index")},
    {"fractional_instance_target", "x = 7; t = 100000.6; return t.x;", Prints("7\n"), Fails("Unknown variable x")},
    {"text_as_an_if_condition", "s = \"abc\"; if (s) return 1; return 0;", Prints("0\n"), Fails("Expression expected")},
    {"text_as_a_while_condition", "s = \"abc\"; n = 0; while (s) { n += 1; break; } return n;", Prints("0\n"),
     Fails("bool expression expected")},
    {"text_repeated_by_a_fractional_count", "n = 2.7; s = \"ab\"; return n * s;", Prints("abab\n"),
     Prints("ababab\n")},
    // Folding keeps the tree's rules, so the literal gives the tree's result in both.
    {"folded_text_repeated_by_a_fractional_count", "return 2.7 * \"ab\";", Prints("ababab\n"), Prints("ababab\n")},
    {"undefined_equal_to_a_number", "var u; u = undefined; return u == 0;", Prints("0\n"),
     Fails("Cannot compare arguments.")},
    {"undefined_unequal_to_a_number", "var u; u = undefined; return u != 0;", Prints("1\n"),
     Fails("Cannot compare arguments.")},
    {"divisor_below_the_limit", "a = 1; b = 0.00000000001; return a / b;", Fails("DoDiv :: Divide by zero"),
     Prints("100000000000.00\n")},
    {"error_texts", "a = \"s\"; b = a - 1;", Fails("DoSub :: Execution Engine - Cannot operate on string type"),
     Fails("Wrong type of arguments to -.")},
    {"break_outside_any_loop", "show_debug_message(\"x\"); break; show_debug_message(\"y\");", Prints("x\ny\n"),
     Prints("x\n")},
    {"continue_outside_any_loop", "show_debug_message(\"x\"); continue; show_debug_message(\"y\");", Prints("x\ny\n"),
     Prints("x\n")},
};

class InterpreterDifferencesTest : public ScriptRunTest, public ::testing::WithParamInterface<DifferenceCase> {
protected:
    void SetUp() override {
        ScriptRunTest::SetUp();
        AddScript("counted", "global.calls += 1; return 0;");
        AddScript("change", "x = 10; return 1;");
        AddScript("traced", "show_debug_message(argument0); return argument0;");
    }

    void Expect(Interpreter interpreter, const Outcome& outcome) {
        const ScriptRun run = Run(interpreter, GetParam().program);
        SCOPED_TRACE(InterpreterName(interpreter));
        ASSERT_TRUE(run.compiled) << run.error;
        if (outcome.error == nullptr) {
            EXPECT_TRUE(run.ran) << run.error;
            EXPECT_EQ(run.exits, 0) << run.error;
            EXPECT_EQ(run.output, outcome.output);
            return;
        }
        const bool failed = interpreter == Interpreter::kBytecode ? run.exits == 1 : !run.ran;
        EXPECT_TRUE(failed) << run.output;
        EXPECT_NE(run.error.find(outcome.error), std::string::npos) << run.error;
    }
};

TEST_P(InterpreterDifferencesTest, EachInterpreterGivesItsOwnResult) {
    Expect(Interpreter::kBytecode, GetParam().bytecode);
    Expect(Interpreter::kTree, GetParam().tree);
}

INSTANTIATE_TEST_SUITE_P(Rows, InterpreterDifferencesTest, ::testing::ValuesIn(kDifferences),
                         [](const auto& info) { return std::string(info.param.name); });

// Under the option that makes unset variables errors, a read that fails (a
// variable never set, a cell outside an array) is an error in the bytecode and
// gives 0 in the tree.
const DifferenceCase kWithUnsetVariablesAsErrors[] = {
    {"variable_never_set", "return never + 1;", Fails("Push :: Execution Error - Variable Get -6.never"),
     Prints("1\n")},
    {"cell_outside_an_array", "a[0] = 7; b = a[5]; return b + a[0];",
     Fails("Push :: Execution Error - Variable Index [0,5] out of range [1,1]"), Prints("7\n")},
};

class UnsetVariablesAsErrorsTest : public InterpreterDifferencesTest {
protected:
    void SetUp() override {
        InterpreterDifferencesTest::SetUp();
        g_UnsetVariablesAreErrors = true;
    }
    void TearDown() override {
        g_UnsetVariablesAreErrors = false;
        InterpreterDifferencesTest::TearDown();
    }
};

TEST_P(UnsetVariablesAsErrorsTest, EachInterpreterGivesItsOwnResult) {
    Expect(Interpreter::kBytecode, GetParam().bytecode);
    Expect(Interpreter::kTree, GetParam().tree);
}

INSTANTIATE_TEST_SUITE_P(Rows, UnsetVariablesAsErrorsTest, ::testing::ValuesIn(kWithUnsetVariablesAsErrors),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
