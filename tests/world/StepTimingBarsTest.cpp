// The step opens the overlay's timing bars around its parts: input, the
// update stages, the drawing and the background scroll, each closed again.
#include "StepTestSupport.h"

#include <string>
#include <vector>

#include "graphics/TimingBars.h"

using namespace steptest;

namespace {

class StepTimingBarsTest : public StepWorldTest {
protected:
    void TearDown() override {
        TimingBars_Reset();
        TimingBars_ClearResetFlag();
        StepWorldTest::TearDown();
    }
};

TEST_F(StepTimingBarsTest, TheStepsPartsAreBarsInOrderAndAllClosed) {
    BuildLists();
    TimingBars_Reset();
    GameStep();
    std::vector<std::string> names;
    for (int32_t i = 0; i < TimingBars_Used(); ++i) names.emplace_back(TimingBars_Get(i).name);
    const std::vector<std::string> expected = {"Total", "IO&Quilo", "Update", "Draw", "Scroll"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(TimingBars_Depth(), 1) << "only Total stays open";
    EXPECT_EQ(TimingBars_Get(2).colour, kTimingBarUpdateColour);
    EXPECT_LE(TimingBars_Get(2).end, TimingBars_Get(3).start) << "the update ends before the drawing starts";
}

}  // namespace
