// Instance lifecycle costs per instance at 1,000, 10,000 and 100,000 instances:
// creating and destroying them all (the room's sweep included), in depth order
// and newest first, and waking deactivated instances by region (the flags, then
// the room's re-partition of its chains).
#include "benchmark/benchmark.h"
#include "world/InstanceLifecycle.h"
#include "world/ObjectType.h"
#include "world/PendingLists.h"
#include "world/Room.h"
#include "world/Step.h"

namespace {

constexpr int32_t kObjectCount = 8;

// Objects without handlers, each at its own depth, and an empty current room.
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

    // Instances of the objects in turn, so the depths interleave.
    static void CreateMany(int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            CreateInstance(i % kObjectCount, static_cast<float>(i % 1000), static_cast<float>(i / 1000));
        }
    }

    CRoomData room;
};

void CountPerInstance(benchmark::State& state, int64_t instances) {
    state.SetItemsProcessed(state.iterations() * instances);
    state.counters["per_instance"] = benchmark::Counter(static_cast<double>(state.iterations() * instances),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CreateAndDestroy(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    BenchWorld world;
    for (auto _ : state) {
        BenchWorld::CreateMany(count);
        for (CLiveInstance* i = world.room.active.first; i != nullptr; i = i->chain_next) DestroyInstance(i);
        Room_SweepMarkedInstances();
    }
    CountPerInstance(state, count);
}
BENCHMARK(BM_CreateAndDestroy)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Destroyed from the end of the chain: each leaves its object lists from their tail.
void BM_CreateAndDestroyNewestFirst(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    BenchWorld world;
    for (auto _ : state) {
        BenchWorld::CreateMany(count);
        for (CLiveInstance* i = world.room.active.last; i != nullptr; i = i->chain_prev) DestroyInstance(i);
        Room_SweepMarkedInstances();
    }
    CountPerInstance(state, count);
}
BENCHMARK(BM_CreateAndDestroyNewestFirst)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// n deactivated instances spread over 10,000 x 1,000 pixels; each iteration
// wakes those in a region that holds them all and applies it. Putting them back
// to sleep is not timed.
void BM_ActivateRegion(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    BenchWorld world;
    for (int32_t i = 0; i < count; ++i) {
        CreateInstance(i % kObjectCount, static_cast<float>(i % 100) * 100.0f, static_cast<float>(i / 100 % 100) * 10.0f);
    }
    Instance_DeactivateAll(nullptr, false);
    UpdateActiveLists();
    int64_t woken = 0;
    for (auto _ : state) {
        Instance_ActivateRegion(0, 0, 10000, 1000, true);
        woken += ActivationList.Count();
        UpdateActiveLists();
        state.PauseTiming();
        Instance_DeactivateAll(nullptr, false);
        UpdateActiveLists();
        state.ResumeTiming();
    }
    CountPerInstance(state, count);
    state.counters["woken_per_iteration"] =
        benchmark::Counter(static_cast<double>(woken) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ActivateRegion)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
