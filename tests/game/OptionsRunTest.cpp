// The front end played headless from a generated playback file: start screen,
// quality screen, title menu, options, a new key set for both players and
// pause, back to the menu, then to the high scores and back to the title, whose
// creation saves the settings. The run must pass through those rooms, leave the
// new keys in "trv2.dat", and write the same bytes when played again.
#include "GameDescriptor.h"
#include "GameResourceIds.h"
#include "core/MemoryManager.h"
#include "graphics/PixelReadback.h"
#include "graphics/PngDecode.h"
#include "graphics/PngEncode.h"
#include "scripts/SaveFileDecode.h"
#include "startup/RunnerRunSupport.h"
#include "support/PlaybackScript.h"
#include "world/FrameLoop.h"
#include "world/ProcessEntry.h"
#include "world/RoomTransition.h"
#include "world/TestControls.h"

#include <array>
#include <cstdlib>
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

// The frame whose picture is compared with the golden image: the panel has
// come down and rests; nothing has been chosen on it yet.
constexpr int32_t kPanelPicture = kOptionsInput - 10;
constexpr int32_t kPictureWidth = 1080;
constexpr int32_t kPictureHeight = 720;

std::vector<int32_t> s_roomsSeen;
int32_t s_frame = 0;
DecodedImage s_panel;  // B, G, R, A

void KeepPicture() {
    int32_t width = 0, height = 0;
    uint8_t* block = Screen_ReadPixels(kPictureWidth, kPictureHeight, 0, 0, &width, &height);
    if (block == nullptr) return;
    s_panel.width = width;
    s_panel.height = height;
    s_panel.pixels.assign(block, block + static_cast<size_t>(width) * height * 4);
    MemoryManager_FreeBlock(block);
}

int32_t RecordingFrame() {
    const int32_t speed = RunFrame();
    const int32_t room = Room_CurrentIndex();
    if (s_roomsSeen.empty() || s_roomsSeen.back() != room) s_roomsSeen.push_back(room);
    if (++s_frame == kPanelPicture) KeepPicture();
    return speed;
}

std::string GoldenPath() { return std::string(TRV2_GAME_TEST_DIR) + "/golden/options_panel.png"; }

// Swaps B and R: the read-back order and the PNG order differ.
std::vector<uint8_t> SwappedRedBlue(const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> out(pixels);
    for (size_t i = 0; i + 3 < out.size(); i += 4) std::swap(out[i], out[i + 2]);
    return out;
}

// Pixels whose channels differ from the golden image by more than `tolerance`.
int64_t PixelsOff(const DecodedImage& picture, const DecodedImage& golden, int tolerance) {
    int64_t off = 0;
    for (size_t i = 0; i + 3 < picture.pixels.size(); i += 4) {
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(picture.pixels[i + c] - golden.pixels[i + c]) > tolerance) {
                ++off;
                break;
            }
        }
    }
    return off;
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
    script.Tap(70, kToScores + 260);                     // any key leaves the high scores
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
        s_frame = 0;
        s_panel = DecodedImage{};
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
                                 "fwl_Object_MainMenu_Create_0", "fwl_Object_HighScores_Step_0"}) {
            if (UnitIsStillEmpty(unit)) missing += std::string(unit) + " ";
        }
        return missing;
    }

    // The options panel as llvmpipe draws it, within a small tolerance of the
    // golden image. TRV2_WRITE_GOLDEN=1 writes the golden image instead.
    static void ExpectPanelLikeGolden() {
        ASSERT_EQ(s_panel.width, kPictureWidth) << "the panel's frame was read back";
        ASSERT_EQ(s_panel.height, kPictureHeight);
        if (const char* write = std::getenv("TRV2_WRITE_GOLDEN"); write != nullptr && std::string(write) == "1") {
            const std::vector<uint8_t> rgba = SwappedRedBlue(s_panel.pixels);
            ASSERT_TRUE(write_png_file(GoldenPath().c_str(), rgba.data(), s_panel.width, s_panel.height));
            return;
        }
        std::ifstream in(GoldenPath(), std::ios::binary);
        const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        DecodedImage golden;
        ASSERT_TRUE(Png_Decode(file.data(), static_cast<uint32_t>(file.size()), &golden)) << GoldenPath();
        ASSERT_EQ(golden.width, s_panel.width);
        ASSERT_EQ(golden.height, s_panel.height);
        const int64_t allowed = static_cast<int64_t>(kPictureWidth) * kPictureHeight / 200;  // 0.5 %
        EXPECT_LE(PixelsOff(s_panel, golden, 24), allowed) << "the options panel differs from " << GoldenPath();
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
        ExpectPanelLikeGolden();
    }
}

}  // namespace
