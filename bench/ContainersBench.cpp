// The fixed-bucket Hash against std::unordered_map: insert, find, delete and a
// full walk, at 10^3 to 10^5 keys and the bucket counts the runner uses.
#include "core/Hash.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {

// Keys spread like instance ids: a run of consecutive ids from 100000.
std::vector<int32_t> MakeKeys(int64_t count) {
    // The keys are distinct and ascending: a count of 1000 gives 100000 to 100999.
    std::vector<int32_t> keys;
    keys.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) keys.push_back(static_cast<int32_t>(100000 + i));
    return keys;
}

// Every entry of every map points at this one global, so no payload is allocated during a run and
// no map may free one.
int g_payload = 0;

void HashArguments(benchmark::internal::Benchmark* bench) {
    // The bucket count stays as given however many keys go in, so the load varies widely: 1000
    // keys in 512 buckets are about 2 for each bucket, 100000 are about 195, and in 4096 buckets
    // about 24. Keys are range(0), buckets range(1).
    for (int64_t buckets : {512, 4096}) {
        for (int64_t keys : {1000, 10000, 100000}) bench->Args({keys, buckets});
    }
}

// Only the number of keys is passed, since std::unordered_map picks its own bucket count and grows
// it.
void MapArguments(benchmark::internal::Benchmark* bench) {
    for (int64_t keys : {1000, 10000, 100000}) bench->Args({keys});
}

void BM_HashInsert(benchmark::State& state) {
    const std::vector<int32_t> keys = MakeKeys(state.range(0));
    for (auto _ : state) {
        // The map lives inside the timed loop, so setting up its buckets and tearing down the full
        // map are measured together with the inserts.
        Hash<int> map(static_cast<uint32_t>(state.range(1)));
        for (int32_t key : keys) map.Insert(key, &g_payload);
        benchmark::DoNotOptimize(map.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HashInsert)->Apply(HashArguments);

void BM_UnorderedMapInsert(benchmark::State& state) {
    const std::vector<int32_t> keys = MakeKeys(state.range(0));
    for (auto _ : state) {
        // Nothing is reserved, so the rehashing on the way up is part of the figure, a cost that
        // the fixed-bucket map does not have.
        std::unordered_map<int32_t, int*> map;
        for (int32_t key : keys) map.emplace(key, &g_payload);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UnorderedMapInsert)->Apply(MapArguments);

// Every lookup succeeds and the keys come in the order of their insertion; the cost of a miss is
// not measured.
void BM_HashFind(benchmark::State& state) {
    const std::vector<int32_t> keys = MakeKeys(state.range(0));
    Hash<int> map(static_cast<uint32_t>(state.range(1)));
    for (int32_t key : keys) map.Insert(key, &g_payload);
    for (auto _ : state) {
        for (int32_t key : keys) benchmark::DoNotOptimize(map.Find(key));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HashFind)->Apply(HashArguments);

void BM_UnorderedMapFind(benchmark::State& state) {
    const std::vector<int32_t> keys = MakeKeys(state.range(0));
    std::unordered_map<int32_t, int*> map;
    for (int32_t key : keys) map.emplace(key, &g_payload);
    for (auto _ : state) {
        for (int32_t key : keys) benchmark::DoNotOptimize(map.find(key));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UnorderedMapFind)->Apply(MapArguments);

// Filling is outside the timing; only the deletes are measured.
void BM_HashDelete(benchmark::State& state) {
    const std::vector<int32_t> keys = MakeKeys(state.range(0));
    for (auto _ : state) {
        // Each pass empties the map, so it must be built anew before the next one, with the clock
        // stopped.
        state.PauseTiming();
        Hash<int> map(static_cast<uint32_t>(state.range(1)));
        for (int32_t key : keys) map.Insert(key, &g_payload);
        state.ResumeTiming();
        // Deletes in the order of insertion until the map is empty. The map is destroyed at the
        // end of the pass with the clock running again, so the teardown of an empty map is still
        // counted.
        for (int32_t key : keys) map.Delete(key);
        benchmark::DoNotOptimize(map.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HashDelete)->Apply(HashArguments);

void BM_UnorderedMapDelete(benchmark::State& state) {
    const std::vector<int32_t> keys = MakeKeys(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::unordered_map<int32_t, int*> map;
        for (int32_t key : keys) map.emplace(key, &g_payload);
        // From here the timed part matches BM_HashDelete: the erases in insertion order and then
        // the destruction of the emptied map.
        state.ResumeTiming();
        for (int32_t key : keys) map.erase(key);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UnorderedMapDelete)->Apply(MapArguments);

void BM_HashWalk(benchmark::State& state) {
    const std::vector<int32_t> keys = MakeKeys(state.range(0));
    Hash<int> map(static_cast<uint32_t>(state.range(1)));
    for (int32_t key : keys) map.Insert(key, &g_payload);
    for (auto _ : state) {
        HashIterator<int> iterator(&map);
        int64_t visited = 0;
        // The iterator has to be placed with HashIterator_First before current is read; a null
        // current ends the walk. Counting the entries gives the loop a result to keep.
        for (HashIterator_First(&iterator); iterator.current != nullptr; HashIterator_Next(&iterator)) ++visited;
        benchmark::DoNotOptimize(visited);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HashWalk)->Apply(HashArguments);

void BM_UnorderedMapWalk(benchmark::State& state) {
    const std::vector<int32_t> keys = MakeKeys(state.range(0));
    std::unordered_map<int32_t, int*> map;
    for (int32_t key : keys) map.emplace(key, &g_payload);
    for (auto _ : state) {
        int64_t visited = 0;
        for (const auto& entry : map) {
            // Makes the walk load the payload pointer of each entry, not merely step from node to
            // node.
            benchmark::DoNotOptimize(entry.second);
            ++visited;
        }
        benchmark::DoNotOptimize(visited);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UnorderedMapWalk)->Apply(MapArguments);

}  // namespace
