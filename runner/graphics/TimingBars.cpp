/*
 * Records nested spans of a frame's time and draws them as a strip across the application surface.
 * All state sits in one static record: bars in order of opening, plus a stack of indices to those
 * still open, so each end closes the innermost. The first bar begun while the reset flag is clear
 * restarts the recording, so the flag has to be cleared once per frame for the bars to start
 * afresh. Drawing only reads the records.
 */
#include "graphics/TimingBars.h"

#include <array>

#include "core/HookCensus.h"
#include "core/Timer.h"
#include "graphics/DebugOverlay.h"
#include "graphics/Textures.h"
#include "graphics/VertexBatch.h"

namespace {

struct BarState {
    std::array<TimingBar, kTimingBarCapacity> bars{};
    std::array<int32_t, kTimingBarOpenLimit> open{};
    int32_t depth = 0;
    int32_t ignoredOpen = 0;  // begun but not recorded, still to be ended
    int32_t used = 0;
    int64_t frameStart = 0;
    bool resetThisFrame = false;
    uint32_t swapsAtReset = 0;
};

BarState g_Bars;
int64_t (*g_Clock)() = nullptr;
HOOK_CENSUS_TABLE(g_Clock, "graphics.TimingBarsClock", clock);

struct LineVertex {
    float x, y, z;
    uint32_t colour;
};

constexpr float kBarTop = 10.0f;
constexpr float kBarBottom = 20.0f;
constexpr float kMarkTop = 8.0f;
constexpr float kBarDepth = 0.5f;
constexpr float kMarkDepth = 0.4f;
constexpr uint32_t kWhite = 0xFFFFFFFF;

}  // namespace

int64_t TimingBars_Now() { return g_Clock != nullptr ? g_Clock() : Timer_GetMicroseconds(); }

void TimingBars_SetClock(int64_t (*clock)()) { g_Clock = clock; }

void TimingBars_Reset() {
    g_Bars.depth = 0;
    g_Bars.ignoredOpen = 0;
    // Set before the total bar is begun below: TimingBar_Begin calls back into this function while
    // the flag is false, and would recurse without end.
    g_Bars.resetThisFrame = true;
    g_Bars.frameStart = TimingBars_Now();
    g_Bars.used = 0;
    g_Bars.swapsAtReset = Texture_SwapCount();
    DrawCallCount_Reset();
    TimingBar_Begin(kTimingBarTotalColour, "Total");
}

void TimingBar_Begin(uint32_t colour, const char* name) {
    if (!g_Bars.resetThisFrame) {
        TimingBars_Reset();
    }
    // The open stack holds 20 bars. A deeper bar, or one past the last record,
    // is not recorded; its end is then matched to it, so the bar it is nested
    // in is not closed early.
    if (g_Bars.used >= kTimingBarCapacity || g_Bars.depth >= kTimingBarOpenLimit) {
        ++g_Bars.ignoredOpen;
        return;
    }
    TimingBar& bar = g_Bars.bars[static_cast<size_t>(g_Bars.used)];
    bar.start = TimingBars_Now();
    bar.end = bar.start;
    bar.colour = colour;
    // Only the pointer is kept, so the string must outlive the record; a literal does.
    bar.name = name;
    g_Bars.open[static_cast<size_t>(g_Bars.depth++)] = g_Bars.used++;
}

void TimingBar_End() {
    // Ignored bars are always the innermost: once one is ignored, neither depth nor the record
    // count falls until its end has come.
    if (g_Bars.ignoredOpen > 0) {
        --g_Bars.ignoredOpen;
        return;
    }
    if (g_Bars.depth <= 0) return;
    g_Bars.bars[static_cast<size_t>(g_Bars.open[static_cast<size_t>(--g_Bars.depth)])].end = TimingBars_Now();
}

bool TimingBars_ResetThisFrame() { return g_Bars.resetThisFrame; }
void TimingBars_ClearResetFlag() { g_Bars.resetThisFrame = false; }
int32_t TimingBars_Used() { return g_Bars.used; }
int32_t TimingBars_Depth() { return g_Bars.depth; }
void TimingBars_SetDepth(int32_t depth) {
    g_Bars.depth = depth;
    // Ends still owed by ignored bars are dropped too, so the next end closes the bar at the new
    // depth.
    g_Bars.ignoredOpen = 0;
}
const TimingBar& TimingBars_Get(int32_t index) { return g_Bars.bars[static_cast<size_t>(index)]; }
int64_t TimingBars_FrameStart() { return g_Bars.frameStart; }
uint32_t TimingBars_FrameTextureSwaps() { return Texture_SwapCount() - g_Bars.swapsAtReset; }

void TimingBars_Draw() {
    if (DebugOverlay_DebuggerHoldsGame()) return;
    int32_t surfaceWidth = 0, surfaceHeight = 0;
    DebugOverlay_SurfaceSize(&surfaceWidth, &surfaceHeight);
    const auto w = static_cast<float>(surfaceWidth);
    for (int32_t i = 0; i < g_Bars.used; ++i) {
        const TimingBar& bar = g_Bars.bars[static_cast<size_t>(i)];
        // Subtracted as integers first, since a float would lose microseconds of a large clock
        // value. On a surface 640 wide, a bar starting 16,667 microseconds into the frame begins
        // at about x = 160. A bar not yet ended has no width.
        const float left = static_cast<float>(bar.start - g_Bars.frameStart) / kTimingBarScale * w;
        const float right = static_cast<float>(bar.end - g_Bars.frameStart) / kTimingBarScale * w;
        DebugOverlay_FillQuad(left, kBarTop, right, kBarBottom, kBarDepth, DebugOverlay_DeviceColour(bar.colour));
    }
    // Ten vertices of 16 bytes: five lines, one at each quarter including both ends, about a
    // sixtieth of a second apart.
    auto* marks = static_cast<LineVertex*>(ReserveVertices(PrimitiveKind::LineList, nullptr, 16, 10));
    if (marks == nullptr) return;
    const int32_t quarter = surfaceWidth / 4;
    for (int32_t k = 0; k <= 4; ++k) {
        const auto x = static_cast<float>(k * quarter);
        marks[2 * k] = {x, kMarkTop, kMarkDepth, kWhite};
        marks[2 * k + 1] = {x, kBarBottom, kMarkDepth, kWhite};
    }
}
