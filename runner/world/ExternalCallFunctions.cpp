/*
 * Implements the script functions that define, call and free functions of external libraries. The
 * define functions, with a variable or a fixed number of arguments, turn script values into an
 * ExternalDefinition and pass it to the installed library layer, which answers with an id. The
 * call functions hand that id and the remaining arguments to the same layer. The layer is a
 * replaceable set of function pointers, and a null pointer in it is tolerated.
 */
#include "world/internal/ExternalCallFunctions.h"

#include "code/ArgReaders.h"
#include "code/BuiltinFunctions.h"
#include "code/ExternalLibrary.h"
#include "code/RuntimeError.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"

namespace {

constexpr int32_t kTypeString = 1;
constexpr int32_t kCallCdecl = 0;
// Library, function, call type, result type and argument count come before the argument types in
// external_define.
constexpr int32_t kDefineFixedArguments = 5;

int32_t DefineInSharedLibrary(const ExternalDefinition& definition) {
    int32_t kinds[kExternalMaxArguments] = {};
    // Fills all the places, not just the used ones. Arguments beyond the count were never marked
    // as strings, so they are passed as real.
    for (int32_t i = 0; i < kExternalMaxArguments; ++i) {
        kinds[i] = definition.stringArgument[i] ? kExternalKindText : kExternalKindReal;
    }
    return DLL_DefineFunction(definition.library, definition.function, definition.callType,
                              definition.argumentCount, kinds,
                              definition.stringResult ? kExternalKindText : kExternalKindReal);
}

ExternalLibraryLayer g_layer = External_SharedLibraryLayer();

// Script numbers are reals, so types, counts and ids are rounded to the nearest integer and not
// cut off: 1.9999 is read as 2.
int32_t Rounded(const CTaggedValue* args, int32_t index) { return DoubleToInt32Round(Arg_ReadReal(args, index)); }

void Define(CTaggedValue& result, const ExternalDefinition& definition) {
    // The layer is asked only when it can define and both names are there. Every other case takes
    // the same path as a failed definition: an error report and the result -1.
    const int32_t id = g_layer.define != nullptr && definition.library != nullptr && definition.function != nullptr
                           ? g_layer.define(definition)
                           : -1;
    if (id == -1) Code_Error_Report("Error defining an external function.", false);
    TaggedValue_SetReal(&result, id);
}

RUNNER_BUILTIN(F_ExternalDefine) {
    TaggedValue_SetReal(&result, -1.0);
    // Testing for fewer than five comes first, so argument 4 exists when it is read. Three
    // declared arguments need exactly eight values. This match also rules out a negative count.
    if (argc < kDefineFixedArguments || argc != Rounded(args, 4) + kDefineFixedArguments) {
        Code_Error_Report("Wrong number of arguments to external_define()", false);
        return;
    }
    const int32_t count = Rounded(args, 4);
    // Must come before the loop below, which uses the count to index stringArgument.
    if (count > kExternalMaxArguments) {
        Code_Error_Report("DLL functions can have at most 16 arguments", false);
        return;
    }
    ExternalDefinition definition{Arg_ReadString(args, 0), Arg_ReadString(args, 1), Rounded(args, 2), count, {},
                                  Rounded(args, 3) == kTypeString};
    for (int32_t i = 0; i < count; ++i) {
        const int32_t type = Rounded(args, kDefineFixedArguments + i);
        // Above the limit any type other than 0 is refused, not just the string type.
        if (count > kExternalStringArgumentLimit && type != 0) {
            Code_Error_Report("DLL functions with more than 4 arguments cannot have string arguments", false);
            return;
        }
        definition.stringArgument[i] = type == kTypeString;
    }
    Define(result, definition);
}

// external_defineN: N argument types then the result type (N <= 4), or only
// the result type with N real arguments.
template <int32_t N>
void DefineFixed(CTaggedValue& result, const CTaggedValue* args) {
    // With N = 2 the types are arguments 2 and 3 and the result type is argument 4, five values in
    // all. With N = 6 the result type is argument 2 and all six stay real.
    const bool typed = N <= kExternalStringArgumentLimit;
    const int32_t resultIndex = typed ? 2 + N : 2;
    ExternalDefinition definition{Arg_ReadString(args, 0), Arg_ReadString(args, 1), kCallCdecl, N, {},
                                  Rounded(args, resultIndex) == kTypeString};
    if (typed)
        for (int32_t i = 0; i < N; ++i) definition.stringArgument[i] = Rounded(args, 2 + i) == kTypeString;
    Define(result, definition);
}

void Call(CTaggedValue& result, int32_t argc, const CTaggedValue* args) {
    // This 0 remains the answer when no id was given or the layer can't call.
    TaggedValue_SetReal(&result, 0.0);
    if (argc < 1 || g_layer.call == nullptr) return;
    g_layer.call(Rounded(args, 0), argc - 1, args + 1, &result);
}

RUNNER_BUILTIN(F_ExternalCall) { Call(result, argc, args); }

RUNNER_BUILTIN(F_ExternalFree) {
    (void)argc;
    TaggedValue_SetReal(&result, 0.0);
    const char* library = Arg_ReadString(args, 0);
    if (library != nullptr && g_layer.freeLibrary != nullptr) g_layer.freeLibrary(library);
}

// Passes no argument count on, so DefineFixed relies on the script giving as many values as the
// row in kRows states.
template <int32_t N>
void F_DefineN(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue* args) {
    DefineFixed<N>(result, args);
}

template <int32_t N>
void F_CallN(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    // Values beyond the id and N arguments are dropped: external_call2 passes on at most three
    // values. A shorter list goes through as it is.
    Call(result, argc < N + 1 ? argc : N + 1, args);
}

// The last number is the argument count. The rows with -1 take a varying number and look at argc
// themselves.
constexpr BuiltinRow kRows[] = {
    {"external_define", &F_ExternalDefine, -1},
    {"external_call", &F_ExternalCall, -1},
    {"external_free", &F_ExternalFree, 1},
    {"external_define0", &F_DefineN<0>, 3},
    {"external_define1", &F_DefineN<1>, 4},
    {"external_define2", &F_DefineN<2>, 5},
    {"external_define3", &F_DefineN<3>, 6},
    {"external_define4", &F_DefineN<4>, 7},
    {"external_define5", &F_DefineN<5>, 3},
    {"external_define6", &F_DefineN<6>, 3},
    {"external_define7", &F_DefineN<7>, 3},
    {"external_define8", &F_DefineN<8>, 3},
    {"external_call0", &F_CallN<0>, 1},
    {"external_call1", &F_CallN<1>, 2},
    {"external_call2", &F_CallN<2>, 3},
    {"external_call3", &F_CallN<3>, 4},
    {"external_call4", &F_CallN<4>, 5},
    {"external_call5", &F_CallN<5>, 6},
    {"external_call6", &F_CallN<6>, 7},
    {"external_call7", &F_CallN<7>, 8},
    {"external_call8", &F_CallN<8>, 9},
};

}  // namespace

ExternalLibraryLayer External_SharedLibraryLayer() {
    return ExternalLibraryLayer{&DefineInSharedLibrary, &DLL_CallFunction, &DLL_FreeLibrary};
}

// Replaces all three functions at once. Ids are passed to whichever layer is installed at the time
// of the call, so an id is meaningful just to the layer that gave it.
void External_InstallLibraryLayer(const ExternalLibraryLayer& layer) { g_layer = layer; }

void RegisterExternalCallFunctions() {
    Code_Function_RegisterRows(kRows);
}
