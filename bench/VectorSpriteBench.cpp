// Drawing one vector sprite frame of N placed squares (two fill triangles and
// a four-edge fringe each) into the batch of a recording device that logs
// nothing: the per-placement cost, with and without anti-aliasing, should stay
// flat from 1,000 to 100,000 placements.
#include <benchmark/benchmark.h>

#include "graphics/DrawSwitches.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/RecordingDevice.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Transforms.h"
#include "graphics/VertexBatch.h"
#include "resources/Sprite.h"
#include "resources/VectorSprite.h"
#include "resources/VectorSpriteDraw.h"

namespace {

VectorData* SquaresFrame(int64_t placements) {
    auto* data = new VectorData;
    data->version = kVectorVersionLineFringe;
    VectorMesh mesh;
    mesh.fill = 0;
    mesh.vertices = {{0, 0}, {200, 0}, {200, 200}, {0, 200}};
    mesh.fillTriangles = {{0, 1, 2}, {0, 2, 3}};
    mesh.fillFringeEdges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    mesh.fillFringeOffsets = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    VectorFill fill;
    fill.kind = kVectorFillSolid;
    fill.colour = 0xFF8040C0u;
    VectorStyle style;
    style.fills = {fill};
    style.meshes = {mesh};
    VectorItem shape;
    shape.type = kVectorItemShape;
    shape.shape.styles = {style};
    data->items = {shape};
    VectorFrame frame;
    for (int64_t i = 0; i < placements; ++i) {
        VectorFrameItem item;
        item.visible = true;
        item.depth = static_cast<int32_t>(i);
        item.transform.m13 = static_cast<float>(i % 640) * 20.0f;
        item.transform.m23 = static_cast<float>(i / 640 % 480) * 20.0f;
        frame.items.push_back(item);
    }
    data->timeline.frames = {frame};
    return data;
}

void BM_VectorSpriteFrame(benchmark::State& state) {
    RecordingDevice device(640, 480);
    device.SetLogging(false);
    Graphics_SetDevice(&device);
    RenderStateCache_Init();
    Transforms_Reset();
    VertexBatch_Reset();
    Graphics_SetViewport(0, 0, 640, 480);
    View_SetProjection(0, 0, 640, 480, 0);
    g_VectorAntiAliasing = state.range(1) != 0;
    g_VectorAntiAliasingLevel = 1;
    CSprite sprite;
    sprite.kind = kSpriteKindVector;
    sprite.vector = SquaresFrame(state.range(0));
    for (auto _ : state) {
        Sprite_DrawVector(sprite, 0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
        GraphicsFlush();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    g_VectorAntiAliasing = false;
    VertexBatch_Reset();
    Graphics_SetDevice(nullptr);
}
BENCHMARK(BM_VectorSpriteFrame)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->ArgNames({"placements", "aa"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
