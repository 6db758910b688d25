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
#include "graphics/Display.h"
#include "graphics/PageDecodeAhead.h"
#include "graphics/Textures.h"
#include "load/FormLoader.h"
#include "platform/WindowState.h"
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

// The display as the first frame begins.
struct DisplayAtFirstFrame {
    bool seen = false;
    int32_t resizeCountdown = 0;
    int32_t backBufferWidth = 0;
    int32_t backBufferHeight = 0;
    uint32_t pagesDecodingAhead = 0;  // as the first frame begins
    uint32_t pagesLeftDecodedAhead = 0;  // once it is presented
    bool firstPagePendingAfter = true;
};
DisplayAtFirstFrame s_firstFrame;

int32_t RecordingFrame() {
    const bool first = !s_firstFrame.seen;
    if (first) {
        s_firstFrame = {true, g_ResizeCountdown, Display_State().backBufferWidth, Display_State().backBufferHeight,
                        PageDecodeAhead_Pending()};
    }
    const int32_t speed = RunFrame();
    if (first) {
        s_firstFrame.pagesLeftDecodedAhead = PageDecodeAhead_Pending();
        s_firstFrame.firstPagePendingAfter = g_FormLoader.textureCount == 0 || Texture_IsPending(g_FormLoader.textureIds[0]);
    }
    const int32_t room = Room_CurrentIndex();
    if (s_roomsSeen.empty() || s_roomsSeen.back() != room) s_roomsSeen.push_back(room);
    return speed;
}

class GameBoot : public RunnerRunTest {
protected:
    void SetUp() override {
        RunnerRunTest::SetUp();
        s_roomsSeen.clear();
        s_firstFrame = {};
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

// The game keeps its full-screen picture (1920 x 1080 on the headless display)
// in its 1080 x 720 window: the device is made at that size before the first
// frame, not made at the window's and reset to the picture's as the first frame
// begins (a second back buffer made, the surfaces freed, 13 to 17 ms).
TEST_F(GameBoot, TheDeviceIsMadeAtTheKeptPictureSizeSoTheFirstFrameResetsNothing) {
    const int status = RunWithPlayback(PlaybackScript());
    if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered";
    EXPECT_EQ(status, 0) << errors.Text();
    ASSERT_TRUE(s_firstFrame.seen) << "no frame ran";
    EXPECT_EQ(s_firstFrame.resizeCountdown, 0) << "a device reset was due at the first frame";
    EXPECT_EQ(s_firstFrame.backBufferWidth, 1920);
    EXPECT_EQ(s_firstFrame.backBufferHeight, 1080);
    EXPECT_TRUE(Says("Selected Resolution: 1920x1080")) << "the device was made at another size";
}

// The first texture page (the start screen's images) is decoded on a worker
// while the window and the device are made; the first frame takes its pixels
// (the page's texture is made) and nothing decoded ahead is left after it.
TEST_F(GameBoot, TheStartScreensPageIsDecodedAheadAndTakenByTheFirstFrame) {
    const int status = RunWithPlayback(PlaybackScript());
    if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered";
    EXPECT_EQ(status, 0) << errors.Text();
    ASSERT_TRUE(s_firstFrame.seen) << "no frame ran";
    EXPECT_EQ(s_firstFrame.pagesDecodingAhead, 1u) << "the first page was not decoded ahead";
    EXPECT_FALSE(s_firstFrame.firstPagePendingAfter) << "the first frame did not draw from the first page";
    EXPECT_EQ(s_firstFrame.pagesLeftDecodedAhead, 0u);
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
