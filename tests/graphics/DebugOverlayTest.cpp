// The debug overlay on the recording device: the timing bars against their
// scale, debug text (tabs, outlines, characters without a glyph), the panel,
// and the click gestures that open the panel and its menu.
#include "graphics/DebugOverlay.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "DrawingTestSupport.h"
#include "core/DebugFontImage.h"
#include "core/DebugOverlayFlags.h"
#include "graphics/DebugText.h"
#include "graphics/FrameStats.h"
#include "graphics/TimingBars.h"
#include "platform/WindowState.h"

namespace {

// A hand-driven clock and a queue of mouse releases stand in for time and input, so frame lengths
// and clicks are exact. Frame starts the timing bars, moves the clock on and ends the overlay
// frame, which takes up a queued release and draws whatever the flags ask for. Tests then sort the
// recorded draws by vertex format and primitive kind to tell text, bars, marks and the panel
// apart. Clock, queue, flags and overlay state are global, so the fixture resets or restores them
// around each test.
int64_t g_Now = 0;
int64_t FakeClock() { return g_Now; }

// Releases waiting to be seen, one a frame, in window pixels.
std::deque<std::pair<int32_t, int32_t>> g_Releases;
bool NextRelease(int32_t* x, int32_t* y) {
    // With nothing queued the outputs are left untouched, so the caller must go by the return
    // value.
    if (g_Releases.empty()) return false;
    *x = g_Releases.front().first;
    *y = g_Releases.front().second;
    g_Releases.pop_front();
    return true;
}

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

class DebugOverlayTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        // The host and flags are saved before anything is changed, so TearDown can put them back
        // for later tests.
        savedHost = DebugOverlay_Host();
        savedFlags = g_DebugOverlayFlags;
        WindowDisplayState_Reset();
        g_WindowDisplay.clientWidth = kWidth;
        g_WindowDisplay.clientHeight = kHeight;
        DebugOverlay_Reset();
        DebugOverlay_SetHost(DebugOverlayHost{.leftReleased = &NextRelease});
        TimingBars_SetClock(&FakeClock);
        FrameStats_Reset();
        g_Now = 1000000;
        g_Releases.clear();
        g_DebugOverlayFlags = 0;
        DebugOverlay_Init();
        // Calls recorded while the overlay was being initialised are dropped, so a test counts
        // just its own draws.
        device.ClearCalls();
    }
    void TearDown() override {
        TimingBars_SetClock(nullptr);
        TimingBars_Reset();
        TimingBars_ClearResetFlag();
        DebugOverlay_SetHost(savedHost);
        DebugOverlay_Reset();
        FrameStats_Reset();
        WindowDisplayState_Reset();
        g_DebugOverlayFlags = savedFlags;
        DrawingTest::TearDown();
    }

    // One frame of `microseconds` with the overlay drawn at its end.
    void Frame(int64_t microseconds) {
        // The reset opens the Total bar at the current time. Moving the clock before it would
        // leave that bar with no length.
        TimingBars_Reset();
        g_Now += microseconds;
        DebugOverlay_EndFrame();
    }

    // Every draw of 24-byte vertices, as one list of vertices.
    std::vector<Vertex24> TextVertices() {
        std::vector<Vertex24> all;
        for (const DeviceCall& draw : Draws()) {
            // Text is textured, while the bars, marks and panel band are not, so the format alone
            // picks out the glyphs.
            if (draw.b != kVertexFormatColourTexture) continue;
            const std::vector<Vertex24> vertices = VerticesOf(draw);
            all.insert(all.end(), vertices.begin(), vertices.end());
        }
        return all;
    }

    // This mirrors the 16-byte vertex of the device. The copy in ColourVertices relies on its
    // having no padding and on this field order.
    struct ColourVertex {
        float x, y, z;
        uint32_t colour;
    };
    std::vector<ColourVertex> ColourVertices(PrimitiveKind kind) {
        std::vector<ColourVertex> all;
        for (const DeviceCall& draw : Draws()) {
            // Bars are triangle lists, scale marks are line lists and the panel band is a triangle
            // strip.
            if (draw.b != kVertexFormatColour || draw.a != static_cast<uint32_t>(kind)) continue;
            const size_t count = draw.bytes.size() / sizeof(ColourVertex);
            const size_t start = all.size();
            all.resize(start + count);
            std::memcpy(all.data() + start, draw.bytes.data(), count * sizeof(ColourVertex));
        }
        return all;
    }

    void Click(int32_t x, int32_t y) {
        // The release must be queued before the frame, since the overlay looks for it while that
        // frame ends. A click therefore costs one frame.
        g_Releases.emplace_back(x, y);
        Frame(16000);
    }
    // A click in the middle of each cell of the gesture.
    void Perform(const GestureStep* steps, int32_t length) {
        for (int32_t i = 0; i < length; ++i) {
            // The grid is 10 by 10, so cells are 64 by 48 pixels. Column 3, row 2 is clicked at 3
            // * 64 + 32 = 224 and 2 * 48 + 24 = 120.
            Click(steps[i].column * kWidth / 10 + kWidth / 20, steps[i].row * kHeight / 10 + kHeight / 20);
        }
    }

    DebugOverlayHost savedHost;
    uint32_t savedFlags = 0;
};

TEST_F(DebugOverlayTest, ASixtiethOfASecondDrawsTheTotalBarToTheFirstMark) {
    g_DebugOverlayFlags = kOverlayFrameStats;
    Frame(16700);
    // 1000000 / 16700 is about 59.88 frames a second.
    EXPECT_NEAR(FrameStats_FpsReal(), 1000000.0f / 16700.0f, 0.001f);
    const std::vector<ColourVertex> bars = ColourVertices(PrimitiveKind::TriangleList);
    ASSERT_EQ(bars.size(), 6u) << "one bar: Total";
    float left = 1e9f, right = -1e9f;
    for (const ColourVertex& v : bars) {
        EXPECT_EQ(v.colour, 0xFF800000u) << "0xFF000080 with red and blue swapped";
        EXPECT_FLOAT_EQ(v.z, 0.5f);
        left = std::min(left, v.x);
        right = std::max(right, v.x);
        EXPECT_TRUE(v.y == 10.0f || v.y == 20.0f);
    }
    EXPECT_FLOAT_EQ(left, 0.0f);
    // 16700 microseconds is slightly more than a sixtieth of a second, so the bar may end just
    // past 160; the tolerance of one pixel covers that.
    EXPECT_NEAR(right, kWidth / 4.0f, 1.0f) << "a quarter of the strip";
    const std::vector<ColourVertex> marks = ColourVertices(PrimitiveKind::LineList);
    // Five marks of two vertices each stand at x = 0, 160, 320, 480 and 640. They start at y = 8,
    // two pixels above the bars.
    ASSERT_EQ(marks.size(), 10u);
    for (int32_t k = 0; k <= 4; ++k) {
        EXPECT_FLOAT_EQ(marks[2 * k].x, static_cast<float>(k * (kWidth / 4)));
        EXPECT_FLOAT_EQ(marks[2 * k].y, 8.0f);
        EXPECT_FLOAT_EQ(marks[2 * k + 1].y, 20.0f);
        EXPECT_EQ(marks[2 * k].colour, 0xFFFFFFFFu);
    }
    EXPECT_FALSE(TextVertices().empty()) << "the frame-rate line";
}

TEST_F(DebugOverlayTest, NestedBarsBeyondTwentyAreIgnoredAndDoNotCloseTheirParent) {
    TimingBars_Reset();
    // The reset has already opened Total, which takes one of the 20 places.
    for (int32_t i = 0; i < kTimingBarOpenLimit + 1; ++i) TimingBar_Begin(0xFF00FF00, "Nested");  // 19 kept, 2 not
    EXPECT_EQ(TimingBars_Used(), kTimingBarOpenLimit);
    EXPECT_EQ(TimingBars_Depth(), kTimingBarOpenLimit);
    // Time has to pass before the closing calls, or a closed bar would look the same as an open
    // one.
    g_Now += 100;
    // Ignored bars still count as begun, so their ends pair up with them. Without that, the first
    // two ends would close bars 20 and 19 while their children were still open.
    for (int32_t i = 0; i < 3; ++i) TimingBar_End();  // the two ignored ones and the 20th
    EXPECT_EQ(TimingBars_Depth(), kTimingBarOpenLimit - 1);
    EXPECT_EQ(TimingBars_Get(kTimingBarOpenLimit - 1).end, g_Now);
    // A bar that is still open has its end equal to its start, which shows that the parent was
    // left alone.
    EXPECT_EQ(TimingBars_Get(kTimingBarOpenLimit - 2).end, TimingBars_Get(kTimingBarOpenLimit - 2).start);
    TimingBars_SetDepth(0);
    TimingBar_End();
    EXPECT_EQ(TimingBars_Depth(), 0) << "closing with none open does nothing";
}

TEST_F(DebugOverlayTest, BarsPastTheLastRecordAreNotKept) {
    TimingBars_Reset();
    // Counting starts at 1 because Total holds the first record. Of the capacity + 9 bars begun,
    // the last 10 find no room, yet their ends must not close Total.
    for (int32_t i = 1; i < kTimingBarCapacity + 10; ++i) {
        TimingBar_Begin(0xFF0000FF, "Draw");
        TimingBar_End();
    }
    EXPECT_EQ(TimingBars_Used(), kTimingBarCapacity);
    EXPECT_EQ(TimingBars_Depth(), 1) << "Total stays open";
}

TEST_F(DebugOverlayTest, ATabMovesToTheNextMultipleOfSixtyFourAndUnknownCharactersDrawNothing) {
    DebugOverlay_BeginDraw();
    const int32_t width = DebugFont_DrawText(0.0f, 0.0f, 1.0f, 1.0f, 0xFF0000FF, "a\tb\xC8", -1);
    // The tab jumps from the end of a to x = 64, and the returned width counts that jump: 64 plus
    // the width of b.
    DebugOverlay_EndDraw();
    const std::vector<Vertex24> vertices = TextVertices();
    ASSERT_EQ(vertices.size(), 12u) << "two quads: the tab and character 200 draw nothing";
    EXPECT_FLOAT_EQ(vertices[0].x, 0.0f);
    EXPECT_FLOAT_EQ(vertices[6].x, 64.0f) << "b at the tab stop";
    EXPECT_EQ(width, 64 + DebugFont_Glyph('b')->width);
    EXPECT_EQ(vertices[0].colour, 0xFFFF0000u) << "red given as 0xAABBGGRR";
    const DebugFontGlyph& a = *DebugFont_Glyph('a');
    // Glyph positions are in texels of a 256 by 128 font image. Vertex 0 is the near corner of the
    // quad and vertex 2 the far one.
    EXPECT_FLOAT_EQ(vertices[0].u, a.u / 256.0f);
    EXPECT_FLOAT_EQ(vertices[0].v, a.v / 128.0f);
    EXPECT_FLOAT_EQ(vertices[2].u, (a.u + a.width) / 256.0f);
    EXPECT_FLOAT_EQ(vertices[2].y, static_cast<float>(a.height));
    EXPECT_FLOAT_EQ(vertices[0].z, 0.7f);
}

TEST_F(DebugOverlayTest, OutlinedTextIsFiveCopies) {
    DebugOverlay_BeginDraw();
    const int32_t width = DebugText_DrawOutlined(0.0f, 0.0f, 0xFF000000, 0xFFFFFFFF, "%dfps", 60);
    DebugOverlay_EndDraw();
    const std::vector<Vertex24> vertices = TextVertices();
    const size_t copy = 5 * 6;  // "60fps": five quads
    ASSERT_EQ(vertices.size(), 5 * copy);
    // Four copies in the outline colour are shifted diagonally by one pixel, and the text colour
    // comes last so that it lies on top.
    const float offsets[5][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {0, 0}};
    for (size_t c = 0; c < 5; ++c) {
        SCOPED_TRACE(c);
        EXPECT_FLOAT_EQ(vertices[c * copy].x, offsets[c][0]);
        EXPECT_FLOAT_EQ(vertices[c * copy].y, offsets[c][1]);
        EXPECT_EQ(vertices[c * copy].colour, c < 4 ? 0xFF000000u : 0xFFFFFFFFu);
    }
    // The outline sticks out one pixel on both sides, hence the 2.
    EXPECT_EQ(width, DebugFont_TextWidth("60fps", 5) + 2);
    EXPECT_EQ(DebugText_DrawOutlined(0.0f, 0.0f, 0, 0, nullptr), 0) << "a null format draws nothing";
}

TEST_F(DebugOverlayTest, CentredTextAndTheOverlayMatricesPutGameUnitsOnPixels) {
    DebugOverlay_BeginDraw();
    DebugText_DrawCentred(40.0f, kWidth, 0xFFFFFFFF, "%s", "CLOSE");
    float view[16], projection[16];
    // The matrices are read before the drawing ends, because ending it puts the previous ones
    // back.
    Graphics_GetMatrix(kMatrixView, view);
    Graphics_GetMatrix(kMatrixProjection, projection);
    DebugOverlay_EndDraw();
    const std::vector<Vertex24> vertices = TextVertices();
    ASSERT_FALSE(vertices.empty());
    // The division is on whole numbers, so the extra 1 rounds an odd remainder up: a text 40 wide
    // starts at 601 / 2 = 300, one 41 wide at 300 too.
    EXPECT_FLOAT_EQ(vertices[0].x, static_cast<float>((kWidth + 1 - DebugFont_TextWidth("CLOSE", 5)) / 2));
    // The view shifts by half the window, 320 and 240, plus a tiny offset of 1 / 640 and 1 / 480
    // with opposite signs.
    EXPECT_FLOAT_EQ(view[12], -(kWidth / 2) - 1.0f / kWidth);
    EXPECT_FLOAT_EQ(view[13], -(kHeight / 2) + 1.0f / kHeight);
    EXPECT_FLOAT_EQ(view[14], 16000.0f);
    EXPECT_FLOAT_EQ(projection[5], -2.0f / kHeight) << "y grows downwards";
    float restored[16];
    Graphics_GetMatrix(kMatrixView, restored);
    EXPECT_NE(restored[14], 16000.0f) << "the end restores the view";
}

TEST_F(DebugOverlayTest, GesturesOpenThePanelAndTheMenuWhoseItemsToggleAndCloseCloses) {
    Perform(kOpeningGesture, kOpeningGestureLength - 1);
    EXPECT_EQ(g_DebugOverlayFlags, 0u) << "one step short";
    // Progress is kept between frames, so the last step alone completes the gesture begun above.
    Perform(kOpeningGesture + kOpeningGestureLength - 1, 1);
    EXPECT_EQ(g_DebugOverlayFlags, kOverlayPanel);
    Perform(kMenuGesture, kMenuGestureLength);
    EXPECT_EQ(g_DebugOverlayFlags, kOverlayPanel | kOverlayMenu);
    // An item flips its own flag and leaves the others as they are, so clicking here again further
    // down turns the frame statistics off.
    Click(12, 12);
    EXPECT_EQ(g_DebugOverlayFlags, kOverlayPanel | kOverlayMenu | kOverlayFrameStats);
    Click(20, 35);
    EXPECT_EQ(g_DebugOverlayFlags, kOverlayPanel | kOverlayMenu | kOverlayFrameStats | kOverlayAudioVoices);
    Click(12, 12);
    EXPECT_EQ(g_DebugOverlayFlags, kOverlayPanel | kOverlayMenu | kOverlayAudioVoices);
    Click(kWidth - 50, 90);
    // The audio flag survives, so what the menu switched on keeps showing after the panel is
    // closed.
    EXPECT_EQ(g_DebugOverlayFlags, kOverlayAudioVoices) << "CLOSE clears the panel and the menu";
}

TEST_F(DebugOverlayTest, AWrongCellStartsTheGestureAgainAndOffGridClicksAreIgnored) {
    // Progress belongs to the caller, so the matcher can be tried here without frames or queued
    // clicks.
    int32_t progress = 0;
    auto cellCentre = [](const GestureStep& s) {
        return std::pair{s.column * kWidth / 10 + kWidth / 20, s.row * kHeight / 10 + kHeight / 20};
    };
    auto [x0, y0] = cellCentre(kOpeningGesture[0]);
    EXPECT_FALSE(DebugOverlay_MatchGesture(&progress, kOpeningGesture, kOpeningGestureLength, x0, y0));
    EXPECT_EQ(progress, 1);
    // x = 645 lies beyond the 640-pixel window and so in no cell.
    EXPECT_FALSE(DebugOverlay_MatchGesture(&progress, kOpeningGesture, kOpeningGestureLength, kWidth + 5, 10));
    EXPECT_EQ(progress, 1) << "outside the grid: nothing changes";
    // (320, 240) falls in column 5, row 5, which is not the next cell of the gesture, so progress
    // drops to 0.
    EXPECT_FALSE(DebugOverlay_MatchGesture(&progress, kOpeningGesture, kOpeningGestureLength, kWidth / 2, kHeight / 2));
    EXPECT_EQ(progress, 0);
}

TEST_F(DebugOverlayTest, ThePanelShowsItsBandLinesAndMenu) {
    g_DebugOverlayFlags = kOverlayPanel | kOverlayMenu;
    Frame(16000);
    const std::vector<ColourVertex> band = ColourVertices(PrimitiveKind::TriangleStrip);
    ASSERT_EQ(band.size(), 4u);
    EXPECT_EQ(band[0].colour, 0xC0000000u) << "passed on unchanged";
    EXPECT_FLOAT_EQ(band[0].y, 100.0f);
    EXPECT_FLOAT_EQ(band[2].x, static_cast<float>(kWidth));
    const size_t quads = TextVertices().size() / 6;
    const auto glyphs = [](const char* text) {
        size_t n = 0;
        // Spaces give no quad, so they are left out: "FPS : OFF" counts 7 and "AUDIO : OFF" counts
        // 9.
        for (const char* c = text; *c != '\0'; ++c) n += *c != ' ' ? 1 : 0;
        return n;
    };
    // Both items read OFF because neither of their flags is set. The total matches exactly, so an
    // extra or missing line of text would fail the test.
    EXPECT_EQ(quads, glyphs(kOverlayRunnerLine) + glyphs("CLOSE") + glyphs("FPS : OFF") + glyphs("AUDIO : OFF"));
}

}  // namespace
