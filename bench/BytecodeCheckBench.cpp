// The bytecode checker over blocks of growing size: per checked statement the
// cost must stay flat, whether the statements run one after another or all
// lie inside one loop whose paths meet at every statement.
#include "benchmark/benchmark.h"
#include "code/Bytecode.h"
#include "code/BytecodeChecker.h"

#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t PushShort(int16_t value) { return VM_Word(kOpPush, kTypeError, 0, static_cast<uint16_t>(value)); }

// One statement: "if (1) { 2 + 3.5 }" as a condition, a branch over the body
// and a body that leaves nothing; its paths meet after it.
void AppendStatement(std::vector<uint32_t>* words) {
    const uint32_t body[] = {PushShort(2), VM_Word(kOpPush, kTypeDouble), 0, 0x400C0000u,
                             VM_Word(kOpAdd, kTypeDouble, kTypeInt), VM_Word(kOpPopz, kTypeDouble)};
    words->push_back(PushShort(1));
    words->push_back((uint32_t{kOpBf} << 24) | static_cast<uint32_t>(std::size(body) + 1));
    words->insert(words->end(), std::begin(body), std::end(body));
}

std::vector<uint32_t> Block(int64_t statements, bool loop) {
    std::vector<uint32_t> words;
    for (int64_t i = 0; i < statements; ++i) AppendStatement(&words);
    if (loop) {
        const int32_t back = -static_cast<int32_t>(words.size());
        words.push_back((uint32_t{kOpB} << 24) | (static_cast<uint32_t>(back) & 0xFFFFFFu));
    }
    return words;
}

void CheckBlock(benchmark::State& state, bool loop) {
    const std::vector<uint32_t> words = Block(state.range(0), loop);
    const auto* bytes = reinterpret_cast<const uint8_t*>(words.data());
    const auto size = static_cast<int32_t>(words.size() * 4);
    for (auto _ : state) {
        const BytecodeCheck check = Bytecode_Check(bytes, size);
        if (!check.accepted) state.SkipWithError(check.reason.c_str());
        benchmark::DoNotOptimize(check.deepest);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BytecodeCheckStraight(benchmark::State& state) { CheckBlock(state, false); }
BENCHMARK(BM_BytecodeCheckStraight)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_BytecodeCheckLoop(benchmark::State& state) { CheckBlock(state, true); }
BENCHMARK(BM_BytecodeCheckLoop)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace
