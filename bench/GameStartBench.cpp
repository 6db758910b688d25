// Start-up of the game as trv2 runs it: from the runner's main routine to the
// first frame of the start screen (the embedded container loaded, the window
// and OpenGL device made, the first room entered), headless on llvmpipe.
//
// llvmpipe keeps the machine code of the programs it compiles in Mesa's
// on-disk shader cache. "cold" is a first start: every run gets an empty
// cache folder. "warm" is any later start: its cache folder was filled by one
// untimed start before the timed ones. Both folders are the benchmark's own,
// so the figures do not depend on what ran on the machine before.
#include "GameDescriptor.h"
#include "app/FrameLoop.h"
#include "app/ProcessEntry.h"
#include "world/TestControls.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point s_firstFrame;
bool s_framed = false;

enum class ShaderCache { Cold, Warm };

constexpr const char* kCacheFolderVariable = "MESA_SHADER_CACHE_DIR";
constexpr const char* kCacheOffVariable = "MESA_SHADER_CACHE_DISABLE";

// The first frame is drawn; the run ends after it.
int32_t FirstFrameOnly() {
    const int32_t speed = RunFrame();
    if (!s_framed) s_firstFrame = Clock::now();
    s_framed = true;
    Run_SetRunning(false);
    return speed;
}

// An environment variable set for the benchmark and put back after it.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (m_old) {
            setenv(m_name, m_old->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// One start to the first frame; the seconds it took, or nothing when it failed.
std::optional<double> TimedStart() {
    const char* argv[] = {"trv2"};
    s_framed = false;
    const Clock::time_point start = Clock::now();
    const int status = Runner_Main(1, argv, &FillCompiledGameInfo);
    if (status != 0 || !s_framed) return std::nullopt;
    return std::chrono::duration<double>(s_firstFrame - start).count();
}

void EmptyFolder(const std::filesystem::path& folder) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
}

void BM_GameStartToFirstFrame(benchmark::State& state, ShaderCache cache) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "trv2-bench-start";
    const std::filesystem::path shaderCache = home / "shader-cache";
    EmptyFolder(shaderCache);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    const ScopedVariable cacheFolder(kCacheFolderVariable, shaderCache.c_str());
    const ScopedVariable cacheOn(kCacheOffVariable, nullptr);
    TestControls controls;
    controls.virtualClock = true;
    TestControls_Set(controls);
    Runner_SetFrameRoutine(&FirstFrameOnly);
    if (cache == ShaderCache::Warm && !TimedStart()) state.SkipWithError("the game did not reach its first frame");
    for (auto _ : state) {
        if (cache == ShaderCache::Cold) {
            state.PauseTiming();
            EmptyFolder(shaderCache);
            state.ResumeTiming();
        }
        const std::optional<double> seconds = TimedStart();
        if (!seconds) {
            state.SkipWithError("the game did not reach its first frame");
            break;
        }
        state.SetIterationTime(*seconds);
    }
    Runner_SetFrameRoutine(nullptr);
    TestControls_Forget();
    std::filesystem::remove_all(home);
}
BENCHMARK_CAPTURE(BM_GameStartToFirstFrame, cold, ShaderCache::Cold)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_GameStartToFirstFrame, warm, ShaderCache::Warm)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
