// What the runs of the packed game share: a home folder of the run's own (HOME
// and the XDG data and config folders point into it, so the save file is
// written there), the steady test controls (a frame limit, the virtual clock,
// the fixed random seed), the playback file, and the test controls forgotten
// after each test so that the next one reads its own.
#pragma once

#include "startup/RunnerRunSupport.h"
#include "support/PlaybackScript.h"
#include "world/TestControls.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// HOME, XDG_DATA_HOME and XDG_CONFIG_HOME in `folder` while it lives.
class HomeIn {
public:
    explicit HomeIn(const std::string& folder)
        : m_home{"HOME", folder}, m_data{"XDG_DATA_HOME", folder + "/data"}, m_config{"XDG_CONFIG_HOME", folder + "/config"} {}

private:
    ScopedEnv m_home;
    ScopedEnv m_data;
    ScopedEnv m_config;
};

// The controls of a run that goes the same way on every machine: at most
// `frames` frames, on the virtual clock, from the fixed random seed.
inline TestControls SteadyControls(int64_t frames) {
    TestControls controls;
    controls.frameLimit = frames;
    controls.virtualClock = true;
    controls.fixedRandomSeed = true;
    controls.randomSeed = 31;
    return controls;
}

// The run's frame limit, the other test controls kept.
inline void LimitFrames(int64_t frames) {
    TestControls controls = TestControls_Get();
    controls.frameLimit = frames;
    TestControls_Set(controls);
}

// `script` written as the playback file `path`, `frames` frames long.
inline void WritePlayback(const std::string& path, const PlaybackScript& script, int32_t frames) {
    const std::vector<uint8_t> bytes = script.Bytes(frames);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Runs in one home folder for the whole test.
class HomeFolderRunTest : public RunnerRunTest {
protected:
    void TearDown() override {
        TestControls_Forget();
        RunnerRunTest::TearDown();
    }

    std::string SaveFolder() const { return home.Path() + "/data/trv2"; }

    TempFolder home;
    HomeIn homeEnvironment{home.Path()};
};
