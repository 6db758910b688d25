// The fixture game through the real frame loop: the test controls bound the run,
// the game ends through the normal end-of-game request, and everything the
// frames allocated is gone again after shutdown.
#include "RunnerRunSupport.h"
#include "app/FrameLoop.h"
#include "app/ProcessEntry.h"
#include "world/TestControls.h"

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

TEST_F(MainLoopTest, ASecondBoundedRunInTheSameProcessEndsTheSameWay) {
    const std::string path = games.Write("data.win", PackFixtureGame());
    UseControls(2);
    ASSERT_EQ(Run({"-game", path}, &FixtureGame_FillCompiledGameInfo), 0);
    UseControls(3);
    EXPECT_EQ(Run({"-game", path}, &FixtureGame_FillCompiledGameInfo), 0);
    ExpectMemoryBackToStart();
}

}  // namespace
