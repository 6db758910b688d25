// Compile errors: every parser message from a program that triggers it, the
// tokenizer's and resolver's messages, folding errors, and the limits that turn
// deep nesting into a compile error.
#include "code/ScriptTestSupport.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

struct ErrorCase {
    // Becomes the last part of the test's name, so it has to be unique and may hold only letters,
    // digits and underscores.
    const char* name;
    const char* text;
    const char* message;
    int column;  // 1-based, as the error text shows it
};

// The column is that of the symbol at which the compiler gives up, not of the cause. In "{a = 1} b
// = 2" it is the b at 9. When the text runs out it is one past the end: "if (a)" has 6 characters
// and reports 7. An argument count is checked at the closing bracket, so "a = abs(1, 2);" reports
// 13, while a folding error points at the right operand, as the 0 at 9 in "a = 1 / 0;".
const ErrorCase kErrors[] = {
    // The parser's seventeen messages.
    {"program_ends_early", "{a = 1} b = 2", "Program ends before end of the code.", 9},
    {"unexpected_end", "if (a)", "Unexpected end of code reached.", 7},
    {"block_not_closed", "a = 1; { b = 2", "Symbol  } expected.", 15},
    {"switch_without_brace", "switch (a) b = 1", "Symbol {  expected.", 12},
    {"for_without_paren", "for i = 0", "Symbol ( expected.", 5},
    {"for_not_closed", "for (i = 0; i < 3; i += 1 a = 1", "Symbol ) expected.", 27},
    {"case_without_colon", "switch (a) { case 1 b = 2; }", "Symbol : expected.", 21},
    {"call_separator", "a = string(1 2)", "Symbol , or ) expected.", 14},
    {"index_separator", "a[1 2] = 3", "Symbol , or ] expected.", 5},
    {"index_not_closed", "a = b[1", "Symbol ] expected.", 8},
    {"do_without_until", "do a = 1; b = 2", "Keyword until expected.", 11},
    {"not_a_variable", "5 = 3", "Variable name expected.", 3},
    {"no_assignment_operator", "a b", "Assignment operator expected.", 3},
    {"redeclare_builtin", "var x;", "Cannot redeclare a builtin variable.", 5},
    {"unexpected_symbol_in_expression", "a += ", "Unexpected symbol in expression.", 6},
    {"wrong_argument_count", "a = abs(1, 2);", "Wrong number of arguments to function or script.", 13},
    {"three_dimensions", "v[1, 2, 3] = 0;", "Only 1- and 2-dimensional arrays are supported.", 12},
    // Other phases.
    {"unexpected_symbol", "a = 1 ? 2", "Unexpected symbol.", 7},
    {"unknown_function", "a = nosuch(1);", "Unknown function or script: nosuch", 5},
    {"division_by_zero_constant", "a = 1 / 0;", "Division by 0.", 9},
    {"modulo_by_zero_constant", "a = 5 mod 0;", "Modulo by 0.", 11},
    {"string_minus_constant", "a = \"s\" - 1;", "Wrong type of arguments to -.", 11},
    {"string_instance", "\"s\".k = 1;", "Left hand side must be a real value.", 2},
    {"seventeen_arguments", "a = max(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17);",
     "Wrong number of arguments to function or script.", 50},
};

class CompileErrorTest : public ScriptRunTest, public ::testing::WithParamInterface<ErrorCase> {};

// Uses one interpreter only, because the run never gets past compiling.
TEST_P(CompileErrorTest, ReportsItsMessageAtItsPlace) {
    const ErrorCase& error = GetParam();
    const ScriptRun run = Run(Interpreter::kBytecode, error.text);
    EXPECT_FALSE(run.compiled);
    EXPECT_NE(run.error.find(error.message), std::string::npos) << run.error;
    // The colon after the number is part of the search, so an expected column of 1 would not be
    // satisfied by 12.
    const std::string place = "at position " + std::to_string(error.column) + ": ";
    EXPECT_NE(run.error.find(place), std::string::npos) << run.error;
}

INSTANTIATE_TEST_SUITE_P(Messages, CompileErrorTest, ::testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// These tests take no parameter, so they need a fixture without the parameter interface.
class CompileLimitTest : public ScriptRunTest {};

// Expressions and statements nest along different paths, so each is driven 5000 levels deep.
// Recursion without a limit could exhaust the native stack and end the whole test program instead
// of giving an error.
TEST_F(CompileLimitTest, DeepNestingIsACompileErrorNotACrash) {
    const std::string parens = "a = " + std::string(5000, '(') + "1" + std::string(5000, ')') + ";";
    ScriptRun run = Run(Interpreter::kBytecode, parens);
    EXPECT_FALSE(run.compiled);
    EXPECT_NE(run.error.find("Code is nested too deeply."), std::string::npos) << run.error;
    std::string blocks;
    // Each if takes the next one as its body, so the statements nest without any braces.
    for (int i = 0; i < 5000; ++i) blocks += "if (1) ";
    blocks += "a = 1;";
    run = Run(Interpreter::kTree, blocks);
    EXPECT_FALSE(run.compiled);
    EXPECT_NE(run.error.find("Code is nested too deeply."), std::string::npos) << run.error;
}

// The counterpart to the test above: the depth limit must leave room for 200 levels. The brackets
// reduce to 1, and adding 1 gives 2.
TEST_F(CompileLimitTest, ModerateNestingCompilesAndRuns) {
    const std::string text = "return " + std::string(200, '(') + "1" + std::string(200, ')') + " + 1;";
    for (Interpreter interpreter : {Interpreter::kBytecode, Interpreter::kTree}) {
        const ScriptRun run = Run(interpreter, text);
        EXPECT_EQ(run.output, "2\n") << InterpreterName(interpreter) << run.error;
    }
}

// The word is 2000 characters long and there are 12001 locals, so a fixed word buffer or a small
// table of locals would show up here. Reading the first and the last local together gives 5 + 2 =
// 7, which goes wrong if either is cut short or shares a slot.
TEST_F(CompileLimitTest, LongWordsAndManyLocalsAreReadWhole) {
    const std::string longName(2000, 'q');
    std::string text = "var " + longName + "; " + longName + " = 5;";
    std::string sum = "return " + longName;
    for (int i = 0; i < 12000; ++i) {
        text += " var v" + std::to_string(i) + ";";
    }
    text += " v11999 = 2; " + sum + " + v11999;";
    for (Interpreter interpreter : {Interpreter::kBytecode, Interpreter::kTree}) {
        const ScriptRun run = Run(interpreter, text);
        EXPECT_EQ(run.output, "7\n") << InterpreterName(interpreter) << run.error;
    }
}

// Each call keeps fifteen arguments on the stack while the sixteenth nests:
// far more pending values than a fixed type stack of 1,024 entries holds.
TEST_F(CompileLimitTest, DeepCallsNeedNoFixedTypeStack) {
    // At the innermost call 100 * 15 = 1500 arguments are pending. That call gives 16, and each
    // call around it compares 16 with 1 to 15, so 16 comes out at the top. Sixteen arguments is as
    // many as fit: the error table above has seventeen refused.
    std::string text = "return ";
    const int depth = 100;
    for (int i = 0; i < depth; ++i) text += "max(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,";
    text += "16" + std::string(depth, ')') + ";";
    for (Interpreter interpreter : {Interpreter::kBytecode, Interpreter::kTree}) {
        const ScriptRun run = Run(interpreter, text);
        EXPECT_EQ(run.output, "16\n") << InterpreterName(interpreter) << run.error;
    }
}

// Answers the number of arguments it was called with.
void CountArguments(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue*) {
    // Returning the count lets the test see how many arguments arrived at run time, not only that
    // the call compiled.
    TaggedValue_SetReal(&result, argc);
}

class OptionalArgumentsTest : public ScriptRunTest {};

TEST_F(OptionalArgumentsTest, AllOptionalRoutineCompilesUpToItsMaximumWhateverItsCount) {
    Code_Function_Register("up_to_four", &CountArguments, 2);
    // Widens a routine that is already registered, found by its name: any count from 0 to 4 now
    // compiles, although it was registered with 2. The second routine has the same registered
    // count without this step and still accepts only 2.
    Code_Function_AcceptOptionalArgs("up_to_four", 4);
    Code_Function_Register("exactly_two", &CountArguments, 2);
    struct Case {
        const char* call;
        bool compiles;
    };
    const Case cases[] = {
        {"up_to_four()", true},         {"up_to_four(1)", true},        {"up_to_four(1, 2)", true},
        {"up_to_four(1, 2, 3)", true},  {"up_to_four(1, 2, 3, 4)", true}, {"up_to_four(1, 2, 3, 4, 5)", false},
        {"exactly_two(1, 2)", true},    {"exactly_two(1, 2, 3, 4)", false}, {"exactly_two()", false},
    };
    for (Interpreter interpreter : {Interpreter::kBytecode, Interpreter::kTree}) {
        for (const Case& c : cases) {
            const std::string text = std::string("return ") + c.call + ";";
            const ScriptRun run = Run(interpreter, text);
            EXPECT_EQ(run.compiled, c.compiles) << c.call << " " << InterpreterName(interpreter);
            if (c.compiles) {
                // Works out the expected count from the call's text: the commas, plus one if there
                // is an argument at all. "up_to_four(1, 2, 3)" has 2 commas and gives 3;
                // "up_to_four()" gives 0. This relies on each non-empty list starting with 1 and
                // on no routine name containing that digit.
                const std::string given = std::to_string(std::count(c.call, c.call + std::strlen(c.call), ',') +
                                                         (std::strchr(c.call, '1') != nullptr ? 1 : 0));
                EXPECT_EQ(run.output, given + "\n") << c.call << run.error;
            } else {
                EXPECT_NE(run.error.find("Wrong number of arguments to function or script."), std::string::npos)
                    << c.call;
            }
        }
    }
    // Accepting optional arguments must not change the stored count, so code that asks the table
    // still gets 2 and not the maximum of 4.
    int32_t id = kNoCallableId;
    ASSERT_TRUE(Code_Function_Lookup("up_to_four", &id));
    EXPECT_EQ(Code_Function_ArgCount(id), 2) << "the table keeps the registered count";
}

}  // namespace
