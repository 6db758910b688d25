// The game's own save path on a full disk, through the real frame loop: the
// title menu rewrites "trv2.dat" at every start. A start on a full save area
// must leave the file byte for byte as the last good start wrote it, and the
// next start with room finds every score still there.
#include "GameDescriptor.h"
#include "GameResourceIds.h"
#include "game/EmptyUnits.h"
#include "layer/GameLayer.h"
#include "scripts/SaveFileDecode.h"
#include "game/GameRunFixture.h"
#include "support/FullDisk.h"
#include "app/FrameLoop.h"
#include "world/Room.h"
#include "world/RoomTransition.h"
#include "world/RunState.h"
#include "world/TestControls.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int32_t kEnter = 13;
constexpr int32_t kFrames = 900;
constexpr int32_t kQualityChoice = 420;  // the quality screen takes input 1.5 s after it opens
constexpr int32_t kFramesOnTheTitle = 10;

constexpr double kKnownScore = 73150;

int32_t s_framesOnTitle = 0;
// When set, the best score of the table until the title menu saves it, as if a
// player had made it.
double s_bestScore = 0;

// Ends the run a few frames after the title menu opened (and saved).
int32_t UntilTheTitle() {
    const int32_t speed = RunFrame();
    const bool onTitle = Room_CurrentIndex() == fwl::room::portada;
    if (!onTitle && s_bestScore > 0) fwl::Global(fwl::global::puntuaciones).Element(0, 1) = s_bestScore;
    if (onTitle && ++s_framesOnTitle >= kFramesOnTheTitle) Run_SetRunning(false);
    return speed;
}

class FullDiskStartRun : public HomeFolderRunTest {
protected:
    void SetUp() override {
        HomeFolderRunTest::SetUp();
        Runner_SetFrameRoutine(&UntilTheTitle);
        TestControls_Set(SteadyControls(kFrames));
        std::filesystem::create_directories(SaveFolder());
    }
    void TearDown() override {
        FileReplacement_SetFault(nullptr);
        HomeFolderRunTest::TearDown();
    }

    std::string SaveFile() const { return SaveFolder() + "/trv2.dat"; }

    // One start of the game up to its title menu; `bestScore` (when given) is
    // put at the top of the table before the title menu saves it.
    int Start(double bestScore = 0) {
        s_bestScore = bestScore;
        PlaybackScript script;
        script.Tap(kEnter, kQualityChoice);
        WritePlayback(SaveFolder() + "/input.rec", script, kFrames);
        s_framesOnTitle = 0;
        normal.text.clear();
        return Run({"-playback", "input.rec"}, &FillCompiledGameInfo);
    }

    std::optional<std::array<double, fwl::save::kScoreRows>> SavedScores() const {
        std::ifstream in(SaveFile(), std::ios::binary);
        std::array<double, fwl::save::kLineCount> lines{};
        std::string line;
        for (double& value : lines) {
            if (!std::getline(in, line) || !fwl::save::ParseNumber(line, &value)) return std::nullopt;
        }
        fwl::save::SavedSettings settings{};
        if (!fwl::save::Decode(lines, &settings)) return std::nullopt;
        std::array<double, fwl::save::kScoreRows> scores{};
        for (size_t i = 0; i < scores.size(); ++i) scores[i] = settings.rows[i].score;
        return scores;
    }

    // The three starts: with room, on a full disk (`fill` makes it full and
    // gives a way to undo it), with room again.
    void ExpectTheFullDiskStartKeepsTheSaveFile(const std::function<std::function<void()>()>& fill) {
        ASSERT_EQ(Start(kKnownScore), 0) << errors.Text();
        ASSERT_GT(s_framesOnTitle, 0) << "the first start reaches the title menu";
        const std::optional<std::string> good = FullDisk_ReadFile(SaveFile());
        const auto scores = SavedScores();
        ASSERT_TRUE(good.has_value() && scores.has_value())
            << "the title menu wrote a whole save file: " << good.value_or("<none>").size() << " bytes\n"
            << normal.Text();
        ASSERT_EQ((*scores)[0], kKnownScore) << "the table holds the known score";

        const std::function<void()> makeRoom = fill();
        ASSERT_EQ(Start(), 0) << errors.Text();
        ASSERT_GT(s_framesOnTitle, 0) << "the full-disk start reaches the title menu too";
        EXPECT_EQ(FullDisk_ReadFile(SaveFile()), good) << "trv2.dat is byte for byte as the last good start left it";
        EXPECT_TRUE(Says("Failed to write file: " + SaveFile() + ": writing failed: " + std::strerror(ENOSPC)))
            << normal.Text();
        EXPECT_EQ(FullDisk_Leftovers(SaveFolder()), std::vector<std::string>{});
        makeRoom();

        ASSERT_EQ(Start(), 0) << errors.Text();
        EXPECT_EQ(SavedScores(), scores) << "every score is still there";
        EXPECT_NE(FullDisk_ReadFile(SaveFile()), good) << "with room the title menu writes the file anew";
        EXPECT_FALSE(Says("damaged")) << normal.Text();
    }

};

TEST_F(FullDiskStartRun, AStartOnAFullTmpfsKeepsTheSaveFileAndItsScores) {
    if (UnitIsStillEmpty("fwl_Object_MainMenu_Create_0")) GTEST_SKIP() << "the title menu is not written yet";
    // Room for the playback file (a few megabytes) and the save file.
    MountedTmpfs disk(SaveFolder(), 32 * 1024 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs here (" << disk.Refusal() << "); the injected case covers it";
    ExpectTheFullDiskStartKeepsTheSaveFile([&] {
        disk.Fill();
        return std::function<void()>([&] { disk.Empty(); });
    });
}

TEST_F(FullDiskStartRun, AStartWithEveryWriteFailingKeepsTheSaveFileAndItsScores) {
    if (UnitIsStillEmpty("fwl_Object_MainMenu_Create_0")) GTEST_SKIP() << "the title menu is not written yet";
    std::optional<InjectedFullDisk> full;
    ExpectTheFullDiskStartKeepsTheSaveFile([&] {
        full.emplace();
        return std::function<void()>([&] { full.reset(); });
    });
}

}  // namespace
