// JSON both ways at 10^3 to 10^5 items: an array decoded into a list, the
// list encoded again, and an object of as many members decoded into a map.
#include "core/MemoryManager.h"
#include "ds/DsList.h"
#include "ds/DsMap.h"
#include "ds/DsResultMaps.h"
#include "files/Json.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

// A count of 3 gives [0.5, 1.5, 2.5]: each number has a fraction, and 0 gives an empty array.
std::string ArrayText(int64_t count) {
    std::string text = "[";
    for (int64_t i = 0; i < count; ++i) text += (i > 0 ? ", " : "") + std::to_string(i) + ".5";
    return text + "]";
}

// A count of 2 gives {"k0": 0, "k1": 1}. The names are all different, so no member replaces
// another.
std::string ObjectText(int64_t count) {
    std::string text = "{";
    for (int64_t i = 0; i < count; ++i) text += (i > 0 ? ", \"k" : "\"k") + std::to_string(i) + "\": " + std::to_string(i);
    return text + "}";
}

void BM_JsonDecodeArray(benchmark::State& state) {
    const std::string text = ArrayText(state.range(0));
    for (auto _ : state) {
        const int32_t map = Json_DecodeText(text.c_str());
        benchmark::DoNotOptimize(map);
        // Part of the timed work; without it the decoded maps would pile up from one iteration to
        // the next.
        DsMap_DestroyIndex(map);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Both kinds are reset, since the array decodes into a list inside a map.
    DsMap_ResetForTests();
    DsList_ResetForTests();
}
BENCHMARK(BM_JsonDecodeArray)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_JsonEncodeList(benchmark::State& state) {
    const std::string text = ArrayText(state.range(0));
    // Decoded once before the loop, so only the encoding and the freeing of its text are timed.
    const int32_t map = Json_DecodeText(text.c_str());
    for (auto _ : state) {
        char* encoded = nullptr;
        JsonEncodeMap(map, &encoded);
        benchmark::DoNotOptimize(encoded);
        // Each pass gets a new block that the caller has to free.
        MemoryManager_FreeBlock(encoded);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    DsMap_ResetForTests();
    DsList_ResetForTests();
}
BENCHMARK(BM_JsonEncodeList)->Arg(1000)->Arg(10000)->Arg(100000);

// Members go into a map of the ds map's fixed 4096 buckets.
void BM_JsonDecodeObject(benchmark::State& state) {
    const std::string text = ObjectText(state.range(0));
    for (auto _ : state) {
        const int32_t map = Json_DecodeText(text.c_str());
        benchmark::DoNotOptimize(map);
        DsMap_DestroyIndex(map);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    DsMap_ResetForTests();
}
// Over 4096 buckets, 1,000 members average about 0.24 a bucket and 100,000 about 24, so the
// largest size shows the cost of crowded buckets.
BENCHMARK(BM_JsonDecodeObject)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace
