#include "code/ExternalLibrary.h"

#include "core/GameFiles.h"
#include "core/TaggedValue.h"
#include "core/HookCensus.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#if !defined(__x86_64__) || defined(_WIN32)
#error "external library calls are made for the x86-64 System V calling convention"
#endif

namespace {

// Every external function is called through one function type. On x86-64
// (System V) the registers an argument travels in depend only on its class and
// its place among the arguments of that class: the n-th floating-point argument
// goes in xmm(n) for n < 8 and then on the stack in order, the n-th integer or
// pointer argument in the n-th of rdi, rsi, rdx, rcx, r8, r9. The callee reads
// only the registers and stack slots of the arguments it declares, and the
// caller removes what it pushed. So a function of up to 16 reals and up to 4
// texts receives exactly its own arguments when it is called as
// f(reals in order, padded to 16 with zeros, texts in order, padded to 6 with
// nulls); the 6 pointers fill the integer registers, so nothing of them reaches
// the stack, and the reals beyond the 8th land on the stack in their own order.
// A real result comes back in xmm0 and a pointer in rax, so the result type
// picks one of two function types. There is one calling convention on this
// platform: a function found under its decorated name is called the same way.
constexpr int kRealSlots = 16;
constexpr int kPointerSlots = 6;
constexpr size_t kMaxLibraryPathBytes = 1023;
constexpr char kRegisterCallbacksMark[] = "RegisterCallbacks";
constexpr int32_t kRealArgumentBytes = 8;
constexpr int32_t kTextArgumentBytes = 4;

using RealFn = double (*)(double, double, double, double, double, double, double, double, double, double, double,
                          double, double, double, double, double, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                          intptr_t);
using TextFn = const char* (*)(double, double, double, double, double, double, double, double, double, double,
                               double, double, double, double, double, double, intptr_t, intptr_t, intptr_t,
                               intptr_t, intptr_t, intptr_t);

struct CallArguments {
    double reals[kRealSlots] = {};
    intptr_t pointers[kPointerSlots] = {};
};

struct DLLFunctionEntry {
    std::string libraryPath;
    void* module = nullptr;  // null once the library was freed
    std::string functionName;
    void* address = nullptr;
    bool decorated = false;
    int32_t argCount = 0;
    int32_t argKinds[kExternalMaxArgs] = {};
    int32_t resultKind = kExternalKindReal;
};

struct LibraryState {
    std::vector<std::unique_ptr<DLLFunctionEntry>> entries;
    // The module of the last entry of each library path (null once freed), so
    // a definition does not walk every entry.
    std::unordered_map<std::string, void*> lastModule;
    bool callsOff = false;
};

// What a library gets to call back into the runner.
DLLRunnerCallbacks g_RunnerCallbacks;
HOOK_CENSUS_TABLE(g_RunnerCallbacks, "code.DLLRunnerCallbacks", asyncEventPost, dsMapCreateFromPairs, dsMapInsertDouble,
                  dsMapInsertString);

LibraryState& State() {
    static LibraryState state;
    return state;
}

// The external functions are foreign code of whatever type they declare; the
// indirect call checks of the sanitizer build cannot see their real type.
#if defined(__clang__)
#define FWL_FOREIGN_CALL __attribute__((no_sanitize("function")))
#else
#define FWL_FOREIGN_CALL
#endif

FWL_FOREIGN_CALL double CallReal(void* address, const CallArguments& a) {
    const auto function = reinterpret_cast<RealFn>(address);
    const double* r = a.reals;
    const intptr_t* p = a.pointers;
    return function(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11], r[12], r[13], r[14],
                    r[15], p[0], p[1], p[2], p[3], p[4], p[5]);
}

FWL_FOREIGN_CALL const char* CallText(void* address, const CallArguments& a) {
    const auto function = reinterpret_cast<TextFn>(address);
    const double* r = a.reals;
    const intptr_t* p = a.pointers;
    return function(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11], r[12], r[13], r[14],
                    r[15], p[0], p[1], p[2], p[3], p[4], p[5]);
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool EndsWithDll(std::string_view name) {
    constexpr std::string_view kDll = ".dll";
    if (name.size() < kDll.size()) return false;
    const std::string_view tail = name.substr(name.size() - kDll.size());
    for (size_t i = 0; i < kDll.size(); ++i) {
        const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? static_cast<char>(tail[i] - 'A' + 'a') : tail[i];
        if (c != kDll[i]) return false;
    }
    return true;
}

// The name's parts joined by '/', or the empty text when a part is "..".
std::string RelativeParts(std::string_view name) {
    std::string joined;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        const std::string_view part = name.substr(start, end - start);
        if (part == "..") return {};
        if (!part.empty() && part != ".") {
            if (!joined.empty()) joined += '/';
            joined += part;
        }
        start = end + 1;
    }
    return joined;
}

// An absolute name: a leading separator, or a drive letter and a colon.
bool IsAbsolute(std::string_view name) {
    return (!name.empty() && IsSeparator(name[0])) || (name.size() >= 2 && name[1] == ':');
}

double RealOf(const CTaggedValue& value) {
    switch (value.Kind()) {
        case KIND_REAL: return value.real;
        case KIND_INT32: return value.i32;
        case KIND_INT64: return static_cast<double>(value.i64);
        default: return 0.0;
    }
}

// A library never receives a null or foreign pointer for a text argument: a
// value without text passes the empty text.
intptr_t TextOf(const CTaggedValue& value) {
    const char* text = value.Kind() == KIND_STRING && value.str != nullptr ? value.str : "";
    return reinterpret_cast<intptr_t>(text);
}

DLLFunctionEntry* EntryAt(int32_t id) {
    std::vector<std::unique_ptr<DLLFunctionEntry>>& entries = State().entries;
    return id >= 0 && static_cast<size_t>(id) < entries.size() ? entries[static_cast<size_t>(id)].get() : nullptr;
}

// The module of the last entry of that path, or null.
void* LoadedModule(const std::string& path) {
    const auto found = State().lastModule.find(path);
    return found != State().lastModule.end() ? found->second : nullptr;
}

// The export under its plain name, else under "_name@bytes" (flagged decorated).
void* FindExport(void* module, const char* name, int32_t argCount, const int32_t* argKinds, bool* decorated) {
    *decorated = false;
    if (void* address = dlsym(module, name)) return address;
    int32_t bytes = 0;
    for (int32_t i = 0; i < argCount; ++i) {
        bytes += argKinds[i] != kExternalKindReal ? kTextArgumentBytes : kRealArgumentBytes;
    }
    char decoratedName[1024];
    std::snprintf(decoratedName, sizeof decoratedName, "_%s@%d", name, bytes);
    void* address = dlsym(module, decoratedName);
    *decorated = address != nullptr;
    return address;
}

void HandOverCallbacks(void* address) {
    const DLLRunnerCallbacks& callbacks = g_RunnerCallbacks;
    CallArguments arguments;
    arguments.pointers[0] = reinterpret_cast<intptr_t>(callbacks.asyncEventPost);
    arguments.pointers[1] = reinterpret_cast<intptr_t>(callbacks.dsMapCreateFromPairs);
    arguments.pointers[2] = reinterpret_cast<intptr_t>(callbacks.dsMapInsertDouble);
    arguments.pointers[3] = reinterpret_cast<intptr_t>(callbacks.dsMapInsertString);
    CallReal(address, arguments);
}

bool DefinitionIsValid(int32_t argCount, const int32_t* argKinds) {
    if (argCount > kExternalMaxArgs) return false;
    if (argCount <= kExternalMixedArgsLimit) return true;
    for (int32_t i = 0; i < argCount; ++i) {
        if (argKinds[i] != kExternalKindReal) return false;
    }
    return true;
}

}  // namespace

std::string DLL_ResolveLibraryName(const char* name) {
    if (name == nullptr || name[0] == '\0' || IsAbsolute(name)) return {};
    std::string relative = RelativeParts(name);
    if (relative.empty()) return {};
    if (EndsWithDll(relative)) relative.replace(relative.size() - 4, 4, ".so");
    std::string path = GameFiles_GameFolder() + relative;
    if (path.size() > kMaxLibraryPathBytes) return {};
    return path;
}

int32_t DLL_DefineFunction(const char* libraryName, const char* functionName, int32_t, int32_t argCount,
                           const int32_t* argKinds, int32_t resultKind) {
    static constexpr int32_t kNoKinds[kExternalMaxArgs] = {};
    if (argKinds == nullptr) argKinds = kNoKinds;
    if (functionName == nullptr || !DefinitionIsValid(argCount, argKinds)) return -1;
    const std::string path = DLL_ResolveLibraryName(libraryName);
    if (path.empty()) return -1;
    void* module = LoadedModule(path);
    if (module == nullptr) module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return -1;

    bool decorated = false;
    void* address = FindExport(module, functionName, argCount, argKinds, &decorated);
    if (address == nullptr) return -1;

    auto entry = std::make_unique<DLLFunctionEntry>();
    entry->libraryPath = path;
    entry->module = module;
    entry->functionName = functionName;
    entry->address = address;
    entry->decorated = decorated;
    entry->argCount = argCount;
    for (int32_t i = 0; i < argCount; ++i) entry->argKinds[i] = argKinds[i];
    entry->resultKind = resultKind == kExternalKindText ? kExternalKindText : kExternalKindReal;
    std::vector<std::unique_ptr<DLLFunctionEntry>>& entries = State().entries;
    entries.push_back(std::move(entry));
    State().lastModule[path] = module;
    if (std::strstr(functionName, kRegisterCallbacksMark) != nullptr) HandOverCallbacks(address);
    return static_cast<int32_t>(entries.size() - 1);
}

void DLL_CallFunction(int32_t id, int32_t argc, const CTaggedValue* args, CTaggedValue* result) {
    TaggedValue_SetReal(result, 0.0);
    const DLLFunctionEntry* entry = EntryAt(id);
    if (entry == nullptr || argc != entry->argCount || entry->module == nullptr) return;
    CallArguments arguments;
    int32_t reals = 0;
    int32_t pointers = 0;
    for (int32_t i = 0; i < argc; ++i) {
        if (entry->argKinds[i] == kExternalKindReal) {
            arguments.reals[reals++] = RealOf(args[i]);
        } else {
            arguments.pointers[pointers++] = TextOf(args[i]);
        }
    }
    if (State().callsOff) return;
    if (entry->resultKind == kExternalKindReal) {
        TaggedValue_SetReal(result, CallReal(entry->address, arguments));
        return;
    }
    // A null text leaves a text value without text.
    TaggedValue_SetString(result, CallText(entry->address, arguments));
}

void DLL_FreeLibrary(const char* libraryName) {
    const std::string path = DLL_ResolveLibraryName(libraryName);
    if (path.empty()) return;
    bool unloaded = false;
    for (const auto& entry : State().entries) {
        if (entry->libraryPath != path || entry->module == nullptr) continue;
        if (!unloaded) dlclose(entry->module);
        unloaded = true;
        entry->module = nullptr;
    }
    if (unloaded) State().lastModule[path] = nullptr;
}

void DLL_SetExternalCallsOff(bool off) { State().callsOff = off; }

void DLL_SetRunnerCallbacks(const DLLRunnerCallbacks& callbacks) { g_RunnerCallbacks = callbacks; }

int32_t DLL_FunctionCount() { return static_cast<int32_t>(State().entries.size()); }

void DLL_ForgetAll() {
    std::vector<std::unique_ptr<DLLFunctionEntry>>().swap(State().entries);
    std::unordered_map<std::string, void*>().swap(State().lastModule);
}
