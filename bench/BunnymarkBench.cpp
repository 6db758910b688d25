// The instance bunnymark: the packed bunnymark game (bench/bunnymark) run
// through the runner's main routine, headless on the SDL window and OpenGL
// device (llvmpipe under the offscreen driver), 1080 x 720, no vertical sync.
// N Bunny instances step (gravity and bounce) and are drawn by the default
// draw. After a warm-up, the frames' mean wall time is the figure; the steps,
// the room drawing and the present are all in it. `thread_ms` is the runner
// thread's processor time per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "BunnymarkUnits.h"
#include "graphics/VertexBatch.h"
#include "app/FrameLoop.h"
#include "app/ProcessEntry.h"
#include "world/TestControls.h"

namespace {

using Clock = std::chrono::steady_clock;

// BUNNYMARK_WARMUP_FRAMES and BUNNYMARK_FRAMES set the numbers of warm-up and
// timed frames: fewer make a run under an instruction counter (valgrind) bearable.
int64_t FrameCount(const char* variable, int64_t otherwise) {
    const char* text = std::getenv(variable);
    const long long frames = text != nullptr ? std::atoll(text) : 0;
    return frames > 0 ? frames : otherwise;
}

int64_t s_warmUpFrames = 30;
int64_t s_timedFrames = 300;

int64_t s_frame = 0;
Clock::time_point s_start;
Clock::time_point s_end;
uint64_t s_drawCalls = 0;
double s_threadStart = 0;
double s_threadEnd = 0;

// Processor time of the calling thread, seconds: the runner's own share of a
// frame (llvmpipe's rasteriser threads are not in it), steadier than wall
// time on a shared machine.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

int32_t TimedFrame() {
    ++s_frame;
    const bool timed = s_frame > s_warmUpFrames && s_frame <= s_warmUpFrames + s_timedFrames;
    if (s_frame == s_warmUpFrames + 1) {
        s_start = Clock::now();
        s_threadStart = ThreadSeconds();
    }
    const int32_t speed = RunFrame();
    // The counter starts again at every frame.
    if (timed) s_drawCalls += DrawCallCount();
    if (s_frame == s_warmUpFrames + s_timedFrames) {
        s_end = Clock::now();
        s_threadEnd = ThreadSeconds();
    }
    return speed;
}

void BM_InstanceBunnymark(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "trv2-bench-bunnymark";
    std::filesystem::create_directories(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    std::string program = "bunnymark";
    std::string game = "-game";
    std::string path = TRV2_BUNNYMARK_CONTAINER;
    char* argv[] = {program.data(), game.data(), path.data(), nullptr};
    Bunnymark_SetCount(static_cast<int32_t>(state.range(0)));
    s_warmUpFrames = FrameCount("BUNNYMARK_WARMUP_FRAMES", 30);
    s_timedFrames = FrameCount("BUNNYMARK_FRAMES", 300);
    for (auto _ : state) {
        TestControls controls;
        controls.frameLimit = s_warmUpFrames + s_timedFrames + 1;
        controls.virtualClock = true;
        TestControls_Set(controls);
        Runner_SetFrameRoutine(&TimedFrame);
        s_frame = 0;
        s_drawCalls = 0;
        s_end = s_start = Clock::time_point{};
        const int status = Runner_Main(3, argv, &Bunnymark_FillCompiledGameInfo);
        Runner_SetFrameRoutine(nullptr);
        TestControls_Forget();
        if (status != 0 || s_end == Clock::time_point{}) {
            state.SkipWithError("the bunnymark game did not run its frames");
            break;
        }
        const double seconds = std::chrono::duration<double>(s_end - s_start).count() / s_timedFrames;
        state.SetIterationTime(seconds);
        state.counters["fps"] = 1.0 / seconds;
        state.counters["draws"] = static_cast<double>(s_drawCalls) / s_timedFrames;
        state.counters["thread_ms"] = (s_threadEnd - s_threadStart) * 1000.0 / s_timedFrames;
    }
    std::filesystem::remove_all(home);
}

BENCHMARK(BM_InstanceBunnymark)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(60000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
