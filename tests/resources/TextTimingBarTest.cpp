// The text drawers open the "Text" timing bar of the overlay around their
// work; the four-colour drawers open none.
#include "graphics/TimingBars.h"
#include "resources/TextDraw.h"

#include "gtest/gtest.h"

#include <string>

namespace {

// Draws the same text through four functions and counts the bars in the global timing list, to see
// that the two plain drawers add one closed bar each and the two colour drawers add none.
TEST(TextTimingBar, TheTextDrawersOpenTheTextBarAndTheFourColourOnesDoNot) {
    TimingBars_Reset();
    const int32_t before = TimingBars_Used();
    Text_Draw(0, 0, "score", -1, -1);
    Text_DrawTransformed(0, 0, "score", -1, -1, 2, 2, 30);
    // Ends the test if bars are missing, since the loop reads them by index.
    ASSERT_EQ(TimingBars_Used(), before + 2);
    for (int32_t i = before; i < before + 2; ++i) {
        const TimingBar& bar = TimingBars_Get(i);
        EXPECT_EQ(std::string(bar.name), "Text");
        EXPECT_EQ(bar.colour, 0x00FFFF00u);
        EXPECT_GE(bar.end, bar.start) << "closed again";
    }
    EXPECT_EQ(TimingBars_Depth(), 1) << "only the frame's total bar stays open";
    const TextColours colours{{0xFF, 0xFF00, 0xFF0000, 0xFFFFFF}, 1.0};
    Text_DrawColour(0, 0, "score", -1, -1, colours);
    Text_DrawTransformedColour(0, 0, "score", -1, -1, 1, 1, 0, colours);
    EXPECT_EQ(TimingBars_Used(), before + 2);
    TimingBars_Reset();
}

}  // namespace
