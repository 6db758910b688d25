// The hot math and random entries of compiled code: the native-argument
// entries against the same built-ins called through the table.
#include "benchmark/benchmark.h"
#include "code/BuiltinFunctions.h"
#include "code/MathFunctions.h"
#include "code/RandomFunctions.h"
#include "core/Random.h"
#include "core/TaggedValue.h"
#include "world/CompiledCodeBridge.h"

namespace {

// The math family's table, freed afterwards.
class MathTable {
public:
    // Frees the table that stands before filling it, so an index looked up later belongs to the
    // entries InitMathFunctions registers.
    MathTable() {
        Code_Function_FreeTable();
        InitMathFunctions();
    }
    ~MathTable() { Code_Function_FreeTable(); }
    // The table is global and the destructor frees it, so a copy would free it while the first
    // object still relied on it.
    MathTable(const MathTable&) = delete;
    MathTable& operator=(const MathTable&) = delete;

    static int32_t IndexOf(const char* name) {
        int32_t id = kNoCallableId;
        Code_Function_Lookup(name, &id);
        return id;
    }
};

// Calls the built-in through the generic call of compiled code, with
// coordinates that move every iteration so nothing is folded away.
void RunTableCalls(benchmark::State& state, const char* name, int argc) {
    // Must outlive the loop, as the index is good only while this table stands. The name is looked
    // up once, before timing, so an iteration pays for the call by index alone.
    MathTable table;
    const int32_t index = MathTable::IndexOf(name);
    // All four slots are filled whatever argc is, so argc may be at most 4. With argc 2 the
    // built-in is handed 10 + t and 37 - t; the first iteration, t = 0.25, gives 10.25 and 36.75.
    CTaggedValue values[4] = {TaggedValue_Real(0), TaggedValue_Real(0), TaggedValue_Real(0), TaggedValue_Real(0)};
    CTaggedValue* argv[4] = {&values[0], &values[1], &values[2], &values[3]};
    CTaggedValue result{};
    double t = 0;
    for (auto _ : state) {
        t += 0.25;
        values[0].real = 10.0 + t;
        values[1].real = 37.0 - t;
        values[2].real = 250.5;
        values[3].real = 121.0 + t;
        benchmark::DoNotOptimize(Builtin_CallByIndex(nullptr, nullptr, &result, argc, index, argv));
    }
    TaggedValue_Release(&result);
}

void BM_PointDirectionDirect(benchmark::State& state) {
    float t = 0;
    for (auto _ : state) {
        t += 0.25f;
        // The same four coordinates as the table run, in float instead of double.
        benchmark::DoNotOptimize(point_direction_direct(10.0f + t, 37.0f - t, 250.5f, 121.0f + t));
    }
}
BENCHMARK(BM_PointDirectionDirect);

void BM_PointDirectionTable(benchmark::State& state) { RunTableCalls(state, "point_direction", 4); }
BENCHMARK(BM_PointDirectionTable);

void BM_LengthDirXDirect(benchmark::State& state) {
    float t = 0;
    for (auto _ : state) {
        t += 0.25f;
        benchmark::DoNotOptimize(lengthdir_x_direct(8.0f, t));
    }
}
BENCHMARK(BM_LengthDirXDirect);

void BM_LengthDirXTable(benchmark::State& state) { RunTableCalls(state, "lengthdir_x", 2); }
BENCHMARK(BM_LengthDirXTable);

void BM_RandomDirect(benchmark::State& state) {
    // The library may call this function several times with growing iteration counts; seeding here
    // starts each call from the same sequence.
    Random_SetSeed(0);
    for (auto _ : state) benchmark::DoNotOptimize(random_direct(100.0));
}
BENCHMARK(BM_RandomDirect);

void BM_RandomTable(benchmark::State& state) {
    Random_SetSeed(0);
    RunTableCalls(state, "random", 1);
}
BENCHMARK(BM_RandomTable);

}  // namespace
