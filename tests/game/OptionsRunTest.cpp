// The front end played headless from a generated playback file: start screen,
// quality screen, title menu, options, a new key set for both players and
// pause, back to the menu, then to the high scores and back to the title, whose
// creation saves the settings. The run must pass through those rooms, leave the
// new keys in "trv2.dat", and write the same bytes when played again.
#include "GameDescriptor.h"
#include "GameResourceIds.h"
#include "scripts/SaveFileDecode.h"
#include "startup/RunnerRunSupport.h"
#include "support/PlaybackScript.h"
#include "world/FrameLoop.h"
#include "world/ProcessEntry.h"
#include "world/RoomTransition.h"
#include "world/TestControls.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int32_t kEnter = 13;
constexpr int32_t kLeft = 37;
constexpr int32_t kUp = 38;
constexpr int32_t kRight = 39;
constexpr int32_t kDown = 40;
constexpr int32_t kFrames = 3600;

// The thirteen answers in the order they are asked: player 1 up, down, left,
// right, fire, bombs; the same for player 2; pause.
constexpr std::array<int32_t, 13> kNewKeys = {87, 83, 65, 68, 74, 72, 73, 75, 85, 79, 78, 77, 66};

// Frames of the walk (60 frames a second).
constexpr int32_t kQualityChoice = 420;   // the quality screen takes input 1.5 s after it opens
constexpr int32_t kTitleMoves = 900;      // the title menu has come in
constexpr int32_t kOptionsInput = 1230;   // the options panel accepts input 2 s after it opens
constexpr int32_t kFirstAnswer = 1260;
constexpr int32_t kAnswerGap = 12;
constexpr int32_t kConfirm = 1440;
constexpr int32_t kBack = 1480;
constexpr int32_t kToScores = 1650;

std::vector<int32_t> s_roomsSeen;

int32_t RecordingFrame() {
    const int32_t speed = RunFrame();
    const int32_t room = Room_CurrentIndex();
    if (s_roomsSeen.empty() || s_roomsSeen.back() != room) s_roomsSeen.push_back(room);
    return speed;
}

bool UnitIsStillEmpty(const std::string& unit) {
    std::ifstream in(std::string(TRV2_GAME_GENERATED_DIR) + "/empty-units.txt");
    for (std::string line; std::getline(in, line);) {
        if (line == unit) return true;
    }
    return false;
}

PlaybackScript OptionsWalk() {
    PlaybackScript script;
    script.Tap(kEnter, kQualityChoice);                  // high quality
    script.Tap(kDown, kTitleMoves);                      // two players
    script.Tap(kDown, kTitleMoves + 40);                 // options
    script.Tap(kEnter, kTitleMoves + 80);                // open the panel
    script.Tap(kLeft, kOptionsInput);                    // back -> touch controls
    script.Tap(kUp, kOptionsInput + 6);                  // -> redefine controls
    script.Tap(kEnter, kOptionsInput + 12);              // start asking
    for (size_t i = 0; i < kNewKeys.size(); ++i) {
        script.Tap(kNewKeys[i], kFirstAnswer + static_cast<int32_t>(i) * kAnswerGap);
    }
    script.Tap(70, kConfirm);                            // any key keeps the new set
    script.Tap(kRight, kBack);                           // redefine -> credits
    script.Tap(kDown, kBack + 6);                        // -> back
    script.Tap(kEnter, kBack + 12);                      // close the panel
    script.Tap(kNewKeys[1], kToScores);                  // the menu obeys the new "down": high scores
    script.Tap(kEnter, kToScores + 40);
    return script;
}

class OptionsRun : public RunnerRunTest {
protected:
    void SetUp() override {
        RunnerRunTest::SetUp();
        s_roomsSeen.clear();
        Runner_SetFrameRoutine(&RecordingFrame);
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

    std::string SaveFolder() const { return home.Path() + "/data/trv2"; }

    int RunWithPlayback(const PlaybackScript& script) {
        std::filesystem::remove_all(SaveFolder());
        std::filesystem::create_directories(SaveFolder());
        const std::vector<uint8_t> bytes = script.Bytes(kFrames);
        std::ofstream(SaveFolder() + "/input.rec", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        s_roomsSeen.clear();
        return Run({"-playback", "input.rec"}, &FillCompiledGameInfo);
    }

    std::string SaveFileBytes() const {
        std::ifstream in(SaveFolder() + "/trv2.dat", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    bool Decoded(fwl::save::SavedSettings* settings) const {
        std::ifstream in(SaveFolder() + "/trv2.dat", std::ios::binary);
        std::array<double, fwl::save::kLineCount> lines{};
        std::string line;
        for (double& value : lines) {
            if (!std::getline(in, line) || !fwl::save::ParseNumber(line, &value)) return false;
        }
        return fwl::save::Decode(lines, settings);
    }

    std::string MissingPieces() const {
        std::string missing;
        for (const char* unit : {"fwl_Object_setCalidad_Step_0", "fwl_Object_MainMenu_Step_0",
                                 "fwl_Object_MainMenu_Create_0"}) {
            if (UnitIsStillEmpty(unit)) missing += std::string(unit) + " ";
        }
        return missing;
    }

    TempFolder home;
    ScopedEnv homeVariable{"HOME", home.Path()};
    ScopedEnv dataHome{"XDG_DATA_HOME", home.Path() + "/data"};
    ScopedEnv configHome{"XDG_CONFIG_HOME", home.Path() + "/config"};
};

TEST_F(OptionsRun, TheOptionsWalkRedefinesTheKeysAndTheTitleSavesThemTheSameWayTwice) {
    const std::string missing = MissingPieces();
    if (!missing.empty()) GTEST_SKIP() << "the screens on the way are not written yet: " << missing;
    std::string firstBytes;
    for (int pass = 0; pass < 2; ++pass) {
        const int status = RunWithPlayback(OptionsWalk());
        if (Says("Compiled code calls the unknown function")) {
            GTEST_SKIP() << "built-ins the game calls are not registered";
        }
        EXPECT_EQ(status, 0) << errors.Text();
        std::vector<int32_t> titleVisits;
        for (size_t i = 0; i < s_roomsSeen.size(); ++i) {
            if (s_roomsSeen[i] == fwl::room::portada) titleVisits.push_back(static_cast<int32_t>(i));
        }
        const std::set<int32_t> seen(s_roomsSeen.begin(), s_roomsSeen.end());
        EXPECT_TRUE(seen.count(fwl::room::pantallaInicial)) << "pass " << pass;
        EXPECT_TRUE(seen.count(fwl::room::calidad)) << "pass " << pass;
        EXPECT_TRUE(seen.count(fwl::room::scorex)) << "pass " << pass;
        EXPECT_EQ(titleVisits.size(), 2u) << "the title, then the title again after the scores";

        fwl::save::SavedSettings settings{};
        ASSERT_TRUE(Decoded(&settings)) << "the save file reads back";
        for (size_t i = 0; i < fwl::save::kKeyLines.size(); ++i) {
            const int32_t global = fwl::save::kKeyLines[i].global;
            const int32_t asked = global == fwl::global::teclaPausa ? 12 : global - fwl::global::teclaArriba1;
            EXPECT_EQ(settings.keys[i], kNewKeys[static_cast<size_t>(asked)]) << "key line " << i;
        }
        const std::string bytes = SaveFileBytes();
        if (pass == 0) firstBytes = bytes;
        else EXPECT_EQ(bytes, firstBytes) << "the second run saves the same bytes";
    }
}

}  // namespace
