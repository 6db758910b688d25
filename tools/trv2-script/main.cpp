// trv2-script FILE [ARG...]: compiles a file of script text as a script named
// after the file's base name, runs it headless through the bytecode
// interpreter (--tree: the tree interpreter) with the arguments as argument0,
// argument1... (numbers as reals, the rest as strings), prints what it prints
// and then its result when it returns one. --list prints the bytecode listing.
// The built-in families that need no window, audio or instances are
// registered; files and INI live in a save area under $XDG_DATA_HOME, or
// under the working folder when it is not set. A compile or run-time error
// exits 1.
// --time prints the processor seconds of the compile and the run on standard
// error ("time=0.123s"), without the process start.
#include "code/BuiltinFunctions.h"
#include "code/BytecodeListing.h"
#include "code/Code.h"
#include "code/Constants.h"
#include "code/ErrorState.h"
#include "code/GameCode.h"
#include "code/MathFunctions.h"
#include "code/Script.h"
#include "code/ScriptCompiler.h"
#include "code/VMInterpreter.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/ProcessExit.h"
#include "core/SaveArea.h"
#include "core/TaggedValue.h"
#include "ds/BufferFunctions.h"
#include "ds/DsFunctions.h"
#include "files/DateFunctions.h"
#include "files/FileFunctions.h"
#include "files/JsonFunctions.h"
#include "files/ServiceFunctions.h"
#include "files/ZipFunctions.h"
#include "world/BuiltinVariables.h"
#include "world/LiveInstance.h"
#include "world/VariableAccess.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <unistd.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kUsageStatus = 2;
constexpr int kFailureStatus = 1;
constexpr int32_t kMaxScriptArguments = 16;
constexpr int32_t kScriptInstanceId = 100000;

class StdoutConsole : public tagIConsole {
public:
    void Output(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        std::vprintf(format, args);
        va_end(args);
    }
};

std::string DisplayText(const CTaggedValue& value) {
    char* buffer = nullptr;
    char* position = nullptr;
    int32_t capacity = 0;
    TaggedValue_AppendText(&position, &buffer, &capacity, &value);
    std::string text = buffer != nullptr ? std::string(buffer, static_cast<size_t>(position - buffer)) : "";
    MemoryManager_FreeBlock(buffer);
    return text;
}

// Prints a value and a line end: a string unchanged, any other value as its text.
void ShowDebugMessage(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (argc >= 1) std::printf("%s\n", DisplayText(args[0]).c_str());
    TaggedValue_Release(&result);
}

struct Options {
    bool tree = false;
    bool list = false;
    bool time = false;
    const char* file = nullptr;
    std::vector<const char*> arguments;
};

bool ParseOptions(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        if (options->file == nullptr && std::strcmp(argv[i], "--tree") == 0) {
            options->tree = true;
        } else if (options->file == nullptr && std::strcmp(argv[i], "--list") == 0) {
            options->list = true;
        } else if (options->file == nullptr && std::strcmp(argv[i], "--time") == 0) {
            options->time = true;
        } else if (options->file == nullptr) {
            options->file = argv[i];
        } else {
            options->arguments.push_back(argv[i]);
        }
    }
    return options->file != nullptr && options->arguments.size() <= kMaxScriptArguments;
}

bool ReadFile(const char* path, std::string* text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream content;
    content << file.rdbuf();
    *text = content.str();
    return true;
}

std::string BaseName(const char* path) {
    std::string name = path;
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    return name;
}

// A number as a real, anything else as a string.
CTaggedValue ArgumentValue(const char* text) {
    char* end = nullptr;
    const double number = std::strtod(text, &end);
    if (*text != '\0' && end != nullptr && *end == '\0') return TaggedValue_Real(number);
    CTaggedValue value{};
    value.kind = KIND_STRING;
    value.str = VM_CopyString(text);
    return value;
}

// Processor seconds of the process so far.
double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The runner's log lines (the save area, files opened) are not the script's output.
class QuietConsole : public tagIConsole {
public:
    void Output(const char*, ...) override {}
};

// Error reports go to standard error.
class StderrConsole : public tagIConsole {
public:
    void Output(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        std::vfprintf(stderr, format, args);
        va_end(args);
    }
};

// A fatal run-time error ends the command with the failure status.
void ExitOnFatalError(int) {
    std::fflush(stdout);
    std::exit(kFailureStatus);
}

// $XDG_DATA_HOME/trv2-script/, or the working folder.
void UseSaveArea() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && *data != '\0') {
        SaveArea_UseFolder(std::string(data) + "/trv2-script/");
        return;
    }
    char* here = getcwd(nullptr, 0);
    SaveArea_UseFolder(here != nullptr ? std::string(here) + "/" : std::string("./"));
    std::free(here);
}

// Strings, arrays, math and types, ds, buffers, files, INI, JSON, zip,
// digests and dates.
void RegisterHeadlessFamilies() {
    InitMathFunctions();
    InitFileFunctions();
    RegisterJsonFunctions();
    RegisterZipFunctions();
    RegisterDsFunctions();
    RegisterBufferFunctions();
    RegisterDigestFunctions();
    RegisterDateFunctions();
}

void StartRunner(bool tree) {
    static QuietConsole quiet;
    g_NormalConsole = &quiet;
    static StderrConsole errors;
    g_ErrorConsole = &errors;
    Process_SetExitHook(&ExitOnFatalError);
    UseSaveArea();
    Code_Constant_RegisterAll();
    Variable_BuiltIn_RegisterAll();
    Variable_InitGlobals();
    RegisterHeadlessFamilies();
    int32_t id = 0;
    if (!Code_Function_Lookup("show_debug_message", &id)) Code_Function_Register("show_debug_message", &ShowDebugMessage, 1);
    GameCode_SetLegacyExecution(tree);
    Code_StartInterpreters();
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr, "usage: trv2-script [--tree] [--list] [--time] FILE [ARG...] (at most 16 arguments)\n");
        return kUsageStatus;
    }
    std::string text;
    if (!ReadFile(options.file, &text)) {
        std::fprintf(stderr, "%s: cannot be read\n", options.file);
        return kFailureStatus;
    }
    StartRunner(options.tree);
    const double start = ProcessSeconds();
    const int32_t index = Script_AddFromText(BaseName(options.file).c_str(), text.c_str());
    CScript* script = Script_GetByIndex(index);
    if (!script->Compile()) {
        std::fprintf(stderr, "%s: %s\n", options.file, Code_ErrorText != nullptr ? Code_ErrorText : "compile error");
        return kFailureStatus;
    }
    if (options.list) {
        StdoutConsole console;
        VM_DumpCodeBlock(script->GetCode()->bytecode, &console);
        return 0;
    }
    std::vector<CTaggedValue> values;
    for (const char* argument : options.arguments) values.push_back(ArgumentValue(argument));
    const CArrayRow row{static_cast<int32_t>(values.size()), values.data()};
    auto* self = new CLiveInstance(0.0f, 0.0f, kScriptInstanceId, -1, false);
    CTaggedValue result = TaggedValue_Undefined();
    const bool ok = Script_RunWithArgs(index, self, self, row.length, &result, &row);
    const double seconds = ProcessSeconds() - start;
    std::fflush(stdout);
    if (!ok) {
        std::fprintf(stderr, "%s: %s\n", options.file, Code_ErrorText != nullptr ? Code_ErrorText : "run-time error");
        return kFailureStatus;
    }
    if (result.Kind() != KIND_UNDEFINED) std::printf("%s\n", DisplayText(result).c_str());
    std::fflush(stdout);
    if (options.time) std::fprintf(stderr, "time=%.3fs\n", seconds);
    TaggedValue_Release(&result);
    for (CTaggedValue& value : values) TaggedValue_Release(&value);
    delete self;
    Script_FreeAll();
    VM_FreeEnvStack();
    return 0;
}
