// The title menu's frame time as trv2 runs it, headless on llvmpipe at
// 1080 x 720: the game is sent from its start screen to the title room, the
// opening animation is left to settle, then every frame of the menu at rest
// (cogs, pistons, panels, neon, light, fog, smoke and sparks) is timed. The
// counters give the median frame, its 95th percentile and the processor time
// per frame of the whole process (the rasteriser's threads included) and of
// the runner's thread, steadier on a busy machine. TRV2_BENCH_FILL=1 prints
// where the fill goes.
#include "GameDescriptor.h"
#include "GameFrameTiming.h"
#include "GameReferences.h"
#include "GameResourceIds.h"
#include "code/BuiltinFunctions.h"
#include "app/FrameLoop.h"
#include "app/ProcessEntry.h"
#include "world/Room.h"
#include "world/RoomDraw.h"
#include "world/RoomTransition.h"
#include "app/Startup.h"
#include "world/TestControls.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

namespace {

using namespace game_frames;

constexpr int32_t kSettleFrames = 320;
constexpr int32_t kTimedFrames = 600;

int32_t s_frame = 0;
FrameTimes s_times;

int32_t TimedTitleFrame() {
    ++s_frame;
    const bool timed = s_frame > kSettleFrames && Room_CurrentIndex() == fwl::room::portada;
    if (timed) {
        if (s_fill != nullptr) s_fill->CountFrames(true);
        s_times.Begin();
    }
    const int32_t speed = RunFrame();
    if (timed) {
        s_times.End();
        if (s_fill != nullptr) {
            s_fill->EndFrame();
            if (s_times.Count() % 100 == 1) NoteRegions();
        }
    }
    if (s_frame == 1) {
        New_Room = fwl::room::portada;
        AppSurface_SetSize(1080, 720);
        Fill_Install();
        NoteRegions();
    }
    return speed;
}

void BM_TitleMenuFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "trv2-bench-title";
    std::filesystem::create_directories(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    TestControls controls;
    controls.virtualClock = true;
    controls.frameLimit = kSettleFrames + kTimedFrames + 1;
    TestControls_Set(controls);
    Runner_SetFrameRoutine(&TimedTitleFrame);
    s_frame = 0;
    s_times.Clear();
    const char* argv[] = {"trv2"};
    StandInForLackingBuiltins();
    const int status = Runner_Main(1, argv, &FillCompiledGameInfo);
    Runner_SetFrameRoutine(nullptr);
    TestControls_Forget();
    if (s_fill != nullptr) {
        s_fill->Print("title menu", 1080.0 * 720.0);
        Fill_Remove();
    }
    std::filesystem::remove_all(home);
    if (status != 0 || s_times.Empty()) {
        state.SkipWithError("the game did not reach the title menu");
        for (auto _ : state) {
        }
        return;
    }
    s_times.Report(state);
}
BENCHMARK(BM_TitleMenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kTimedFrames);

}  // namespace
