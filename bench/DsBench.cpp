// The map of ds_map_* against std::unordered_map: insert, find and delete of
// 10^5 real and text keys. The map's bucket array never grows (its order is
// the walk order); keys are found through the lookup index beside it, so the
// 4096-bucket and 2^17-bucket runs should cost about the same. DsScaleBench.cpp
// has the cost per key from 10^3 to 10^6 keys.
#include "core/TaggedValue.h"
#include "ds/DsMap.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Key count of every run in this file, read back through range(0), so both kinds of map carry the
// same load. At 100000 keys, 4096 buckets average about 24 keys each and 131072 buckets fewer than
// one.
constexpr int64_t kKeyCount = 100000;

// Values the map copies from; released when the benchmark ends.
class KeySet {
public:
    // Makes the keys 0 to count-1 in ascending order before any timing starts, so number
    // formatting and text allocation stay out of the figures.
    KeySet(int64_t count, bool texts) {
        values.reserve(static_cast<size_t>(count));
        for (int64_t i = 0; i < count; ++i) {
            CTaggedValue value = TaggedValue_Real(static_cast<double>(i));
            if (texts) TaggedValue_SetString(&value, ("key" + std::to_string(i)).c_str());
            // The vector's element takes over the text. The local value is not released here, so
            // the destructor releases each text once.
            values.push_back(value);
        }
    }
    ~KeySet() {
        for (CTaggedValue& value : values) TaggedValue_Release(&value);
    }
    // Copying is deleted because a memberwise copy would hold the same text pointers, and both
    // destructors would release them.
    KeySet(const KeySet&) = delete;
    KeySet& operator=(const KeySet&) = delete;

    std::vector<CTaggedValue> values;
};

std::vector<std::string> TextKeys(int64_t count) {
    std::vector<std::string> keys;
    for (int64_t i = 0; i < count; ++i) keys.push_back("key" + std::to_string(i));
    return keys;
}

// Registers four runs: reals with 4096 and 131072 buckets, then texts with the same two. The
// benchmarks depend on this argument order: range(0) is the key count, range(1) the text flag and
// range(2) the bucket count.
void MapArguments(benchmark::internal::Benchmark* bench) {
    for (int64_t texts : {0, 1}) {
        for (int64_t buckets : {4096, 131072}) bench->Args({kKeyCount, texts, buckets});
    }
}

// Passes each key as its own value too, so a text run stores two texts per entry. The standard
// text benchmarks match this with emplace(key, key).
void FillMap(CDS_Dictionary& map, const KeySet& keys) {
    for (const CTaggedValue& key : keys.values) map.Insert(&key, &key);
}

void BM_DsMapInsert(benchmark::State& state) {
    const KeySet keys(state.range(0), state.range(1) != 0);
    for (auto _ : state) {
        // The map is built and destroyed inside the timed body, so setting up and tearing down its
        // buckets counts towards the insert figure.
        CDS_Dictionary map(static_cast<uint32_t>(state.range(2)));
        FillMap(map, keys);
        benchmark::DoNotOptimize(map.Size());
    }
    // Counts keys instead of passes: 10 iterations over 100000 keys give 1000000 items, from which
    // the library derives a rate per key.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DsMapInsert)->Apply(MapArguments)->Unit(benchmark::kMillisecond);

void BM_DsMapFind(benchmark::State& state) {
    const KeySet keys(state.range(0), state.range(1) != 0);
    // Filled once before the loop, where timing begins, so the figure covers lookups alone. Each
    // probe is a key that was inserted.
    CDS_Dictionary map(static_cast<uint32_t>(state.range(2)));
    FillMap(map, keys);
    for (auto _ : state) {
        for (const CTaggedValue& key : keys.values) benchmark::DoNotOptimize(map.Find(&key));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DsMapFind)->Apply(MapArguments)->Unit(benchmark::kMillisecond);

void BM_DsMapDelete(benchmark::State& state) {
    const KeySet keys(state.range(0), state.range(1) != 0);
    for (auto _ : state) {
        // Deleting uses up the entries, so each iteration needs a newly filled map. The pause
        // keeps building it out of the figure.
        state.PauseTiming();
        CDS_Dictionary map(static_cast<uint32_t>(state.range(2)));
        FillMap(map, keys);
        state.ResumeTiming();
        for (const CTaggedValue& key : keys.values) map.Delete(&key);
        // Timing is still running when the map goes out of scope, so its destructor is measured
        // together with the deletes.
        benchmark::DoNotOptimize(map.Size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DsMapDelete)->Apply(MapArguments)->Unit(benchmark::kMillisecond);

// No bucket count is given, so the table rehashes as it fills and that growth is part of the time.
// Keys come straight from the counter, without tagged values.
void BM_StdMapRealInsert(benchmark::State& state) {
    for (auto _ : state) {
        std::unordered_map<double, double> map;
        for (int64_t i = 0; i < state.range(0); ++i) map.emplace(static_cast<double>(i), static_cast<double>(i));
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdMapRealInsert)->Arg(kKeyCount)->Unit(benchmark::kMillisecond);

void BM_StdMapRealFind(benchmark::State& state) {
    std::unordered_map<double, double> map;
    for (int64_t i = 0; i < state.range(0); ++i) map.emplace(static_cast<double>(i), static_cast<double>(i));
    for (auto _ : state) {
        // Looks the keys up in the order they were inserted. DoNotOptimize keeps the compiler from
        // dropping a lookup whose result is otherwise unused.
        for (int64_t i = 0; i < state.range(0); ++i) benchmark::DoNotOptimize(map.find(static_cast<double>(i)));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdMapRealFind)->Arg(kKeyCount)->Unit(benchmark::kMillisecond);

void BM_StdMapRealDelete(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::unordered_map<double, double> map;
        for (int64_t i = 0; i < state.range(0); ++i) map.emplace(static_cast<double>(i), static_cast<double>(i));
        state.ResumeTiming();
        for (int64_t i = 0; i < state.range(0); ++i) map.erase(static_cast<double>(i));
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdMapRealDelete)->Arg(kKeyCount)->Unit(benchmark::kMillisecond);

// The strings are made once outside the loop, but emplace copies each one twice, as key and as
// value, and those copies are timed.
void BM_StdMapTextInsert(benchmark::State& state) {
    const std::vector<std::string> keys = TextKeys(state.range(0));
    for (auto _ : state) {
        std::unordered_map<std::string, std::string> map;
        for (const std::string& key : keys) map.emplace(key, key);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdMapTextInsert)->Arg(kKeyCount)->Unit(benchmark::kMillisecond);

void BM_StdMapTextFind(benchmark::State& state) {
    const std::vector<std::string> keys = TextKeys(state.range(0));
    std::unordered_map<std::string, std::string> map;
    for (const std::string& key : keys) map.emplace(key, key);
    for (auto _ : state) {
        for (const std::string& key : keys) benchmark::DoNotOptimize(map.find(key));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdMapTextFind)->Arg(kKeyCount)->Unit(benchmark::kMillisecond);

// Refills the map under a paused timer, then erases the keys in insertion order. The longest key,
// key99999, has 8 characters, which common standard libraries keep inside the string object
// without a heap allocation.
void BM_StdMapTextDelete(benchmark::State& state) {
    const std::vector<std::string> keys = TextKeys(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::unordered_map<std::string, std::string> map;
        for (const std::string& key : keys) map.emplace(key, key);
        state.ResumeTiming();
        for (const std::string& key : keys) map.erase(key);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdMapTextDelete)->Arg(kKeyCount)->Unit(benchmark::kMillisecond);

}  // namespace
