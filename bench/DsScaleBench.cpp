// The cost per key of the map and per pair of the priority queue from 10^3 to
// 10^6 items: add, find, replace and delete of real and text keys in a map of
// the default 4096 buckets, a walk with find_next, its text form both ways, its
// secure save and load,
// and a priority queue filled and then emptied smallest first. Each figure is
// per item, so a flat row means a cost that does not grow with the size.
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "ds/DsMap.h"
#include "ds/DsPriority.h"
#include "ds/DsResultMaps.h"
#include "files/FileFunctions.h"
#include "files/JsonFunctions.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

void ScaleArguments(benchmark::internal::Benchmark* bench) {
    for (int64_t texts : {0, 1}) {
        for (int64_t count : {1000, 10000, 100000, 1000000}) bench->Args({count, texts});
    }
}

// Keys 0..count-1 as reals, or as the texts "key0", "key1", ...; released at
// the end. Shuffled: the same keys in an order drawn from a fixed seed, each
// made in that order (so a probe's own letters are read as a stream, as a
// probe a game has just built would be at hand).
class Keys {
public:
    Keys(int64_t count, bool texts, bool shuffled = false) {
        std::vector<int64_t> order(static_cast<size_t>(count));
        std::iota(order.begin(), order.end(), 0);
        if (shuffled) std::shuffle(order.begin(), order.end(), std::mt19937_64(62));
        values.reserve(static_cast<size_t>(count));
        for (const int64_t i : order) {
            CTaggedValue value = TaggedValue_Real(static_cast<double>(i));
            if (texts) TaggedValue_SetString(&value, ("key" + std::to_string(i)).c_str());
            values.push_back(value);
        }
    }
    ~Keys() {
        for (CTaggedValue& value : values) TaggedValue_Release(&value);
    }
    Keys(const Keys&) = delete;
    Keys& operator=(const Keys&) = delete;

    std::vector<CTaggedValue> values;
};

void Fill(CDS_Dictionary& map, const Keys& keys) {
    for (const CTaggedValue& key : keys.values) map.Insert(&key, &key);
}

void PerKey(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * state.range(0)); }

void BM_DsMapAddPerKey(benchmark::State& state) {
    const Keys keys(state.range(0), state.range(1) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        auto* map = new CDS_Dictionary();
        state.ResumeTiming();
        Fill(*map, keys);
        benchmark::DoNotOptimize(map->Size());
        state.PauseTiming();
        delete map;
        state.ResumeTiming();
    }
    PerKey(state);
}
BENCHMARK(BM_DsMapAddPerKey)->Apply(ScaleArguments)->Unit(benchmark::kMicrosecond);

void BM_DsMapFindPerKey(benchmark::State& state) {
    const Keys keys(state.range(0), state.range(1) != 0);
    CDS_Dictionary map;
    Fill(map, keys);
    for (auto _ : state) {
        for (const CTaggedValue& key : keys.values) benchmark::DoNotOptimize(map.Find(&key));
    }
    PerKey(state);
}
BENCHMARK(BM_DsMapFindPerKey)->Apply(ScaleArguments)->Unit(benchmark::kMicrosecond);

// The finds of BM_DsMapFindPerKey in a shuffled order: the entries' records
// and letters, made in the order of adding, are then read out of order too,
// where the creation-order run streams them. index_bytes: the lookup index's
// table and entry numbers.
void BM_DsMapFindShuffledPerKey(benchmark::State& state) {
    const Keys keys(state.range(0), state.range(1) != 0);
    const Keys probes(state.range(0), state.range(1) != 0, true);
    CDS_Dictionary map;
    Fill(map, keys);
    for (auto _ : state) {
        for (const CTaggedValue& key : probes.values) benchmark::DoNotOptimize(map.Find(&key));
    }
    state.counters["index_bytes"] = static_cast<double>(map.IndexBytes());
    PerKey(state);
}
BENCHMARK(BM_DsMapFindShuffledPerKey)->Apply(ScaleArguments)->Unit(benchmark::kMicrosecond);

void BM_DsMapReplacePerKey(benchmark::State& state) {
    const Keys keys(state.range(0), state.range(1) != 0);
    CDS_Dictionary map;
    Fill(map, keys);
    const CTaggedValue value = TaggedValue_Real(1.5);
    for (auto _ : state) {
        for (const CTaggedValue& key : keys.values) benchmark::DoNotOptimize(map.Replace(&key, &value));
    }
    PerKey(state);
}
BENCHMARK(BM_DsMapReplacePerKey)->Apply(ScaleArguments)->Unit(benchmark::kMicrosecond);

void BM_DsMapDeletePerKey(benchmark::State& state) {
    const Keys keys(state.range(0), state.range(1) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        auto* map = new CDS_Dictionary();
        Fill(*map, keys);
        state.ResumeTiming();
        for (const CTaggedValue& key : keys.values) map->Delete(&key);
        benchmark::DoNotOptimize(map->Size());
        state.PauseTiming();
        delete map;
        state.ResumeTiming();
    }
    PerKey(state);
}
BENCHMARK(BM_DsMapDeletePerKey)->Apply(ScaleArguments)->Unit(benchmark::kMicrosecond);

// A walk of the whole map with find_first and find_next, as game code iterates
// a map: each step finds the current key and takes the entry after it.
void BM_DsMapWalkPerKey(benchmark::State& state) {
    const Keys keys(state.range(0), state.range(1) != 0);
    CDS_Dictionary map;
    Fill(map, keys);
    for (auto _ : state) {
        int64_t steps = 0;
        for (const KeyValuePair* pair = map.FirstKey(); pair != nullptr; pair = map.FindNextKey(&pair->key)) ++steps;
        benchmark::DoNotOptimize(steps);
    }
    PerKey(state);
}
BENCHMARK(BM_DsMapWalkPerKey)->Apply(ScaleArguments)->Unit(benchmark::kMicrosecond);

// The peer: std::unordered_map with the same keys (reals, or texts), filled and
// then searched in the same order.
void BM_StdMapAddFindPerKey(benchmark::State& state) {
    const int64_t count = state.range(0);
    const bool texts = state.range(1) != 0;
    std::vector<std::string> names;
    if (texts) {
        for (int64_t i = 0; i < count; ++i) names.push_back("key" + std::to_string(i));
    }
    for (auto _ : state) {
        if (texts) {
            std::unordered_map<std::string, double> map;
            for (int64_t i = 0; i < count; ++i) map.emplace(names[static_cast<size_t>(i)], static_cast<double>(i));
            for (const std::string& name : names) benchmark::DoNotOptimize(map.find(name));
        } else {
            std::unordered_map<double, double> map;
            for (int64_t i = 0; i < count; ++i) map.emplace(static_cast<double>(i), static_cast<double>(i));
            for (int64_t i = 0; i < count; ++i) benchmark::DoNotOptimize(map.find(static_cast<double>(i)));
        }
    }
    PerKey(state);
}
BENCHMARK(BM_StdMapAddFindPerKey)->Apply(ScaleArguments)->Unit(benchmark::kMicrosecond);

// ds_map_write, then ds_map_read of that text into another map.
void BM_DsMapTextPerKey(benchmark::State& state) {
    const Keys keys(state.range(0), state.range(1) != 0);
    CDS_Dictionary map;
    Fill(map, keys);
    CDS_Dictionary copy;
    for (auto _ : state) {
        char* text = nullptr;
        map.WriteText(&text);
        copy.ReadText(text);
        MemoryManager_FreeBlock(text);
        benchmark::DoNotOptimize(copy.Size());
    }
    PerKey(state);
}
BENCHMARK(BM_DsMapTextPerKey)->Apply(ScaleArguments)->Unit(benchmark::kMicrosecond);

// The secure file kept in memory: the built-ins do all their work (JSON, base64,
// the machine tag, the check and the decoding) but write and read no disk.
std::vector<uint8_t> g_SecureFile;

bool KeepSecureFile(const char*, const void* data, int32_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    g_SecureFile.assign(bytes, bytes + size);
    return true;
}

uint8_t* ReadSecureFile(const char*, int32_t* size) {
    *size = static_cast<int32_t>(g_SecureFile.size());
    auto* block = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint32_t>(g_SecureFile.size() + 1), false));
    std::memcpy(block, g_SecureFile.data(), g_SecureFile.size());
    block[g_SecureFile.size()] = 0;
    return block;
}

const DsSecureMapServices kInMemoryFiles{&Json_SecureMapEncode, &Json_SecureMapDecode, &KeepSecureFile,
                                         &ReadSecureFile};

void BM_DsMapSecureSaveLoadPerKey(benchmark::State& state) {
    const Keys keys(state.range(0), state.range(1) != 0);
    const int32_t handle = DsMap_Create();
    Fill(*DsMap_Get(handle), keys);
    DsSecureMap_SetServices(&kInMemoryFiles);
    CTaggedValue args[2] = {TaggedValue_Real(handle), TaggedValue_Undefined()};
    TaggedValue_SetString(&args[1], "scale.dat");
    CTaggedValue result = TaggedValue_Undefined();
    for (auto _ : state) {
        F_DsMapSecureSave(result, nullptr, nullptr, 2, args);
        F_DsMapSecureLoad(result, nullptr, nullptr, 1, &args[1]);
        const auto loaded = static_cast<int32_t>(result.real);
        benchmark::DoNotOptimize(DsMap_Get(loaded)->Size());
        DsMap_DestroyIndex(loaded);
    }
    DsSecureMap_SetServices(&g_SecureMapFileServices);
    TaggedValue_Release(&args[1]);
    TaggedValue_Release(&result);
    DsMap_DestroyIndex(handle);
    g_SecureFile.clear();
    PerKey(state);
}
BENCHMARK(BM_DsMapSecureSaveLoadPerKey)->Apply(ScaleArguments)->Unit(benchmark::kMillisecond);

// The queue as first built: every find of the smallest is a scan over all pairs, so a
// fill-then-drain costs time quadratic in the count; it stops at 10^5.
void BM_DsPriorityAddDeleteMinPerPair(benchmark::State& state) {
    const int64_t count = state.range(0);
    std::vector<CTaggedValue> priorities;
    for (int64_t i = 0; i < count; ++i) priorities.push_back(TaggedValue_Real(static_cast<double>((i * 7919) % count)));
    for (auto _ : state) {
        CDS_Priority queue;
        for (const CTaggedValue& priority : priorities) queue.Add(&priority, &priority);
        CTaggedValue out = TaggedValue_Undefined();
        for (int64_t i = 0; i < count; ++i) queue.DeleteMin(&out);
        benchmark::DoNotOptimize(out.real);
        TaggedValue_Release(&out);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DsPriorityAddDeleteMinPerPair)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
