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
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "ScriptConsoles.h"
#include "ScriptFile.h"
#include "ScriptOptions.h"
#include "ScriptRun.h"
#include "ScriptStart.h"
#include "ScriptValues.h"
#include "code/BytecodeListing.h"
#include "code/Code.h"
#include "code/ErrorState.h"
#include "code/Script.h"
#include "code/VMInterpreter.h"
#include "world/LiveInstance.h"

namespace {

using namespace script_command;

constexpr int kUsageStatus = 2;
constexpr int32_t kScriptInstanceId = 100000;

// Processor seconds of the process so far.
double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ScriptOptions_Parse(argc, argv, &options)) {
        std::fprintf(stderr, "usage: trv2-script [--tree] [--list] [--time] FILE [ARG...] (at most 16 arguments)\n");
        return kUsageStatus;
    }
    std::string text;
    if (!ScriptFile_Read(options.file, &text)) {
        std::fprintf(stderr, "%s: cannot be read\n", options.file);
        return kFailureStatus;
    }
    ScriptStart_Runner(options.tree);
    const double start = ProcessSeconds();
    const int32_t index = Script_AddFromText(ScriptFile_BaseName(options.file).c_str(), text.c_str());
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
    for (const char* argument : options.arguments) values.push_back(ScriptValues_FromArgument(argument));
    const CArrayRow row{static_cast<int32_t>(values.size()), values.data()};
    auto* self = new CLiveInstance(0.0f, 0.0f, kScriptInstanceId, -1, false);
    ScriptRun_Begin(ScriptRun{options.file, index, self, &row});
    CTaggedValue result = TaggedValue_Undefined();
    ScriptRun_Run(&result);
    if (result.Kind() != KIND_UNDEFINED) std::printf("%s\n", ScriptValues_DisplayText(result).c_str());
    TaggedValue_Release(&result);
    ScriptRun_EventLoop();
    const double seconds = ProcessSeconds() - start;
    std::fflush(stdout);
    if (options.time) std::fprintf(stderr, "time=%.3fs\n", seconds);
    ScriptRun_StopRequests();
    for (CTaggedValue& value : values) TaggedValue_Release(&value);
    delete self;
    Script_FreeAll();
    VM_FreeEnvStack();
    return 0;
}
