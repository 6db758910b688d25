// The registry_ built-ins: a store of named texts that lives in memory for the
// run (nothing reaches the system, and a new run finds it empty). Names match
// ignoring ASCII case. The _ext forms and registry_set_root are accepted and
// do nothing.
#include <cstdio>
#include <string>
#include <strings.h>
#include <vector>

#include "code/BuiltinFunctions.h"
#include "core/TaggedValue.h"
#include "files/internal/DecimalNumber.h"
#include "files/FileFunctions.h"

namespace {

struct RegistryEntry {
    std::string name;
    std::string value;
};

std::vector<RegistryEntry>& Store() {
    static std::vector<RegistryEntry> store;
    return store;
}

const char* TextArg(int32_t argc, const CTaggedValue* args, int32_t index) {
    return index < argc && args[index].Kind() == KIND_STRING ? args[index].str : nullptr;
}

RegistryEntry* Find(const char* name) {
    for (RegistryEntry& entry : Store())
        if (strcasecmp(entry.name.c_str(), name) == 0) return &entry;
    return nullptr;
}

void Write(const char* name, const char* value) {
    if (name == nullptr || value == nullptr) return;
    RegistryEntry* entry = Find(name);
    if (entry == nullptr) entry = &Store().emplace_back(RegistryEntry{name, ""});
    entry->value = value;
}

RUNNER_BUILTIN(F_RegistryWriteString) {
    Write(TextArg(argc, args, 0), TextArg(argc, args, 1));
    TaggedValue_SetReal(&result, 0.0);
}

RUNNER_BUILTIN(F_RegistryWriteReal) {
    TaggedValue_SetReal(&result, 0.0);
    if (argc < 2 || args[1].Kind() != KIND_REAL) return;
    char text[1025];
    std::snprintf(text, sizeof text, "%f", args[1].real);
    Write(TextArg(argc, args, 0), text);
}

RUNNER_BUILTIN(F_RegistryReadString) {
    const char* name = TextArg(argc, args, 0);
    const RegistryEntry* entry = name != nullptr ? Find(name) : nullptr;
    TaggedValue_SetString(&result, entry != nullptr ? entry->value.c_str() : "");
}

RUNNER_BUILTIN(F_RegistryReadReal) {
    const char* name = TextArg(argc, args, 0);
    const RegistryEntry* entry = name != nullptr ? Find(name) : nullptr;
    TaggedValue_SetReal(&result, entry != nullptr ? DecimalNumber_Leading(entry->value.c_str()) : 0.0);
}

RUNNER_BUILTIN(F_RegistryExists) {
    const char* name = TextArg(argc, args, 0);
    TaggedValue_SetReal(&result, name != nullptr && Find(name) != nullptr ? 1.0 : 0.0);
}

RUNNER_BUILTIN(F_Nothing) {
    (void)argc, (void)args;
    TaggedValue_SetReal(&result, 0.0);
}

RUNNER_BUILTIN(F_EmptyText) {
    (void)argc, (void)args;
    TaggedValue_SetString(&result, "");
}

}  // namespace

void RegisterRegistryFunctions() {
    Code_Function_Register("registry_write_string", &F_RegistryWriteString, 2);
    Code_Function_Register("registry_write_real", &F_RegistryWriteReal, 2);
    Code_Function_Register("registry_read_string", &F_RegistryReadString, 1);
    Code_Function_Register("registry_read_real", &F_RegistryReadReal, 1);
    Code_Function_Register("registry_exists", &F_RegistryExists, 1);
    Code_Function_Register("registry_write_string_ext", &F_Nothing, 3);
    Code_Function_Register("registry_write_real_ext", &F_Nothing, 3);
    Code_Function_Register("registry_read_string_ext", &F_EmptyText, 2);
    Code_Function_Register("registry_read_real_ext", &F_Nothing, 2);
    Code_Function_Register("registry_exists_ext", &F_Nothing, 2);
    Code_Function_Register("registry_set_root", &F_Nothing, 1);
}
