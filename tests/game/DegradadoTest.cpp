// The level gradient: which background each level's gradient draws, and that
// it covers the view wherever the view has scrolled.
#include "GameUnitFixture.h"

#include "common/LevelGradients.h"

namespace {

using namespace fwl;

class GradientTest : public GameUnitTest {};

TEST_F(GradientTest, EachLevelHasItsOwnGradientAndOtherNamesNone) {
    const struct {
        const char* level;
        int32_t background;
    } cases[] = {
        {"city", background::degCity},      {"mar", background::degMar},   {"jungla", background::degJungle},
        {"cavernas", background::degCave}, {"final", background::degFin}, {"", -1},
        {"jungle", -1},                     {"City", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(GradientOfLevel(Value(c.level)), c.background) << c.level;
    EXPECT_EQ(GradientOfLevel(Value(24)), -1);
}

TEST_F(GradientTest, TheGradientCoversTheViewOnEveryFrameHoweverFarItScrolled) {
    CLiveInstance* gradient = Spawn(0, 0, object::degradado);
    fwl_Object_degradado_Create_0(gradient, gradient);
    Slot(gradient, slot::deg) = background::degMar;
    for (const float viewLeft : {0.0f, 6.0f, 11994.0f}) {
        room.views[0].xview = viewLeft;
        room.views[0].yview = 40;
        g_StandIns.calls.clear();
        fwl_Object_degradado_Draw_0(gradient, gradient);  // no step in between: the draw follows the view itself
        const std::vector<StandInCall> draws = g_StandIns.Named("draw_background_ext");
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].numbers,
                  (std::vector<double>{background::degMar, viewLeft - 10, 40, 110, 1, 0, c_white, 1}));
    }
}

}  // namespace
