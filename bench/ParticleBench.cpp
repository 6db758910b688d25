// Particles on the SDL window and OpenGL device (llvmpipe under the offscreen
// video driver, no vertical sync) at 1080 x 720, update and draw per frame,
// present included:
// - the title-menu load: twenty additive clouds of 512 to 1024 pixels;
// - N small particles of two alternating types (one additive), N = 1,000 to 100,000.
// Each reports wall-clock milliseconds and draw calls per frame.
#include <benchmark/benchmark.h>

#include "BenchWindow.h"
#include "core/Random.h"
#include "graphics/ParticleSystems.h"
#include "graphics/VertexBatch.h"

namespace {

// The window with the particle module started, its shapes made and the
// generator seeded, so every run draws the same particles.
struct ParticleWindow : BenchWindow {
    ParticleWindow() : BenchWindow("particle bench") {
        ParticleModule_Init();
        Particle_CreateShapeTextures();
        Random_SetSeed(1);
    }
    ~ParticleWindow() { ParticleModule_Shutdown(); }
};

void DrawFrame(int32_t system) {
    BeginBenchFrame();
    ParticleSystem_Update(system);
    ParticleSystem_Draw(system);
}

void Report(benchmark::State& state, const FrameDrawCalls& drawCalls, int32_t system) {
    drawCalls.Report(state);
    state.counters["live"] = ParticleSystem_Count(system);
}

void BM_TitleMenuClouds(benchmark::State& state) {
    ParticleWindow window;
    if (!window.ok) {
        state.SkipWithError("no window");
        return;
    }
    const int32_t system = ParticleSystem_Create();
    const int32_t cloud = ParticleType_Create();
    ParticleType_SetShape(cloud, 11);
    ParticleType_SetSize(cloud, 8, 16, 0, 0);  // 512 to 1024 pixels
    ParticleType_SetSpeed(cloud, 0.2f, 0.6f, 0, 0);
    ParticleType_SetLife(cloud, 1000000, 1000000);
    ParticleType_SetAlpha3(cloud, 0.2f, 0.4f, 0.2f);
    ParticleType_SetBlend(cloud, true);
    for (int32_t i = 0; i < 20; ++i) ParticleSystem_CreateParticles(system, (i * 97) % kBenchWidth, (i * 61) % kBenchHeight, cloud, 1);
    FrameDrawCalls drawCalls;
    for (auto _ : state) {
        DrawFrame(system);
        drawCalls.EndFrame();
    }
    Report(state, drawCalls, system);
}

void BM_SmallParticles(benchmark::State& state) {
    ParticleWindow window;
    if (!window.ok) {
        state.SkipWithError("no window");
        return;
    }
    const int32_t system = ParticleSystem_Create();
    const int32_t types[2] = {ParticleType_Create(), ParticleType_Create()};
    for (int32_t type : types) {
        ParticleType_SetShape(type, 1);
        ParticleType_SetSize(type, 0.1f, 0.2f, 0, 0);
        ParticleType_SetSpeed(type, 0.5f, 2, 0, 0);
        ParticleType_SetDirection(type, 0, 360, 0, 0);
        ParticleType_SetLife(type, 1000000, 1000000);
        ParticleType_SetColour2(type, 0x00FFFF, 0x0000FF);
    }
    ParticleType_SetBlend(types[1], true);
    const auto count = static_cast<int32_t>(state.range(0));
    // Runs of 50 of one type, as bursts of two effects interleave.
    for (int32_t i = 0; i < count; ++i)
        ParticleSystem_CreateParticles(system, (i * 7) % kBenchWidth, (i * 13) % kBenchHeight, types[(i / 50) % 2], 1);
    FrameDrawCalls drawCalls;
    for (auto _ : state) {
        DrawFrame(system);
        drawCalls.EndFrame();
    }
    Report(state, drawCalls, system);
}

}  // namespace

BENCHMARK(BM_TitleMenuClouds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallParticles)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
