// The embedded game run on the offscreen window from generated playback files:
// the quality and language screen's choices, a level room paused and resumed
// with the pause key while its HUD draws, and the pause picture against its
// golden image. Each run is made twice and must go the same way both times.
#include "GameDescriptor.h"
#include "core/MemoryManager.h"
#include "core/Random.h"
#include "graphics/PngDecode.h"
#include "graphics/PngEncode.h"
#include "graphics/Surfaces.h"
#include "layer/GameLayer.h"
#include "game/GameRunFixture.h"
#include "app/FrameLoop.h"
#include "world/InstanceFunctions.h"
#include "app/ProcessEntry.h"
#include "world/Room.h"
#include "world/RoomTransition.h"
#include "world/TestControls.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace fwl;

constexpr int32_t kEnter = 13, kUp = 38, kDown = 40, kPauseKey = 80;

// What one frame of a run left behind.
struct FrameState {
    int32_t room = -1;
    double idioma = 0, hq = 0;
    double pausa = -1, contaPausa = -1, opcionPausa = -1;
    double gear = -1;  // the player's gear angle, which the HUD turns each frame it draws
    bool operator==(const FrameState&) const = default;
};

std::vector<FrameState> s_trace;
bool s_takeTitleToLevel = false;

// The room's picture (the application surface, B, G, R, A) after one frame.
struct Capture {
    size_t frame = SIZE_MAX;  // none
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
};
Capture s_capture;

void CaptureWhenDue() {
    if (s_trace.size() != s_capture.frame) return;
    const int32_t surface = Surface_ApplicationSurface();
    if (surface == kNoApplicationSurface) return;
    s_capture.width = SurfaceMap_GetWidth(surface);
    s_capture.height = SurfaceMap_GetHeight(surface);
    uint8_t* block = SurfaceMap_ReadPixels(surface, s_capture.width, s_capture.height);
    if (block == nullptr) return;
    s_capture.pixels.assign(block, block + static_cast<size_t>(s_capture.width) * s_capture.height * 4);
    MemoryManager_FreeBlock(block);
}

int32_t TracingFrame() {
    // Every frame starts from its own fixed seed: the title menu's save
    // reseeds the generator from the clock, and the pause picture's grain is random.
    Random_SetSeed(static_cast<uint32_t>(31 + s_trace.size()));
    const int32_t speed = RunFrame();
    CaptureWhenDue();
    const int32_t room = Room_CurrentIndex();
    // The title menu's way into the levels is not this test's: it goes to the first level directly.
    if (s_takeTitleToLevel && room == room::portada && New_Room == kNewRoomNone) RequestRoomGoto(room::city);
    FrameState state;
    state.room = room;
    state.idioma = Global(global::idioma);
    state.hq = Global(global::hq);
    if (room == room::city) {
        const double control = Global(global::Kontrol);
        state.pausa = SlotOf(control, slot::pausa);
        state.contaPausa = SlotOf(control, slot::contaPausa);
        state.opcionPausa = SlotOf(control, slot::opcionPausa);
        state.gear = SlotOf(Global(global::JugadorId), slot::rotaOpcion);
    }
    s_trace.push_back(state);
    return speed;
}

class LevelAndQualityRun : public HomeFolderRunTest {
protected:

    // One run of `frames` frames from a fresh save area; answers its trace.
    std::vector<FrameState> RunOnce(const PlaybackScript& script, int32_t frames, bool toLevel) {
        RunnerRunTest::SetUp();
        s_trace.clear();
        s_takeTitleToLevel = toLevel;
        const size_t captureFrame = s_capture.frame;
        s_capture = Capture{};
        s_capture.frame = captureFrame;
        Runner_SetFrameRoutine(&TracingFrame);
        TestControls_Set(SteadyControls(frames));
        std::filesystem::remove_all(home.Path() + "/data");
        std::filesystem::create_directories(SaveFolder());
        WritePlayback(SaveFolder() + "/input.rec", script, frames);
        const int status = Run({"-playback", "input.rec"}, &FillCompiledGameInfo);
        EXPECT_EQ(status, 0) << errors.Text();
        EXPECT_EQ(errors.Text(), "");
        return s_trace;
    }

    // The first frame at or after `from` in which `holds` is true (-1: none).
    static int32_t FirstFrame(const std::vector<FrameState>& trace, size_t from,
                              bool (*holds)(const FrameState&)) {
        for (size_t f = from; f < trace.size(); ++f) {
            if (holds(trace[f])) return static_cast<int32_t>(f);
        }
        return -1;
    }
};

TEST_F(LevelAndQualityRun, TheQualityScreenStoresTheLanguageAndTheQualityChosen) {
    // Down twice to the language line, confirm (Spanish), up twice to high quality, confirm.
    PlaybackScript script;
    script.Tap(kDown, 400).Tap(kDown, 420).Tap(kEnter, 440).Tap(kUp, 460).Tap(kUp, 480).Tap(kEnter, 500);
    constexpr int32_t kFrames = 700;
    s_capture.frame = SIZE_MAX;
    const std::vector<FrameState> first = RunOnce(script, kFrames, false);
    ASSERT_EQ(first.size(), static_cast<size_t>(kFrames));
    const int32_t quality = FirstFrame(first, 0, [](const FrameState& s) { return s.room == room::calidad; });
    ASSERT_GE(quality, 0) << "the quality screen";
    ASSERT_LT(quality, 400) << "reached before the first key";
    EXPECT_EQ(first[439].idioma, 0);
    EXPECT_EQ(first[440].idioma, 1) << "the language line switched to Spanish";
    EXPECT_EQ(first[499].hq, 0);
    EXPECT_EQ(first[500].hq, 1) << "high quality chosen";
    EXPECT_EQ(first[500].room, room::calidad) << "the screen fades first";
    const int32_t title = FirstFrame(first, 500, [](const FrameState& s) { return s.room == room::portada; });
    ASSERT_GT(title, 500) << "the title menu follows";
    EXPECT_EQ(first.back().idioma, 1);
    EXPECT_EQ(first.back().hq, 1);

    const std::vector<FrameState> second = RunOnce(script, kFrames, false);
    EXPECT_TRUE(second == first) << "the second run went another way";
}

TEST_F(LevelAndQualityRun, TheLevelPausesAndResumesWithThePauseKeyAndTheHudStopsMeanwhile) {
    constexpr int32_t kFrames = 900;
    s_capture.frame = SIZE_MAX;
    PlaybackScript script;
    script.Tap(kDown, 400).Tap(kEnter, 420);  // fast quality: on to the title, and from there to the first level
    script.Tap(kPauseKey, 720).Tap(kDown, 760).Tap(kDown, 815).Tap(kPauseKey, 830);
    const std::vector<FrameState> first = RunOnce(script, kFrames, true);
    ASSERT_EQ(first.size(), static_cast<size_t>(kFrames));
    const int32_t level = FirstFrame(first, 0, [](const FrameState& s) { return s.room == room::city; });
    ASSERT_GT(level, 0) << "the first level room";
    ASSERT_LT(level, 700);
    EXPECT_EQ(first[719].pausa, 0);
    EXPECT_GT(first[719].gear, 0) << "the HUD draws while the level runs";

    EXPECT_EQ(first[720].pausa, 1) << "the pause key paused";
    EXPECT_EQ(first[720].contaPausa, 1) << "the frozen picture was taken in the same frame";
    EXPECT_EQ(first[721].gear, first[780].gear) << "no HUD while paused";
    EXPECT_EQ(first[760].opcionPausa, 1) << "the menu waits 90 steps";
    EXPECT_EQ(first[815].opcionPausa, 2) << "then it listens";
    EXPECT_EQ(first[829].pausa, 1);
    EXPECT_EQ(first[830].pausa, 0) << "the pause key resumed";
    EXPECT_EQ(first[831].contaPausa, 0) << "the world woke";
    EXPECT_GT(first.back().gear, first[831].gear) << "the HUD draws again";
    EXPECT_EQ(first.back().room, room::city);

    const std::vector<FrameState> second = RunOnce(script, kFrames, true);
    EXPECT_TRUE(second == first) << "the second run went another way";
}

// The golden picture's pixels, B, G, R, A; empty when it cannot be read.
DecodedImage ReadGolden(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DecodedImage image;
    if (bytes.empty() || !Png_Decode(bytes.data(), static_cast<uint32_t>(bytes.size()), &image)) return {};
    return image;
}

void WriteGolden(const std::string& path, const Capture& capture) {
    std::vector<uint8_t> rgba = capture.pixels;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
    ASSERT_TRUE(Png_WriteFile(path.c_str(), rgba.data(), capture.width, capture.height)) << path;
}

// The paused level as drawn on llvmpipe: the blurred, gray, grainy picture
// with the dark panel and the highlighted entry. Pixels may differ by a few
// levels (driver versions); set TRV2_WRITE_GOLDEN=1 to write the picture anew.
TEST_F(LevelAndQualityRun, ThePausePictureMatchesItsGoldenImage) {
    constexpr int32_t kFrames = 780;
    PlaybackScript script;
    script.Tap(kDown, 400).Tap(kEnter, 420).Tap(kPauseKey, 720);  // fast quality: a half-size picture
    s_capture.frame = 770;
    const std::vector<FrameState> trace = RunOnce(script, kFrames, true);
    ASSERT_EQ(trace.size(), static_cast<size_t>(kFrames));
    ASSERT_EQ(trace[770].contaPausa, 1) << "paused with the picture taken";
    const Capture capture = s_capture;
    ASSERT_FALSE(capture.pixels.empty()) << "the application surface was read back";
    const std::string path = std::string(TRV2_GOLDEN_DIR) + "/pause_picture.png";
    if (std::getenv("TRV2_WRITE_GOLDEN") != nullptr) WriteGolden(path, capture);
    const DecodedImage golden = ReadGolden(path);
    ASSERT_EQ(golden.width, capture.width) << path;
    ASSERT_EQ(golden.height, capture.height);
    size_t differing = 0;
    int worst = 0;
    for (size_t i = 0; i < capture.pixels.size(); ++i) {
        const int difference = std::abs(static_cast<int>(capture.pixels[i]) - static_cast<int>(golden.pixels[i]));
        worst = std::max(worst, difference);
        if (difference > 8) ++differing;
    }
    EXPECT_LE(differing, capture.pixels.size() / 1000) << "channels off by more than 8 levels; worst " << worst;

    const std::vector<FrameState> again = RunOnce(script, kFrames, true);
    EXPECT_TRUE(again == trace);
    EXPECT_TRUE(s_capture.pixels == capture.pixels) << "the same run draws the same picture";
}

}  // namespace
