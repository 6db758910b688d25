// The levels' frame time as trv2 runs them, headless on llvmpipe at 1080 x 720
// in high quality (and in the fast quality, at half that) with a two-player game: each level's room is entered from
// the start screen through the runner's main routine, its view carried to the
// level's start, middle or boss, and flown by a scripted pilot whose keys
// reach the game through input playback (fire held, bombs before the boss,
// the craft weaving up and down). Frames are timed once the level's fade-in is
// over: median and 95th percentile of the wall time, processor time per frame
// of the whole process (llvmpipe's threads included) and of the runner's
// thread. `boss_frames` counts the timed frames in which the boss was alive.
#include "GameDescriptor.h"
#include "GameFrameTiming.h"
#include "GameResourceIds.h"
#include "PlaybackScript.h"
#include "app/FrameLoop.h"
#include "app/ProcessEntry.h"
#include "app/Startup.h"
#include "layer/GameLayer.h"
#include "world/Room.h"
#include "world/RoomDraw.h"
#include "world/RoomTransition.h"
#include "world/TestControls.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace game_frames;

constexpr int32_t kFadeInFrames = 90;  // level frames before timing starts
constexpr int32_t kTimedFrames = 300;
constexpr int32_t kFireKey = 75;
constexpr int32_t kBombKey = 76;
constexpr int32_t kUp = 38;
constexpr int32_t kDown = 40;

struct Level {
    const char* name;
    int32_t room;
    int32_t boss;
    float bossX;  // where the boss is placed
};
const Level kLevels[] = {
    {"sea", fwl::room::mar, fwl::object::Jugger, 63168},
    {"jungle", fwl::room::jungle, fwl::object::Warakant, 64544},
    {"caverns", fwl::room::caverns, fwl::object::Molestenaut, 63456},
    {"city", fwl::room::city, fwl::object::CoaLobster, 64608},
    {"final", fwl::room::final, fwl::object::IronChicken, 64480},
};
const char* const kPlaces[] = {"start", "middle", "boss"};

struct Run {
    const Level* level = nullptr;
    float carryTo = 0;
    bool highQuality = true;
    int32_t frame = 0;
    int32_t levelFrames = 0;
    int32_t bossFrames = 0;
    FrameTimes times;
};
Run s_run;

// Where a place of the level lies: the start, halfway, or 1,800 pixels before
// the boss (it wakes as the view nears it and comes in).
float CarryTo(const Level& level, int32_t place) {
    return place == 0 ? 0.0f : place == 1 ? std::floor(level.bossX / 2) : level.bossX - 1800;
}

// The view and the crafts, as the scrolling would carry them.
void CarryTheView(float x) {
    const float from = Run_Room->views[0].xview;
    Run_Room->views[0].xview = x;
    for (InstanceChain* chain : {&Run_Room->active, &Run_Room->deactivated}) {
        for (CLiveInstance* i = chain->first; i != nullptr; i = i->chain_next) {
            if (i->object_index == fwl::object::VoreVevazo || i->object_index == fwl::object::DeduRodi) {
                i->SetPosition(x + (i->x - from), i->y);
            }
        }
    }
}

bool BossAlive() {
    for (CLiveInstance* i = Run_Room->active.first; i != nullptr; i = i->chain_next) {
        if (i->marked == 0 && i->object_index == s_run.level->boss) return true;
    }
    return false;
}

int32_t TimedLevelFrame() {
    ++s_run.frame;
    const bool inLevel = Run_Room != nullptr && Room_CurrentIndex() == s_run.level->room;
    if (inLevel && s_run.levelFrames == 2 && s_run.carryTo != 0) CarryTheView(s_run.carryTo);
    const bool timed = inLevel && s_run.levelFrames >= kFadeInFrames;
    if (timed) {
        if (s_fill != nullptr) s_fill->CountFrames(true);
        s_run.times.Begin();
    }
    const int32_t speed = RunFrame();
    if (timed) {
        s_run.times.End();
        if (s_fill != nullptr) s_fill->EndFrame();
        if (Run_Room != nullptr && BossAlive()) ++s_run.bossFrames;
        if (s_fill != nullptr && s_run.times.Count() % 100 == 1) NoteRegions();
    }
    if (inLevel) ++s_run.levelFrames;
    if (s_run.frame == 1) {
        // The start screen has set the globals: a two-player game in the quality asked.
        fwl::Global(fwl::global::jugadores) = 2;
        fwl::Global(fwl::global::hq) = s_run.highQuality ? 1 : 0;
        if (s_run.highQuality) {
            AppSurface_SetSize(1080, 720);
        } else {
            AppSurface_SetSize(540, 360);
        }
        New_Room = s_run.level->room;
        Fill_Install();
        NoteRegions();
    }
    return speed;
}

// Fire held from the second frame, bombs too before the boss, the craft
// weaving up and down in turns of 60 frames.
PlaybackScript Pilot(int32_t frames, bool bombs) {
    PlaybackScript script;
    script.Hold(kFireKey, 2, frames - 1);
    if (bombs) script.Hold(kBombKey, 2, frames - 1);
    for (int32_t f = 40, k = 0; f + 60 < frames; f += 60, ++k) script.Hold(k % 2 == 0 ? kUp : kDown, f, f + 30);
    return script;
}

void BM_GameLevelFrame(benchmark::State& state) {
    const Level& level = kLevels[state.range(0)];
    const auto place = static_cast<int32_t>(state.range(1));
    const bool highQuality = state.range(2) != 0;
    const std::string label = std::string(level.name) + " " + kPlaces[place] + (highQuality ? "" : " fast");
    state.SetLabel(label);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "trv2-bench-level";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / "trv2");
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    const int32_t frames = 2 + kFadeInFrames + kTimedFrames;
    const std::vector<uint8_t> bytes = Pilot(frames + 2, place == 2).Bytes(frames + 2);
    std::ofstream(home / "trv2" / "input.rec", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    TestControls controls;
    controls.virtualClock = true;
    controls.fixedRandomSeed = true;
    controls.randomSeed = 31;
    controls.frameLimit = frames;
    TestControls_Set(controls);
    Runner_SetFrameRoutine(&TimedLevelFrame);
    s_run = Run{};
    s_run.level = &level;
    s_run.carryTo = CarryTo(level, place);
    s_run.highQuality = highQuality;
    const char* argv[] = {"trv2", "-playback", "input.rec"};
    StandInForLackingBuiltins();
    const int status = Runner_Main(3, argv, &FillCompiledGameInfo);
    Runner_SetFrameRoutine(nullptr);
    TestControls_Forget();
    if (s_fill != nullptr) {
        s_fill->Print(label.c_str(), 1080.0 * 720.0);
        Fill_Remove();
    }
    std::filesystem::remove_all(home);
    if (status != 0 || s_run.times.Empty()) {
        state.SkipWithError("the game did not reach the level");
        for (auto _ : state) {
        }
        return;
    }
    state.counters["boss_frames"] = s_run.bossFrames;
    s_run.times.Report(state);
}
BENCHMARK(BM_GameLevelFrame)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1, 2}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kTimedFrames);

}  // namespace
