// The hot entries of compiled code: built-in calls through the table with
// their argument copies, and the value addition on reals.
#include "benchmark/benchmark.h"
#include "code/BuiltinFunctions.h"
#include "code/CompiledValueOperators.h"
#include "core/TaggedValue.h"
#include "world/CompiledCodeBridge.h"

namespace {

// Reads none of its arguments, so the benchmarks time the way into a built-in and not the work of
// one. The result is a real, 0 or 2 here.
void ReturnArgumentCount(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue*) {
    result.kind = KIND_REAL;
    result.real = argc;
}

// A table holding the one routine the benchmarks call, freed afterwards.
class OneFunctionTable {
public:
    OneFunctionTable() {
        // Empties the table first, so that the routine registered next is its only entry; RunCalls
        // then calls it by index 0.
        Code_Function_FreeTable();
        Code_Function_Register("return_argument_count", &ReturnArgumentCount, -1);
    }
    ~OneFunctionTable() { Code_Function_FreeTable(); }
    OneFunctionTable(const OneFunctionTable&) = delete;
    OneFunctionTable& operator=(const OneFunctionTable&) = delete;
};

// The values stay the caller's, which must release any strings after this returns. The array needs
// two elements even when argc is 0, because both addresses are taken.
void RunCalls(benchmark::State& state, CTaggedValue* values, int argc) {
    OneFunctionTable table;
    CTaggedValue* argv[2] = {&values[0], &values[1]};
    CTaggedValue result{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(Builtin_CallByIndex(nullptr, nullptr, &result, argc, 0, argv));
    }
    // One result serves all passes, so it is released once, outside the timing.
    TaggedValue_Release(&result);
}

void BM_BuiltinCallNoArguments(benchmark::State& state) {
    CTaggedValue values[2] = {TaggedValue_Real(0), TaggedValue_Real(0)};
    RunCalls(state, values, 0);
}
BENCHMARK(BM_BuiltinCallNoArguments);

void BM_BuiltinCallTwoReals(benchmark::State& state) {
    CTaggedValue values[2] = {TaggedValue_Real(1.5), TaggedValue_Real(-2.25)};
    RunCalls(state, values, 2);
}
BENCHMARK(BM_BuiltinCallTwoReals);

// Next to the two reals, this shows what string arguments add to a call. Both strings are set
// once, before the loop.
void BM_BuiltinCallTwoStrings(benchmark::State& state) {
    CTaggedValue values[2] = {};
    TaggedValue_SetString(&values[0], "draw_text argument");
    TaggedValue_SetString(&values[1], "a second, somewhat longer string argument");
    RunCalls(state, values, 2);
    TaggedValue_Release(&values[0]);
    TaggedValue_Release(&values[1]);
}
BENCHMARK(BM_BuiltinCallTwoStrings);

void BM_TaggedValueAddReals(benchmark::State& state) {
    CTaggedValue a = TaggedValue_Real(1.25);
    CTaggedValue b = TaggedValue_Real(0.5);
    CTaggedValue sum{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(TaggedValue_Add(&sum, &a, &b));
        // Makes the compiler treat the sum as read, so the store of 1.25 + 0.5 = 1.75 has to
        // happen in every pass.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TaggedValueAddReals);

}  // namespace
