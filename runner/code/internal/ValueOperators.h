// The scripting language's operators on values, for the tree interpreter and
// for constant folding: reals and strings only; a rejected operand reports its
// message at the given source position and answers false.
#pragma once

#include <cstdint>

class CCode;
struct CTaggedValue;

// Folding evaluates as the operators are defined on constants. Running code
// follows the bytecode's rules so that both interpreters agree: reals compare
// within the math epsilon, a real is true above 0.5, and integer conversions
// of the bitwise operators and of string repetition truncate.
enum class OperatorRules { kFolding, kRunTime };

// The operand is replaced by the result.
bool EvaluateUnaryOperator(CCode* code, int32_t position, int32_t op, CTaggedValue* value,
                           OperatorRules rules = OperatorRules::kFolding);
// The left value is replaced by the result; on failure it is left as it was.
bool EvaluateBinaryOperator(CCode* code, int32_t position, int32_t op, CTaggedValue* left,
                            const CTaggedValue* right, OperatorRules rules = OperatorRules::kFolding);
