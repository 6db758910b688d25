// SIGTERM sent for real to the embedded game in the middle of a level ends it
// through the game's own end: the end of the game is asked for as game_end
// asks for it (so Room End and Game End run), the run ends with status 0, the
// temporary folder is removed and the save file the title menu wrote is still
// whole.
#include "GameDescriptor.h"
#include "layer/GameLayer.h"
#include "game/GameRunFixture.h"
#include "app/FrameLoop.h"
#include "app/ProcessEntry.h"
#include "world/Room.h"
#include "world/RoomTransition.h"
#include "world/RunState.h"
#include "world/TestControls.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

using namespace fwl;

constexpr int32_t kEnter = 13, kDown = 40;
// Frames of the level before the signal, and of the whole run at most.
constexpr int32_t kLevelFramesBeforeSignal = 60;
constexpr int32_t kMostFrames = 2000;

struct SignalRun {
    std::string tempBase;
    std::string saveFile;
    bool sawTempFolder = false;
    std::string saveAtSignal;  // the save file's bytes when the signal was sent
    int32_t levelFrames = 0;
    int32_t framesAfterSignal = -1;  // -1: not sent yet
    bool endOfGameAsked = false;
};
SignalRun s_run;

bool TempFolderIn(const std::string& base) {
    for (const auto& entry : std::filesystem::directory_iterator(base)) {
        if (entry.path().filename().string().rfind("fw_ttt_", 0) == 0) return true;
    }
    return false;
}

std::string BytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int32_t SignallingFrame() {
    const int32_t speed = RunFrame();
    const int32_t room = Room_CurrentIndex();
    // The title menu's way into the levels is not this test's: it goes to the first level directly.
    if (room == room::portada && New_Room == kNewRoomNone) RequestRoomGoto(room::city);
    if (s_run.framesAfterSignal >= 0) {
        ++s_run.framesAfterSignal;
        if (New_Room == kNewRoomEndGame && !Run_IsRunning()) s_run.endOfGameAsked = true;
        return speed;
    }
    if (room == room::city && ++s_run.levelFrames == kLevelFramesBeforeSignal) {
        s_run.sawTempFolder = TempFolderIn(s_run.tempBase);
        s_run.saveAtSignal = BytesOf(s_run.saveFile);
        s_run.framesAfterSignal = 0;
        kill(getpid(), SIGTERM);
    }
    return speed;
}

class SignalEndRun : public HomeFolderRunTest {
protected:
    TempFolder temporary{"signal-tmp"};
    ScopedEnv temporaryBase{"TMPDIR", temporary.Path()};
};

TEST_F(SignalEndRun, SigtermMidLevelEndsTheGameThroughItsOwnEnd) {
    s_run = SignalRun{};
    s_run.tempBase = temporary.Path();
    const std::string saveFolder = SaveFolder();
    s_run.saveFile = saveFolder + "/trv2.dat";
    std::filesystem::create_directories(saveFolder);
    PlaybackScript script;
    script.Tap(kDown, 400).Tap(kEnter, 420);  // fast quality: on to the title, and from there to the first level
    WritePlayback(saveFolder + "/input.rec", script, kMostFrames);
    Runner_SetFrameRoutine(&SignallingFrame);
    TestControls_Set(SteadyControls(kMostFrames));

    const int status = Run({"-playback", "input.rec"}, &FillCompiledGameInfo);

    EXPECT_EQ(status, 0) << errors.Text();
    ASSERT_EQ(s_run.levelFrames, kLevelFramesBeforeSignal) << "the level was reached and the signal sent";
    EXPECT_TRUE(s_run.sawTempFolder) << "the run had its temporary folder";
    EXPECT_GE(s_run.framesAfterSignal, 1);
    EXPECT_LE(s_run.framesAfterSignal, 2) << "the game ends at the end of the next frame";
    EXPECT_TRUE(s_run.endOfGameAsked) << "as game_end ends it";
    EXPECT_TRUE(Says("SIGTERM received: the game ends; a second signal ends it at once"));
    EXPECT_FALSE(TempFolderIn(temporary.Path())) << "the temporary folder is removed";
    ASSERT_FALSE(s_run.saveAtSignal.empty()) << "the title menu saved";
    EXPECT_EQ(BytesOf(s_run.saveFile), s_run.saveAtSignal) << "the save file is whole";
    // The handlers are the test process's own again.
    struct sigaction now {};
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace
