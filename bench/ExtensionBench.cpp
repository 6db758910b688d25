// Extension packages and external library calls: a call of a defined library
// function among 1,000 to 100,000 definitions (the id indexes the table, so the
// cost per call stays flat), and the reading of an "EXTN" chunk of 1,000 to
// 100,000 functions (cost per function flat).
#include "code/ExtensionFunctions.h"
#include "code/ExternalLibrary.h"
#include "core/ContainerView.h"
#include "core/GameFiles.h"
#include "core/TaggedValue.h"
#include "packer/ContainerBytes.h"
#include "packer/ContainerPacker.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// A bare file name without a path, which is why the benchmarks set the game folders before
// defining a function.
constexpr char kLibrary[] = "exttest.dll";

// Defines the same function over and over, so runs differ in table size and not in the work done
// by the callee. The returned ids are ignored: the loop counts on them running from 0 to
// definitions-1.
void BM_ExternalCallAmongDefinitions(benchmark::State& state) {
    GameFiles_SetFolders(TRV2_EXTTEST_FOLDER, "");
    const int32_t kinds[] = {kExternalKindReal, kExternalKindReal};
    const auto definitions = static_cast<int32_t>(state.range(0));
    for (int32_t i = 0; i < definitions; ++i) DLL_DefineFunction(kLibrary, "ext_subtract", 0, 2, kinds, 0);
    CTaggedValue args[] = {TaggedValue_Real(9), TaggedValue_Real(4)};
    CTaggedValue result = TaggedValue_Real(0);
    int32_t id = 0;
    for (auto _ : state) {
        DLL_CallFunction(id, 2, args, &result);
        benchmark::DoNotOptimize(result.real);
        // Steps to the next definition and wraps, so calls spread over the whole table: with 1000
        // definitions, id 999 is followed by 0.
        id = id + 1 < definitions ? id + 1 : 0;
    }
    state.SetItemsProcessed(state.iterations());
    DLL_FreeLibrary(kLibrary);
    // The library may enter this function several times while settling on an iteration count.
    // Forgetting the definitions lets the next entry number them from 0 again.
    DLL_ForgetAll();
    GameFiles_Reset();
}
BENCHMARK(BM_ExternalCallAmongDefinitions)->Arg(1000)->Arg(10000)->Arg(100000);

// Measures a call that takes a text and returns one, through a single definition, so table size
// plays no part here.
void BM_ExternalCallTextResult(benchmark::State& state) {
    GameFiles_SetFolders(TRV2_EXTTEST_FOLDER, "");
    const int32_t kinds[] = {kExternalKindText};
    const int32_t id = DLL_DefineFunction(kLibrary, "ext_greet", 0, 1, kinds, kExternalKindText);
    // Zeroed first, so that TaggedValue_SetString does not meet indeterminate fields.
    CTaggedValue argument{};
    TaggedValue_SetString(&argument, "bench");
    CTaggedValue result = TaggedValue_Real(0);
    for (auto _ : state) {
        DLL_CallFunction(id, 1, &argument, &result);
        benchmark::DoNotOptimize(result.str);
    }
    TaggedValue_Release(&result);
    TaggedValue_Release(&argument);
    DLL_FreeLibrary(kLibrary);
    DLL_ForgetAll();
    GameFiles_Reset();
}
BENCHMARK(BM_ExternalCallTextResult);

// Packs a game in memory with one extension file of count functions, then times only the reading
// of its chunk. Building the records and packing them happen before the loop.
void BM_ExtensionChunkRead(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    packer::ExtensionFileRecord file;
    file.fileName = "plugin.dll";
    for (int32_t i = 0; i < count; ++i) {
        packer::ExtensionFunctionRecord function;
        function.name = "f" + std::to_string(i);
        function.id = i;
        function.argTypes = {2, 1};
        file.functions.push_back(function);
    }
    packer::ExtensionPackageRecord package;
    package.files = {file};
    packer::GameDescription game;
    game.extensions = {{package}};
    std::vector<uint8_t> bytes;
    std::string error;
    // A failed build ends the run with the packer's own message, before the bytes are searched for
    // the chunk.
    if (!packer::Packer_Build(game, &bytes, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const ContainerChunk chunk = *packer::FindChunk(bytes, kTagEXTN);
    const ContainerView view(bytes.data(), static_cast<uint32_t>(bytes.size()));
    for (auto _ : state) benchmark::DoNotOptimize(Extension_Load(view, chunk));
    // Counts functions and not loads, so runs of 1000 and 100000 functions can be compared per
    // function.
    state.SetItemsProcessed(state.iterations() * count);
    Extension_FreeAll();
}
BENCHMARK(BM_ExtensionChunkRead)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
