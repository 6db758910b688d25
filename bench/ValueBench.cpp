// The value model: string copies, array cell writes in place and by copy on
// write, cell reads, and variable lists of growing size.
#include "benchmark/benchmark.h"
#include "code/VariableList.h"
#include "core/TaggedValue.h"

#include <string>

namespace {

// An array value whose one row holds `cells` reals.
void FillArray(CTaggedValue* arrayValue, int32_t cells) {
    for (int32_t c = cells - 1; c >= 0; --c) {
        CTaggedValue number = TaggedValue_Real(c);
        TaggedValue_WriteIndexed(arrayValue, &number, c);
    }
}

void BM_StringCopyRelease(benchmark::State& state) {
    const std::string text(static_cast<size_t>(state.range(0)), 'x');
    CTaggedValue source{};
    TaggedValue_SetString(&source, text.c_str());
    CTaggedValue destination{};
    for (auto _ : state) {
        TaggedValue_Copy(&destination, &source);
        benchmark::DoNotOptimize(destination.str);
        TaggedValue_Release(&destination);
    }
    TaggedValue_Release(&source);
}
BENCHMARK(BM_StringCopyRelease)->Arg(8)->Arg(64)->Arg(1024);

void BM_ArrayWriteThroughOwner(benchmark::State& state) {
    const int32_t cells = static_cast<int32_t>(state.range(0));
    CTaggedValue array{};
    FillArray(&array, cells);
    CTaggedValue number = TaggedValue_Real(1.5);
    int32_t index = 0;
    for (auto _ : state) {
        TaggedValue_WriteIndexed(&array, &number, index);
        if (++index == cells) index = 0;
    }
    TaggedValue_Release(&array);
}
BENCHMARK(BM_ArrayWriteThroughOwner)->RangeMultiplier(10)->Range(10, 10000);

// Each iteration shares the array with a second value, whose first write then
// copies every cell.
void BM_ArrayCopyOnWrite(benchmark::State& state) {
    const int32_t cells = static_cast<int32_t>(state.range(0));
    CTaggedValue array{};
    FillArray(&array, cells);
    CTaggedValue sharer{};
    CTaggedValue number = TaggedValue_Real(1.5);
    for (auto _ : state) {
        TaggedValue_WriteIndexed(&sharer, &array, kNoIndex);
        TaggedValue_WriteIndexed(&sharer, &number, 0);
        TaggedValue_Release(&sharer);
    }
    state.SetItemsProcessed(state.iterations() * cells);
    TaggedValue_Release(&array);
}
BENCHMARK(BM_ArrayCopyOnWrite)->RangeMultiplier(10)->Range(10, 10000);

void BM_ReadIndexed(benchmark::State& state) {
    const int32_t cells = static_cast<int32_t>(state.range(0));
    CTaggedValue array{};
    FillArray(&array, cells);
    CTaggedValue out{};
    int32_t index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TaggedValue_ReadIndexed(&out, &array, index));
        if (++index == cells) index = 0;
    }
    TaggedValue_Release(&out);
    TaggedValue_Release(&array);
}
BENCHMARK(BM_ReadIndexed)->RangeMultiplier(10)->Range(10, 10000);

void FillList(CVariableList* list, int32_t variables) {
    CTaggedValue number = TaggedValue_Real(2.0);
    for (int32_t i = 0; i < variables; ++i) list->Set(100000 + i, kNoIndex, &number);
}

void BM_VariableListGet(benchmark::State& state) {
    const int32_t variables = static_cast<int32_t>(state.range(0));
    CVariableList list;
    FillList(&list, variables);
    CTaggedValue out{};
    int32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.Get(100000 + i, kNoIndex, &out));
        if (++i == variables) i = 0;
    }
}
BENCHMARK(BM_VariableListGet)->RangeMultiplier(10)->Range(10, 100000);

void BM_VariableListSet(benchmark::State& state) {
    const int32_t variables = static_cast<int32_t>(state.range(0));
    CVariableList list;
    FillList(&list, variables);
    CTaggedValue number = TaggedValue_Real(3.0);
    int32_t i = 0;
    for (auto _ : state) {
        list.Set(100000 + i, kNoIndex, &number);
        if (++i == variables) i = 0;
    }
}
BENCHMARK(BM_VariableListSet)->RangeMultiplier(10)->Range(10, 100000);

// A list of locals made, filled and cleared, as interpreted code does per run.
void BM_VariableListFillAndClear(benchmark::State& state) {
    const int32_t variables = static_cast<int32_t>(state.range(0));
    CVariableList list;
    for (auto _ : state) {
        FillList(&list, variables);
        list.Clear();
    }
    state.SetItemsProcessed(state.iterations() * variables);
}
BENCHMARK(BM_VariableListFillAndClear)->RangeMultiplier(10)->Range(10, 100000);

}  // namespace
