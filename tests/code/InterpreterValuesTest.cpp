// Values both interpreters agree on, run through trv2-script with each: mod
// and div beyond 32 bits (folded and at run time), unary minus and ~ on a
// comparison, the truth of a negative whole number, and integer results that
// go on into further arithmetic without wrapping.
#include "code/ScriptCommandRun.h"
#include "support/TempFolder.h"

#include "gtest/gtest.h"

#include <ostream>
#include <string>

namespace {

struct ValueCase {
    const char* name;
    const char* program;
    const char* output;  // what both interpreters print
};

// Operands in variables are not folded by the compiler; constants are.
const ValueCase kCases[] = {
    {"mod_beyond_32_bits_folded", "return 12884901893 mod 4;", "1\n"},
    {"mod_beyond_32_bits", "a = 12884901893; return a mod 4;", "1\n"},
    {"mod_beyond_32_bits_negative", "a = -12884901893; return a mod 4;", "-1\n"},
    {"mod_by_a_large_divisor", "a = 25769803781; b = 12884901888; return a mod b;", "5\n"},
    {"div_beyond_32_bits_folded", "return 12884901893 div 4;", "3221225473\n"},
    {"div_beyond_32_bits", "a = 12884901893; return a div 4;", "3221225473\n"},
    {"div_beyond_32_bits_negative", "a = -12884901893; b = 4; return a div b;", "-3221225473\n"},
    {"minus_a_comparison", "a = 1; b = 2; return -(a < b);", "-1\n"},
    {"minus_a_false_comparison", "a = 1; b = 2; return -(a > b) + 5;", "5\n"},
    {"complement_of_a_true_comparison", "a = 1; b = 2; return ~(a < b);", "-2\n"},
    {"complement_of_a_false_comparison", "a = 1; b = 2; return ~(a > b);", "-1\n"},
    {"negative_constant_is_false", "n = 0; if (-1) n = 1; return n;", "0\n"},
    {"negative_complement_is_false", "a = 5; n = 0; if (~a) n = 1; return n;", "0\n"},
    {"negative_shift_is_false", "a = 1; n = 0; if (a << 31) n = 1; return n;", "0\n"},
    {"negative_and_is_false", "a = -4; b = -2; n = 0; if (a & b) n = 1; return n;", "0\n"},
    {"positive_and_is_true", "a = 6; b = 3; n = 0; if (a & b) n = 1; return n;", "1\n"},
    {"negative_loop_condition_is_false", "a = 0; n = 0; while (~a) { n += 1; break; } return n;", "0\n"},
    {"not_of_a_negative_whole_number", "a = 0; return !(~a);", "1\n"},
    {"negative_operand_of_and", "a = 0; b = 1; return (~a) && (b | 0);", "0\n"},
    {"comparison_plus_largest_int", "a = 1; b = 2; return (a < b) + 2147483647;", "2147483648\n"},
    {"comparison_minus_below_smallest_int", "a = 1; b = 2; return (a < b) - 2147483647 - 3;", "-2147483649\n"},
    {"comparison_times_twice", "a = 1; b = 2; return (a < b) * 2147483647 * 4;", "8589934588\n"},
    {"minus_the_smallest_int", "a = 1; return -(a << 31);", "2147483648\n"},
    {"smallest_int_div_minus_one", "a = 1; return (a << 31) div -1;", "2147483648\n"},
    {"bits_times_bits", "a = 65535; return (a | 0) * (a | 0);", "4294836225\n"},
    {"a_long_constant_plus_a_real", "a = 1; b = 2; return 3000000000 + (a < b) / 2;", "3000000000.50\n"},
    {"bitwise_operand_beyond_32_bits", "a = 6; return a & 12884901893;", "0\n"},
    // A built-in reads its arguments where they lie on the stack, or from a
    // copy where whole-number indices below them leave them unaligned; texts
    // among them are released either way.
    {"builtin_arguments_on_and_off_alignment",
     "var a; a[1, string_length(string_repeat(\"ab\", 2))] = 5; "
     "a[string_length(string_repeat(\"abc\", 1)), string_length(string_repeat(\"ab\", 3))] = 7; "
     "return string(a[1, 4]) + \" \" + string(a[3, 6]) + \" \" + string_repeat(\"x\", 3);",
     "5 7 xxx\n"},
    {"repeat_count_beyond_32_bits", "n = 0; repeat (4294967297) { n += 1; if (n > 3) break; } return n;", "0\n"},
    {"beyond_64_bits", "a = 1; b = 2; return ((a < b) + 3000000000) * 4000000000;",
     "12000000004000000000.00\n"},
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.program; }

class InterpreterValuesTest : public ::testing::TestWithParam<ValueCase> {
protected:
    TempFolder folder{"interpreter-values"};
};

TEST_P(InterpreterValuesTest, BothInterpretersGiveTheValue) {
    const ValueCase& c = GetParam();
    const std::string path = folder.Write(std::string(c.name) + ".txt", std::string(c.program));
    for (ScriptMode mode : {ScriptMode::kBytecode, ScriptMode::kTree}) {
        const ScriptCommandResult run = RunScriptCommand(mode, path);
        EXPECT_EQ(run.status, 0) << ScriptModeName(mode);
        EXPECT_EQ(run.output, c.output) << ScriptModeName(mode) << ": " << c.program;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, InterpreterValuesTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
