// Start-up of the game as trv2 runs it: from the runner's main routine to the
// first frame of the start screen (the embedded container loaded, the window
// and OpenGL device made, the first room entered), headless on llvmpipe.
#include "GameDescriptor.h"
#include "world/FrameLoop.h"
#include "world/ProcessEntry.h"
#include "world/TestControls.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point s_firstFrame;
bool s_framed = false;

// The first frame is drawn; the run ends after it.
int32_t FirstFrameOnly() {
    const int32_t speed = RunFrame();
    if (!s_framed) s_firstFrame = Clock::now();
    s_framed = true;
    Run_SetRunning(false);
    return speed;
}

void BM_GameStartToFirstFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "trv2-bench-start";
    std::filesystem::create_directories(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    TestControls controls;
    controls.virtualClock = true;
    TestControls_Set(controls);
    Runner_SetFrameRoutine(&FirstFrameOnly);
    const char* argv[] = {"trv2"};
    for (auto _ : state) {
        s_framed = false;
        const Clock::time_point start = Clock::now();
        const int status = Runner_Main(1, argv, &FillCompiledGameInfo);
        if (status != 0 || !s_framed) {
            state.SkipWithError("the game did not reach its first frame");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(s_firstFrame - start).count());
    }
    Runner_SetFrameRoutine(nullptr);
    TestControls_Forget();
    std::filesystem::remove_all(home);
}
BENCHMARK(BM_GameStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
