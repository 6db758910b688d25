// The ini_ built-ins: one INI file open for game code at a time. Changes reach
// the disk when it is closed, when another is opened, or on the flush command.
#include "code/BuiltinFunctions.h"
#include "code/StringResult.h"
#include "core/MemoryManager.h"
#include "files/internal/DecimalNumber.h"
#include "files/internal/FileBuiltinArgs.h"
#include "files/FileFunctions.h"
#include "files/IniFile.h"

#include <cstdio>
#include <string>

namespace {

// The write and exists built-ins report this text as well; only the two deletes use the one below.
constexpr char kUndefinedForReading[] = "Trying to read from undefined INI file";
constexpr char kUndefinedForChange[] = "Trying to change undefined INI file";

// Owned here. Null means that no INI is open, so every delete of the object is followed at once by
// a reset to null.
IniFile* g_CurrentIni = nullptr;

// Builds the text (written when changed) and frees the INI.
void FinishCurrent() {
    if (g_CurrentIni == nullptr) return;
    // WriteText is called for its side effect, saving a changed and named file. The text it
    // returns is a managed block that nobody needs here, so it is freed.
    MemoryManager_FreeBlock(g_CurrentIni->WriteText());
    delete g_CurrentIni;
    g_CurrentIni = nullptr;
}

// Opens nothing: it only tells whether an INI is open, and reports the given message when none is.
// Callers must stop on false, since they use g_CurrentIni without another test.
bool IniOpen(const char* message) {
    if (g_CurrentIni != nullptr) return true;
    Code_Error_Report(message, false);
    return false;
}

// The index is tested first, so an argument that was not passed counts as the wrong kind and is
// never read.
bool IsText(int32_t argc, CTaggedValue* args, int32_t index) { return index < argc && args[index].Kind() == KIND_STRING; }
bool IsReal(int32_t argc, CTaggedValue* args, int32_t index) { return index < argc && args[index].Kind() == KIND_REAL; }

RUNNER_BUILTIN(F_IniOpen) {
    if (argc != 1 || args[0].Kind() != KIND_STRING) {
        VM_Error("invalid parameter");
        return;
    }
    // A string argument can hold a null pointer. Leaving before FinishCurrent keeps the INI that
    // is open now.
    if (args[0].str == nullptr) return;
    // The old INI has to be written before the new object parses its file, so that opening the
    // same path again picks up the changes just made.
    FinishCurrent();
    g_CurrentIni = new IniFile(args[0].str, false);
}

RUNNER_BUILTIN(F_IniOpenFromString) {
    FinishCurrent();
    g_CurrentIni = new IniFile();
    // The object is already current and the parse result is not looked at, so even without any
    // text an empty INI is open afterwards and reads give their defaults.
    g_CurrentIni->OpenFromString(argc >= 1 ? FileArgs_Text(args[0]) : nullptr);
}

RUNNER_BUILTIN(F_IniClose) {
    if (g_CurrentIni == nullptr) {
        StringResult_SetEmpty(result);
        return;
    }
    // The same steps as FinishCurrent, except that the text becomes the result instead of being
    // freed. It must be built before the object is deleted.
    StringResult_Take(result, g_CurrentIni->WriteText());
    delete g_CurrentIni;
    g_CurrentIni = nullptr;
}

RUNNER_BUILTIN(F_IniReadString) {
    if (!IniOpen(kUndefinedForReading)) return;
    if (argc != 3 || !IsText(argc, args, 0) || !IsText(argc, args, 1) ||
        !(IsText(argc, args, 2) || IsReal(argc, args, 2))) {
        Code_Error_Report("ini_read_string wrong type of arguments", false);
        return;
    }
    if (const IniKey* key = g_CurrentIni->FindKey(args[0].str, args[1].str)) {
        // The default serves only for a missing key: a key that is there with an empty value gives
        // the empty text.
        StringResult_SetText(result, key->value);
    } else if (args[2].Kind() == KIND_STRING) {
        StringResult_SetText(result, args[2].str != nullptr ? args[2].str : "");
    } else {
        char text[32];
        // A real default comes back as whole number text, so 2.0 gives "2". The longest 32-bit
        // number, -2147483648, has 11 characters and fits easily.
        std::snprintf(text, sizeof text, "%d", DoubleToInt32(args[2].real));
        StringResult_SetText(result, text);
    }
}

RUNNER_BUILTIN(F_IniReadReal) {
    TaggedValue_SetReal(&result, 0.0);
    // The arguments are checked before the open test, because without an open INI the result is
    // the default, and args[2] must be known to be a real by then.
    if (argc != 3 || !IsText(argc, args, 0) || !IsText(argc, args, 1) || !IsReal(argc, args, 2)) {
        Code_Error_Report("ini_read_real wrong type of arguments", false);
        return;
    }
    if (!IniOpen(kUndefinedForReading)) {
        TaggedValue_SetReal(&result, args[2].real);
        return;
    }
    const IniKey* key = g_CurrentIni->FindKey(args[0].str, args[1].str);
    // Any key that is found goes through DecimalNumber_Leading, whatever its text; the default is
    // not used for a value without a number.
    TaggedValue_SetReal(&result, key != nullptr ? DecimalNumber_Leading(key->value) : args[2].real);
}

RUNNER_BUILTIN(F_IniWriteString) {
    if (!IniOpen(kUndefinedForReading)) return;
    if (argc != 3 || !IsText(argc, args, 0) || !IsText(argc, args, 1) || !IsText(argc, args, 2)) {
        Code_Error_Report("Wrong argument types for ini_write_string", false);
        return;
    }
    g_CurrentIni->WriteString(args[0].str, args[1].str, args[2].str);
}

RUNNER_BUILTIN(F_IniWriteReal) {
    if (!IniOpen(kUndefinedForReading)) return;
    if (argc != 3 || !IsText(argc, args, 0) || !IsText(argc, args, 1) || !IsReal(argc, args, 2)) {
        Code_Error_Report("Wrong argument types for ini_write_real", false);
        return;
    }
    // "%f" of a huge value is long: measured first.
    const int length = std::snprintf(nullptr, 0, "%f", args[2].real);
    // For 2.5 the text is "2.500000", 8 characters; for 1e20 it is 28. A negative length, which is
    // an snprintf failure, is taken as 0.
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, "%f", args[2].real);
    g_CurrentIni->WriteString(args[0].str, args[1].str, text.c_str());
}

RUNNER_BUILTIN(F_IniKeyExists) {
    if (!IniOpen(kUndefinedForReading)) return;
    // Missing or wrongly typed arguments are not reported here; they simply count as not found and
    // give 0.
    const bool found = IsText(argc, args, 0) && IsText(argc, args, 1) &&
                       g_CurrentIni->FindKey(args[0].str, args[1].str) != nullptr;
    TaggedValue_SetReal(&result, found ? 1.0 : 0.0);
}

RUNNER_BUILTIN(F_IniSectionExists) {
    if (!IniOpen(kUndefinedForReading)) return;
    const bool found = IsText(argc, args, 0) && g_CurrentIni->FindSection(args[0].str) != nullptr;
    TaggedValue_SetReal(&result, found ? 1.0 : 0.0);
}

RUNNER_BUILTIN(F_IniKeyDelete) {
    if (!IniOpen(kUndefinedForChange)) return;
    // Wrong arguments are ignored without a message, and deleting a key that is not there is not
    // reported either.
    if (IsText(argc, args, 0) && IsText(argc, args, 1)) g_CurrentIni->DeleteKey(args[0].str, args[1].str);
}

RUNNER_BUILTIN(F_IniSectionDelete) {
    if (!IniOpen(kUndefinedForChange)) return;
    if (IsText(argc, args, 0)) g_CurrentIni->DeleteSection(args[0].str);
}

}  // namespace

// Unlike ini_close this never calls WriteText. It can be called with no INI open, as deleting null
// does nothing.
void IniFunctions_Discard() {
    delete g_CurrentIni;
    g_CurrentIni = nullptr;
}

void RegisterIniFunctions() {
    Code_Function_Register("ini_open_from_string", &F_IniOpenFromString, 1);
    Code_Function_Register("ini_open", &F_IniOpen, 1);
    Code_Function_Register("ini_close", &F_IniClose, 0);
    Code_Function_Register("ini_read_string", &F_IniReadString, 3);
    Code_Function_Register("ini_read_real", &F_IniReadReal, 3);
    Code_Function_Register("ini_write_string", &F_IniWriteString, 3);
    Code_Function_Register("ini_write_real", &F_IniWriteReal, 3);
    Code_Function_Register("ini_key_exists", &F_IniKeyExists, 2);
    Code_Function_Register("ini_section_exists", &F_IniSectionExists, 1);
    Code_Function_Register("ini_key_delete", &F_IniKeyDelete, 2);
    Code_Function_Register("ini_section_delete", &F_IniSectionDelete, 1);
}
