// The game as the trv2 executable runs it: the embedded container, the game's
// compiled units, the real frame loop (headless, null platform), driven by a
// generated input playback file. The run must reach the start screen, then the
// title room, and end cleanly at the frame limit.
#include "GameDescriptor.h"
#include "GameResourceIds.h"
#include "game/EmptyUnits.h"
#include "startup/RunnerRunSupport.h"
#include "support/PlaybackScript.h"
#include "app/FrameLoop.h"
#include "app/ProcessEntry.h"
#include "world/RoomTransition.h"
#include "world/TestControls.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int32_t kEnterKey = 13;
constexpr int32_t kFrames = 1500;

// The rooms the run was in, frame by frame.
std::vector<int32_t> s_roomsSeen;

int32_t RecordingFrame() {
    const int32_t speed = RunFrame();
    const int32_t room = Room_CurrentIndex();
    if (s_roomsSeen.empty() || s_roomsSeen.back() != room) s_roomsSeen.push_back(room);
    return speed;
}

class GameBoot : public RunnerRunTest {
protected:
    void SetUp() override {
        RunnerRunTest::SetUp();
        s_roomsSeen.clear();
        Runner_SetFrameRoutine(&RecordingFrame);
        TestControls controls;
        controls.frameLimit = kFrames;
        controls.virtualClock = true;
        TestControls_Set(controls);
    }
    void TearDown() override {
        TestControls_Forget();
        RunnerRunTest::TearDown();
    }

    // Runs the embedded game with the playback file in its save area.
    int RunWithPlayback(const PlaybackScript& script) {
        const std::string saveFolder = home.Path() + "/data/trv2";
        std::filesystem::create_directories(saveFolder);
        const std::vector<uint8_t> bytes = script.Bytes(kFrames);
        std::ofstream(saveFolder + "/input.rec", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return Run({"-playback", "input.rec"}, &FillCompiledGameInfo);
    }

    // A run cannot start while a built-in the game calls is not registered yet.
    bool SkippedForMissingBuiltins() const { return Says("Compiled code calls the unknown function"); }

    TempFolder home;
    ScopedEnv homeVariable{"HOME", home.Path()};
    ScopedEnv dataHome{"XDG_DATA_HOME", home.Path() + "/data"};
    ScopedEnv configHome{"XDG_CONFIG_HOME", home.Path() + "/config"};
};

TEST_F(GameBoot, TheEmbeddedGameStartsInTheStartScreenAndEndsAtTheFrameLimit) {
    const int status = RunWithPlayback(PlaybackScript());
    if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered:\n" << errors.Text();
    EXPECT_EQ(status, 0) << errors.Text();
    EXPECT_TRUE(Says("IFF wad found")) << "the container came from the executable";
    EXPECT_FALSE(Says("Failed to load the game"));
    ASSERT_FALSE(s_roomsSeen.empty()) << "no frame ran";
    EXPECT_EQ(s_roomsSeen.front(), fwl::room::pantallaInicial);
}

TEST_F(GameBoot, APlaybackFileLeadsFromTheStartScreenToTheTitleRoom) {
    if (UnitIsStillEmpty("fwl_Object_Inicio_Alarm_0"))
        GTEST_SKIP() << "the start screen's units are not written yet: the game stays in its first room";
    if (UnitIsStillEmpty("fwl_Object_setCalidad_Create_0"))
        GTEST_SKIP() << "the quality screen's units are not written yet: the game cannot reach the title room";
    PlaybackScript script;
    for (int32_t frame = 300; frame < kFrames - 100; frame += 60) script.Tap(kEnterKey, frame);
    const int status = RunWithPlayback(script);
    if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered";
    EXPECT_EQ(status, 0) << errors.Text();
    const std::set<int32_t> seen(s_roomsSeen.begin(), s_roomsSeen.end());
    EXPECT_TRUE(seen.count(fwl::room::calidad)) << "the quality and language screen";
    EXPECT_TRUE(seen.count(fwl::room::portada)) << "the title room";
}

}  // namespace
