// The store's global board as the player sees it, drawn for real (SDL
// offscreen, OpenGL on Mesa llvmpipe): a score entered with the stand-in store
// library beside the program is on the board the score tables scroll to,
// against a golden image.
#include "game/FrontEndRunSupport.h"
#include "core/ExecutablePath.h"
#include "store/DedovClient.h"

#include <filesystem>

namespace {

using namespace front_end_run;

// The score entry confirms the offered name at frame 63; the tables show the
// local board for 700 frames, then scroll for 335 to the global one.
constexpr int32_t kGlobalBoardFrame = 1200;

class StoreBoardPicture : public FrontEndRun {
protected:
    void SetUp() override {
        FrontEndRun::SetUp();
        // A failed start of the store is final for the process: runs of other
        // tests before this one (without the library) must not count.
        Dedov_ResetForTests();
        std::filesystem::copy_file(DEDOV_LOCAL_LIBRARY, programFolder.PathOf("dedov_api.so"));
        ExecutablePath_Use(programFolder.PathOf("trv2").c_str());
        LimitFrames(kGlobalBoardFrame + 1);
    }
    void TearDown() override {
        ExecutablePath_Free();
        Dedov_ResetForTests();
        FrontEndRun::TearDown();
    }

    TempFolder programFolder;
    TempFolder stateFolder;
};

TEST_F(StoreBoardPicture, TheScoreTablesShowTheEnteredScoreOnTheGlobalBoard) {
    const ScopedEnv stateFile{"DEDOV_LOCAL_FILE", stateFolder.PathOf("dedov_local.json")};
    PlaybackScript script;
    script.Tap(kLeft, 60).Tap(kEnter, 63);
    s_pictureFrame = kGlobalBoardFrame;
    const RunResult result = RunFrom(fwl::room::enterScores, 4321, script);
    s_pictureFrame = -1;
    if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered";
    ASSERT_FALSE(Says("DedovInit failed")) << "the store did not start; " << normal.Text() << errors.Text();
    ASSERT_FALSE(result.rooms.empty());
    ASSERT_EQ(result.rooms.back(), fwl::room::scorex) << "the tables were left before the picture; " << Describe(result);
    ASSERT_GT(s_picture.width, 0) << "no picture was taken; " << Describe(result);
    ExpectGoldenImage("global-board.png");
}

}  // namespace
