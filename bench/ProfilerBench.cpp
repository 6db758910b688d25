// A built-in call through the compiled code's entry with profiling off (one
// flag test at each end of the section) and on (a timed node of the tree).
#include "benchmark/benchmark.h"
#include "code/BuiltinFunctions.h"
#include "code/Profiler.h"
#include "core/TaggedValue.h"
#include "world/CompiledCodeBridge.h"

namespace {

void ReturnZero(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {
    result.kind = KIND_REAL;
    result.real = 0;
}

void RunCalls(benchmark::State& state) {
    Code_Function_FreeTable();
    Code_Function_Register("return_zero", &ReturnZero, -1);
    CTaggedValue result{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(Builtin_CallByIndex(nullptr, nullptr, &result, 0, 0, nullptr));
    }
    TaggedValue_Release(&result);
    Code_Function_FreeTable();
}

void BM_BuiltinCallProfilingOff(benchmark::State& state) { RunCalls(state); }
BENCHMARK(BM_BuiltinCallProfilingOff);

void BM_BuiltinCallProfilingOn(benchmark::State& state) {
    // Dump mode without an interval: profiled, written only by Finish (not called).
    g_Profiler.Start("/nonexistent-folder/profile.txt", 0);
    g_Profiler.BeginFrame();
    g_Profiler.Push(kProfileCode, 1);
    RunCalls(state);
    g_Profiler.Pop();
    g_Profiler.Stop();
    g_Profiler.Free();
}
BENCHMARK(BM_BuiltinCallProfilingOn);

}  // namespace
