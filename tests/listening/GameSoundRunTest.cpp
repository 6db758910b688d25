// The shipped game heard: runs on the real frame clock with OpenAL Soft's wave
// writer as the sound device, keys sent as the window system's own key events.
// The written file must carry the start screen's buzz, the title music and
// the player's shots where the game plays them, and silence where it plays
// nothing (the quality screen's track is started silent by design).
#include "GameDescriptor.h"
#include "GameResourceIds.h"
#include "WaveCapture.h"
#include "audio/SoundHardware.h"
#include "layer/GameLayer.h"
#include "platform/KeyInjection.h"
#include "startup/RunnerRunSupport.h"
#include "app/FrameLoop.h"
#include "app/ProcessEntry.h"
#include "world/Room.h"
#include "world/RoomTransition.h"
#include "world/TestControls.h"

#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace fwl;
using Clock = std::chrono::steady_clock;

constexpr int32_t kEnter = 13, kDown = 40, kFire = 75;  // K: the default fire key of player 1
constexpr int32_t kFrameBound = 3000;
constexpr double kSilence = 0.001;  // RMS below it is silence (the file is exact zeros without sound)
constexpr double kHeard = 0.01;     // a sound at the game's volumes is well above it
// Frame times are read off the device's own clock (the samples it has mixed,
// which the wave writer writes as they are mixed), so that a mixer starved by
// a loaded machine moves them with the file; they still differ from the
// file's time by the frame a key or a sound waits for and by a mixing period.
constexpr double kMargin = 0.4;
// A mixer that falls further behind the frames than this (a machine loaded far
// beyond its cores starves it for seconds) leaves frame times that no window
// can be placed by: such a run is made again, up to kRuns times.
constexpr double kMostLag = 0.25;
constexpr int32_t kRuns = 3;

// Frames counted from each room's first frame.
constexpr int32_t kQualityKeysAt = 150;  // the quality screen listens by then: fast quality
constexpr int32_t kTitleFrames = 240;    // the title music plays a while, then the run ends
constexpr int32_t kFireFrom = 180, kFireTo = 300, kLevelFrames = 370;

enum class Route { FrontEnd, StraightToLevel };

Clock::time_point s_deviceOpened;
ALCdevice* s_device = nullptr;
LPALCGETINTEGER64VSOFT s_deviceClock = nullptr;
Route s_route = Route::FrontEnd;
std::vector<double> s_seconds;  // each frame's end, in seconds of the written sound
std::vector<double> s_wall;     // and in seconds since the device opened
int32_t s_startFrom = -1, s_qualityFrom = -1, s_titleFrom = -1, s_levelFrom = -1;

ALCdevice* OpenAndNoteTheTime() {
    s_deviceOpened = Clock::now();
    s_device = alcOpenDevice(nullptr);
    s_deviceClock = nullptr;
    if (s_device != nullptr && alcIsExtensionPresent(s_device, "ALC_SOFT_device_clock")) {
        s_deviceClock = reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(s_device, "alcGetInteger64vSOFT"));
    }
    return s_device;
}

// Seconds of sound the device has mixed (the wave writer's file position);
// the time since it opened where the library keeps no such clock.
double SoundSeconds() {
    if (s_deviceClock != nullptr) {
        ALCint64SOFT nanoseconds = 0;
        s_deviceClock(s_device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
        return static_cast<double>(nanoseconds) / 1e9;
    }
    return std::chrono::duration<double>(Clock::now() - s_deviceOpened).count();
}

// The frame's place in `room` (its first frame noted in `from`); -1 elsewhere.
int32_t Within(int32_t room, int32_t frame, int32_t* from) {
    if (Room_CurrentIndex() != room) return -1;
    if (*from < 0) *from = frame;
    return frame - *from;
}

void Tap(int32_t key, int32_t at, int32_t now) {
    if (now == at) KeyInjection_Send(key, true);
    if (now == at + 2) KeyInjection_Send(key, false);
}

int32_t SteeredFrame() {
    const int32_t speed = RunFrame();
    const int32_t frame = static_cast<int32_t>(s_seconds.size());
    s_seconds.push_back(SoundSeconds());
    s_wall.push_back(std::chrono::duration<double>(Clock::now() - s_deviceOpened).count());
    const int32_t start = Within(room::pantallaInicial, frame, &s_startFrom);
    const int32_t quality = Within(room::calidad, frame, &s_qualityFrom);
    const int32_t title = Within(room::portada, frame, &s_titleFrom);
    const int32_t level = Within(room::city, frame, &s_levelFrom);
    if (s_route == Route::FrontEnd) {
        Tap(kDown, kQualityKeysAt, quality);
        Tap(kEnter, kQualityKeysAt + 20, quality);
        if (title == kTitleFrames) New_Room = kNewRoomEndGame;
    } else {
        // The music volume a player may have set to 0, so that the level's
        // sound is its effects alone; the level follows the start screen.
        if (start == 0) {
            Global(global::volMusica) = 0.0;
            RequestRoomGoto(room::city);
        }
        if (level == kFireFrom) KeyInjection_Send(kFire, true);
        if (level == kFireTo) KeyInjection_Send(kFire, false);
        if (level == kLevelFrames) New_Room = kNewRoomEndGame;
    }
    return speed;
}

class GameSoundRun : public RunnerRunTest {
protected:
    // The shipped game run until its mixer kept pace with its frames (at most
    // kRuns times); answers what the wave writer wrote in that run.
    WaveCapture RunHeard(Route route) {
        double lag = 0.0;
        for (int32_t run = 0; run < kRuns; ++run) {
            WaveCapture heard = RunOnce(route);
            lag = MixerLag();
            if (lag <= kMostLag || HasFailure()) return heard;
        }
        ADD_FAILURE() << "the sound device fell " << lag << " s behind the frames in each of " << kRuns << " runs";
        return WaveCapture{};
    }

    // How far the device's clock fell behind the frames' own time at most.
    static double MixerLag() {
        double most = 0.0;
        for (size_t i = 0; i < s_seconds.size(); ++i) most = std::max(most, s_wall[i] - s_seconds[i]);
        return most;
    }

    // One run of the shipped game; answers what the wave writer wrote.
    WaveCapture RunOnce(Route route) {
        RunnerRunTest::SetUp();
        s_route = route;
        s_seconds.clear();
        s_wall.clear();
        s_startFrom = s_qualityFrom = s_titleFrom = s_levelFrom = -1;
        SoundHardware_SetDeviceOpener(&OpenAndNoteTheTime, nullptr);
        Runner_SetFrameRoutine(&SteeredFrame);
        TestControls controls;
        controls.frameLimit = kFrameBound;
        controls.fixedRandomSeed = true;
        controls.randomSeed = 31;
        TestControls_Set(controls);
        const int status = Run({}, &FillCompiledGameInfo);
        SoundHardware_SetDeviceOpener(nullptr, nullptr);
        s_device = nullptr;
        s_deviceClock = nullptr;
        TestControls_Forget();
        EXPECT_EQ(status, 0) << errors.Text();
        EXPECT_FALSE(normal.Says("no sound plays")) << normal.Text();
        WaveCapture heard;
        std::string why;
        EXPECT_TRUE(WaveCapture_Read(wavePath, &heard, &why)) << why;
        return heard;
    }

    // The file's levels by quarter seconds, with the frame times of the rooms, for a failure's message.
    static std::string Profile(const WaveCapture& heard) {
        std::string text = "\nRMS by quarter second:";
        char cell[32];
        for (double t = 0; t < heard.Seconds(); t += 0.25) {
            std::snprintf(cell, sizeof cell, " %.2f:%.4f", t, heard.Rms(t, t + 0.25));
            text += cell;
        }
        for (int32_t from : {s_startFrom, s_qualityFrom, s_titleFrom, s_levelFrom}) {
            std::snprintf(cell, sizeof cell, "\na room from %.2f s", from >= 0 ? At(from) : -1.0);
            text += cell;
        }
        return text;
    }

    static double At(int32_t frame) { return s_seconds[static_cast<size_t>(frame)]; }

    TempFolder home;
    ScopedEnv homeVariable{"HOME", home.Path()};
    ScopedEnv dataHome{"XDG_DATA_HOME", home.Path() + "/data"};
    ScopedEnv configHome{"XDG_CONFIG_HOME", home.Path() + "/config"};
    // The library reads its settings once per process: one file for every run.
    std::string wavePath = home.Path() + "/heard.wav";
    ScopedEnv drivers{"ALSOFT_DRIVERS", std::string("wave")};
    ScopedEnv conf{"ALSOFT_CONF",
                   home.Write("alsoft.conf", "[general]\ndrivers=wave\n[wave]\nfile=" + wavePath + "\n")};
};

TEST_F(GameSoundRun, TheBuzzTheTitleMusicAndTheShotsAreInTheWrittenSound) {
    {
        SCOPED_TRACE("start screen, quality screen, title menu");
        const WaveCapture heard = RunHeard(Route::FrontEnd);
        ASSERT_GE(s_startFrom, 0);
        ASSERT_GE(s_qualityFrom, 0) << "the quality screen was reached";
        ASSERT_GE(s_titleFrom, 0) << "the title menu was reached";
        EXPECT_GT(heard.Seconds(), At(s_titleFrom + kTitleFrames) - 0.5) << "the file covers the run";
        const double buzz = heard.Rms(0.0, At(s_startFrom) + 1.0);
        EXPECT_GT(buzz, kHeard) << "the start screen's buzz";
        const double quality = heard.Rms(At(s_qualityFrom) + kMargin, At(s_titleFrom) - kMargin);
        EXPECT_LT(quality, kSilence) << "the quality screen's silent track";
        // The title's controller fades the silent track out in 60 steps, then
        // the title music in over half a second.
        const double music = heard.Rms(At(s_titleFrom + 90), At(s_titleFrom + kTitleFrames));
        EXPECT_GT(music, kHeard) << "the title music";
    }
    {
        SCOPED_TRACE("the first level with the music volume at 0");
        const WaveCapture heard = RunHeard(Route::StraightToLevel);
        ASSERT_GE(s_levelFrom, 0) << "the level was reached";
        // The start screen's buzz runs into the level's first second and a half.
        const double fire = At(s_levelFrom + kFireFrom), release = At(s_levelFrom + kFireTo);
        const double before = heard.Rms(At(s_levelFrom + 110) + kMargin, fire - kMargin);
        const double shots = heard.Rms(fire + kMargin, release - kMargin);
        const double after = heard.Rms(release + kMargin, At(s_levelFrom + kLevelFrames - 1) - kMargin);
        EXPECT_LT(before, kSilence) << "nothing plays in the level before the first shot" << Profile(heard);
        EXPECT_GT(shots, kHeard) << "the shots while fire is held" << Profile(heard);
        EXPECT_LT(after, kSilence) << "and nothing once it is let go" << Profile(heard);
    }
}

}  // namespace
