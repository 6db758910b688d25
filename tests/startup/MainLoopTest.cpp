// The fixture game through the real frame loop: the test controls bound the run,
// the game ends through the normal end-of-game request, and everything the
// frames allocated is gone again after shutdown.
#include "RunnerRunSupport.h"
#include "app/FrameLoop.h"
#include "app/ProcessEntry.h"
#include "core/ContainerFormat.h"
#include "platform/PlatformWindow.h"
#include "platform/WindowMessages.h"
#include "world/TestControls.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

class MainLoopTest : public RunnerRunTest {
protected:
    void SetUp() override {
        RunnerRunTest::SetUp();
        Runner_SetFrameRoutine(&RunFrame);
    }
    void TearDown() override {
        TestControls_Forget();
        RunnerRunTest::TearDown();
    }

    // The fixture units' trace lines, in the order they were printed.
    std::vector<std::string> FixtureTrace() const {
        std::vector<std::string> trace;
        for (const std::string& line : normal.Lines()) {
            if (line.rfind(kFixtureTracePrefix, 0) == 0) trace.push_back(line.substr(std::string(kFixtureTracePrefix).size()));
        }
        return trace;
    }

    // The fixture game with its options' flags changed.
    static std::vector<uint8_t> PackFixtureGameWithFlags(const std::function<uint32_t(uint32_t)>& change) {
        packer::Manifest manifest;
        std::string error;
        EXPECT_TRUE(packer::Manifest_Load(std::string(TRV2_FIXTURE_GAME_DIR) + "/manifest.json", "", &manifest, &error))
            << error;
        EXPECT_TRUE(manifest.game.options.has_value());
        if (manifest.game.options) manifest.game.options->flags = change(manifest.game.options->flags);
        std::vector<uint8_t> container;
        EXPECT_TRUE(packer::Packer_Build(manifest.game, &container, &error)) << error;
        return container;
    }

    long ProbeSteps() const {
        const std::vector<std::string> trace = FixtureTrace();
        return std::count(trace.begin(), trace.end(), std::string("Probe Step"));
    }

    static void UseControls(int64_t frameLimit) {
        TestControls controls;
        controls.frameLimit = frameLimit;
        controls.virtualClock = true;
        TestControls_Set(controls);
    }
};

TEST_F(MainLoopTest, TheFrameLimitEndsTheGameThroughTheMainLoop) {
    const std::string path = games.Write("data.win", PackFixtureGame());
    UseControls(5);

    EXPECT_EQ(Run({"-game", path}, &FixtureGame_FillCompiledGameInfo), 0);

    EXPECT_TRUE(normal.Says("Entering main loop.\n")) << normal.Text();
    // Create, then the room's creation code; one Step per frame; the end of the
    // game leaves the room (Room End) and then ends the game (Game End).
    const std::vector<std::string> expected = {
        "Probe Create", "room start Create", "Probe Step",     "Probe Step",
        "Probe Step",   "Probe Step",        "Probe Step",     "Probe Room End",
        "Probe Game End",
    };
    EXPECT_EQ(FixtureTrace(), expected);
    EXPECT_FALSE(normal.Says("No frame loop yet")) << normal.Text();
    EXPECT_EQ(errors.Text(), "");
    ExpectMemoryBackToStart();
}

// The profile written at the end also holds what the end of the game ran:
// the Game End event calls the built-in abs, which nothing else calls.
TEST_F(MainLoopTest, TheProfileWrittenAtTheEndHoldsTheGameEndEvent) {
    const std::string path = games.Write("data.win", PackFixtureGame());
    UseControls(3);
    const std::string profile = work.PathOf("prof.txt");

    EXPECT_EQ(Run({"-game", path, "-profiledump", profile, "0"}, &FixtureGame_FillCompiledGameInfo), 0);

    ASSERT_EQ(FixtureTrace().back(), "Probe Game End");
    std::ifstream in(profile);
    const std::string report{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(report.find("Frame Count:                   3\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\nabs "), std::string::npos) << report;
}

// Frames 3 and 4 run while another window is in front: the window hears it go
// to the background after frame 2 and come back after frame 4.
int g_FramesRun = 0;
int32_t FrameInTheBackgroundFrom3To4() {
    const int32_t speed = RunFrame();
    ++g_FramesRun;
    if (g_FramesRun == 2 || g_FramesRun == 4) {
        Window_Proc(WindowMessage{WindowMessageKind::ActivateApp, g_FramesRun == 2 ? 0 : 1});
    }
    return speed;
}

TEST_F(MainLoopTest, TheGameFreezesWhileItsWindowIsInTheBackgroundOnlyWhenItsOptionAsks) {
    const struct {
        const char* what;
        bool freeze;
        long steps;
    } cases[] = {
        {"freeze when inactive: frames 3 and 4 run no step", true, 4},
        {"without the option every frame steps", false, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        normal.text.clear();
        const std::string path = games.Write("data.win", PackFixtureGameWithFlags([&c](uint32_t flags) {
            return c.freeze ? flags | kOptionFreezeWhenInactive : flags & ~kOptionFreezeWhenInactive;
        }));
        UseControls(6);
        g_FramesRun = 0;
        Runner_SetFrameRoutine(&FrameInTheBackgroundFrom3To4);
        EXPECT_EQ(Run({"-game", path}, &FixtureGame_FillCompiledGameInfo), 0);
        EXPECT_EQ(g_FramesRun, 6);
        EXPECT_EQ(ProbeSteps(), c.steps) << normal.Text();
        EXPECT_TRUE(Window_IsActive());
        EXPECT_EQ(errors.Text(), "");
    }
    Runner_SetFrameRoutine(&RunFrame);
}

TEST_F(MainLoopTest, ASecondBoundedRunInTheSameProcessEndsTheSameWay) {
    const std::string path = games.Write("data.win", PackFixtureGame());
    UseControls(2);
    ASSERT_EQ(Run({"-game", path}, &FixtureGame_FillCompiledGameInfo), 0);
    UseControls(3);
    EXPECT_EQ(Run({"-game", path}, &FixtureGame_FillCompiledGameInfo), 0);
    ExpectMemoryBackToStart();
}

}  // namespace
