// trv2-script FILE [ARG...]: compiles a file of script text as a script named
// after the file's base name, runs it headless through the bytecode
// interpreter (--tree: the tree interpreter) with the arguments as argument0,
// argument1... (numbers as reals, the rest as strings), prints what it prints
// and then its result when it returns one. --list prints the bytecode listing.
// The built-in families that need no window, audio or instances are
// registered; files and INI live in a save area under $XDG_DATA_HOME, or
// under the working folder when it is not set. A compile or run-time error
// exits 1.
// Asynchronous results (HTTP, the network, buffers saved or loaded in the
// background) run the script again, as an object's Async event would run:
// async_load holds the result map, event_type is ev_other and event_number the
// event's sub-number (62 HTTP, 68 networking, ...), and instance variables
// keep what earlier runs left. After the first run an event loop polls the
// requests and sockets until no request is pending and no socket or server is
// open.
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
#include "ds/AsyncRequests.h"
#include "ds/BufferFunctions.h"
#include "ds/DsFunctions.h"
#include "files/DateFunctions.h"
#include "files/FileFunctions.h"
#include "files/JsonFunctions.h"
#include "files/ServiceFunctions.h"
#include "files/ZipFunctions.h"
#include "net/HttpFunctions.h"
#include "net/HttpRequests.h"
#include "net/NetworkFunctions.h"
#include "net/NetworkSlots.h"
#include "world/AsyncDelivery.h"
#include "world/BuiltinVariables.h"
#include "world/EventContext.h"
#include "world/GameGlobals.h"
#include "world/LiveInstance.h"
#include "world/VariableAccess.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <unistd.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kUsageStatus = 2;
constexpr int kFailureStatus = 1;
constexpr int32_t kMaxScriptArguments = 16;
constexpr int32_t kScriptInstanceId = 100000;
// Between two passes of the event loop.
constexpr auto kEventLoopPause = std::chrono::milliseconds(2);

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

// Transfers still running are stopped and their threads joined, sockets closed.
void StopRequests() {
    Http_Shutdown();
    Network_Shutdown();
}

// A fatal run-time error ends the command with the failure status.
void ExitOnFatalError(int) {
    std::fflush(stdout);
    StopRequests();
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

// Strings, arrays, math and types, ds, buffers, files, INI, HTTP, JSON, zip,
// digests, dates and the network.
void RegisterHeadlessFamilies() {
    InitMathFunctions();
    InitFileFunctions();
    RegisterHttpFunctions();
    RegisterJsonFunctions();
    RegisterZipFunctions();
    RegisterDsFunctions();
    RegisterBufferFunctions();
    RegisterDigestFunctions();
    RegisterDateFunctions();
    InitNetworkingFunctions();
}

// The script's runs: the first, then one per asynchronous event.
struct ScriptRun {
    const char* file = nullptr;
    int32_t index = -1;
    CLiveInstance* self = nullptr;
    const CArrayRow* arguments = nullptr;
};
ScriptRun g_Run;

// A run-time error ends the command; the result of a run is the caller's.
void RunScript(CTaggedValue* result) {
    if (Script_RunWithArgs(g_Run.index, g_Run.self, g_Run.self, g_Run.arguments->length, result, g_Run.arguments))
        return;
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", g_Run.file, Code_ErrorText != nullptr ? Code_ErrorText : "run-time error");
    StopRequests();
    std::exit(kFailureStatus);
}

// An asynchronous event: the script runs with the event's map in async_load.
void PerformAsyncEvent(int32_t sub) {
    const EventContext before = g_EventContext;
    g_EventContext.type = ev_other;
    g_EventContext.number = sub;
    CTaggedValue ignored = TaggedValue_Undefined();
    RunScript(&ignored);
    TaggedValue_Release(&ignored);
    g_EventContext = before;
}

void PerformNetworkEvent(int32_t map) {
    g_AsyncLoad = map;
    PerformAsyncEvent(kAsyncNetworking);
    g_AsyncLoad = -1;
}

bool AnySocketOpen() {
    for (int32_t slot = 0; slot < kNetworkSlotCount; ++slot) {
        if (Network_Slot(slot)->used) return true;
    }
    return false;
}

bool AnythingPending() { return RequestList_Count() > 0 || HttpThreads_Count() > 0 || AnySocketOpen(); }

// Each pass reads the sockets (their events run at once), completes the
// finished transfers and delivers what has completed, as a frame of the game
// does.
void RunEventLoop() {
    while (AnythingPending()) {
        Network_Process();
        HttpThreads_Reap();
        AsyncRequests_Deliver(&PerformAsyncEvent);
        if (AnythingPending()) std::this_thread::sleep_for(kEventLoopPause);
    }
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
    Network_SetEventPerformer(&PerformNetworkEvent);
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
    g_Run = ScriptRun{options.file, index, self, &row};
    CTaggedValue result = TaggedValue_Undefined();
    RunScript(&result);
    if (result.Kind() != KIND_UNDEFINED) std::printf("%s\n", DisplayText(result).c_str());
    TaggedValue_Release(&result);
    RunEventLoop();
    const double seconds = ProcessSeconds() - start;
    std::fflush(stdout);
    if (options.time) std::fprintf(stderr, "time=%.3fs\n", seconds);
    StopRequests();
    for (CTaggedValue& value : values) TaggedValue_Release(&value);
    delete self;
    Script_FreeAll();
    VM_FreeEnvStack();
    return 0;
}
