// The type tests is_real .. is_matrix: each compares its argument's whole kind
// word with one kind and gives a real 1 or 0.
#include "code/BuiltinFunctions.h"
#include "code/internal/TypeAndArrayFunctions.h"
#include "core/TaggedValue.h"

namespace {

// A missing argument is of no kind.
template <uint32_t Kind>
void F_IsKind(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const bool matches = argc >= 1 && args[0].kind == Kind;
    TaggedValue_SetReal(&result, matches ? 1.0 : 0.0);
}

}  // namespace

void Math_RegisterTypeFunctions() {
    Code_Function_Register("is_real", &F_IsKind<KIND_REAL>, 1);
    Code_Function_Register("is_string", &F_IsKind<KIND_STRING>, 1);
    Code_Function_Register("is_array", &F_IsKind<KIND_ARRAY>, 1);
    Code_Function_Register("is_undefined", &F_IsKind<KIND_UNDEFINED>, 1);
    Code_Function_Register("is_int32", &F_IsKind<KIND_INT32>, 1);
    Code_Function_Register("is_int64", &F_IsKind<KIND_INT64>, 1);
    Code_Function_Register("is_ptr", &F_IsKind<KIND_POINTER>, 1);
    // A vector value answers both vector tests.
    Code_Function_Register("is_vec3", &F_IsKind<KIND_VECTOR>, 1);
    Code_Function_Register("is_vec4", &F_IsKind<KIND_VECTOR>, 1);
    Code_Function_Register("is_matrix", &F_IsKind<KIND_MATRIX>, 1);
}
