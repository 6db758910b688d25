// Writing N vertices (position and colour) into a game vertex buffer through
// the vertex writer built-ins, checked or unchecked, then submitting it through
// the batch to a recording device that keeps no log (the cost of the runner's
// side only), for N = 1,000 to 100,000. Reported per vertex.
#include <benchmark/benchmark.h>

#include <vector>

#include "code/BuiltinFunctions.h"
#include "core/TaggedValue.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/RecordingDevice.h"
#include "graphics/VertexBatch.h"
#include "graphics/VertexBuffers.h"
#include "graphics/VertexFormats.h"

namespace {

BuiltinFn Routine(const char* name) {
    int32_t id = kNoCallableId;
    return Code_Function_Lookup(name, &id) ? Code_Function_Row(id)->routine : nullptr;
}

double CallWith(BuiltinFn routine, std::vector<CTaggedValue>& args) {
    CTaggedValue result = TaggedValue_Real(0);
    routine(result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
    return result.real;
}

void BM_VertexBufferWriteAndSubmit(benchmark::State& state) {
    const int64_t vertices = state.range(0);
    const bool checked = state.range(1) != 0;
    RecordingDevice device(64, 64);
    device.SetLogging(false);
    Graphics_SetDevice(&device);
    VertexBatch_Reset();
    Code_Function_FreeTable();
    InitVertexFormatFunctions();
    InitVertexBufferFunctions();
    VertexBuilder_SelectChecked(checked);

    std::vector<CTaggedValue> none;
    CallWith(Routine("vertex_format_begin"), none);
    CallWith(Routine("vertex_format_add_position"), none);
    CallWith(Routine("vertex_format_add_colour"), none);
    const double format = CallWith(Routine("vertex_format_end"), none);
    const double buffer = CallWith(Routine("vertex_create_buffer"), none);

    BuiltinFn begin = Routine("vertex_begin");
    BuiltinFn position = Routine("vertex_position");
    BuiltinFn colour = Routine("vertex_colour");
    BuiltinFn end = Routine("vertex_end");
    BuiltinFn submit = Routine("vertex_submit");
    std::vector<CTaggedValue> beginArgs{TaggedValue_Real(buffer), TaggedValue_Real(format)};
    std::vector<CTaggedValue> positionArgs{TaggedValue_Real(buffer), TaggedValue_Real(1), TaggedValue_Real(2)};
    std::vector<CTaggedValue> colourArgs{TaggedValue_Real(buffer), TaggedValue_Real(0xFF8040), TaggedValue_Real(1)};
    std::vector<CTaggedValue> bufferArgs{TaggedValue_Real(buffer)};
    std::vector<CTaggedValue> submitArgs{TaggedValue_Real(buffer), TaggedValue_Real(4), TaggedValue_Real(-1)};

    for (auto _ : state) {
        CallWith(begin, beginArgs);
        for (int64_t i = 0; i < vertices; ++i) {
            positionArgs[1].real = static_cast<double>(i & 1023);
            CallWith(position, positionArgs);
            CallWith(colour, colourArgs);
        }
        CallWith(end, bufferArgs);
        CallWith(submit, submitArgs);
        GraphicsFlush();
    }
    state.SetItemsProcessed(state.iterations() * vertices);
    state.counters["ns_per_vertex"] =
        benchmark::Counter(static_cast<double>(vertices), benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);

    VertexBuffer_FreeAll();
    VertexFormat_FreeAll();
    Code_Function_FreeTable();
    VertexBatch_Free();
    Graphics_SetDevice(nullptr);
}

BENCHMARK(BM_VertexBufferWriteAndSubmit)
    ->ArgsProduct({{1000, 10000, 100000}, {1, 0}})
    ->ArgNames({"vertices", "checked"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
