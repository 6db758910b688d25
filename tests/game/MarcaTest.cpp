// Direction markers: the heading tag of each of the eight, the parallax, the
// removal once the view has passed them, and that they draw nothing.
#include "EnemyFixture.h"

namespace {

using namespace fwl;

// Makes markers and runs the one Step event they share, checking position and removal. Create
// stores the craft's height as the base, and later steps shift the marker by how far the craft has
// moved from it.
class MarcaTest : public EnemyTest {
protected:
    // The object is M_0 in every case; only the Create event differs, and it is what decides the
    // tag.
    CLiveInstance* Marker(float x, float y, EventUnit create = fwl_Object_M_0_Create_0) {
        return Make(object::M_0, x, y, create);
    }
    void Step(CLiveInstance* marker) { fwl_Object_Marca_Step_0(marker, marker); }
};

TEST_F(MarcaTest, EachMarkerCarriesItsHeadingAsTextAndTheCraftsHeightAsParallaxBase) {
    struct Case {
        EventUnit create;
        const char* tag;
    };
    const Case cases[] = {
        {fwl_Object_M_0_Create_0, "0"},     {fwl_Object_M_45_Create_0, "45"},   {fwl_Object_M_90_Create_0, "90"},
        {fwl_Object_M_135_Create_0, "135"}, {fwl_Object_M_180_Create_0, "180"}, {fwl_Object_M_225_Create_0, "225"},
        {fwl_Object_M_270_Create_0, "270"}, {fwl_Object_M_315_Create_0, "315"},
    };
    for (const Case& test : cases) {
        CLiveInstance* marker = Marker(500, 100, test.create);
        // Text() is meant for text values, so the kind is checked first.
        ASSERT_TRUE(Slot(marker, slot::nombre).IsText());
        EXPECT_STREQ(Slot(marker, slot::nombre).Text(), test.tag);
        EXPECT_EQ(Real(marker, slot::desfaseY), kCraftY) << test.tag;
    }
}

TEST_F(MarcaTest, AMarkerMovesAgainstTheCraftsVerticalMovementByFourTenths) {
    CLiveInstance* marker = Marker(1000, 300);
    struct Move {
        double craftY, markerY;
    };
    // Craft 360 to 370 moves the marker by -0.4 * 10 to 296. Staying at 370 adds nothing, and
    // dropping back 30 to 340 moves it by +12 to 308.
    for (const Move& move : {Move{360, 300}, Move{370, 296}, Move{370, 296}, Move{340, 308}}) {
        MoveCraftTo(move.craftY);
        Step(marker);
        EXPECT_NEAR(marker->y, move.markerY, 1e-4) << "craft at " << move.craftY;
        EXPECT_EQ(marker->x, 1000) << "markers never move sideways";
    }
}

TEST_F(MarcaTest, AMarkerGoesInTheFirstStepTheViewsLeftEdgeIsBeyondItsRightSide) {
    struct Case {
        double viewX;
        bool gone;
    };
    // The right side lies 20 beyond x. A view edge exactly at 1020 still keeps the marker; 1020.5
    // removes it.
    for (const Case& test : {Case{0, false}, Case{1000, false}, Case{1020, false}, Case{1020.5, true}, Case{3000, true}}) {
        ScrollViewTo(test.viewX);
        CLiveInstance* marker = Marker(1000, 300);
        Step(marker);
        EXPECT_EQ(Gone(marker), test.gone) << "view at " << test.viewX;
    }
}

TEST_F(MarcaTest, MarkersAboveOrBelowTheViewStay) {
    for (float y : {-5000.0f, 5000.0f}) {
        CLiveInstance* marker = Marker(500, y);
        Step(marker);
        EXPECT_FALSE(Gone(marker));
    }
}

TEST_F(MarcaTest, AMarkerDrawsNothing) {
    CLiveInstance* marker = Marker(500, 300);
    fwl_Object_Marca_Draw_0(marker, marker);
    // The log is not cleared after creation, so Create must not make any recorded call either.
    EXPECT_TRUE(g_StandIns.calls.empty());
}

TEST_F(MarcaTest, WithoutThePlayerOneCraftAMarkerKeepsItsHeightAndTakesTheBaseWhenACraftAppears) {
    // With -4 in the global, no instance is found.
    Global(global::JugadorId) = -4;
    CLiveInstance* marker = Marker(500, 300);
    Step(marker);
    EXPECT_EQ(marker->y, 300);
    // The first step with a craft only stores the base; movement counts from the next step, where
    // 10 pixels give 300 - 4 = 296.
    Global(global::JugadorId) = craft->id;
    Step(marker);
    EXPECT_EQ(marker->y, 300) << "no jump when the base is taken late";
    EXPECT_EQ(Real(marker, slot::desfaseY), kCraftY);
    MoveCraftTo(kCraftY + 10);
    Step(marker);
    EXPECT_NEAR(marker->y, 296, 1e-4);
    // The steps without a craft must not report an error either.
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

}  // namespace
