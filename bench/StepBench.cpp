// The step's own cost per instance: a room of 1,000, 10,000 or 100,000
// instances whose object has Step and Draw handlers that do nothing, with the
// null graphics layer (the draw walk raises the Draw events, nothing is drawn);
// and the same room where every instance sets a new depth in its Step through
// the built-in variable's setter.
#include "benchmark/benchmark.h"
#include "code/BuiltinVariableRules.h"
#include "code/BuiltinVariableTable.h"
#include "code/Code.h"
#include "code/CompiledGame.h"
#include "code/CompiledGameBinding.h"
#include "world/EventCode.h"
#include "world/LiveInstance.h"
#include "world/ObjectLists.h"
#include "world/ObjectType.h"
#include "world/Room.h"
#include "world/Step.h"

#include <memory>
#include <vector>

namespace {

void DoNothing(CLiveInstance*, CLiveInstance*) {}

// The setter of `depth`, found once the rows are registered.
BuiltinVariableSetter g_SetDepth = nullptr;

// A new depth each step, spread over many values so the order really changes.
void ChangeDepth(CLiveInstance* self, CLiveInstance*) {
    const int32_t next = (static_cast<int32_t>(self->depth) * 31 + 17) % 1009;
    const CTaggedValue value = TaggedValue_Real(static_cast<double>(next));
    g_SetDepth(self, kNoIndex, &value);
}

const ScriptTableEntry kUnits[] = {
    {"fwl_Object_bench_Step_0", {.event = &DoNothing}},
    {"fwl_Object_bench_Step_1", {.event = &ChangeDepth}},
};

void FillGame(CompiledGameInfo* out) {
    out->unitCount = 2;
    out->unitTable = kUnits;
}

CEvent* NewHandler(int32_t unit) {
    auto* event = new CEvent();
    event->code = new CCode(unit, 0);
    return event;
}

// One object with empty Step and Draw handlers and `count` instances of it in
// the current room; everything goes again at the end.
class BenchRoom {
public:
    BenchRoom(int32_t count, int32_t stepUnit) {
        CompiledGame_Load(&FillGame);
        BuiltinVariables_RegisterInstance();
        g_SetDepth = Variable_BuiltInRow(Variable_BuiltInFind("depth"))->setter;
        Object_InitMap();
        auto* object = new CObjectType(0);
        object->SetEvent(ev_step, 0, NewHandler(stepUnit));
        object->SetEvent(ev_draw, 0, NewHandler(0));
        Object_Insert(object);
        ObjectLists_Build();
        instances.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            instances.push_back(std::make_unique<CLiveInstance>(static_cast<float>(i % 640),
                                                                static_cast<float>(i / 640), 100000 + i, 0, true));
            instances.back()->depth = static_cast<float>(i % 7);
            room.active.Insert(instances.back().get());
        }
        Run_Room = &room;
    }
    ~BenchRoom() {
        Run_Room = nullptr;
        room = CRoom{};
        instances.clear();
        ObjectLists_Free();
        Object_FreeAll();
        CompiledGame_Free();
        Variable_BuiltInClear();
    }
    BenchRoom(const BenchRoom&) = delete;
    BenchRoom& operator=(const BenchRoom&) = delete;

private:
    CRoom room;
    std::vector<std::unique_ptr<CLiveInstance>> instances;
};

void CountPerInstance(benchmark::State& state, int64_t instances) {
    state.SetItemsProcessed(state.iterations() * instances);
    state.counters["per_instance"] = benchmark::Counter(static_cast<double>(state.iterations() * instances),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_GameStep(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    BenchRoom room(count, 0);
    for (auto _ : state) GameStep();
    CountPerInstance(state, count);
}
BENCHMARK(BM_GameStep)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_GameStepEveryDepthChanges(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    BenchRoom room(count, 1);
    for (auto _ : state) GameStep();
    CountPerInstance(state, count);
}
BENCHMARK(BM_GameStepEveryDepthChanges)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
