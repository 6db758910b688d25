/*
 * Runs the functions that extension files name for the start and end of a game, package by package
 * and file by file, up to the first failure. Both entry points share one walk and differ only in
 * the name field and the message they pass to it. Each name is then resolved and called by
 * RunFileFunction.
 */
#include "load/ExtensionLifecycle.h"

#include "code/ExtensionFunctions.h"
#include "code/ExternalLibrary.h"
#include "code/ErrorState.h"
#include "code/RuntimeError.h"
#include "code/Script.h"
#include "core/TaggedValue.h"
#include "world/CommandLine.h"
#include "world/LiveInstance.h"

#include <cstdio>

namespace {

constexpr size_t kMessageBytes = 1024;

using FileFunctionName = const ExtensionText CExtensionFile::*;

// Runs `name` with a temporary instance that belongs to no room: a script of
// that name first, else the package's function of that name.
bool RunFileFunction(const CExtensionPackage& package, const char* name, const char* missingFormat) {
    // Serves as both self and other, and lives only until this call returns.
    CLiveInstance instance(0.0f, 0.0f, 0, 0, false);
    CTaggedValue result = TaggedValue_Real(0.0);
    bool ok = true;
    const int32_t script = Script_FindByName(name);
    if (script >= 0) {
        if (!Script_RunWithArgs(script, &instance, &instance, 0, &result, nullptr)) {
            Code_Error_Display(Code_ErrorText != nullptr ? Code_ErrorText : "", true);
            ok = false;
        }
    } else if (const CExtensionFunction* function = package.FindFunction(name)) {
        // The call's outcome is not examined: only a missing name or a failed script makes this
        // function return false.
        Extension_CallFunctionWithSelf(function->id, &instance, &instance, 0, nullptr, &result);
    } else {
        char message[kMessageBytes];
        std::snprintf(message, sizeof message, missingFormat, name);
        Code_Error_Display(message, true);
        ok = false;
    }
    // Reached on success and failure alike, so a value left by a failed script is released too.
    TaggedValue_Release(&result);
    return ok;
}

bool RunFileFunctions(FileFunctionName field, const char* missingFormat) {
    for (const auto& package : Extension_Packages()) {
        if (package == nullptr) continue;
        for (int32_t j = 0; j < package->files.Count(); ++j) {
            const ExtensionText& name = package->files.At(j)->*field;
            // An empty name means the file asks for no call, which is no error.
            if (name.IsEmpty()) continue;
            if (!RunFileFunction(*package, name.Get(), missingFormat)) return false;
        }
    }
    return true;
}

}  // namespace

bool Extension_PrepareForGame() {
    // Set before the packages are prepared, so the switch already holds during Extension_Prepare.
    DLL_SetExternalCallsOff(g_CommandLine.skipExternalCalls);
    return Extension_Prepare();
}

bool Extension_CallInitFunctions() {
    return RunFileFunctions(&CExtensionFile::initFunction, "Could not locate initialization function %s");
}

bool Extension_CallFinalFunctions() {
    return RunFileFunctions(&CExtensionFile::finalFunction, "Could not locate finalization function %s");
}
