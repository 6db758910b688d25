// Frames per second of an empty 1080 x 720 room through the runner's main
// routine on the SDL window and OpenGL device (llvmpipe under the offscreen
// video driver), the present included, with no vertical sync. Only the main
// loop's frames are timed, not start-up. `cpu_ms` is the processor time of the
// whole process (the rasteriser's threads included) per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "code/CompiledGame.h"
#include "app/FrameLoop.h"
#include "app/ProcessEntry.h"
#include "world/TestControls.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t kFrames = 300;

Clock::time_point g_FirstFrame;
Clock::time_point g_LastFrame;
double g_FirstFrameCpu = 0;
double g_LastFrameCpu = 0;
int64_t g_FramesDrawn = 0;

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void FillNoUnits(CompiledGameInfo* out) { *out = CompiledGameInfo{}; }

// One frame of the main loop, its end timed: the empty room's drawing is the
// window colour over the whole screen.
int32_t TimedFrame() {
    const int32_t speed = RunFrame();
    const Clock::time_point now = Clock::now();
    const double cpu = ProcessCpuSeconds();
    if (g_FramesDrawn == 0) {
        g_FirstFrame = now;
        g_FirstFrameCpu = cpu;
    }
    g_LastFrame = now;
    g_LastFrameCpu = cpu;
    ++g_FramesDrawn;
    return speed;
}

void BM_EmptyRoomFrames(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    TestControls controls;
    controls.frameLimit = kFrames + 1;
    controls.virtualClock = true;
    TestControls_Set(controls);
    std::string program = "trv2";
    std::string game = "-game";
    std::string path = TRV2_BENCH_EMPTY_ROOM_CONTAINER;
    char* argv[] = {program.data(), game.data(), path.data(), nullptr};
    double frames = 0;
    double seconds = 0;
    double cpuSeconds = 0;
    for (auto _ : state) {
        g_FramesDrawn = 0;
        Runner_SetFrameRoutine(&TimedFrame);
        if (Runner_Main(3, argv, &FillNoUnits) != 0) {
            state.SkipWithError("the empty room did not run");
            break;
        }
        // From the first frame's end to the last one's: kFrames whole frames.
        const double elapsed = std::chrono::duration<double>(g_LastFrame - g_FirstFrame).count();
        state.SetIterationTime(elapsed);
        frames += static_cast<double>(g_FramesDrawn - 1);
        seconds += elapsed;
        cpuSeconds += g_LastFrameCpu - g_FirstFrameCpu;
    }
    Runner_SetFrameRoutine(&RunFrame);
    TestControls_Forget();
    if (seconds > 0) state.counters["fps"] = frames / seconds;
    if (frames > 0) state.counters["cpu_ms"] = cpuSeconds * 1000.0 / frames;
}

BENCHMARK(BM_EmptyRoomFrames)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
