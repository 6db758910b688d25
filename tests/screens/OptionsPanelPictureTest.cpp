// The options panel as llvmpipe draws it in the running game: the start
// screen, the quality screen and the title menu are passed by a playback file,
// the panel comes down over the title, and its resting picture must match the
// golden image within a small tolerance. TRV2_WRITE_GOLDEN=1 writes the golden
// image instead.
#include "sdl/SdlTestSupport.h"

#include "GameDescriptor.h"
#include "core/Random.h"
#include "core/MemoryManager.h"
#include "graphics/PixelReadback.h"
#include "graphics/PngDecode.h"
#include "graphics/PngEncode.h"
#include "core/Console.h"
#include "game/EmptyUnits.h"
#include "support/CapturingConsole.h"
#include "support/PlaybackScript.h"
#include "support/TempFolder.h"
#include "app/ProcessEntry.h"
#include "world/RoomDraw.h"
#include "app/FrameLoop.h"
#include "app/ProcessEntry.h"
#include "graphics/Display.h"
#include "world/TestControls.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int32_t kEnter = 13;
constexpr int32_t kDown = 40;
// The back buffer: the game, made for the full screen, draws at the display's
// size (the headless default) in its 1080 x 720 window too.
constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
// The same walk as the options run: quality chosen at 420, the title menu
// takes keys from 921, the panel opens at 1041 and rests from 1140.
constexpr int32_t kPictureFrame = 1180;
constexpr int32_t kFrames = kPictureFrame + 5;

int32_t g_Frame = 0;
DecodedImage g_Picture;  // B, G, R, A

// The back buffer as it is now.
void KeepPicture() {
    int32_t width = kWidth, height = kHeight;
    uint8_t* block = Screen_ReadPixels(kWidth, kHeight, 0, 0, &width, &height);
    if (block == nullptr) return;
    g_Picture.width = width;
    g_Picture.height = height;
    g_Picture.pixels.assign(block, block + static_cast<size_t>(width) * height * 4);
    MemoryManager_FreeBlock(block);
}

// Every frame runs from its own fixed seed: the title menu behind the panel
// reseeds the generator from the clock when it saves, and its fog and sparks
// are random. After the picture frame the room is drawn once more, from that
// frame's seed, in a scene of its own that is read back.
int32_t SeededFrameAndKeep() {
    const uint32_t seed = static_cast<uint32_t>(31 + g_Frame);
    Random_SetSeed(seed);
    const int32_t speed = RunFrame();
    if (++g_Frame != kPictureFrame || !Start_Frame()) return speed;
    Random_SetSeed(seed);
    DrawRoom();
    KeepPicture();
    End_Frame(false);
    return speed;
}

PlaybackScript ToTheOptionsPanel() {
    PlaybackScript script;
    script.Tap(kEnter, 420);
    for (int32_t frame : {960, 1000}) script.Tap(kDown, frame).Tap(kDown, frame + 2);
    script.Tap(kEnter, 1040).Tap(kEnter, 1042);
    return script;
}

std::string GoldenPath() { return std::string(TRV2_SCREENS_TEST_DIR) + "/golden/options_panel.png"; }

// Pixels where some channel differs from the golden image by more than `tolerance`.
int64_t PixelsOff(const DecodedImage& picture, const DecodedImage& golden, int tolerance) {
    int64_t off = 0;
    for (size_t i = 0; i + 3 < picture.pixels.size() && i + 3 < golden.pixels.size(); i += 4) {
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(picture.pixels[i + c] - golden.pixels[i + c]) > tolerance) {
                ++off;
                break;
            }
        }
    }
    return off;
}

class OptionsPanelPicture : public SdlWindowTest {
protected:
    void SetUp() override {
        SdlWindowTest::SetUp();
        g_Frame = 0;
        g_Picture = DecodedImage{};
        TestControls controls;
        controls.frameLimit = kFrames;
        controls.virtualClock = true;
        controls.fixedRandomSeed = true;
        controls.randomSeed = 31;
        TestControls_Set(controls);
        Runner_SetFrameRoutine(&SeededFrameAndKeep);
    }
    void TearDown() override {
        Runner_SetFrameRoutine(&RunFrame);
        TestControls_Forget();
        SdlWindowTest::TearDown();
    }

    int Run(const PlaybackScript& script) {
        const std::string saves = home.Path() + "/data/trv2";
        std::filesystem::create_directories(saves);
        const std::vector<uint8_t> bytes = script.Bytes(kFrames);
        std::ofstream(saves + "/input.rec", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::string program = "trv2", playback = "-playback", file = "input.rec";
        char* argv[] = {program.data(), playback.data(), file.data(), nullptr};
        return Runner_Main(3, argv, &FillCompiledGameInfo);
    }

    TempFolder home{"screens-home"};
};

TEST_F(OptionsPanelPicture, TheRestingPanelMatchesItsGoldenImage) {
    for (const char* unit : {"fwl_Object_setCalidad_Step_0", "fwl_Object_MainMenu_Step_0"}) {
        if (UnitIsStillEmpty(unit)) GTEST_SKIP() << "a screen on the way is not written yet: " << unit;
    }
    CapturingConsole normal{g_NormalConsole};
    setenv("HOME", home.Path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home.Path() + "/data").c_str(), 1);
    const int status = Run(ToTheOptionsPanel());
    unsetenv("XDG_DATA_HOME");
    if (normal.text.find("Compiled code calls the unknown function") != std::string::npos) {
        GTEST_SKIP() << "built-ins the game calls are not registered";
    }
    EXPECT_EQ(status, 0);
    ASSERT_EQ(g_Picture.width, kWidth) << "the panel's frame was read back; frames drawn: " << g_Frame;
    ASSERT_EQ(g_Picture.height, kHeight);
    if (const char* write = std::getenv("TRV2_WRITE_GOLDEN"); write != nullptr && std::string(write) == "1") {
        std::vector<uint8_t> rgba(g_Picture.pixels);
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
        ASSERT_TRUE(Png_WriteFile(GoldenPath().c_str(), rgba.data(), kWidth, kHeight));
        return;
    }
    std::ifstream in(GoldenPath(), std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    DecodedImage golden;
    ASSERT_TRUE(Png_Decode(file.data(), static_cast<uint32_t>(file.size()), &golden)) << GoldenPath();
    ASSERT_EQ(golden.width, kWidth);
    ASSERT_EQ(golden.height, kHeight);
    const int64_t allowed = static_cast<int64_t>(kWidth) * kHeight / 200;  // 0.5 %
    EXPECT_LE(PixelsOff(g_Picture, golden, 24), allowed) << "the options panel differs from " << GoldenPath();
}

}  // namespace
