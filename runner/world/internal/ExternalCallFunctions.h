// The external_ built-ins: they check and translate their arguments; defining,
// calling and releasing library functions is the library layer's: the shared
// library layer unless another one is installed (tests).
#pragma once

#include <cstdint>

struct CTaggedValue;

inline constexpr int32_t kExternalMaxArguments = 16;
inline constexpr int32_t kExternalStringArgumentLimit = 4;

// What a definition hands over: names, calling convention, one string flag per
// argument and whether the result is a string.
struct ExternalDefinition {
    const char* library;
    const char* function;
    int32_t callType;
    int32_t argumentCount;
    bool stringArgument[kExternalMaxArguments];
    bool stringResult;
};

struct ExternalLibraryLayer {
    // The new function's id, or -1.
    int32_t (*define)(const ExternalDefinition& definition) = nullptr;
    void (*call)(int32_t id, int32_t argc, const CTaggedValue* args, CTaggedValue* result) = nullptr;
    void (*freeLibrary)(const char* library) = nullptr;
};
void External_InstallLibraryLayer(const ExternalLibraryLayer& layer);
// The layer over the runner's external library calls.
ExternalLibraryLayer External_SharedLibraryLayer();

void RegisterExternalCallFunctions();
