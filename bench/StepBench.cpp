// The step's own cost per instance: a room of 1,000 or 10,000 instances whose
// object has Step and Draw handlers that do nothing, with the null graphics
// layer (the draw walk raises the Draw events, nothing is drawn).
#include "benchmark/benchmark.h"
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

const ScriptTableEntry kUnits[] = {
    {"fwl_Object_bench_Step_0", {.event = &DoNothing}},
};

void FillGame(CompiledGameInfo* out) {
    out->unitCount = 1;
    out->unitTable = kUnits;
}

CEvent* NewHandler() {
    auto* event = new CEvent();
    event->code = new CCode(0, 0);
    return event;
}

// One object with empty Step and Draw handlers and `count` instances of it in
// the current room; everything goes again at the end.
class BenchRoom {
public:
    explicit BenchRoom(int32_t count) {
        CompiledGame_Load(&FillGame);
        Object_InitMap();
        auto* object = new CObjectType(0);
        object->SetEvent(ev_step, 0, NewHandler());
        object->SetEvent(ev_draw, 0, NewHandler());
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
    }
    BenchRoom(const BenchRoom&) = delete;
    BenchRoom& operator=(const BenchRoom&) = delete;

private:
    CRoom room;
    std::vector<std::unique_ptr<CLiveInstance>> instances;
};

void BM_GameStep(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    BenchRoom room(count);
    for (auto _ : state) GameStep();
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["per_instance"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GameStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
