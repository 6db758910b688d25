// Immediate 3D vertices through the primitive layer and the batch (cut into
// parts at the kind's limit), and a model of N triangles recorded at its first
// draw and drawn again from its device buffer, on a recording device that
// keeps no log, for N = 1,000 to 100,000. Reported per vertex.
#include <benchmark/benchmark.h>

#include "graphics/GraphicsDevice.h"
#include "graphics/Models.h"
#include "graphics/Primitives3D.h"
#include "graphics/RecordingDevice.h"
#include "graphics/VertexBatch.h"

namespace {

constexpr int32_t kTriangleList = 4;

void PerVertex(benchmark::State& state, int64_t vertices) {
    state.SetItemsProcessed(state.iterations() * vertices);
    state.counters["ns_per_vertex"] =
        benchmark::Counter(static_cast<double>(vertices), benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}

// A recording device without a log, installed with fresh batch and 3D state for one benchmark.
struct QuietDevice {
    QuietDevice() {
        device.SetLogging(false);
        Graphics_SetDevice(&device);
        VertexBatch_Reset();
        D3DPrimitive_Reset();
    }
    ~QuietDevice() {
        VertexBatch_Free();
        Graphics_SetDevice(nullptr);
    }
    RecordingDevice device{64, 64};
};

void BM_D3DPrimitiveVertices(benchmark::State& state) {
    const int64_t vertices = state.range(0);
    const QuietDevice quiet;
    for (auto _ : state) {
        D3DPrimitive_Begin(kTriangleList, -1);
        for (int64_t i = 0; i < vertices; ++i) {
            D3DPrimitive_VertexNormal(static_cast<float>(i & 1023), 2, 3, 0, 0, 1);
        }
        D3DPrimitive_End();
        GraphicsFlush();
    }
    PerVertex(state, vertices);
}

void BM_ModelRecordAndDraw(benchmark::State& state) {
    const int64_t vertices = state.range(0);
    const QuietDevice quiet;
    C3DModel model;
    ModelCommand begin;
    begin.kind = static_cast<int32_t>(ModelCommandKind::PrimitiveBegin);
    begin.values[0].real = kTriangleList;
    model.AddCommand(begin);
    for (int64_t i = 0; i < vertices; ++i) {
        ModelCommand vertex;
        vertex.kind = static_cast<int32_t>(ModelCommandKind::Vertex);
        vertex.values[0].real = static_cast<float>(i & 1023);
        model.AddCommand(vertex);
    }
    model.AddCommand(ModelCommand{static_cast<int32_t>(ModelCommandKind::PrimitiveEnd), {}});
    for (auto _ : state) {
        model.recordings.clear();
        model.Draw(1, 2, 3, -1);
        model.Draw(4, 5, 6, -1);
    }
    PerVertex(state, vertices);
    model.Clear();
}

BENCHMARK(BM_D3DPrimitiveVertices)->Arg(1000)->Arg(10000)->Arg(100000)->ArgName("vertices")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModelRecordAndDraw)->Arg(1002)->Arg(10002)->Arg(100002)->ArgName("vertices")->Unit(benchmark::kMicrosecond);

}  // namespace
