// The overlay, the frame statistics and the profiler in a whole headless run
// on the virtual clock: a playback file of clicks opens the panel and its menu
// by the gestures and switches FPS and AUDIO; the frame rate is the room's
// speed; the statistics and the profile are written at the end.
#include "PlaybackGameUnits.h"
#include "RunnerRunSupport.h"
#include "core/DebugOverlayFlags.h"
#include "graphics/DebugOverlay.h"
#include "support/PlaybackScript.h"
#include "app/FrameLoop.h"
#include "app/ProcessEntry.h"
#include "world/TestControls.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int32_t kLeftButton = 1;

class DebugOverlayRunTest : public RunnerRunTest {
protected:
    void SetUp() override {
        RunnerRunTest::SetUp();
        Runner_SetFrameRoutine(&RunFrame);
        TestControls controls;
        controls.frameLimit = 200;
        controls.virtualClock = true;
        TestControls_Set(controls);
        std::ifstream in(TRV2_PLAYBACK_GAME_CONTAINER, std::ios::binary);
        const std::vector<uint8_t> container{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        gamePath = games.Write("playback.win", container);
        savedFlags = g_DebugOverlayFlags;
    }
    void TearDown() override {
        g_DebugOverlayFlags = savedFlags;
        TestControls_Forget();
        RunnerRunTest::TearDown();
    }

    // A click (press and release) at window position (x, y) every third frame.
    void Click(int32_t x, int32_t y) {
        script.MouseAt(x, y, frame).HoldButton(kLeftButton, frame, frame);
        frame += 3;
    }
    void Perform(const GestureStep* steps, int32_t length) {
        for (int32_t i = 0; i < length; ++i) {
            Click(steps[i].column * kWidth / 10 + kWidth / 20, steps[i].row * kHeight / 10 + kHeight / 20);
        }
    }

    PlaybackScript script;
    int32_t frame = 10;
    std::string gamePath;
    uint32_t savedFlags = 0;
};

TEST_F(DebugOverlayRunTest, ClicksOpenThePanelAndMenuAndSwitchItsItems) {
    Perform(kOpeningGesture, kOpeningGestureLength);
    Perform(kMenuGesture, kMenuGestureLength);
    Click(12, 12);  // FPS
    Click(20, 35);  // AUDIO
    games.Write("input.rec", script.Bytes(150));
    const std::string profile = work.PathOf("prof.txt");
    ASSERT_EQ(Run({"-game", gamePath, "-playback", "input.rec", "-profiledump", profile, "0"},
                  &PlaybackGame_FillCompiledGameInfo),
              0)
        << errors.Text();
    EXPECT_EQ(g_DebugOverlayFlags, kOverlayPanel | kOverlayMenu | kOverlayFrameStats | kOverlayAudioVoices);
    // Every frame lasted exactly one frame at the room's speed of 60.
    EXPECT_TRUE(normal.Says("minFPS, maxFPS, avgFPS\n60, 60, 59\n")) << normal.Text();

    std::ifstream in(profile);
    const std::string report{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(report.rfind(gamePath + " (Linux)\n\n", 0), 0u) << report;
    EXPECT_NE(report.find("Frame Count:                   200\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\n[DoAStep] "), std::string::npos) << report;
    EXPECT_NE(report.find("\n[DrawRoom] "), std::string::npos) << report;
    EXPECT_TRUE(normal.Says("Dumping profile data to " + profile + "\n"));
}

}  // namespace
