// The store's board in the running game: the shipped container and the real
// frame loop with the stand-in store library beside the program. A score
// entered after a game goes to the board "trvscores", the score tables show
// the global board with it, and the next start reads it back; without the
// library the game keeps its local table only.
#include "FrontEndRunSupport.h"
#include "core/ExecutablePath.h"
#include "store/DedovClient.h"

#include <filesystem>

namespace {

using namespace front_end_run;

// The global board as the game holds it after the last frame: "name score" per row.
std::vector<std::string> s_globalBoard;

int32_t BoardReadingFrame() {
    const int32_t speed = SteeredFrame();
    s_globalBoard.clear();
    const fwl::Cell names = fwl::Global(fwl::global::dedov_name);
    const fwl::Cell scores = fwl::Global(fwl::global::dedov_score);
    for (int row = 0; row < 3; ++row) {
        const fwl::Value score = scores.At(row);
        const std::string shown = score.IsText() ? std::string(score.Text())
                                                 : std::to_string(static_cast<int64_t>(score.Real()));
        s_globalBoard.push_back(std::string(names.At(row).Text()) + " " + shown);
    }
    return speed;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class StoreBoardRun : public FrontEndRun {
protected:
    void SetUp() override {
        FrontEndRun::SetUp();
        // A failed start of the store is final for the process: runs of other
        // tests before this one (without the library) must not count.
        Dedov_ResetForTests();
        Runner_SetFrameRoutine(&BoardReadingFrame);
        std::filesystem::copy_file(DEDOV_LOCAL_LIBRARY, withStore.PathOf("dedov_api.so"));
    }

    void TearDown() override {
        Dedov_ResetForTests();
        FrontEndRun::TearDown();
    }

    // A run whose program file lies in `programFolder`, its store state kept
    // in the save folder of `home`.
    RunResult RunBeside(const TempFolder& programFolder, int32_t room, int32_t score, const PlaybackScript& script) {
        s_globalBoard.clear();
        ExecutablePath_Use(programFolder.PathOf("trv2").c_str());
        const ScopedEnv stateFile{"DEDOV_LOCAL_FILE", StateFile()};
        return RunFrom(room, score, script, &home);
    }

    std::string StateFile() const { return home.Path() + "/data/trv2/dedov_local.json"; }

    // Enter on "ok" at once: the name the entry starts with, the persona's.
    static PlaybackScript ConfirmTheOfferedName() {
        PlaybackScript script;
        script.Tap(kLeft, 60).Tap(kEnter, 63);
        return script;
    }

    TempFolder home;
    TempFolder withStore;
    TempFolder withoutStore;
};

TEST_F(StoreBoardRun, AnEnteredScoreReachesTheGlobalBoardAndTheNextStartReadsItBack) {
    const RunResult entered = RunBeside(withStore, fwl::room::enterScores, 4321, ConfirmTheOfferedName());
    if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered";
    ASSERT_EQ(entered.status, 0) << errors.Text();
    EXPECT_FALSE(Says("DedovInit failed")) << normal.Text() << errors.Text();
    EXPECT_EQ(ReadFile(withStore.PathOf("dedov_appid.txt")), "61729") << "the game's own application id";
    const std::vector<int32_t> path = {fwl::room::enterScores, fwl::room::scorex};
    const std::vector<int32_t> rooms = From(entered.rooms, fwl::room::enterScores);
    ASSERT_GE(rooms.size(), 2u) << Describe(entered);
    EXPECT_EQ(std::vector<int32_t>(rooms.begin(), rooms.begin() + 2), path) << Describe(entered);
    // The persona's name was offered and stored; the board came back with the score.
    ASSERT_TRUE(entered.saved);
    EXPECT_EQ(entered.names[0], "DedovPlayer");
    EXPECT_EQ(entered.scores[0], 4321);
    ASSERT_EQ(s_globalBoard.size(), 3u);
    EXPECT_EQ(s_globalBoard[0], "DedovPlayer 4321");
    EXPECT_EQ(s_globalBoard[1], "mr.nobody 0") << "one entry on the board";
    const std::string state = ReadFile(StateFile());
    EXPECT_NE(state.find("\"trvscores\""), std::string::npos) << state;
    EXPECT_NE(state.find("4321"), std::string::npos) << "the upload reached the store's file: " << state;

    // The next start goes straight to the tables: the board comes from the store.
    const RunResult next = RunBeside(withStore, fwl::room::scorex, 0, PlaybackScript());
    ASSERT_EQ(next.status, 0) << errors.Text();
    ASSERT_EQ(s_globalBoard.size(), 3u);
    EXPECT_EQ(s_globalBoard[0], "DedovPlayer 4321");
}

TEST_F(StoreBoardRun, WithoutTheLibraryTheScoreStaysLocalAndTheGameRunsOn) {
    const RunResult entered = RunBeside(withoutStore, fwl::room::enterScores, 4321, ConfirmTheOfferedName());
    if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered";
    ASSERT_EQ(entered.status, 0) << errors.Text();
    EXPECT_TRUE(Says("DedovInit failed")) << "the console says why the store is off";
    ASSERT_TRUE(entered.saved);
    EXPECT_EQ(entered.names[0], "MrNobody") << "the default name, no persona";
    EXPECT_EQ(entered.scores[0], 4321);
    ASSERT_EQ(s_globalBoard.size(), 3u);
    EXPECT_EQ(s_globalBoard[0], "mr.nobody 0") << "no global board";
    EXPECT_FALSE(std::filesystem::exists(StateFile()));
}

}  // namespace
