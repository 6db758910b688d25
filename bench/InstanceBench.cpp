// Instance lifecycle costs: creating and destroying 10^5 instances (the room's
// sweep included), and waking instances by region among 10^4 deactivated ones
// (the flags, then the room's re-partition of its chains).
#include "benchmark/benchmark.h"
#include "world/InstanceLifecycle.h"
#include "world/ObjectType.h"
#include "world/PendingLists.h"
#include "world/Room.h"
#include "world/Step.h"

namespace {

constexpr int32_t kObjectCount = 8;

// Objects without handlers and an empty current room; everything goes at the end.
class BenchWorld {
public:
    BenchWorld() {
        Object_InitMap();
        for (int32_t index = 0; index < kObjectCount; ++index) {
            auto* object = new CObjectType(index);
            object->depth = index;
            Object_Insert(object);
        }
        Object_LinkParents();
        g_LastInstanceId = 100000;
        Run_Room = &room;
    }
    ~BenchWorld() {
        Run_Room = nullptr;
        ObjectChangeList.Reset();
        DepthChangeList.Reset();
        ActivationList.Reset();
        room.Free();
        Object_FreeAll();
    }
    BenchWorld(const BenchWorld&) = delete;
    BenchWorld& operator=(const BenchWorld&) = delete;

    CRoomData room;
};

void BM_CreateAndDestroy(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    BenchWorld world;
    for (auto _ : state) {
        for (int32_t i = 0; i < count; ++i) {
            CreateInstance(i % kObjectCount, static_cast<float>(i % 1000), static_cast<float>(i / 1000));
        }
        for (CLiveInstance* i = world.room.active.first; i != nullptr; i = i->chain_next) DestroyInstance(i);
        Room_SweepMarkedInstances();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CreateAndDestroy)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// 10^4 instances spread over 10,000 x 1,000 pixels, all deactivated; each
// iteration wakes those in a view-sized region and applies it. Putting them
// back to sleep is not timed.
void BM_ActivateRegion(benchmark::State& state) {
    constexpr int32_t kInstances = 10000;
    const auto viewWidth = static_cast<float>(state.range(0));
    BenchWorld world;
    for (int32_t i = 0; i < kInstances; ++i) {
        CreateInstance(i % kObjectCount, static_cast<float>(i % 100) * 100.0f, static_cast<float>(i / 100) * 10.0f);
    }
    Instance_DeactivateAll(nullptr, false);
    UpdateActiveLists();
    int64_t woken = 0;
    for (auto _ : state) {
        Instance_ActivateRegion(4000, 0, viewWidth, 1000, true);
        woken += ActivationList.Count();
        UpdateActiveLists();
        state.PauseTiming();
        Instance_DeactivateAll(nullptr, false);
        UpdateActiveLists();
        state.ResumeTiming();
    }
    state.counters["woken_per_iteration"] =
        benchmark::Counter(static_cast<double>(woken) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ActivateRegion)->Arg(1024)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
