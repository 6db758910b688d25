// The timing bars of the debug overlay: coloured spans of the frame's time
// (from the frame's reset on), opened and closed by the stages that want to be
// seen. All records are preallocated; a bar costs one timer read at each end.
#pragma once

#include <cstdint>

inline constexpr int32_t kTimingBarCapacity = 1024;
inline constexpr int32_t kTimingBarOpenLimit = 20;
// The strip's full width stands for a fifteenth of a second.
inline constexpr float kTimingBarScale = 66666.664f;
inline constexpr uint32_t kTimingBarTotalColour = 0xFF000080;

struct TimingBar {
    int64_t start = 0;
    int64_t end = 0;
    uint32_t colour = 0;  // 0xAABBGGRR
    const char* name = nullptr;
};

void TimingBars_Reset();
// A 21st nested bar and bars beyond the 1,024th of a frame are ignored.
void TimingBar_Begin(uint32_t colour, const char* name);
void TimingBar_End();
// The bars and their quarter marks across the application surface.
void TimingBars_Draw();

// A bar open for a scope, or until End.
class TimingBarSection {
public:
    TimingBarSection(uint32_t colour, const char* name) { TimingBar_Begin(colour, name); }
    ~TimingBarSection() { End(); }
    void End() {
        if (m_open) TimingBar_End();
        m_open = false;
    }
    TimingBarSection(const TimingBarSection&) = delete;
    TimingBarSection& operator=(const TimingBarSection&) = delete;

private:
    bool m_open = true;
};

// The bars of the frame's step.
inline constexpr uint32_t kTimingBarInputColour = 0xFF00FF00;
inline constexpr uint32_t kTimingBarUpdateColour = 0xFF0000FF;
inline constexpr uint32_t kTimingBarDrawColour = 0xFF00FFFF;
inline constexpr uint32_t kTimingBarScrollColour = 0xFF008080;
// The bar of the text drawers (not of their four-colour forms).
inline constexpr uint32_t kTimingBarTextColour = 0x00FFFF00;

bool TimingBars_ResetThisFrame();
void TimingBars_ClearResetFlag();
int32_t TimingBars_Used();
int32_t TimingBars_Depth();
void TimingBars_SetDepth(int32_t depth);
const TimingBar& TimingBars_Get(int32_t index);
int64_t TimingBars_FrameStart();
// Texture swaps since the frame's reset.
uint32_t TimingBars_FrameTextureSwaps();
// The clock the bars read (the process timer unless a test gives its own).
void TimingBars_SetClock(int64_t (*clock)());
int64_t TimingBars_Now();
