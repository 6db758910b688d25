// The title menu's frame time as trv2 runs it, headless on llvmpipe at
// 1080 x 720: the game is sent from its start screen to the title room, the
// opening animation is left to settle, then every frame of the menu at rest
// (cogs, pistons, panels, neon, light, fog, smoke and sparks) is timed. The
// counters give the median frame and the processor time of the whole process
// (the rasteriser's threads included) per frame, steadier on a busy machine.
#include "GameDescriptor.h"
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

using Clock = std::chrono::steady_clock;

constexpr int32_t kSettleFrames = 320;
constexpr int32_t kTimedFrames = 600;

int32_t s_frame = 0;
std::vector<double> s_frameSeconds;
double s_firstTimedCpu = 0;
double s_lastTimedCpu = 0;

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

int32_t TimedTitleFrame() {
    ++s_frame;
    const bool timed = s_frame > kSettleFrames && Room_CurrentIndex() == fwl::room::portada;
    if (timed && s_frameSeconds.empty()) s_firstTimedCpu = ProcessCpuSeconds();
    const Clock::time_point start = Clock::now();
    const int32_t speed = RunFrame();
    if (timed) {
        s_frameSeconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        s_lastTimedCpu = ProcessCpuSeconds();
    }
    if (s_frame == 1) {
        New_Room = fwl::room::portada;
        AppSurface_SetSize(1080, 720);
    }
    return speed;
}

// Built-ins the game binds that no family of this runner registers yet (the
// shader built-ins, while shaders are not there): the title menu never calls
// them; stand-ins answering -1 let the game bind.
void AnswerMinusOne(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {
    TaggedValue_SetReal(&result, -1);
}
void StandInForLackingBuiltins() {
    Code_Function_FreeTable();
    InitFWLFunctions();
    std::vector<const char*> missing;
    for (size_t i = 0; g_GameFunctionReferences[i] != nullptr; ++i) {
        int32_t id = -1;
        const char* name = g_GameFunctionReferences[i]->name;
        if (!Code_Function_Lookup(name, &id)) missing.push_back(name);
    }
    Code_Function_FreeTable();
    for (const char* name : missing) Code_Function_Register(name, &AnswerMinusOne, -1);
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
    s_frameSeconds.clear();
    s_frameSeconds.reserve(kTimedFrames + 1);
    const char* argv[] = {"trv2"};
    StandInForLackingBuiltins();
    const int status = Runner_Main(1, argv, &FillCompiledGameInfo);
    Runner_SetFrameRoutine(nullptr);
    TestControls_Forget();
    std::filesystem::remove_all(home);
    if (status != 0 || s_frameSeconds.empty()) {
        state.SkipWithError("the game did not reach the title menu");
        for (auto _ : state) {
        }
        return;
    }
    const auto frames = static_cast<double>(s_frameSeconds.size());
    state.counters["cpu_ms"] = (s_lastTimedCpu - s_firstTimedCpu) * 1000.0 / frames;
    std::vector<double> sorted = s_frameSeconds;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    state.counters["median_ms"] = sorted[sorted.size() / 2] * 1000.0;
    size_t next = 0;
    for (auto _ : state) {
        state.SetIterationTime(s_frameSeconds[next]);
        next = (next + 1) % s_frameSeconds.size();
    }
}
BENCHMARK(BM_TitleMenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kTimedFrames);

}  // namespace
