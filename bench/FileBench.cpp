// Buffered files and INI texts at 10^3 to 10^5 items: byte-by-byte writes into
// a buffered file (its buffer doubles, so the cost per byte stays flat), text
// lines written and read back, and INI texts of many keys parsed. No file is
// written: the files have no name.
#include "core/MemoryManager.h"
#include "files/BufferedFile.h"
#include "files/IniFile.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

void ItemCounts(benchmark::internal::Benchmark* bench) {
    for (int64_t count : {1000, 10000, 100000}) bench->Arg(count);
}

void BM_BufferedFileWriteBytes(benchmark::State& state) {
    const int64_t count = state.range(0);
    for (auto _ : state) {
        BufferedFile* file = BufferedFile_Open(nullptr, "wb");
        for (int64_t i = 0; i < count; ++i) {
            const auto byte = static_cast<uint8_t>(i);
            BufferedFile_WriteBlock(&byte, 1, 1, file);
        }
        benchmark::DoNotOptimize(BufferedFile_Size(file));
        BufferedFile_Close(file);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_BufferedFileWriteBytes)->Apply(ItemCounts);

void BM_BufferedFileReadNumbers(benchmark::State& state) {
    const int64_t count = state.range(0);
    std::string text;
    for (int64_t i = 0; i < count; ++i) text += std::to_string(i) + ".5 \r\n";
    for (auto _ : state) {
        BufferedFile* file = BufferedFile_FromText(text.c_str());
        double value = 0.0;
        double sum = 0.0;
        for (int64_t i = 0; i < count; ++i) {
            BufferedFile_ReadReal(file, &value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
        BufferedFile_Close(file);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_BufferedFileReadNumbers)->Apply(ItemCounts);

void BM_IniParse(benchmark::State& state) {
    const int64_t count = state.range(0);
    std::string text;
    for (int64_t i = 0; i < count; ++i) {
        if (i % 100 == 0) text += "[section" + std::to_string(i / 100) + "]\r\n";
        text += "key" + std::to_string(i) + "=\"value " + std::to_string(i) + "\" ; note\r\n";
    }
    for (auto _ : state) {
        IniFile ini;
        ini.OpenFromString(text.c_str());
        benchmark::DoNotOptimize(ini.FirstSection());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_IniParse)->Apply(ItemCounts);

}  // namespace
