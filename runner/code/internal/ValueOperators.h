// The scripting language's operators on values, for the tree interpreter and
// for constant folding: reals and strings only; a rejected operand reports its
// message at the given source position and answers false.
#pragma once

#include <cstdint>

class CCode;
struct CTaggedValue;

// Reals compare exactly, a real is true from 0.5 on, and the bitwise
// operators and string repetition round to the nearest integer (ties to
// even). The bytecode has operators of its own, with other rules.

// The operand is replaced by the result.
bool EvaluateUnaryOperator(CCode* code, int32_t position, int32_t op, CTaggedValue* value);
// The left value is replaced by the result; on failure it is left as it was.
bool EvaluateBinaryOperator(CCode* code, int32_t position, int32_t op, CTaggedValue* left,
                            const CTaggedValue* right);
