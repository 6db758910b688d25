// Functions of external shared libraries that game code defines by name and
// calls with real and text arguments. A library is loaded on its first
// definition and shared by all definitions of the same path; a defined function
// is addressed by its id, the index of its entry, which is never reused.
//
// Library names are taken relative to the game folder only: absolute names and
// names with a ".." part are refused, and a name ending in ".dll" is looked for
// under ".so". No system search path is ever tried.
#pragma once

#include <cstdint>
#include <string>

struct CTaggedValue;

inline constexpr int32_t kExternalMaxArgs = 16;
// Functions of more arguments than this take reals only.
inline constexpr int32_t kExternalMixedArgsLimit = 4;

enum ExternalKind : int32_t {
    kExternalKindReal = 0,
    kExternalKindText = 1,
};

// The full path of the library `name` inside the game folder, or the empty
// text when the name is refused.
std::string DLL_ResolveLibraryName(const char* name);

// The id of the new function, or -1 when it cannot be defined: too many
// arguments, text arguments in a function of more than four, a refused name, a
// library that does not load, or an export found neither under its plain nor
// its decorated name. The call type is accepted and not used. A function whose
// name contains "RegisterCallbacks" is called once, here, with the runner's
// four callbacks.
int32_t DLL_DefineFunction(const char* libraryName, const char* functionName, int32_t callType, int32_t argCount,
                           const int32_t* argKinds, int32_t resultKind);

// Sets `result` to the real 0, then calls the function when the id names a
// function whose library is loaded and `argc` is its argument count. A text
// result is copied; the library keeps its buffer.
void DLL_CallFunction(int32_t id, int32_t argc, const CTaggedValue* args, CTaggedValue* result);

// Unloads the library of that name once and makes every function defined from
// it inert. A name that resolves to no loaded library does nothing.
void DLL_FreeLibrary(const char* libraryName);

// While set, calls of defined functions do nothing (their result is the real 0);
// definitions still load libraries.
void DLL_SetExternalCallsOff(bool off);

// The runner functions handed to a "RegisterCallbacks" function, in this order.
struct DLLRunnerCallbacks {
    void* asyncEventPost = nullptr;
    void* dsMapCreateFromPairs = nullptr;
    void* dsMapInsertDouble = nullptr;
    void* dsMapInsertString = nullptr;
};
void DLL_SetRunnerCallbacks(const DLLRunnerCallbacks& callbacks);

// How many functions were defined (ids are 0 to count - 1).
int32_t DLL_FunctionCount();
// Forgets every definition without unloading any library (process end, tests).
void DLL_ForgetAll();
