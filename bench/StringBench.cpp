// Texts in game code: concatenation by the value addition (one piece appended
// to a growing text, as loops building a line do) and string_char_at over long
// texts, ASCII and mixed with multi-byte characters.
#include "benchmark/benchmark.h"
#include "code/BuiltinFunctions.h"
#include "code/CompiledValueOperators.h"
#include "code/StringFunctions.h"
#include "core/TaggedValue.h"

#include <string>

namespace {

// The text built-ins in a table of their own, freed afterwards.
class StringTable {
public:
    StringTable() {
        Code_Function_FreeTable();
        Math_RegisterStringFunctions();
        int32_t id = kNoCallableId;
        Code_Function_Lookup("string_char_at", &id);
        charAt = Code_Function_Row(id)->routine;
    }
    ~StringTable() { Code_Function_FreeTable(); }
    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;

    BuiltinFn charAt = nullptr;
};

// A text of `characters` characters: all ASCII, or every eighth one 'é'.
std::string LongText(int64_t characters, bool mixed) {
    std::string text;
    for (int64_t i = 0; i < characters; ++i) {
        if (mixed && i % 8 == 7)
            text += "\xC3\xA9";
        else
            text += static_cast<char>('a' + i % 26);
    }
    return text;
}

void BM_ConcatenateOntoGrowingText(benchmark::State& state) {
    const int64_t pieces = state.range(0);
    CTaggedValue piece{};
    TaggedValue_SetString(&piece, "piece ");
    for (auto _ : state) {
        CTaggedValue text{};
        TaggedValue_SetString(&text, "");
        for (int64_t i = 0; i < pieces; ++i) {
            CTaggedValue joined{};
            TaggedValue_Add(&joined, &text, &piece);
            TaggedValue_Release(&text);
            text = joined;
        }
        benchmark::DoNotOptimize(text.str);
        TaggedValue_Release(&text);
    }
    TaggedValue_Release(&piece);
    state.SetItemsProcessed(state.iterations() * pieces);
}
BENCHMARK(BM_ConcatenateOntoGrowingText)->Arg(16)->Arg(256)->Arg(2048);

// The character near the end of the text: the walk covers nearly all of it.
void CharAtNearTheEnd(benchmark::State& state, bool mixed) {
    StringTable table;
    const int64_t characters = state.range(0);
    const std::string source = LongText(characters, mixed);
    CTaggedValue args[2] = {{}, TaggedValue_Real(static_cast<double>(characters - 1))};
    TaggedValue_SetString(&args[0], source.c_str());
    CTaggedValue result{};
    for (auto _ : state) {
        table.charAt(result, nullptr, nullptr, 2, args);
        benchmark::DoNotOptimize(result.str);
    }
    TaggedValue_Release(&result);
    TaggedValue_Release(&args[0]);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}

void BM_CharAtAsciiText(benchmark::State& state) { CharAtNearTheEnd(state, false); }
BENCHMARK(BM_CharAtAsciiText)->Arg(64)->Arg(4096)->Arg(65536);

void BM_CharAtMixedText(benchmark::State& state) { CharAtNearTheEnd(state, true); }
BENCHMARK(BM_CharAtMixedText)->Arg(64)->Arg(4096)->Arg(65536);

// A loop over every character of a text, as game code walks one.
void BM_CharAtEveryPosition(benchmark::State& state) {
    StringTable table;
    const int64_t characters = state.range(0);
    const std::string source = LongText(characters, true);
    CTaggedValue args[2] = {{}, TaggedValue_Real(0)};
    TaggedValue_SetString(&args[0], source.c_str());
    CTaggedValue result{};
    for (auto _ : state) {
        for (int64_t position = 1; position <= characters; ++position) {
            args[1].real = static_cast<double>(position);
            table.charAt(result, nullptr, nullptr, 2, args);
        }
        benchmark::DoNotOptimize(result.str);
    }
    TaggedValue_Release(&result);
    TaggedValue_Release(&args[0]);
    state.SetItemsProcessed(state.iterations() * characters);
}
BENCHMARK(BM_CharAtEveryPosition)->Arg(256)->Arg(4096);

}  // namespace
