// A golden image of the debug overlay on llvmpipe: timing bars with their
// quarter marks, the outlined frame-rate line, and the panel with its menu.
// TRV2_UPDATE_GOLDEN=1 writes the picture as the new golden file.
#include "SdlTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/DebugOverlayFlags.h"
#include "core/MemoryManager.h"
#include "graphics/DebugOverlay.h"
#include "graphics/FrameStats.h"
#include "graphics/PixelReadback.h"
#include "graphics/PngDecode.h"
#include "graphics/PngEncode.h"
#include "graphics/TimingBars.h"

#ifndef TRV2_SDL_GOLDEN_DIR
#define TRV2_SDL_GOLDEN_DIR ""
#endif

namespace {

// The size is part of the golden files: the test asserts that the decoded image is 320 x 120, so a
// change here needs both files written again.
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 120;

// Microseconds, since the steps of the test add up to 16700 for 16.7 ms. Time moves only when the
// test adds to it, which gives the bars the same lengths on every run.
int64_t g_Now = 0;
int64_t FakeClock() { return g_Now; }

class DebugOverlayGoldenImageTest : public SdlWindowTest {
protected:
    void SetUp() override {
        SdlWindowTest::SetUp();
        // The flags are global and the test overwrites them, so the former value is kept here for
        // TearDown.
        savedFlags = g_DebugOverlayFlags;
        Open(kWidth, kHeight);
        ClearScreen(0xFF000000u, 1.0f, 0, kClearTarget | kClearDepth | kClearStencil);
        TimingBars_SetClock(&FakeClock);
        FrameStats_Reset();
    }
    void TearDown() override {
        // Takes FakeClock out of the timing bars before they are reset, so g_Now no longer drives
        // them once the test ends.
        TimingBars_SetClock(nullptr);
        TimingBars_Reset();
        TimingBars_ClearResetFlag();
        FrameStats_Reset();
        g_DebugOverlayFlags = savedFlags;
        SdlWindowTest::TearDown();
    }

    // The back buffer as R, G, B, A bytes, rows top first.
    std::vector<uint8_t> ReadBack() {
        int32_t width = kWidth, height = kHeight;
        uint8_t* block = Screen_ReadPixels(kWidth, kHeight, 0, 0, &width, &height);
        std::vector<uint8_t> rgba(static_cast<size_t>(kWidth * kHeight * 4), 0);
        // ADD_FAILURE does not stop the test, so the zeroed picture is returned at its full size
        // and the caller's pixel loop still has every byte it indexes.
        if (block == nullptr) {
            ADD_FAILURE() << "nothing was read back";
            return rgba;
        }
        // Swaps blue and red and makes each pixel opaque: the bytes 10 20 30 00 become 30 20 10
        // FF. The alpha left in the back buffer therefore never reaches a golden file.
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = block[i + 2];
            rgba[i + 1] = block[i + 1];
            rgba[i + 2] = block[i];
            rgba[i + 3] = 0xFF;
        }
        MemoryManager_FreeBlock(block);
        return rgba;
    }

    uint32_t savedFlags = 0;
};

struct Picture {
    const char* file;
    uint32_t flags;
};

class DebugOverlayGoldenImages : public DebugOverlayGoldenImageTest, public ::testing::WithParamInterface<Picture> {};

// The bars and the frame-rate line alone, then under the panel and its menu.
TEST_P(DebugOverlayGoldenImages, MatchTheirGoldenFile) {
    // Measured from the reset, Update runs from 2 to 9 ms, Draw from 9 to 14 ms, and the frame
    // ends at 16.7 ms, which leaves gaps before and after the bars.
    g_Now = 5000000;
    TimingBars_Reset();
    g_Now += 2000;
    TimingBar_Begin(0xFF0000FF, "Update");
    g_Now += 7000;
    TimingBar_End();
    TimingBar_Begin(0xFF00FFFF, "Draw");
    g_Now += 5000;
    TimingBar_End();
    g_Now += 2700;  // 16.7 ms in all
    g_DebugOverlayFlags = GetParam().flags;
    DebugOverlay_EndFrame();
    const std::vector<uint8_t> picture = ReadBack();

    const std::string golden = std::string(TRV2_SDL_GOLDEN_DIR) + "/" + GetParam().file;
    const char* update = std::getenv("TRV2_UPDATE_GOLDEN");
    // Update mode does not return here: the new file is read back and compared like any other, so
    // the encoder and decoder must reproduce the picture exactly.
    if (update != nullptr && std::string(update) == "1") {
        ASSERT_TRUE(Png_WriteFile(golden.c_str(), picture.data(), kWidth, kHeight));
    }
    std::ifstream in(golden, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    DecodedImage expected;
    ASSERT_TRUE(Png_Decode(bytes.data(), static_cast<uint32_t>(bytes.size()), &expected)) << golden;
    ASSERT_EQ(expected.width, kWidth);
    ASSERT_EQ(expected.height, kHeight);
    int32_t wrong = 0;
    for (int32_t i = 0; i < kWidth * kHeight; ++i) {
        const uint8_t* want = expected.pixels.data() + static_cast<size_t>(i) * 4;  // B, G, R, A
        const uint8_t* got = picture.data() + static_cast<size_t>(i) * 4;           // R, G, B, A
        // Colours must match exactly, and alpha is not compared. The increment runs only for a
        // differing pixel, so wrong counts all of them while just the first eight are reported.
        if ((want[2] != got[0] || want[1] != got[1] || want[0] != got[2]) && wrong++ < 8) {
            ADD_FAILURE() << "pixel " << i % kWidth << "," << i / kWidth;
        }
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Overlay, DebugOverlayGoldenImages,
                         ::testing::Values(Picture{"overlay_bars.png", kOverlayFrameStats},
                                           Picture{"overlay_panel.png",
                                                   kOverlayFrameStats | kOverlayPanel | kOverlayMenu}),
                         [](const ::testing::TestParamInfo<Picture>& info) {
                             // Only flags equal to kOverlayFrameStats alone give "Bars". Another
                             // entry in the list needs a name of its own here, because GoogleTest
                             // refuses duplicate names in a suite.
                             return std::string(info.param.flags == kOverlayFrameStats ? "Bars" : "Panel");
                         });

}  // namespace
