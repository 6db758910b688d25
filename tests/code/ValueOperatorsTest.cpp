// The operators on values that folding and the tree interpreter use: results,
// messages, and the run-time rules that match the bytecode.
#include "code/Code.h"
#include "code/internal/CodeTokens.h"
#include "code/ErrorState.h"
#include "code/RuntimeError.h"
#include "code/internal/ValueOperators.h"
#include "core/TaggedValue.h"

#include "gtest/gtest.h"

#include <string>

namespace {

struct Operand {
    bool isString;
    double real;
    const char* text;
};
Operand R(double v) { return {false, v, nullptr}; }
Operand S(const char* t) { return {true, 0, t}; }

// The string is a copy made with VM_CopyString, not the literal itself, because operators
// overwrite the left value and the test releases both operands afterwards. Each result of this
// function therefore needs a TaggedValue_Release.
CTaggedValue Make(const Operand& o) {
    if (!o.isString) return TaggedValue_Real(o.real);
    CTaggedValue v{};
    v.kind = KIND_STRING;
    v.str = VM_CopyString(o.text);
    return v;
}

struct BinaryCase {
    const char* name;
    int32_t op;
    Operand left;
    Operand right;
    Operand expected;     // ignored when `message` is set
    const char* message;  // the failure's message
};

// Integer division truncates each operand and then the quotient: 7.9 and 2.9 become 7 and 2 and
// give 3, -7 by 2 gives -3, and a divisor of 0.5 becomes 0 and fails. Modulo keeps fractions, so
// 7.5 by 2 leaves 1.5. 12884901893 is 3 * 2^32 + 5: divided by 4 it gives 3221225473, which a
// signed 32-bit result could not hold, and a divisor of 2^32 would be 0 if cut to its low 32 bits.
// Shift counts wrap at 32, so 33 shifts by 1.
const BinaryCase kBinary[] = {
    {"repeat_3", kTokTimes, R(3), S("ab"), S("ababab"), nullptr},
    {"repeat_2_5_rounds_to_even", kTokTimes, R(2.5), S("ab"), S("abab"), nullptr},
    {"repeat_0", kTokTimes, R(0), S("ab"), S(""), nullptr},
    {"repeat_negative", kTokTimes, R(-1), S("ab"), S(""), nullptr},
    {"string_times_real", kTokTimes, S("ab"), R(3), {}, "Wrong type of arguments to *."},
    {"string_plus_real", kTokPlus, S("a"), R(1), {}, "Wrong type of arguments to +."},
    {"concatenate", kTokPlus, S("a"), S("b"), S("ab"), nullptr},
    {"compare_mixed", kTokLess, S("a"), R(1), {}, "Cannot compare arguments."},
    {"strings_ordered", kTokLess, S("abc"), S("abd"), R(1), nullptr},
    {"empty_equals_empty", kTokEqual, S(""), S(""), R(1), nullptr},
    {"div_positive", kTokIntDivide, R(7), R(2), R(3), nullptr},
    {"div_negative", kTokIntDivide, R(-7), R(2), R(-3), nullptr},
    {"div_truncates_both", kTokIntDivide, R(7.9), R(2.9), R(3), nullptr},
    {"div_by_half", kTokIntDivide, R(1), R(0.5), {}, "Division by 0."},
    {"mod_by_zero", kTokModulo, R(7), R(0), {}, "Modulo by 0."},
    {"mod_negative", kTokModulo, R(-7), R(3), R(-1), nullptr},
    {"mod_fraction", kTokModulo, R(7.5), R(2), R(1.5), nullptr},
    {"mod_beyond_32_bits", kTokModulo, R(12884901893.0), R(4), R(1), nullptr},
    {"mod_beyond_32_bits_negative", kTokModulo, R(-12884901893.0), R(4), R(-1), nullptr},
    {"div_beyond_32_bits", kTokIntDivide, R(12884901893.0), R(4), R(3221225473.0), nullptr},
    {"div_by_a_divisor_beyond_32_bits", kTokIntDivide, R(12884901893.0), R(4294967296.0), R(3), nullptr},
    {"divide_by_zero", kTokDivide, R(1), R(0), {}, "Division by 0."},
    {"or_rounds_2_5", kTokBitOr, R(2.5), R(0), R(2), nullptr},
    {"or_rounds_3_5", kTokBitOr, R(3.5), R(0), R(4), nullptr},
    {"shift_left_modulo_32", kTokShiftLeft, R(1), R(33), R(2), nullptr},
    {"shift_right_arithmetic", kTokShiftRight, R(-8), R(1), R(-4), nullptr},
    {"exact_equality", kTokEqual, R(0.1 + 0.2), R(0.3), R(0), nullptr},
    {"assign_token_compares", kTokAssign, R(2), R(2), R(1), nullptr},
    {"and_half_is_true", kTokLogicalAnd, R(0.5), R(1), R(1), nullptr},
    {"xor", kTokLogicalXor, R(1), R(0), R(1), nullptr},
    {"and_string", kTokLogicalAnd, S("a"), R(1), {}, "Wrong type of arguments for &&."},
    {"or_string", kTokLogicalOr, S("a"), R(1), {}, "Wrong type of arguments for ||."},
    {"xor_string", kTokLogicalXor, S("a"), R(1), {}, "Wrong type of arguments for ^^."},
    {"subtract_string", kTokMinus, S("a"), R(1), {}, "Wrong type of arguments to -."},
    {"unknown_operator", kTokComma, R(1), R(1), {}, "Internal error: unknown binary operator."},
};

// The error text is global state, so it is reset on both sides of a test; otherwise a message from
// an earlier failure could satisfy a later check. The empty script gives the operators a code
// object to report against.
class OperatorTest : public ::testing::Test {
protected:
    void SetUp() override { Code_Error_ResetState(); }
    void TearDown() override { Code_Error_ResetState(); }
    CCode code{"", 0};
};

class BinaryOperatorTest : public OperatorTest, public ::testing::WithParamInterface<BinaryCase> {};

// The operator writes its result over the left value and leaves the right one to the caller. On
// failure the left value keeps its kind, so the two releases at the end fit both outcomes.
TEST_P(BinaryOperatorTest, GivesItsResultOrMessage) {
    const BinaryCase& c = GetParam();
    CTaggedValue left = Make(c.left);
    CTaggedValue right = Make(c.right);
    const bool ok = EvaluateBinaryOperator(&code, 3, c.op, &left, &right);
    if (c.message != nullptr) {
        EXPECT_FALSE(ok);
        ASSERT_NE(Code_ErrorText, nullptr);
        // Only the presence of the message is checked, since the error text may hold more around
        // it.
        EXPECT_NE(std::string(Code_ErrorText).find(c.message), std::string::npos) << Code_ErrorText;
        EXPECT_EQ(left.kind, c.left.isString ? KIND_STRING : KIND_REAL) << "the left value is left as it was";
    } else {
        EXPECT_TRUE(ok) << (Code_ErrorText != nullptr ? Code_ErrorText : "");
        if (c.expected.isString) {
            ASSERT_EQ(left.kind, KIND_STRING);
            // A null string pointer is accepted as the empty string, which matters for cases such
            // as repeating "ab" 0 or -1 times.
            EXPECT_STREQ(left.str != nullptr ? left.str : "", c.expected.text);
        } else {
            ASSERT_EQ(left.kind, KIND_REAL);
            EXPECT_DOUBLE_EQ(left.real, c.expected.real);
        }
    }
    TaggedValue_Release(&left);
    TaggedValue_Release(&right);
}

// The case names become part of the test names, so each must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BinaryOperatorTest, ::testing::ValuesIn(kBinary),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OperatorTest, UnaryOperators) {
    struct Case {
        int32_t op;
        double in;
        double out;
    } cases[] = {{kTokLogicalNot, 0.5, 0}, {kTokLogicalNot, 0.49, 1}, {kTokMinus, 2, -2},
                 {kTokPlus, 2, 2},         {kTokBitNot, 5, -6}};
    for (const Case& c : cases) {
        CTaggedValue v = TaggedValue_Real(c.in);
        EXPECT_TRUE(EvaluateUnaryOperator(&code, 0, c.op, &v));
        EXPECT_EQ(v.real, c.out) << c.op << " of " << c.in;
    }
    CTaggedValue s = Make(S("a"));
    // The refused operand is still a string owned by the test, which releases it below.
    EXPECT_FALSE(EvaluateUnaryOperator(&code, 0, kTokMinus, &s));
    EXPECT_NE(std::string(Code_ErrorText).find("Wrong type of arguments to unary operator."), std::string::npos);
    TaggedValue_Release(&s);
}

TEST_F(OperatorTest, NoToleranceTruthFromAHalfAndRoundedBits) {
    CTaggedValue sum = TaggedValue_Real(0.1 + 0.2);
    const CTaggedValue third = TaggedValue_Real(0.3);
    // In doubles 0.1 + 0.2 is slightly above 0.3, so an exact comparison yields 0. The call itself
    // still succeeds; the answer is in the left value.
    EXPECT_TRUE(EvaluateBinaryOperator(&code, 0, kTokEqual, &sum, &third));
    EXPECT_EQ(sum.real, 0.0) << "no tolerance";
    CTaggedValue half = TaggedValue_Real(0.5);
    EXPECT_TRUE(EvaluateUnaryOperator(&code, 0, kTokLogicalNot, &half));
    EXPECT_EQ(half.real, 0.0) << "0.5 is true";
    CTaggedValue bits = TaggedValue_Real(3.5);
    const CTaggedValue zero = TaggedValue_Real(0);
    // Or with 0 leaves the bits alone, so the result shows only how the operand was rounded: 3.5
    // lies between 3 and 4 and goes to the even 4.
    EXPECT_TRUE(EvaluateBinaryOperator(&code, 0, kTokBitOr, &bits, &zero));
    EXPECT_EQ(bits.real, 4.0) << "ties to even";
}

}  // namespace
