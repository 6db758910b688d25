// The title menu and the score screens in the running game: the embedded
// container, the real frame loop (headless, virtual clock) and generated
// input playback. Each run starts in the start screen, which sets the
// globals, and is then sent to the room under test; it must reach the rooms
// the path names and leave the save file the path writes. Every path runs
// twice and must go the same way.
#include "GameDescriptor.h"
#include "GameResourceIds.h"
#include "scripts/SaveFileDecode.h"
#include "startup/RunnerRunSupport.h"
#include "support/PlaybackScript.h"
#include "world/FrameLoop.h"
#include "world/GameGlobals.h"
#include "world/ProcessEntry.h"
#include "world/Room.h"
#include "world/RoomTransition.h"
#include "world/TestControls.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int32_t kEnter = 13;
constexpr int32_t kLeft = 37;
constexpr int32_t kUp = 38;
constexpr int32_t kRight = 39;
constexpr int32_t kLetterA = 65;
constexpr int32_t kFrames = 900;

// Where the run is sent after its first frame, and the score it carries.
int32_t s_startRoom = -1;
int32_t s_startScore = 0;
int32_t s_frame = 0;
std::vector<int32_t> s_roomsSeen;

int32_t SteeredFrame() {
    const int32_t speed = RunFrame();
    if (++s_frame == 1) {
        New_Room = s_startRoom;
        g_Score = s_startScore;
    }
    const int32_t room = Room_CurrentIndex();
    if (s_roomsSeen.empty() || s_roomsSeen.back() != room) s_roomsSeen.push_back(room);
    return speed;
}

struct RunResult {
    int status = -1;
    std::vector<int32_t> rooms;
    std::vector<std::string> names;  // the save file's score table
    std::vector<double> scores;
    bool saved = false;
};

class FrontEndRun : public RunnerRunTest {
protected:
    void SetUp() override {
        RunnerRunTest::SetUp();
        Runner_SetFrameRoutine(&SteeredFrame);
        TestControls controls;
        controls.frameLimit = kFrames;
        controls.virtualClock = true;
        controls.fixedRandomSeed = true;
        controls.randomSeed = 31;
        TestControls_Set(controls);
    }
    void TearDown() override {
        TestControls_Forget();
        RunnerRunTest::TearDown();
    }

    RunResult RunFrom(int32_t room, int32_t score, const PlaybackScript& script) {
        s_startRoom = room;
        s_startScore = score;
        s_frame = 0;
        s_roomsSeen.clear();
        const TempFolder home;
        const ScopedEnv homeVariable{"HOME", home.Path()};
        const ScopedEnv dataHome{"XDG_DATA_HOME", home.Path() + "/data"};
        const ScopedEnv configHome{"XDG_CONFIG_HOME", home.Path() + "/config"};
        const std::string saveFolder = home.Path() + "/data/trv2";
        std::filesystem::create_directories(saveFolder);
        const std::vector<uint8_t> bytes = script.Bytes(kFrames);
        std::ofstream(saveFolder + "/input.rec", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        RunResult result;
        result.status = Run({"-playback", "input.rec"}, &FillCompiledGameInfo);
        result.rooms = s_roomsSeen;
        ReadSaveFile(saveFolder + "/trv2.dat", &result);
        return result;
    }

    static void ReadSaveFile(const std::string& path, RunResult* result) {
        std::ifstream in(path);
        std::array<double, fwl::save::kLineCount> lines{};
        std::string line;
        for (int i = 0; i < fwl::save::kLineCount; ++i) {
            if (!std::getline(in, line) || !fwl::save::ParseNumber(line, &lines[static_cast<size_t>(i)])) return;
        }
        fwl::save::SavedSettings settings{};
        if (!fwl::save::Decode(lines, &settings)) return;
        result->saved = true;
        for (const auto& row : settings.rows) {
            std::string name;
            for (double c : row.characters) {
                if (c == 0) break;
                name += static_cast<char>(c);
            }
            result->names.push_back(name);
            result->scores.push_back(row.score);
        }
    }

    // The rooms entered, the frames run and the error console, for a failure.
    std::string Describe(const RunResult& result) const {
        std::ostringstream text;
        text << "rooms:";
        for (int32_t room : result.rooms) text << ' ' << room;
        text << "; frames: " << s_frame << "; errors: " << errors.Text();
        return text.str();
    }

    bool SkippedForMissingBuiltins() const { return Says("Compiled code calls the unknown function"); }
};

// The rooms in the order the run first entered them, from the room it was sent to.
std::vector<int32_t> From(const std::vector<int32_t>& rooms, int32_t first) {
    std::vector<int32_t> path;
    bool started = false;
    for (int32_t room : rooms) {
        started = started || room == first;
        if (started) path.push_back(room);
    }
    return path;
}

TEST_F(FrontEndRun, TheTitleMenuLeadsToTheScoreTablesAndBack) {
    // Two ups (exit, then scoreboard) and a choice once the opening is over;
    // every press is repeated two frames later in case a piston row's end
    // cleared it (a repeat during the scroll is ignored).
    PlaybackScript script;
    for (int32_t frame : {400, 440}) script.Tap(kUp, frame).Tap(kUp, frame + 2);
    script.Tap(kEnter, 480).Tap(kEnter, 482);
    script.Tap(kLetterA, 640);  // any key leaves the tables
    RunResult first;
    for (int run = 0; run < 2; ++run) {
        const RunResult result = RunFrom(fwl::room::portada, 0, script);
        if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered:\n" << errors.Text();
        EXPECT_EQ(result.status, 0) << errors.Text();
        const std::vector<int32_t> expected = {fwl::room::portada, fwl::room::scorex, fwl::room::portada};
        EXPECT_EQ(From(result.rooms, fwl::room::portada), expected) << Describe(result);
        EXPECT_TRUE(result.saved) << "the title menu writes the save file";
        if (run == 0) first = result;
        else EXPECT_EQ(result.rooms, first.rooms) << "the second run goes the same way";
    }
}

TEST_F(FrontEndRun, AGameOverScoreWithATwelveCharacterNameReachesTheTableAndTheSaveFile) {
    PlaybackScript script;
    int32_t frame = 60;
    const auto tap = [&](int32_t key) {
        script.Tap(key, frame);
        frame += 3;
    };
    tap(kLeft);  // 39
    tap(kLeft);  // 38, delete
    for (int i = 0; i < 8; ++i) tap(kEnter);  // "MrNobody" is deleted
    tap(kRight);
    tap(kRight);  // 0: A
    for (int i = 0; i < 12; ++i) {
        tap(kEnter);
        tap(kRight);
    }
    // At cell 12 now; eleven lefts and one more wrap to 39, "ok".
    for (int i = 0; i < 13; ++i) tap(kLeft);
    tap(kEnter);
    const int32_t confirmed = frame;
    script.Tap(kLetterA, confirmed + 120);  // leave the tables for the title menu, which saves
    RunResult first;
    for (int run = 0; run < 2; ++run) {
        const RunResult result = RunFrom(fwl::room::enterScores, 4321, script);
        if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered:\n" << errors.Text();
        EXPECT_EQ(result.status, 0) << errors.Text();
        const std::vector<int32_t> expected = {fwl::room::enterScores, fwl::room::scorex, fwl::room::portada};
        EXPECT_EQ(From(result.rooms, fwl::room::enterScores), expected) << Describe(result);
        ASSERT_TRUE(result.saved);
        ASSERT_EQ(result.names.size(), 10u);
        EXPECT_EQ(result.names[0], "ABCDEFGHIJKL");
        EXPECT_EQ(result.scores[0], 4321);
        for (size_t row = 1; row < result.names.size(); ++row) EXPECT_EQ(result.names[row], "mr.nobody") << row;
        if (run == 0) first = result;
        else EXPECT_EQ(result.rooms, first.rooms);
    }
}

}  // namespace
