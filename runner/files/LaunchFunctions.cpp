// Built-ins that start programs, open files and addresses, and read the
// environment and the runner's own command line.
#include "code/ArgReaders.h"
#include "code/BuiltinFunctions.h"
#include "code/StringResult.h"
#include "core/Console.h"
#include "core/FullPath.h"
#include "files/internal/FileBuiltinArgs.h"
#include "files/FileFunctions.h"
#include "files/ProgramLaunch.h"
#include "core/HookCensus.h"

#include <cstdlib>

namespace {

// Both pointers stay null until Launch_SetCommandLineSource fills them; until then parameter_count
// gives 0 and parameter_string its empty text.
CommandLineSource g_CommandLine{nullptr, nullptr};
HOOK_CENSUS_TABLE(g_CommandLine, "files.CommandLineSource", count, token);

const char* TextArg(int32_t argc, CTaggedValue* args, int32_t index) {
    // An index at or past argc yields null, so args is never read beyond what the script passed.
    return index < argc ? FileArgs_Text(args[index]) : nullptr;
}

RUNNER_BUILTIN(F_ExecuteProgram) {
    // 0 is set before any check, so a failed count check and a successful start both leave 0; -1
    // comes only from a failed ExecuteProcess.
    TaggedValue_SetReal(&result, 0.0);
    if (!FileArgs_Count(argc, 3)) return;
    const char* program = TextArg(argc, args, 0);
    const char* arguments = TextArg(argc, args, 1);
    // Only a real of at least 0.5 asks for waiting: 0.5 waits, 0.49 does not, and a value of
    // another kind means no wait.
    const bool wait = args[2].Kind() == KIND_REAL && args[2].real >= 0.5;
    const std::string folder = FullPath_CurrentFolder();
    if (!ExecuteProcess(program, arguments, folder.c_str(), wait)) {
        g_NormalConsole->Output("Cannot execute %s\n", program != nullptr ? program : "");
        TaggedValue_SetReal(&result, -1.0);
    }
}

RUNNER_BUILTIN(F_ExecuteShell) {
    TaggedValue_SetReal(&result, 0.0);
    if (!FileArgs_Count(argc, 2)) return;
    const char* file = TextArg(argc, args, 0);
    // A missing or empty target ends here with 0 and no console line, unlike a target that
    // ShellOpen turns down, which gives -1.
    if (file == nullptr || file[0] == '\0') return;
    const std::string folder = FullPath_CurrentFolder();
    if (!ShellOpen(file, TextArg(argc, args, 1), folder.c_str())) {
        g_NormalConsole->Output("Cannot execute %s\n", file);
        TaggedValue_SetReal(&result, -1.0);
    }
}

RUNNER_BUILTIN(F_EnvironmentGetVariable) {
    StringResult_SetEmpty(result);
    if (!FileArgs_Count(argc, 1)) return;
    const char* name = Arg_ReadString(args, 0);
    // A null name never reaches getenv, and an unset variable leaves the empty result in place.
    const char* value = name != nullptr ? std::getenv(name) : nullptr;
    if (value != nullptr) StringResult_SetText(result, value);
}

int32_t ParameterCount() { return g_CommandLine.count != nullptr ? g_CommandLine.count() : 0; }

RUNNER_BUILTIN(F_ParameterCount) { TaggedValue_SetReal(&result, ParameterCount()); }

RUNNER_BUILTIN(F_ParameterString) {
    StringResult_SetEmpty(result);
    int32_t n = 0;
    if (!FileArgs_Count(argc, 1) || !FileArgs_Rounded(args[0], &n)) return;
    // Indexes run from 0 to the count less one, so a count of 3 admits 0, 1 and 2. With no count
    // routine the count is 0 and every index stops here.
    if (n < 0 || n >= ParameterCount() || g_CommandLine.token == nullptr) return;
    if (const char* token = g_CommandLine.token(n)) StringResult_SetText(result, token);
}

}  // namespace

void Launch_SetCommandLineSource(const CommandLineSource& source) { g_CommandLine = source; }

void RegisterLaunchFunctions() {
    Code_Function_Register("execute_program", &F_ExecuteProgram, 3);
    Code_Function_Register("execute_shell", &F_ExecuteShell, 2);
    Code_Function_Register("parameter_count", &F_ParameterCount, 0);
    Code_Function_Register("parameter_string", &F_ParameterString, 1);
    Code_Function_Register("environment_get_variable", &F_EnvironmentGetVariable, 1);
}
