// instances_bench [--tree] [INSTANCES] [STEPS]: game code's commonest shape,
// timed. Each step runs every instance's step code, which calls a script;
// the script reads and writes the instance's variables, calls
// point_direction, lengthdir_x and lengthdir_y, looks up a ds_map and returns
// a value that the step code stores. Prints the sum of the instances' x and
// then, on standard error, the processor seconds of the steps ("time=0.123s",
// the set-up left out). instances.lua does the same work in Lua with a table
// per instance.
#include "code/BuiltinFunctions.h"
#include "code/Code.h"
#include "code/CodeRun.h"
#include "code/Constants.h"
#include "code/ErrorState.h"
#include "code/GameCode.h"
#include "code/MathFunctions.h"
#include "code/Script.h"
#include "code/ScriptCompiler.h"
#include "code/VMInterpreter.h"
#include "core/Console.h"
#include "core/TaggedValue.h"
#include "ds/DsFunctions.h"
#include "world/BuiltinVariables.h"
#include "world/LiveInstance.h"
#include "world/VariableAccess.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr int32_t kFirstInstanceId = 100001;

// The script every instance calls: it chases the point given.
constexpr const char* kChase =
    "var d, s;\n"
    "d = point_direction(x, y, argument0, argument1);\n"
    "s = ds_map_find_value(global.speeds, kind);\n"
    "x += lengthdir_x(s, d);\n"
    "y += lengthdir_y(s, d);\n"
    "steps += 1;\n"
    "return d;\n";
constexpr const char* kStep = "heading = scr_chase(400, 300);";
constexpr const char* kCreate = "kind = floor(x) mod 4; heading = 0; steps = 0;";
constexpr const char* kSpeeds =
    "global.speeds = ds_map_create();\n"
    "ds_map_add(global.speeds, 0, 1.5); ds_map_add(global.speeds, 1, 2);\n"
    "ds_map_add(global.speeds, 2, 2.5); ds_map_add(global.speeds, 3, 3);\n";

class StderrConsole : public tagIConsole {
public:
    void Output(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        std::vfprintf(stderr, format, args);
        va_end(args);
    }
};

class QuietConsole : public tagIConsole {
public:
    void Output(const char*, ...) override {}
};

double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

CCode* Compiled(const char* text, const char* name) {
    auto* code = new CCode(text, 0);
    if (!code->Compile(name)) {
        std::fprintf(stderr, "%s: %s\n", name, Code_ErrorText != nullptr ? Code_ErrorText : "compile error");
        std::exit(1);
    }
    return code;
}

void Run(CLiveInstance* self, CCode* code) {
    CTaggedValue result = TaggedValue_Undefined();
    if (!Code_Run(self, self, code, &result)) {
        std::fprintf(stderr, "run-time error: %s\n", Code_ErrorText != nullptr ? Code_ErrorText : "");
        std::exit(1);
    }
    TaggedValue_Release(&result);
}

}  // namespace

int main(int argc, char** argv) {
    bool tree = false;
    std::vector<int32_t> counts;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tree") == 0)
            tree = true;
        else
            counts.push_back(std::atoi(argv[i]));
    }
    const int32_t instanceCount = counts.size() > 0 ? counts[0] : 1000;
    const int32_t steps = counts.size() > 1 ? counts[1] : 200;
    static QuietConsole quiet;
    static StderrConsole errors;
    g_NormalConsole = &quiet;
    g_ErrorConsole = &errors;
    Code_Constant_RegisterAll();
    Variable_BuiltIn_RegisterAll();
    Variable_InitGlobals();
    InitMathFunctions();
    RegisterDsFunctions();
    GameCode_SetLegacyExecution(tree);
    Code_StartInterpreters();

    const int32_t chase = Script_AddFromText("scr_chase", kChase);
    if (!Script_GetByIndex(chase)->Compile()) {
        std::fprintf(stderr, "scr_chase: %s\n", Code_ErrorText != nullptr ? Code_ErrorText : "compile error");
        return 1;
    }
    CCode* step = Compiled(kStep, "step");
    CCode* create = Compiled(kCreate, "create");
    CCode* speeds = Compiled(kSpeeds, "speeds");
    std::vector<CLiveInstance*> instances;
    for (int32_t i = 0; i < instanceCount; ++i) {
        const float x = static_cast<float>((i * 7) % 800);
        const float y = static_cast<float>((i * 13) % 600);
        instances.push_back(new CLiveInstance(x, y, kFirstInstanceId + i, -1, false));
    }
    Run(instances.front(), speeds);
    for (CLiveInstance* instance : instances) Run(instance, create);

    const double start = ProcessSeconds();
    for (int32_t s = 0; s < steps; ++s)
        for (CLiveInstance* instance : instances) Run(instance, step);
    const double seconds = ProcessSeconds() - start;

    double sum = 0.0;
    for (const CLiveInstance* instance : instances) sum += instance->x;
    std::printf("%.3f\n", sum);
    std::fprintf(stderr, "time=%.3fs\n", seconds);
    for (CLiveInstance* instance : instances) delete instance;
    delete step;
    delete create;
    delete speeds;
    Script_FreeAll();
    VM_FreeEnvStack();
    return 0;
}
