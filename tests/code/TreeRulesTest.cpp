// The tree interpreter's own rules beside the bytecode's: repeat counts
// rounded to even, exact equality, truth from 0.5 on for loops and operators
// but above 0.5 for "if", rounded bitwise operands, and a unit whose result is
// the value its last statement left.
#include "code/ScriptTestSupport.h"

namespace {

struct RuleCase {
    const char* label;
    const char* program;
    const char* bytecode;  // what each interpreter prints
    const char* tree;
};

const RuleCase kCases[] = {
    {"repeat 2.5", "n = 0; repeat (2.5) n += 1; return n;", "2\n", "2\n"},
    {"repeat 3.5", "n = 0; repeat (3.5) n += 1; return n;", "3\n", "4\n"},
    {"repeat -0.5", "n = 0; repeat (-0.5) n += 1; return n;", "0\n", "0\n"},
    // Values in variables: constants would be folded by the compiler.
    {"exact equality", "a = 1 / 10; b = 2 / 10; return a + b == 3 / 10;", "1\n", "0\n"},
    // A literal's fraction adds digit times tenth, hundredth...: 0.3 is 3 * 0.1,
    // the double 0.1 + 0.2 also gives, and one step above the nearest to 3 / 10.
    {"tenths as literals", "a = 0.1; b = 0.2; c = 0.3; return a + b == c;", "1\n", "1\n"},
    {"a literal against a quotient", "c = 0.3; d = 3 / 10; return c == d;", "1\n", "0\n"},
    {"a literal against three tenths", "c = 0.3; d = 0.1 * 3; return c == d;", "1\n", "1\n"},
    {"folded literals", "return 0.1 + 0.2 == 0.3;", "1\n", "1\n"},
    {"not a half", "h = 0.5; return not h;", "1\n", "0\n"},
    {"not just below a half", "h = 0.49; return not h;", "1\n", "1\n"},
    {"bitwise or rounds", "v = 3.5; return v | 0;", "3\n", "4\n"},
    {"bitwise or ties to even", "v = 2.5; return v | 0;", "2\n", "2\n"},
    {"if takes more than a half", "n = 0; if (0.5) n = 1; else n = 2; return n;", "2\n", "2\n"},
    {"while runs from a half", "n = 0; c = 0.5; while (c) { n += 1; c = 0; } return n;", "0\n", "1\n"},
    {"the last statement's value", "a = argument0 + 1;", "", "5\n"},
    {"no return, no result in bytecode", "a = 5;", "", "5\n"},
    {"a script without return", "return noreturn(1) + 1;", "1\n", "2\n"},
    {"a loop stepping by tenths", "var i, n; n = 0; for (i = 0; i < 1; i += 0.1) n += 1; return n;", "10\n",
     "11\n"},
    {"a call's result", "string_upper(\"ab\");", "", "AB\n"},
    // Array indices and variable targets: truncated, or rounded to even.
    {"index 0.5 rounds to even", "a[0] = 10; a[1] = 11; i = 0.5; return a[i];", "10\n", "10\n"},
    {"index 2.5 rounds to even", "a[2] = 12; a[3] = 13; i = 2.5; return a[i];", "12\n", "12\n"},
    {"index 2.6 rounds up", "a[2] = 12; a[3] = 13; i = 2.6; return a[i];", "12\n", "13\n"},
    {"index -0.4 rounds to 0", "a[0] = 10; i = -0.4; return a[i];", "10\n", "10\n"},
    {"second index rounds", "a[1, 2] = 5; a[1, 3] = 6; i = 1.4; j = 2.5; k = 2.6; return a[i, j] * 10 + a[i, k];",
     "55\n", "56\n"},
    {"local indices round", "var a, i, j, k; a[1, 2] = 5; a[1, 3] = 6; i = 1.4; j = 2.5; k = 2.6;"
                            "return a[i, j] * 10 + a[i, k];",
     "55\n", "56\n"},
    {"target 100000.5 rounds to even", "x = 7; t = 100000.5; return t.x;", "7\n", "7\n"},
};

class TreeRulesTest : public ScriptRunTest {
protected:
    void SetUp() override {
        ScriptRunTest::SetUp();
        AddScript("noreturn", "a = argument0;");
    }
};

TEST_F(TreeRulesTest, EachInterpreterKeepsItsOwnRules) {
    for (const RuleCase& c : kCases) {
        for (Interpreter interpreter : {Interpreter::kBytecode, Interpreter::kTree}) {
            const ScriptRun run = Run(interpreter, c.program, {TaggedValue_Real(4)});
            EXPECT_TRUE(run.ran) << c.label << " (" << InterpreterName(interpreter) << "): " << run.error;
            EXPECT_EQ(run.output, interpreter == Interpreter::kBytecode ? c.bytecode : c.tree)
                << c.label << " (" << InterpreterName(interpreter) << ")";
        }
    }
}

}  // namespace
