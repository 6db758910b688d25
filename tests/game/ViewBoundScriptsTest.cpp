// The scripts that relate an instance to view 0: visibility, leaving on the
// left, keeping a craft on screen, the soft bounce, parking off-screen
// instances, and the vertical parallax against the player-1 craft.
#include "GameUnitFixture.h"

namespace {

using namespace fwl;

// Adds nothing to the shared fixture; the separate name groups these tests into a suite of their
// own.
class ViewBoundScriptsTest : public GameUnitTest {};

// The limits come from the view size plus one sprite size on each side: 0 - 40 = -40 and 1080 + 40
// = 1120 across, 0 - 20 = -20 and 720 + 20 = 740 down. Values exactly on a limit are inside. The
// last three rows move the view to 1000, which shifts the x range to 960..2120 and shows that the
// region follows the view.
TEST_F(ViewBoundScriptsTest, EnPantalla360CountsTheEnlargedViewsEdgesAsInside) {
    struct Case {
        float viewX, x, y;
        double inside;
    };
    // A 40 x 20 sprite: the region is x -40..1120, y -20..740 with the view at 0.
    const Case cases[] = {
        {0, 500, 300, 1},   {0, -40, 300, 1},   {0, -40.5f, 300, 0}, {0, 1120, 300, 1}, {0, 1121, 300, 0},
        {0, 500, -20, 1},   {0, 500, -21, 0},   {0, 500, 740, 1},    {0, 500, 741, 0},  {1000, 959, 300, 0},
        {1000, 960, 300, 1}, {1000, 2120, 300, 1},
    };
    for (const Case& test : cases) {
        room.views[0].xview = test.viewX;
        CLiveInstance* instance = SpawnWithSprite(test.x, test.y, 40, 20);
        EXPECT_EQ(RunScript(fwl_Script_EnPantalla360, instance).Real(), test.inside)
            << "view " << test.viewX << " at " << test.x << ", " << test.y;
    }
}

TEST_F(ViewBoundScriptsTest, MuereFueraPantallaXDestroysOnlyPastTheLeftEdge) {
    // With a 40 wide sprite the limit is 500 - 40 = 460, so 460 survives and 459 goes. The third
    // instance lies far beyond the right edge at 1580 and must survive too, since the script looks
    // at the left side alone.
    room.views[0].xview = 500;
    CLiveInstance* atEdge = SpawnWithSprite(460, 300, 40, 20);
    CLiveInstance* pastEdge = SpawnWithSprite(459, 300, 40, 20);
    CLiveInstance* farRight = SpawnWithSprite(5000, 300, 40, 20);
    for (CLiveInstance* instance : {atEdge, pastEdge, farRight}) RunScript(fwl_Script_MuereFueraPantallaX, instance);
    EXPECT_FALSE(atEdge->marked);
    EXPECT_TRUE(pastEdge->marked);
    EXPECT_FALSE(farRight->marked);
}

// With the origin at 50, 25 the craft may stand at x 50..1030 and y 25..695, which keeps the whole
// sprite in view. A craft beyond a limit is set onto it and given a speed of 0.3 back inwards on
// that axis: 1060 becomes 1030 with hspeed -0.3. The other axis stays as it was.
TEST_F(ViewBoundScriptsTest, MantenerEnPantallaPutsACraftBackOnEveryEdgeItCrossed) {
    struct Case {
        float x, y;
        float expectedX, expectedY, hspeed, vspeed;
    };
    // A 100 x 50 sprite with its origin in the middle, the view 1080 x 720 at 0.
    const Case cases[] = {
        {500, 300, 500, 300, 0, 0},
        {10, 10, 50, 25, 0.3f, 0.3f},          // past the left and the top edge: both corrected
        {1060, 710, 1030, 695, -0.3f, -0.3f},  // past the right and the bottom edge
        {10, 300, 50, 300, 0.3f, 0},
        {500, 700, 500, 695, 0, -0.3f},
    };
    for (const Case& test : cases) {
        CLiveInstance* craft = SpawnWithSprite(test.x, test.y, 100, 50, 50, 25);
        RunScript(fwl_Script_MantenerEnPantalla, craft);
        EXPECT_FLOAT_EQ(craft->x, test.expectedX) << test.x << ", " << test.y;
        EXPECT_FLOAT_EQ(craft->y, test.expectedY) << test.x << ", " << test.y;
        EXPECT_NEAR(craft->hspeed, test.hspeed, 1e-6) << test.x << ", " << test.y;
        EXPECT_NEAR(craft->vspeed, test.vspeed, 1e-6) << test.x << ", " << test.y;
    }
}

// Outside the band one call adds 0.1 towards the inside and then limits the result to 2: at y 20,
// 1.95 becomes 2.05 and is cut to 2, and 2.5 is cut as well. Inside the band, at y 300, the speed
// 1.5 is left alone.
TEST_F(ViewBoundScriptsTest, RebotaAlturaTurnsTheVerticalSpeedBackUpToTwo) {
    struct Case {
        float y, vspeed, expected;
    };
    // A sprite 50 high: the band is 50..670.
    const Case cases[] = {
        {20, 0, 0.1f}, {20, 1.95f, 2}, {20, 2.5f, 2}, {700, 0, -0.1f}, {700, -1.95f, -2}, {300, 1.5f, 1.5f},
    };
    for (const Case& test : cases) {
        CLiveInstance* instance = SpawnWithSprite(100, test.y, 40, 50);
        instance->SetVSpeed(test.vspeed);
        RunScript(fwl_Script_RebotaAltura, instance);
        EXPECT_NEAR(instance->vspeed, test.expected, 1e-6) << test.y << " " << test.vspeed;
    }
}

// Here the limits themselves count as outside, the opposite of EnPantalla360: -40 is parked and
// -39 is not.
TEST_F(ViewBoundScriptsTest, DesactivaFueraPantallaParksInstancesOnOrPastTheEdges) {
    struct Case {
        float x, y;
        bool parked;
    };
    const Case cases[] = {
        {500, 300, false}, {-40, 300, true}, {-39, 300, false}, {1120, 300, true}, {500, 740, true},
        {-10000, 300, false},  // already parked
    };
    for (const Case& test : cases) {
        // The call log outlives a case, so it is emptied first; otherwise the count of
        // deactivations would include earlier rows.
        g_StandIns.calls.clear();
        CLiveInstance* instance = SpawnWithSprite(test.x, test.y, 40, 20);
        RunScript(fwl_Script_DesactivaFueraPantalla, instance);
        const std::vector<StandInCall> deactivations = g_StandIns.Named("instance_deactivate_object");
        if (test.parked) {
            EXPECT_EQ(instance->x, -10000) << test.x << ", " << test.y;
            ASSERT_EQ(deactivations.size(), 1u) << test.x << ", " << test.y;
            EXPECT_EQ(deactivations[0].numbers[0], instance->id);
        } else {
            // For the row that starts at -10000 this holds as well; what shows that it is not
            // parked a second time is the absence of a deactivate call.
            EXPECT_EQ(instance->x, test.x);
            EXPECT_TRUE(deactivations.empty()) << test.x << ", " << test.y;
        }
    }
}

// The layer remembers the craft's last y in its slot. The craft's 300.7 is cut to 300, the
// difference to 290 is 10, and 500 - 10 * 0.4 = 496. Without the cut the result would be 495.72.
TEST_F(ViewBoundScriptsTest, DesfaseYMovesByFourTenthsOfTheCraftsMovementTheOtherWay) {
    CLiveInstance* craft = Spawn(100, 300.7f);
    Global(global::JugadorId) = craft->id;
    CLiveInstance* layer = Spawn(0, 500);
    Slot(layer, slot::desfaseY) = 290;
    RunScript(fwl_Script_DesfaseY, layer);
    EXPECT_FLOAT_EQ(layer->y, 496) << "the craft went 10 pixels down (its y truncated)";
    // The new height has to be stored back, or the second run would move the layer by another 4.
    EXPECT_EQ(Slot(layer, slot::desfaseY).Real(), 300);
    RunScript(fwl_Script_DesfaseY, layer);
    EXPECT_FLOAT_EQ(layer->y, 496) << "no movement, no parallax";
}

// The slot is first left as Spawn made it and then holds a text. The errors are read after both
// runs, and the expected message names the multiplying assignment.
TEST_F(ViewBoundScriptsTest, DesfaseYWithoutANumberReportsTheOperatorsError) {
    CLiveInstance* craft = Spawn(100, 300);
    Global(global::JugadorId) = craft->id;
    CLiveInstance* layer = Spawn(0, 500);
    RunScript(fwl_Script_DesfaseY, layer);
    Slot(layer, slot::desfaseY) = "text";
    RunScript(fwl_Script_DesfaseY, layer);
    EXPECT_NE(errors.Text().find("invalid type for *="), std::string::npos) << errors.Text();
}

}  // namespace
