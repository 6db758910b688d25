// The tree interpreter: runs a code unit by walking its parsed tree (the
// legacy execution mode). Errors are recorded through Code_Error_FormatCompile
// at the failing node's source position.
#pragma once

class CCode;
struct CLiveInstance;
struct CTaggedValue;

// Runs the unit's tree: an expression unit into the result, a program with the
// value of its last statement left there. False after an error.
bool Code_ExecTree(CLiveInstance* self, CLiveInstance* other, CCode* code, CTaggedValue* result);
