// The pooled smoke puff (parked, fading, parking itself) and the city's
// searchlight beam (speed cap, height against the craft, its sweeps back and
// forth, its return ahead of the view, and how it is drawn).
#include "PlayerSideFixture.h"

#include <cmath>

namespace {

using namespace fwl;
using namespace playerside;

// Drives the events of the smoke puff and the searchlight beam by direct calls, one Step call
// standing for one game step, and checks the instance's fields, its slots and the recorded draw
// calls. The puff cycles between parked and fading. The beam's Create event fills the slots that
// its Step event turns into angle sweeps, kept in row 0 of a tween table. The scroll speed, view
// position, craft position and random seed are shared state, which the tests set where the result
// depends on them.
class SmokeTest : public PlayerSideTest {
protected:
    CLiveInstance* Puff(float x, float y) {
        CLiveInstance* puff = Spawn(x, y, object::Humo);
        puff->image_speed = 0.2f;
        return puff;
    }
    void Step(CLiveInstance* puff) { fwl_Object_Humo_Step_0(puff, puff); }
};

TEST_F(SmokeTest, AParkedPuffStaysAsItIs) {
    // A puff counts as parked at x -10000 and anywhere to the left of it, not just at the exact
    // parking place.
    for (float x : {-10000.0f, -12000.0f}) {
        CLiveInstance* puff = Puff(x, -10000);
        // The half alpha would drop further if the fading branch ran, so an unchanged value shows
        // that the step did nothing.
        puff->image_alpha = 0.5f;
        Step(puff);
        EXPECT_EQ(puff->x, x);
        EXPECT_EQ(puff->image_alpha, 0.5f);
        EXPECT_EQ(puff->image_xscale, 1);
    }
}

TEST_F(SmokeTest, ALaunchedPuffFadesGrowsAndDriftsThenParksItself) {
    CLiveInstance* puff = Puff(-10000, -10000);
    puff->SetPosition(500, 300);
    // The Step event does not apply the instance's own speed: x goes from 500 to 506 purely
    // through the scroll, and y stays at 300. Speed and direction are set so that parking has
    // something to clear.
    puff->SetDirection(140);
    puff->SetSpeed(3);
    Step(puff);
    EXPECT_FLOAT_EQ(puff->image_alpha, 0.99f);
    EXPECT_FLOAT_EQ(puff->image_xscale, 1.01f);
    EXPECT_FLOAT_EQ(puff->image_yscale, 1.01f);
    EXPECT_EQ(puff->x, 506) << "the scroll's drift on top of its own motion";
    EXPECT_EQ(puff->y, 300);

    int steps = 1;
    // Parking is recognised by the jump back to x -10000. The limit of 200 ends the loop if the
    // puff never parks.
    while (puff->x > -10000 && steps < 200) {
        Step(puff);
        ++steps;
    }
    // Alpha falls by 0.01 a step from 1, so it reaches zero after about 100 steps. Float rounding
    // can leave a tiny remainder that costs one more step, hence the range of 101 to 102.
    EXPECT_GE(steps, 101) << "about a hundred steps of fading, then one to park";
    EXPECT_LE(steps, 102);
    EXPECT_EQ(puff->x, -10000);
    EXPECT_EQ(puff->y, 300) << "y is kept";
    EXPECT_EQ(puff->hspeed, 0);
    EXPECT_EQ(puff->vspeed, 0);
    // Parking resets alpha and scale, so the next launch of the same pooled puff starts opaque and
    // at normal size.
    EXPECT_EQ(puff->image_alpha, 1);
    EXPECT_EQ(puff->image_xscale, 1);
    EXPECT_EQ(puff->image_yscale, 1);
}

TEST_F(SmokeTest, APuffIsDrawnWithAllItsOwnSettingsParkedOrNot) {
    CLiveInstance* puff = SpawnSized(320, 200, object::Humo, 32, 32, 0, 0);
    // The settings differ from one another, so two swapped draw arguments would show. The
    // fractions 1.5, 1.25 and 0.25 are exact in float, which allows an exact comparison with
    // doubles.
    puff->image_index = 2;
    puff->SetImageXScale(1.5f);
    puff->SetImageYScale(1.25f);
    puff->SetImageAngle(30);
    puff->image_blend = 255;
    puff->image_alpha = 0.25f;
    fwl_Object_Humo_Draw_0(puff, puff);
    const std::vector<StandInCall> draws = g_StandIns.Named("draw_sprite_ext");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].numbers,
              (std::vector<double>{static_cast<double>(puff->sprite_index), 2, 320, 200, 1.5, 1.25, 30, 255, 0.25}));
}

class SearchlightTest : public PlayerSideTest {
protected:
    CLiveInstance* Beam(float x) {
        CLiveInstance* beam = Spawn(x, 0, object::Foco);
        fwl_Object_Foco_Create_0(beam, beam);
        return beam;
    }
    void Step(CLiveInstance* beam) { fwl_Object_Foco_Step_0(beam, beam); }
    // Column 0 counts the sweep's steps, with 0 for idle and -1 for just finished. Column 2 is the
    // start angle, column 3 the change in angle and column 4 the duration in steps.
    static double TweenColumn(CLiveInstance* beam, int column) { return Slot(beam, slot::tweens).At(0, column); }
};

TEST_F(SearchlightTest, CreateStartsAFarBeamAtPlusOrMinusForty) {
    bool sawLeft = false, sawRight = false;
    // The side is random, so a dozen fixed seeds are tried to see both sides in a repeatable way.
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        Random_SetSeed(seed);
        CLiveInstance* beam = Beam(64);
        const double start = Slot(beam, slot::inicio);
        ASSERT_TRUE(start == 40 || start == -40) << start;
        (start > 0 ? sawRight : sawLeft) = true;
        // fin holds the change in angle, not the final angle: a start of 40 with -80 ends at -40.
        EXPECT_EQ(Slot(beam, slot::fin).Real(), start > 0 ? -80 : 80);
        EXPECT_EQ(Slot(beam, slot::angulo).Real(), start);
        EXPECT_EQ(beam->depth, 1000001);
        EXPECT_EQ(Slot(beam, slot::velocidad).Real(), 3);
        EXPECT_EQ(Slot(beam, slot::escala).Real(), 1);
        for (int column = 0; column < 6; ++column) EXPECT_EQ(TweenColumn(beam, column), 0);
    }
    EXPECT_TRUE(sawLeft && sawRight);
}

TEST_F(SearchlightTest, TheBeamsOwnSpeedIsCappedByTheScrollEveryStep) {
    struct Case {
        double scroll;
        double expectedSpeed;
    };
    // The beam moves at the smaller of its own speed of 3 and the scroll. A scroll of 6 leaves 3,
    // while 2.5 brings it down to 2.5 and x to 502.5.
    const Case cases[] = {{6, 3}, {1, 1}, {2.5, 2.5}};
    for (const Case& test : cases) {
        Global(global::Velocidad) = test.scroll;
        CLiveInstance* beam = Beam(500);
        Step(beam);
        EXPECT_EQ(Slot(beam, slot::velocidad).Real(), test.expectedSpeed);
        EXPECT_EQ(beam->x, 500 + test.expectedSpeed);
    }
}

TEST_F(SearchlightTest, TheLayersRiseAndSinkAgainstTheCraft) {
    craft->SetPosition(200, 300);
    CLiveInstance* beam = Beam(500);
    Step(beam);
    // The beam moves against the craft: with the craft at y 300 the far layer lies at -60 + 700 =
    // 640. The near layer, at depth -100, reacts twice as strongly and lies at -120 + 1000 = 880.
    EXPECT_FLOAT_EQ(beam->y, 300 * -0.2f + 700);
    beam->depth = -100;
    Step(beam);
    EXPECT_FLOAT_EQ(beam->y, 300 * -0.4f + 1000);
}

TEST_F(SearchlightTest, ASweepSwingsEightyDegreesThenBackAndForthByTheSameRandomAmount) {
    Random_SetSeed(3);
    CLiveInstance* beam = Beam(500);
    // The random side chosen by Create is overwritten, so the first sweep has known numbers. The
    // seed still fixes the random swing drawn later.
    Slot(beam, slot::inicio) = 40;
    Slot(beam, slot::fin) = -80;
    Slot(beam, slot::angulo) = 40;
    Step(beam);
    // One Step call both starts the sweep and advances it, so the counter already stands at 2 and
    // the angle matches the tween at time 2.
    EXPECT_EQ(TweenColumn(beam, 0), 2);
    EXPECT_EQ(TweenColumn(beam, 1), 12);
    EXPECT_EQ(TweenColumn(beam, 2), 40);
    EXPECT_EQ(TweenColumn(beam, 3), -80);
    EXPECT_EQ(TweenColumn(beam, 4), 400);
    EXPECT_EQ(TweenColumn(beam, 5), 5);
    const double eased = RunScript(fwl_Script_Tween, beam, 11, 2, 40, -80, 400);
    EXPECT_EQ(Slot(beam, slot::angulo).Real(), eased);

    // These 397 steps take the counter from 2 to 399, the last time before the duration of 400.
    for (int step = 2; step < 399; ++step) Step(beam);
    EXPECT_EQ(TweenColumn(beam, 0), 399);
    const double lastAngle = Slot(beam, slot::angulo);
    EXPECT_NEAR(lastAngle, -40, 1) << "it nearly reached the other side";
    Step(beam);
    EXPECT_EQ(TweenColumn(beam, 0), -1) << "finished: no value for the duration itself";
    EXPECT_EQ(Slot(beam, slot::angulo).Real(), lastAngle);
    // Finishing and turning take separate steps: the one before set the counter to -1 and kept the
    // angle, and this one sets it to 0 and chooses the next swing. The sweep itself starts only
    // with the following step.
    Step(beam);
    EXPECT_EQ(TweenColumn(beam, 0), 0);
    EXPECT_EQ(Slot(beam, slot::inicio).Real(), lastAngle) << "the next swing starts where this one stopped";
    const double swing = Slot(beam, slot::fin);
    EXPECT_GE(swing, 60);
    EXPECT_LE(swing, 80);

    Step(beam);
    EXPECT_EQ(TweenColumn(beam, 2), lastAngle);
    EXPECT_EQ(TweenColumn(beam, 3), swing);
    // After the step that started this sweep, 397 steps bring the counter to 399, one finishes and
    // one turns with the sign of the swing reversed. The 400th starts the third sweep, which
    // leaves inicio and fin as the turn set them.
    for (int step = 0; step < 400; ++step) Step(beam);
    EXPECT_EQ(Slot(beam, slot::fin).Real(), -swing) << "then back by the same amount";
    EXPECT_NEAR(Slot(beam, slot::inicio).Real(), lastAngle + swing, 1);
}

TEST_F(SearchlightTest, ABeamFarBehindTheViewComesBackAheadOnALayerOfChance) {
    bool sawFar = false, sawNear = false;
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        Random_SetSeed(seed);
        SetView(5000);
        // The beam first moves by 3 and is then compared with the view: 3997 becomes 4000, exactly
        // 1000 behind 5000, and stays. The other beam reaches 3993 and is sent ahead.
        CLiveInstance* kept = Beam(3997);
        Step(kept);
        EXPECT_EQ(kept->x, 4000) << "not yet a thousand pixels behind";
        CLiveInstance* beam = Beam(3990);
        Step(beam);
        // The new place is 1000 to 3000 pixels past the right edge of the 1080 wide view, so
        // between 7080 and 9080 here.
        EXPECT_GE(beam->x, 5000 + 1080 + 1000);
        EXPECT_LE(beam->x, 5000 + 1080 + 3000);
        const bool far = beam->depth == 1000001;
        ASSERT_TRUE(far || beam->depth == -100) << beam->depth;
        (far ? sawFar : sawNear) = true;
        // The layer decides speed and size together: the far beam returns with speed 2 and scale
        // 1, the near one with speed 0 and scale 2.
        EXPECT_EQ(Slot(beam, slot::velocidad).Real(), far ? 2 : 0);
        EXPECT_EQ(Slot(beam, slot::escala).Real(), far ? 1 : 2);
        const double start = Slot(beam, slot::inicio);
        EXPECT_TRUE(start == 40 || start == -40);
        EXPECT_EQ(TweenColumn(beam, 0), 2) << "the new sweep started in the same step";
        EXPECT_EQ(TweenColumn(beam, 2), start);
        EXPECT_EQ(TweenColumn(beam, 3), start > 0 ? -80 : 80);
    }
    EXPECT_TRUE(sawFar && sawNear);
}

TEST_F(SearchlightTest, TheBeamIsDrawnStretchedAndTwiceAsLargeWhenNear) {
    CLiveInstance* beam = Beam(640);
    beam->image_blend = 16777215;
    Slot(beam, slot::angulo) = 12.5;
    fwl_Object_Foco_Draw_0(beam, beam);
    // Both base factors, 1.25 across and 4 along, are multiplied by escala, so a scale of 2 gives
    // 2.5 and 8. Position and angle do not change with it.
    Slot(beam, slot::escala) = 2;
    fwl_Object_Foco_Draw_0(beam, beam);
    const std::vector<StandInCall> draws = g_StandIns.Named("draw_sprite_ext");
    ASSERT_EQ(draws.size(), 2u);
    const double sprite = beam->sprite_index;
    EXPECT_EQ(draws[0].numbers, (std::vector<double>{sprite, 0, 640, 0, 1.25, 4, 12.5, 16777215, 1}));
    EXPECT_EQ(draws[1].numbers, (std::vector<double>{sprite, 0, 640, 0, 2.5, 8, 12.5, 16777215, 1}));
}

}  // namespace
