// The ds list against std::vector<CTaggedValue>: appending reals and texts,
// and the linear find of a value near the end, at 10^3 to 10^5 elements.
#include "core/TaggedValue.h"
#include "ds/DsList.h"
#include "ds/DsValues.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

void SizeArguments(benchmark::internal::Benchmark* bench) {
    for (int64_t count : {1000, 10000, 100000}) bench->Args({count});
}

// Values 0..count-1 as reals, or as the texts "k0", "k1", ...
std::vector<CTaggedValue> MakeValues(int64_t count, bool texts) {
    std::vector<CTaggedValue> values(static_cast<size_t>(count), TaggedValue_Undefined());
    for (int64_t i = 0; i < count; ++i) {
        if (texts) {
            const std::string text = "k" + std::to_string(i);
            TaggedValue_SetString(&values[static_cast<size_t>(i)], text.c_str());
        } else {
            values[static_cast<size_t>(i)] = TaggedValue_Real(static_cast<double>(i));
        }
    }
    return values;
}

void ReleaseAll(std::vector<CTaggedValue>& values) {
    for (CTaggedValue& value : values) TaggedValue_Release(&value);
    values.clear();
}

void BM_DsListAdd(benchmark::State& state) {
    std::vector<CTaggedValue> values = MakeValues(state.range(0), state.range(1) != 0);
    for (auto _ : state) {
        CDS_List list;
        for (const CTaggedValue& value : values) list.Add(&value);
        benchmark::DoNotOptimize(list.Size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    ReleaseAll(values);
}
BENCHMARK(BM_DsListAdd)->ArgsProduct({{1000, 10000, 100000}, {0, 1}});

// The same copies (texts duplicated) into a vector that grows on its own.
void BM_VectorPushBack(benchmark::State& state) {
    std::vector<CTaggedValue> values = MakeValues(state.range(0), state.range(1) != 0);
    for (auto _ : state) {
        std::vector<CTaggedValue> list;
        for (const CTaggedValue& value : values) {
            CTaggedValue copy = TaggedValue_Undefined();
            TaggedValue_Copy(&copy, &value);
            list.push_back(copy);
        }
        benchmark::DoNotOptimize(list.size());
        ReleaseAll(list);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    ReleaseAll(values);
}
BENCHMARK(BM_VectorPushBack)->ArgsProduct({{1000, 10000, 100000}, {0, 1}});

// Finds the last element: a full scan with the ds comparison.
void BM_DsListFind(benchmark::State& state) {
    std::vector<CTaggedValue> values = MakeValues(state.range(0), false);
    CDS_List list;
    for (const CTaggedValue& value : values) list.Add(&value);
    const CTaggedValue wanted = values.back();
    for (auto _ : state) benchmark::DoNotOptimize(list.Find(&wanted));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    ReleaseAll(values);
}
BENCHMARK(BM_DsListFind)->Apply(SizeArguments);

// The same scan over a vector with the same comparison.
void BM_VectorFind(benchmark::State& state) {
    std::vector<CTaggedValue> values = MakeValues(state.range(0), false);
    const CTaggedValue wanted = values.back();
    for (auto _ : state) {
        int64_t found = -1;
        for (size_t i = 0; i < values.size(); ++i) {
            if (DsValue_Compare(&values[i], &wanted) == 0) {
                found = static_cast<int64_t>(i);
                break;
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    ReleaseAll(values);
}
BENCHMARK(BM_VectorFind)->Apply(SizeArguments);

}  // namespace
