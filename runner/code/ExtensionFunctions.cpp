/*
 * Turns the loaded package records into a table indexed by function id and runs calls through it.
 * Preparation walks the packages and makes an entry a library function, a compiled script or a
 * call that does nothing. Calls are dispatched from that table, while the lookups by name, for
 * argument counts and for function names read the package records. Both live in one static state,
 * so the packages must be loaded before preparation, and until then no id can be called.
 */
#include "code/ExtensionFunctions.h"

#include "code/Code.h"
#include "code/CodeRun.h"
#include "code/Constants.h"
#include "code/ErrorState.h"
#include "code/ExternalLibrary.h"
#include "code/RuntimeError.h"
#include "code/ScriptArguments.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char kReservedFolderName[] = "QuiloGames";
constexpr size_t kCodeNameBytes = 256;
constexpr size_t kMessageBytes = 1024;
// A call type that asks for the caller-removes-arguments convention.
constexpr int32_t kCallTypeCdecl = 12;

// What each prepared id does; one entry per id from 0 to the largest.
struct PreparedEntry {
    // Ids that no function uses keep these defaults. With functions 3 and 7 only, a call of id 5
    // goes to library id -1, which gives real 0, and still counts as a successful call.
    int32_t callKind = kExtensionCallLibrary;
    int32_t libraryId = -1;
    // Declared before code, so it is destroyed after the unit that reads it. Moving an entry hands
    // over the text block itself, so the unit's pointer stays good.
    ExtensionText source;  // the compiled unit reads its text from here
    std::unique_ptr<CCode> code;
};

struct ExtensionState {
    std::vector<std::unique_ptr<CExtensionPackage>> packages;
    std::vector<PreparedEntry> prepared;
};

ExtensionState& State() {
    static ExtensionState state;
    return state;
}

template <typename Visit>
void ForEachPackage(Visit&& visit) {
    // Empty slots are passed over, and a visitor that returns false ends the walk.
    for (const auto& package : State().packages) {
        if (package != nullptr && !visit(*package)) return;
    }
}

template <typename Visit>
void ForEachFunction(const CExtensionPackage& package, Visit&& visit) {
    for (int32_t j = 0; j < package.files.Count(); ++j) {
        CExtensionFile& file = *package.files.At(j);
        for (int32_t k = 0; k < file.functions.Count(); ++k) visit(file, *file.functions.At(k));
    }
}

PreparedEntry* PreparedAt(int32_t id) {
    std::vector<PreparedEntry>& prepared = State().prepared;
    return id >= 0 && static_cast<size_t>(id) < prepared.size() ? &prepared[static_cast<size_t>(id)] : nullptr;
}

void DropReservedPackages() {
    for (auto& package : State().packages) {
        // The slot is emptied, not erased, so the other packages keep their indices.
        if (package != nullptr && package->folderName.Equals(kReservedFolderName)) package.reset();
    }
}

void DefineConstants() {
    ForEachPackage([](const CExtensionPackage& package) {
        for (int32_t j = 0; j < package.files.Count(); ++j) {
            const CExtensionFile& file = *package.files.At(j);
            for (int32_t c = 0; c < file.constants.Count(); ++c) {
                const CExtensionConstant& constant = *file.constants.At(c);
                if (constant.name.Get() != nullptr) Code_Constant_DefineFromText(constant.name.Get(), constant.value.Get());
            }
        }
        return true;
    });
}

int32_t LargestId() {
    // Starting at 0 gives the table one entry even when there are no functions. Ids 5, -1 and 2
    // give 5, so the table gets 6 entries.
    int32_t largest = 0;
    ForEachPackage([&](const CExtensionPackage& package) {
        ForEachFunction(package, [&](const CExtensionFile&, const CExtensionFunction& function) {
            if (function.id > largest) largest = function.id;
        });
        return true;
    });
    return largest;
}

void DefineLibraryFunction(const CExtensionFile& file, const CExtensionFunction& function, PreparedEntry* entry) {
    int32_t kinds[kExternalMaxArgs] = {};
    // All kinds are filled, whatever argCount says. Any type but text, known or not, is passed as
    // a real.
    for (int32_t i = 0; i < kExternalMaxArgs; ++i) {
        kinds[i] = function.ArgType(i) == kExtensionTypeText ? kExternalKindText : kExternalKindReal;
    }
    const int32_t resultKind = function.resultType == kExtensionTypeText ? kExternalKindText : kExternalKindReal;
    // DLL_DefineFunction ignores this value, so both conventions lead to the same kind of call.
    const int32_t convention = function.callType == kCallTypeCdecl ? 0 : 1;
    // A function that cannot be defined stays callable and does nothing.
    entry->libraryId = DLL_DefineFunction(file.fileName.Get(), function.externalName.Get(), convention,
                                          function.argCount, kinds, resultKind);
    entry->callKind = kExtensionCallLibrary;
}

bool CompileScriptFunction(const CExtensionPackage& package, CExtensionFunction& function, PreparedEntry* entry) {
    // Without script text the entry keeps its defaults, and calling it gives real 0.
    if (function.codeText.IsEmpty()) return true;
    // The unit must be built on the entry's own copy, because the function's text is freed on the
    // next line. Preparing again therefore needs the script text to be set anew.
    entry->source.Set(function.codeText.Get());
    function.codeText.Set(nullptr);
    entry->code = std::make_unique<CCode>(entry->source.Get(), 0);
    char name[kCodeNameBytes];
    std::snprintf(name, sizeof name, "Extension.%s.%s", package.name.Get() != nullptr ? package.name.Get() : "",
                  function.name.Get() != nullptr ? function.name.Get() : "");
    // The call kind changes only after a successful compile, so a broken unit is never run.
    if (!entry->code->Compile(name)) {
        char message[kMessageBytes];
        std::snprintf(message, sizeof message, "COMPILATION ERROR in extension package %s\n%s",
                      package.name.Get() != nullptr ? package.name.Get() : "",
                      Code_ErrorText != nullptr ? Code_ErrorText : "");
        Code_Error_Display(message, true);
        return false;
    }
    entry->callKind = kExtensionCallCode;
    return true;
}

bool PrepareFunction(const CExtensionPackage& package, const CExtensionFile& file, CExtensionFunction& function) {
    // Functions with the same id share one entry, and what the later one sets wins.
    PreparedEntry* entry = PreparedAt(function.id);
    if (entry == nullptr) return true;  // a negative id has no entry
    switch (file.kind) {
        case kExtensionFileLibrary: DefineLibraryFunction(file, function, entry); return true;
        case kExtensionFileScript: return CompileScriptFunction(package, function, entry);
        case kExtensionFileUnsupported:
            // This text is never compiled, so it is freed. Calls of such an id succeed but leave
            // the result as the caller had it, unlike a library call, which first sets it to real
            // 0.
            function.codeText.Set(nullptr);
            entry->callKind = kExtensionCallNothing;
            return true;
        default: return true;
    }
}

// Runs the script function with the call's arguments in the argument slots;
// the caller's slots come back afterwards.
bool RunScriptFunction(int32_t index, CCode* code, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                       const CTaggedValue* args, CTaggedValue* result) {
    CTaggedValue saved[kScriptArgumentSlots];
    // The slots are saved as raw bytes, so ownership of the caller's values passes to saved.
    // Releasing them here would destroy values the caller still needs.
    std::memcpy(static_cast<void*>(saved), g_ScriptArguments, sizeof saved);
    const int32_t savedCount = ScriptArguments_Count();
    const int32_t savedExtent = ScriptArguments_Extent();
    // An argc of -1 gives 0, and one above the slot count is cut to it, so the script never sees
    // the arguments beyond.
    const int32_t count = argc < 0 ? 0 : argc < kScriptArgumentSlots ? argc : kScriptArgumentSlots;
    for (int32_t i = 0; i < kScriptArgumentSlots; ++i) {
        // The old bits now belong to saved, so they are overwritten without a release. Slots with
        // no argument read as real 0.
        g_ScriptArguments[i] = TaggedValue_Real(0.0);
        if (i < count) TaggedValue_CopyInto(&g_ScriptArguments[i], &args[i]);
    }
    ScriptArguments_SetCount(count);
    ScriptArguments_SetExtent(kScriptArgumentSlots);

    const bool ok = Code_RunWithErrorText(self, other, code, result);
    if (!ok) {
        char* name = Extension_GetFunctionName(index);
        char message[kMessageBytes];
        // The new text contains the old error text, so it is put together in a local buffer before
        // it is handed over.
        std::snprintf(message, sizeof message, "In extension function %s: \n%s", name != nullptr ? name : "",
                      Code_ErrorText != nullptr ? Code_ErrorText : "");
        MemoryManager_FreeBlock(name);
        Code_Error_SetErrorText(message);
    }

    // The copies made for this call must go before the saved bytes return, or they would leak.
    // This also happens after a failed run.
    for (int32_t i = 0; i < kScriptArgumentSlots; ++i) TaggedValue_Release(&g_ScriptArguments[i]);
    std::memcpy(static_cast<void*>(g_ScriptArguments), saved, sizeof saved);
    ScriptArguments_SetCount(savedCount);
    ScriptArguments_SetExtent(savedExtent);
    return ok;
}

}  // namespace

std::vector<std::unique_ptr<CExtensionPackage>>& Extension_Packages() { return State().packages; }

// The blocks of both lists go too, not only their items.
void Extension_FreeAll() {
    // The table owns the compiled units, so neither this nor a new preparation may happen while a
    // script function is running. Library functions already defined stay in the external library's
    // own list.
    std::vector<std::unique_ptr<CExtensionPackage>>().swap(State().packages);
    std::vector<PreparedEntry>().swap(State().prepared);
}

int32_t Extension_FindFunctionByName(const char* name) {
    int32_t id = -1;
    ForEachPackage([&](const CExtensionPackage& package) {
        const CExtensionFunction* function = package.FindFunction(name);
        if (function == nullptr) return true;
        id = function->id;
        // A negative id sends the search on to the next package: -1 in the first and 7 in the
        // second gives 7.
        return id < 0;
    });
    return id;
}

int32_t Extension_GetArgCount(int32_t id) {
    int32_t count = kExtensionArgCountUnknown;
    ForEachPackage([&](const CExtensionPackage& package) {
        const CExtensionFunction* function = package.FindFunctionById(id);
        if (function == nullptr) return true;
        count = function->argCount;
        // A negative count is kept while later packages are searched for the same id, so -1
        // followed by 2 gives 2, and -1 alone stays -1.
        return count < 0;
    });
    return count;
}

char* Extension_GetFunctionName(int32_t id) {
    char* name = nullptr;
    ForEachPackage([&](const CExtensionPackage& package) {
        const CExtensionFunction* function = package.FindFunctionById(id);
        if (function == nullptr) return true;
        // The search goes on after an empty name, so the copy from an earlier package is freed
        // before it is replaced.
        MemoryManager_FreeBlock(name);
        name = function->name.Copy();
        return name == nullptr || name[0] == '\0';
    });
    return name;
}

bool Extension_Prepare() {
    // Dropped first, so that these packages add no constants, no functions and no table size. The
    // constants follow before any script is compiled.
    DropReservedPackages();
    DefineConstants();
    State().prepared.clear();
    // The table gets its full size here, because PrepareFunction keeps pointers into it. The cast
    // comes before the addition, so the largest possible id does not overflow.
    State().prepared.resize(static_cast<size_t>(LargestId()) + 1);
    for (const auto& package : State().packages) {
        if (package == nullptr) continue;
        for (int32_t j = 0; j < package->files.Count(); ++j) {
            const CExtensionFile& file = *package->files.At(j);
            for (int32_t k = 0; k < file.functions.Count(); ++k) {
                // The first failed script ends preparation, and the functions after it keep
                // default entries.
                if (!PrepareFunction(*package, file, *file.functions.At(k))) return false;
            }
        }
    }
    return true;
}

int32_t Extension_CallKindOf(int32_t id) {
    const PreparedEntry* entry = PreparedAt(id);
    return entry != nullptr ? entry->callKind : -1;
}

int32_t Extension_LibraryIdOf(int32_t id) {
    const PreparedEntry* entry = PreparedAt(id);
    return entry != nullptr ? entry->libraryId : -1;
}

bool Extension_CallFunction(int32_t index, int32_t argc, const CTaggedValue* args, CTaggedValue* result) {
    const PreparedEntry* entry = PreparedAt(index);
    if (entry == nullptr || entry->callKind == kExtensionCallCode) return false;
    // True does not mean that library code ran: a function that could not be defined, or a wrong
    // argc, only sets the result to real 0.
    if (entry->callKind == kExtensionCallLibrary) DLL_CallFunction(entry->libraryId, argc, args, result);
    return true;
}

bool Extension_CallFunctionWithSelf(int32_t index, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                                    const CTaggedValue* args, CTaggedValue* result) {
    const PreparedEntry* entry = PreparedAt(index);
    if (entry == nullptr) return false;
    if (entry->callKind != kExtensionCallCode) return Extension_CallFunction(index, argc, args, result);
    if (entry->code == nullptr) return false;
    return RunScriptFunction(index, entry->code.get(), self, other, argc, args, result);
}
