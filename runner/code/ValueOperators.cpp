/*
 * Computes operators over tagged values, writing the result over the left operand and leaving the
 * right one as it was. EvaluateBinaryOperator chooses a helper by token, and the helper checks the
 * operand kinds before it changes anything. On a failure the error is reported at the given
 * position, the left operand keeps its value and the result is false. Comparisons and logical
 * operators yield the real 1 or 0.
 */
#include "code/internal/ValueOperators.h"

#include "code/internal/CodeTokens.h"
#include "code/RuntimeError.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// The whole kind word decides: flag bits make a value neither real nor string.
bool IsReal(const CTaggedValue* v) { return v->kind == KIND_REAL; }
bool IsString(const CTaggedValue* v) { return v->kind == KIND_STRING; }
bool BothReal(const CTaggedValue* a, const CTaggedValue* b) { return IsReal(a) && IsReal(b); }
// Truth starts at 0.5, not at any nonzero value: 0.4, -1 and NaN are all false.
bool IsTrue(double v) { return v >= 0.5; }
// Integer conversion of the bitwise operators and of string repetition.
int32_t ToInt(double v) { return DoubleToInt32Round(v); }

// A string value may carry a null pointer, which counts as the empty text, so the string functions
// are not handed null.
const char* TextOf(const CTaggedValue* v) { return v->str != nullptr ? v->str : ""; }

// Returns false in every case, so a caller can report and leave in one statement.
bool Fail(CCode* code, int32_t position, const char* message) {
    Code_Error_FormatCompile(code, position, message);
    return false;
}

void SetReal(CTaggedValue* v, double real) { TaggedValue_SetReal(v, real); }

bool Compare(CCode* code, int32_t position, int32_t op, CTaggedValue* left, const CTaggedValue* right) {
    if (left->kind != right->kind) return Fail(code, position, "Cannot compare arguments.");
    double d;
    if (IsString(left)) {
        const int c = std::strcmp(TextOf(left), TextOf(right));  // unsigned byte order
        // strcmp promises only the sign of its result. Reducing it to -1, 0 or 1 lets strings
        // share the switch below with reals: "abc" against "abd" gives -1, so < and <= hold.
        d = c < 0 ? -1.0 : (c > 0 ? 1.0 : 0.0);
    } else {
        // Only the difference is tested from here on: 3 against 5 gives -2, so < holds. A NaN
        // operand makes the difference NaN, for which != is true and the other comparisons are
        // false.
        d = left->real - right->real;
    }
    bool result = false;
    switch (op) {
        // Inside an expression a single = compares, exactly as == does.
        case kTokAssign:
        case kTokEqual: result = d == 0.0; break;
        case kTokNotEqual: result = d != 0.0 || std::isnan(d); break;
        case kTokLess: result = d < 0.0; break;
        case kTokLessEqual: result = d <= 0.0; break;
        case kTokGreaterEqual: result = d >= 0.0; break;
        // Only the greater-than token is left here, as the dispatcher sends no others.
        default: result = d > 0.0; break;
    }
    SetReal(left, result ? 1.0 : 0.0);
    return true;
}

bool Logical(CCode* code, int32_t position, int32_t op, CTaggedValue* left, const CTaggedValue* right) {
    const char* message = op == kTokLogicalAnd  ? "Wrong type of arguments for &&."
                          : op == kTokLogicalOr ? "Wrong type of arguments for ||."
                                                : "Wrong type of arguments for ^^.";
    if (!BothReal(left, right)) return Fail(code, position, message);
    const bool a = IsTrue(left->real);
    const bool b = IsTrue(right->real);
    // Both operands were evaluated before the call, so there is no short circuit at this point. As
    // an example, 0.7 ^^ 0.2 is true against false and gives 1.
    const bool result = op == kTokLogicalAnd ? (a && b) : op == kTokLogicalOr ? (a || b) : (a != b);
    SetReal(left, result ? 1.0 : 0.0);
    return true;
}

bool Add(CCode* code, int32_t position, CTaggedValue* left, const CTaggedValue* right) {
    if (BothReal(left, right)) {
        left->real += right->real;
        return true;
    }
    if (IsString(left) && IsString(right)) {
        // The joined text is made before the left value is released, because it is read from that
        // value's own string.
        char* joined = VM_ConcatStrings(TextOf(left), TextOf(right));
        TaggedValue_Release(left);
        left->str = joined;
        left->kind = KIND_STRING;
        return true;
    }
    return Fail(code, position, "Wrong type of arguments to +.");
}

bool Multiply(CCode* code, int32_t position, CTaggedValue* left, const CTaggedValue* right) {
    if (BothReal(left, right)) {
        left->real *= right->real;
        return true;
    }
    // The count has to stand on the left: 3 * "ab" gives "ababab", while "ab" * 3 is an error.
    if (!(IsReal(left) && IsString(right))) return Fail(code, position, "Wrong type of arguments to *.");
    char* repeated = nullptr;
    // The left value still holds the count if this fails; it is replaced only once the repeated
    // text exists.
    if (!VM_RepeatString(TextOf(right), ToInt(left->real), &repeated))
        return Fail(code, position, "The repeated text would be too long.");
    TaggedValue_Release(left);
    left->str = repeated;
    left->kind = KIND_STRING;
    return true;
}

bool Divide(CCode* code, int32_t position, CTaggedValue* left, const CTaggedValue* right) {
    if (!BothReal(left, right)) return Fail(code, position, "Wrong type of arguments to /.");
    // Tests the exact value, and -0.0 equals 0.0, so both zeros are refused while a tiny divisor
    // is accepted.
    if (right->real == 0.0) return Fail(code, position, "Division by 0.");
    left->real /= right->real;
    return true;
}

// Both values truncated to 64-bit integers, as the bytecode's integer division
// takes them: whole numbers beyond 32 bits keep their value.
bool IntegerDivide(CCode* code, int32_t position, CTaggedValue* left, const CTaggedValue* right) {
    if (!BothReal(left, right)) return Fail(code, position, "Wrong type of arguments to div.");
    const int64_t divisor = DoubleToInt64(right->real);
    // The truncated divisor is tested too, since dividing an integer by zero is undefined. So 7
    // div 0.5 is an error although 7 / 0.5 gives 14.
    if (right->real == 0.0 || divisor == 0) return Fail(code, position, "Division by 0.");
    // Truncation comes before the division: -7.9 div 2 becomes -7 / 2, which C++ rounds toward
    // zero to -3.
    const int64_t dividend = DoubleToInt64(left->real);
    // The one quotient that does not fit 64 bits wraps as the processor's would.
    const int64_t quotient =
        divisor == -1 ? static_cast<int64_t>(0 - static_cast<uint64_t>(dividend)) : dividend / divisor;
    left->real = static_cast<double>(quotient);
    return true;
}

// left - right * n with n the quotient truncated toward zero, whatever its
// size, computed exactly (as the bytecode's remainder of reals is): the result
// keeps the left value's sign and is smaller than the divisor.
bool Modulo(CCode* code, int32_t position, CTaggedValue* left, const CTaggedValue* right) {
    if (!BothReal(left, right)) return Fail(code, position, "Wrong type of arguments to mod.");
    if (right->real == 0.0) return Fail(code, position, "Modulo by 0.");
    // For -7.5 mod 2 the quotient -3.75 truncates to -3, leaving -7.5 + 6 = -1.5. Nothing is
    // converted to an integer, so fractional divisors work: 5.75 mod 0.5 is 0.25.
    left->real = std::fmod(left->real, right->real);
    return true;
}

bool Bitwise(CCode* code, int32_t position, int32_t op, CTaggedValue* left, const CTaggedValue* right) {
    if (!BothReal(left, right)) {
        const char* message = op == kTokBitOr            ? "Wrong type of arguments for |."
                              : op == kTokBitAnd         ? "Wrong type of arguments for &."
                              : op == kTokBitXor         ? "Wrong type of arguments for ^."
                              : op == kTokShiftLeft      ? "Wrong type of arguments for <<."
                                                         : "Wrong type of arguments for >>.";
        return Fail(code, position, message);
    }
    const int32_t a = ToInt(left->real);
    const int32_t b = ToInt(right->real);
    // The unsigned copies serve the operations on plain bit patterns; the right shift needs the
    // signed value.
    const uint32_t ua = static_cast<uint32_t>(a);
    const uint32_t ub = static_cast<uint32_t>(b);
    int32_t result;
    switch (op) {
        case kTokBitOr: result = static_cast<int32_t>(ua | ub); break;
        case kTokBitAnd: result = static_cast<int32_t>(ua & ub); break;
        case kTokBitXor: result = static_cast<int32_t>(ua ^ ub); break;
        // Only the low five bits of the count are used, as shifting a 32-bit value by 32 or more
        // is undefined: 1 << 33 shifts by 1 and gives 2. Working unsigned lets bits move into the
        // sign, so 1 << 31 gives -2147483648.
        case kTokShiftLeft: result = static_cast<int32_t>(ua << (ub & 31)); break;
        // Shifting the signed value copies the sign bit in from the left: -8 >> 1 gives -4.
        default: result = a >> (ub & 31); break;
    }
    left->real = static_cast<double>(result);
    return true;
}

}  // namespace

// Changes the value in place. The kind check comes first for all operators, so even a unary plus
// rejects a string.
bool EvaluateUnaryOperator(CCode* code, int32_t position, int32_t op, CTaggedValue* value) {
    if (!IsReal(value)) return Fail(code, position, "Wrong type of arguments to unary operator.");
    switch (op) {
        case kTokLogicalNot: value->real = IsTrue(value->real) ? 0.0 : 1.0; return true;
        case kTokPlus: return true;
        // Subtracting from -0.0 rather than 0.0 gives zero its sign: 0.0 becomes -0.0, where 0.0 -
        // 0.0 would stay 0.0.
        case kTokMinus: value->real = -0.0 - value->real; return true;
        case kTokBitNot:
            // The complement is taken unsigned, then read as signed before widening: 5 gives -6,
            // not 4294967290.
            value->real = static_cast<double>(static_cast<int32_t>(~static_cast<uint32_t>(ToInt(value->real))));
            return true;
        default: return Fail(code, position, "Internal error: unknown unary operator.");
    }
}

bool EvaluateBinaryOperator(CCode* code, int32_t position, int32_t op, CTaggedValue* left,
                            const CTaggedValue* right) {
    switch (op) {
        case kTokAssign:
        case kTokLess:
        case kTokLessEqual:
        case kTokEqual:
        case kTokNotEqual:
        case kTokGreaterEqual:
        case kTokGreater: return Compare(code, position, op, left, right);
        case kTokLogicalAnd:
        case kTokLogicalOr:
        case kTokLogicalXor: return Logical(code, position, op, left, right);
        case kTokPlus: return Add(code, position, left, right);
        // Subtraction has no string form, unlike +, so it is done here without a helper.
        case kTokMinus:
            if (!BothReal(left, right)) return Fail(code, position, "Wrong type of arguments to -.");
            left->real -= right->real;
            return true;
        case kTokTimes: return Multiply(code, position, left, right);
        case kTokDivide: return Divide(code, position, left, right);
        case kTokIntDivide: return IntegerDivide(code, position, left, right);
        case kTokModulo: return Modulo(code, position, left, right);
        case kTokBitOr:
        case kTokBitAnd:
        case kTokBitXor:
        case kTokShiftLeft:
        case kTokShiftRight: return Bitwise(code, position, op, left, right);
        default: return Fail(code, position, "Internal error: unknown binary operator.");
    }
}
