// Drawing on the SDL window and OpenGL device (llvmpipe under the offscreen
// video driver, no vertical sync), present included:
// - a level-like frame: three full-view tiled background layers, 2,000 tiles
//   and 500 sprites from two pages drawn onto a 960 x 540 application surface,
//   which is then stretched over the 1080 x 720 window;
// - N sprites of one 32 x 32 image, N = 5,000 to 40,000.
// Each reports wall-clock milliseconds and draw calls per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchWindow.h"
#include "graphics/DrawState.h"
#include "graphics/Surfaces.h"
#include "graphics/TextureRegionDraw.h"
#include "graphics/Textures.h"
#include "graphics/VertexBatch.h"

namespace {

int32_t SolidPage(int32_t side, uint8_t shade) {
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 4, shade);
    return Texture_CreateFromPixels(side, side, pixels.data());
}

CTextureRegion Entry(int32_t page, int16_t x, int16_t size) {
    return CTextureRegion{x, 0, size, size, 0, 0, size, size, size, size, static_cast<int16_t>(page)};
}

constexpr int32_t kAppSurfaceWidth = 960;
constexpr int32_t kAppSurfaceHeight = 540;

void BM_LevelFrame(benchmark::State& state) {
    BenchWindow window("drawing bench");
    if (!window.ok) {
        state.SkipWithError("no window");
        return;
    }
    const int32_t appSurface = Surface_Create(kAppSurfaceWidth, kAppSurfaceHeight, -1);
    const int32_t tilesPage = SolidPage(256, 0x40);
    const int32_t spritesPage = SolidPage(256, 0x80);
    CTextureRegion layers[3] = {Entry(tilesPage, 0, 64), Entry(tilesPage, 64, 64), Entry(tilesPage, 128, 64)};
    CTextureRegion tile = Entry(tilesPage, 192, 16);
    CTextureRegion sprites[2] = {Entry(spritesPage, 0, 32), Entry(tilesPage, 0, 32)};
    FrameDrawCalls drawCalls;
    for (auto _ : state) {
        BeginBenchFrame();
        Surface_SetTarget(0, appSurface);
        Graphics_SetViewport(0, 0, kAppSurfaceWidth, kAppSurfaceHeight);
        View_SetProjection(0, 0, kAppSurfaceWidth, kAppSurfaceHeight, 0);
        ClearScreen(0xFF000000u, 1.0f, 0, kClearTarget | kClearDepth | kClearStencil);
        for (CTextureRegion& layer : layers) TextureRegion_DrawTiled(&layer, 0, 0, 3, 5, 1, 1, true, true, 0xFFFFFF, 1);
        for (int32_t i = 0; i < 2000; ++i) TextureRegion_Draw(&tile, (i % 60) * 16.0f, (i / 60) * 16.0f);
        for (int32_t i = 0; i < 500; ++i) {
            // Sprites of the two pages in runs of ten, as depth order mixes them.
            TextureRegion_DrawExt(&sprites[(i / 10) % 2], 16, 16, (i * 37) % kAppSurfaceWidth,
                                  (i * 53) % kAppSurfaceHeight, 1, 1, 0.3f, 0xFFFFFF, 1);
        }
        Surface_ResetTarget();
        Graphics_SetViewport(0, 0, kBenchWidth, kBenchHeight);
        View_SetProjection(0, 0, kBenchWidth, kBenchHeight, 0);
        Surface_DrawStretched(appSurface, 0, 0, kBenchWidth, kBenchHeight, 0xFFFFFF, 1);
        drawCalls.EndFrame();
    }
    drawCalls.Report(state);
    Surface_Free(appSurface, true);
}

void BM_Sprites(benchmark::State& state) {
    BenchWindow window("drawing bench");
    if (!window.ok) {
        state.SkipWithError("no window");
        return;
    }
    const int32_t page = SolidPage(32, 0xC0);
    CTextureRegion sprite = Entry(page, 0, 32);
    const auto count = static_cast<int32_t>(state.range(0));
    FrameDrawCalls drawCalls;
    for (auto _ : state) {
        BeginBenchFrame();
        for (int32_t i = 0; i < count; ++i) TextureRegion_Draw(&sprite, (i * 7) % kBenchWidth, (i * 13) % kBenchHeight);
        drawCalls.EndFrame();
    }
    drawCalls.Report(state);
}

// The scene of the peer bunnymark (gravity and bounce in a 1080 x 720 window,
// one 32 x 32 image), drawn through the sprite drawers. The world's instances
// and events are not involved: this measures the drawing path alone.
void BM_Bunnies(benchmark::State& state) {
    BenchWindow window("drawing bench");
    if (!window.ok) {
        state.SkipWithError("no window");
        return;
    }
    const int32_t page = SolidPage(32, 0xC0);
    CTextureRegion image = Entry(page, 0, 32);
    const auto count = static_cast<size_t>(state.range(0));
    struct Bunny {
        float x, y, vx, vy;
    };
    std::vector<Bunny> bunnies(count);
    uint32_t seed = 1;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (Bunny& b : bunnies) b = {next() * 1048, next() * 300, next() * 10 - 5, next() * 10 - 5};
    FrameDrawCalls drawCalls;
    for (auto _ : state) {
        for (Bunny& b : bunnies) {
            b.vy += 0.5f;
            b.x += b.vx;
            b.y += b.vy;
            if (b.x < 0) {
                b.x = 0;
                b.vx = -b.vx;
            } else if (b.x > 1048) {
                b.x = 1048;
                b.vx = -b.vx;
            }
            if (b.y > 688) {
                b.y = 688;
                b.vy = -b.vy * 0.85f;
            } else if (b.y < 0) {
                b.y = 0;
                b.vy = 0;
            }
        }
        BeginBenchFrame();
        for (const Bunny& b : bunnies) TextureRegion_Draw(&image, b.x, b.y);
        drawCalls.EndFrame();
    }
    drawCalls.Report(state);
}

BENCHMARK(BM_Bunnies)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Arg(60000)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_Sprites)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace
