// The playback game driven by a generated playback file, headless, through the
// real frame loop: the recorded keys reach its step, it changes rooms, and two
// runs of one file end the same way.
#include "PlaybackGameUnits.h"
#include "RunnerRunSupport.h"
#include "support/PlaybackScript.h"
#include "app/FrameLoop.h"
#include "app/ProcessEntry.h"
#include "world/TestControls.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class PlaybackRunTest : public RunnerRunTest {
protected:
    void SetUp() override {
        RunnerRunTest::SetUp();
        Runner_SetFrameRoutine(&RunFrame);
        TestControls controls;
        controls.frameLimit = 300;
        controls.virtualClock = true;
        TestControls_Set(controls);
        std::ifstream in(TRV2_PLAYBACK_GAME_CONTAINER, std::ios::binary);
        const std::vector<uint8_t> container{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        gamePath = games.Write("playback.win", container);
    }
    void TearDown() override {
        TestControls_Forget();
        RunnerRunTest::TearDown();
    }

    std::vector<std::string> RunTrace() {
        const size_t start = normal.Lines().size();
        EXPECT_EQ(Run({"-game", gamePath, "-playback", "input.rec"}, &PlaybackGame_FillCompiledGameInfo), 0);
        std::vector<std::string> trace;
        const std::vector<std::string> lines = normal.Lines();
        for (size_t i = start; i < lines.size(); ++i) {
            if (lines[i].rfind(kPlaybackTracePrefix, 0) == 0) {
                trace.push_back(lines[i].substr(std::string(kPlaybackTracePrefix).size()));
            }
        }
        return trace;
    }

    std::string gamePath;
};

TEST_F(PlaybackRunTest, AGeneratedFileDrivesTheGameToTheSameEndTwice) {
    // Enter pressed at frame 120, Right held 200-260.
    games.Write("input.rec", PlaybackScript().Tap(13, 120).Hold(39, 200, 260).Bytes(280));
    const std::vector<std::string> expected = {
        "enter at frame 121",
        "second room at frame 121",
        "right released at x 444",  // 200 + 61 frames x 4
        "game end at x 444",
    };
    EXPECT_EQ(RunTrace(), expected) << errors.Text();
    EXPECT_EQ(RunTrace(), expected) << "a second run of the same file";
    EXPECT_EQ(errors.Text(), "");
}

}  // namespace
