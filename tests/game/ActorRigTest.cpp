// The actor rig: the state IniciaActor leaves, and UpdateActor's frame,
// tween and rotation steps, step by step; DrawActor's debugging overlay.
#include "GameUnitFixture.h"

#include <cmath>

namespace {

using namespace fwl;

// Each test spawns an actor, lets the IniciaActor script prepare it, writes a few of its slot
// tables and then runs UpdateActor or DrawActor on it. What a script did is read back from the
// same slots, from the instance's own fields, or from the recorded drawing calls. Order matters:
// the frame holds and parts go in before IniciaActor runs, tweens after it. Expected values are
// worked out by hand from a linear tween, so that each update's result is a simple sum.
constexpr int kLinearPlusOne = 31;  // kind 30: any kind outside 0..29 is linear

// Columns of a row in the parts table (slot::capa), as the tests use them: 0 and 1 hold the offset
// the owner gives, 2 and 3 that offset rotated, 4 and 5 the rotated offset plus the instance's
// position, 6 the radius that the debugging overlay draws.
class ActorRigTest : public GameUnitTest {
protected:
    // An actor at (x, y) with its frame holds and parts, set up as an owner's
    // Create event does it.
    CLiveInstance* Actor(std::initializer_list<double> holds, std::vector<std::array<double, 7>> parts = {},
                         float x = 200, float y = 300) {
        CLiveInstance* actor = Spawn(x, y);
        Slot(actor, slot::animacion).SetRow(0, holds);
        for (size_t k = 0; k < parts.size(); ++k) {
            for (int column = 0; column < 7; ++column) {
                Slot(actor, slot::capa).Element(static_cast<int32_t>(k), column) = parts[k][static_cast<size_t>(column)];
            }
        }
        // Runs after the tables are filled, so a script that cleared them would fail the tests
        // that read them back.
        RunScript(fwl_Script_IniciaActor, actor);
        return actor;
    }
    void Update(CLiveInstance* actor) { RunScript(fwl_Script_UpdateActor, actor); }
    static double Part(CLiveInstance* actor, int row, int column) { return Slot(actor, slot::capa).At(row, column); }
    // The state is also the step counter: 1 when started, one more after each update that stores a
    // value, -1 once finished, 0 when idle.
    static double TweenState(CLiveInstance* actor, int row) { return Slot(actor, slot::tweens).At(row, 0); }
    // Overwrites a whole row, so a test that wants an odd value in one column must set it after
    // this call. The kind is passed with one added, and the duration counts updates.
    static void StartTween(CLiveInstance* actor, int row, double kindPlusOne, double start, double change,
                           double duration, double target) {
        Slot(actor, slot::tweens).SetRow(row, {1, kindPlusOne, start, change, duration, target});
    }
};

TEST_F(ActorRigTest, IniciaActorResetsTheRigAndLeavesTheOwnersTables) {
    CLiveInstance* actor = Actor({3, 3}, {{{-64, 1, 0, 0, 0, 0, 5}}});
    EXPECT_EQ(Slot(actor, slot::angulo).Real(), 0);
    // The previous angle starts at 1 while the angle is 0. The two differ, so the first update
    // counts as a turn and places the parts even though nothing has rotated.
    EXPECT_EQ(Slot(actor, slot::anguloAnterior).Real(), 1);
    EXPECT_EQ(Slot(actor, slot::anguloDeg).Real(), 0);
    for (int channel : {slot::colR, slot::colG, slot::colB}) EXPECT_EQ(Slot(actor, channel).Real(), 255);
    EXPECT_EQ(Slot(actor, slot::color).Real(), 16777215);
    // 6579455 is 100 * 65536 + 100 * 256 + 255: red 255, green and blue 100, with red in the low
    // byte.
    EXPECT_EQ(Slot(actor, slot::color_tocado).Real(), 6579455);
    EXPECT_EQ(Slot(actor, slot::contaFrame).Real(), 0);
    EXPECT_EQ(Slot(actor, slot::frameActual).Real(), 0);
    EXPECT_EQ(Slot(actor, slot::tocado).Real(), 0);
    const Unit me(actor, actor);
    EXPECT_EQ(me.Call(fn::array_height_2d, me[slot::tweens]).Real(), 1);
    EXPECT_EQ(me.Call(fn::array_length_1d, me[slot::tweens]).Real(), 6);
    EXPECT_EQ(me.Call(fn::array_length_1d, me[slot::animacion]).Real(), 2);
    EXPECT_EQ(Part(actor, 0, 0), -64);
    EXPECT_EQ(Part(actor, 0, 6), 5);
}

TEST_F(ActorRigTest, FramesAreHeldForTheirHoldPlusOneUpdates) {
    struct Case {
        std::initializer_list<double> holds;
        std::vector<double> frames;  // frameActual after each update
    };
    // With a hold of 3, frame 0 is still showing after three updates and the fourth moves on;
    // frame 1 then lasts for updates 4 to 7. A hold of 0 moves on at every update, and a single
    // frame wraps round to itself.
    const Case cases[] = {
        {{3, 3}, {0, 0, 0, 1, 1, 1, 1, 0}},
        {{0, 2, 1}, {1, 1, 1, 2, 2, 0, 1}},
        {{0}, {0, 0, 0}},
    };
    for (const Case& test : cases) {
        CLiveInstance* actor = Actor(test.holds);
        for (size_t step = 0; step < test.frames.size(); ++step) {
            Update(actor);
            EXPECT_EQ(Slot(actor, slot::frameActual).Real(), test.frames[step]) << "update " << step + 1;
        }
    }
}

TEST_F(ActorRigTest, ATweenStoresOneValuePerStepUntilItsDurationAndThenFinishes) {
    CLiveInstance* actor = Actor({0});
    StartTween(actor, 0, kLinearPlusOne, 100, 50, 5, 1);
    struct Step {
        double state, x;
    };
    // The counter rises before the value is computed, so the first update stores 100 + 50 * 2 / 5
    // = 120, not the start value. When the counter reaches the duration the tween ends without
    // storing: x stays at 140 and never becomes 150.
    const Step steps[] = {{2, 120}, {3, 130}, {4, 140}, {-1, 140}, {-1, 140}};
    for (const Step& step : steps) {
        Update(actor);
        EXPECT_EQ(TweenState(actor, 0), step.state);
        EXPECT_FLOAT_EQ(actor->x, static_cast<float>(step.x));
    }
}

TEST_F(ActorRigTest, EachTargetReceivesTheEasedValue) {
    struct Case {
        double target;
        std::function<double(CLiveInstance*)> read;
    };
    // Linear from 10 by 20 over 10 steps: the first update stores 14.
    const Case cases[] = {
        {1, [](CLiveInstance* a) { return a->x; }},
        {2, [](CLiveInstance* a) { return a->y; }},
        {3, [](CLiveInstance* a) { return a->hspeed; }},
        {4, [](CLiveInstance* a) { return a->vspeed; }},
        {5, [](CLiveInstance* a) { return Slot(a, slot::angulo).Real() * 180 / M_PI; }},
        {6, [](CLiveInstance* a) { return a->direction; }},
        {7, [](CLiveInstance* a) { return a->image_xscale; }},
        {8, [](CLiveInstance* a) { return a->image_yscale; }},
        {9, [](CLiveInstance* a) { return a->image_alpha * 100; }},
        {10, [](CLiveInstance* a) { return Slot(a, slot::colR).Real(); }},
        {11, [](CLiveInstance* a) { return Slot(a, slot::colG).Real(); }},
        {12, [](CLiveInstance* a) { return Slot(a, slot::colB).Real(); }},
    };
    // A fresh actor for each target keeps one tween's result out of the next reading.
    for (const Case& test : cases) {
        CLiveInstance* actor = Actor({0});
        const bool alpha = test.target == 9;
        // Alpha runs on a scale of 0 to 1, so its tween is a hundredth of the others: 0.1 + 0.2 *
        // 2 / 10 = 0.14, which the reader multiplies by 100 to reach the shared 14.
        StartTween(actor, 0, kLinearPlusOne, alpha ? 0.1 : 10, alpha ? 0.2 : 20, 10, test.target);
        Update(actor);
        EXPECT_NEAR(test.read(actor), 14, 1e-4) << "target " << test.target;
    }
}

TEST_F(ActorRigTest, AColourTweenRepacksTheTint) {
    CLiveInstance* actor = Actor({0});
    StartTween(actor, 0, kLinearPlusOne, 0, 100, 10, 11);
    Update(actor);
    // Green is 0 + 100 * 2 / 10 = 20; red and blue keep the 255 that IniciaActor gave them.
    EXPECT_EQ(Slot(actor, slot::color).Real(), MakeColourRgb(255, 20, 255));
}

TEST_F(ActorRigTest, AnAngleTweenRunsInDegreesAndTurnsThePartsInTheSameStep) {
    CLiveInstance* actor = Actor({0}, {{{-64, 1, 0, 0, 0, 0, 0}}});
    // Uses up the turn that the first update makes anyway, so the rotation checked below can come
    // only from the tween.
    Update(actor);
    StartTween(actor, 0, kLinearPlusOne, 40, -80, 10, 5);
    Update(actor);
    // The tween's first stored value: 40 - 80 * 2 / 10 = 24 degrees.
    const double degrees = 40 - 80 * 0.2;
    EXPECT_NEAR(Slot(actor, slot::angulo).Real(), degrees * M_PI / 180, 1e-6);  // degtorad's own precision
    EXPECT_NEAR(Slot(actor, slot::anguloDeg).Real(), degrees, 1e-4);
    const double radians = degrees * M_PI / 180;
    EXPECT_NEAR(Part(actor, 0, 2), -64 * std::cos(radians) + 1 * std::sin(radians), 1e-5);
    EXPECT_NEAR(Part(actor, 0, 3), 1 * std::cos(radians) + 64 * std::sin(radians), 1e-5);
}

// All three rows aim at x with different starts, so a store by any of them would move the actor
// from 200. Row 0 has a duration of 2, which the counter reaches on the first update, so it
// finishes before storing anything.
TEST_F(ActorRigTest, ShortFinishedAndIdleTweensStoreNothing) {
    CLiveInstance* actor = Actor({0});
    StartTween(actor, 0, kLinearPlusOne, 500, 50, 2, 1);
    Slot(actor, slot::tweens).SetRow(1, {-1, kLinearPlusOne, 600, 50, 10, 1});
    Slot(actor, slot::tweens).SetRow(2, {0, kLinearPlusOne, 700, 50, 10, 1});
    for (int step = 0; step < 3; ++step) Update(actor);
    EXPECT_EQ(actor->x, 200);
    EXPECT_EQ(TweenState(actor, 0), -1);
    EXPECT_EQ(TweenState(actor, 1), -1);
    EXPECT_EQ(TweenState(actor, 2), 0);
}

TEST_F(ActorRigTest, ATweenWithoutANumericDurationFinishesAtOnce) {
    CLiveInstance* actor = Actor({0});
    StartTween(actor, 0, kLinearPlusOne, 500, 50, 10, 1);
    // Column 4 is the duration. The text must end the tween without an error being reported.
    Slot(actor, slot::tweens).Element(0, 4) = "ten";
    Update(actor);
    EXPECT_EQ(TweenState(actor, 0), -1);
    EXPECT_EQ(actor->x, 200) << "nothing is stored";
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

TEST_F(ActorRigTest, PartsAreRotatedWhenTheAngleChangesAndFollowTheInstanceEveryStep) {
    CLiveInstance* actor = Actor({0}, {{{-64, 1, 0, 0, 0, 0, 0}}, {{-66, -9, 0, 0, 0, 0, 0}}});
    struct Step {
        double angle;     // angulo before the update (radians)
        float x, y;       // the instance's position before the update
        double rotated[2][2];
    };
    // The offset (x, y) turns to (x cos + y sin, y cos - x sin), with y pointing down. At a
    // quarter turn (-64, 1) becomes (1, 64), which at position (210, 290) puts the part at (211,
    // 354).
    const Step steps[] = {
        {0, 200, 300, {{-64, 1}, {-66, -9}}},       // the first update places the parts at angle 0
        {0, 210, 290, {{-64, 1}, {-66, -9}}},       // no turn: only the room positions move
        {M_PI / 2, 210, 290, {{1, 64}, {-9, 66}}},  // a quarter turn counter-clockwise
        {M_PI, 220, 280, {{64, -1}, {66, 9}}},
    };
    for (const Step& step : steps) {
        Slot(actor, slot::angulo) = step.angle;
        actor->SetPosition(step.x, step.y);
        Update(actor);
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(Part(actor, k, 2), step.rotated[k][0], 1e-5) << step.angle << " part " << k;
            EXPECT_NEAR(Part(actor, k, 3), step.rotated[k][1], 1e-5) << step.angle << " part " << k;
            EXPECT_NEAR(Part(actor, k, 4), step.rotated[k][0] + step.x, 1e-4);
            EXPECT_NEAR(Part(actor, k, 5), step.rotated[k][1] + step.y, 1e-4);
        }
        EXPECT_NEAR(Slot(actor, slot::anguloDeg).Real(), step.angle * 180 / M_PI, 1e-4);
    }
}

TEST_F(ActorRigTest, AnUnchangedAngleKeepsTheRotatedOffsets) {
    CLiveInstance* actor = Actor({0}, {{{-64, 1, 0, 0, 0, 0, 0}}});
    Update(actor);
    // The angle is still 0, so rotating again would copy this 1000 into column 2; finding -64
    // there shows that the rotation was skipped.
    Slot(actor, slot::capa).Element(0, 0) = 1000;  // not looked at until the angle changes
    Update(actor);
    EXPECT_EQ(Part(actor, 0, 2), -64);
}

TEST_F(ActorRigTest, TheDebugOverlayDrawsOnlyInDebugMode) {
    CLiveInstance* actor = Actor({0}, {{{-64, 1, 0, 0, 0, 0, 8}}, {{-66, -9, 0, 0, 0, 0, 0}}});
    Update(actor);
    Global(global::DibujaDebug) = 0;
    RunScript(fwl_Script_DrawActor, actor);
    // Also shows that the update before it recorded no calls, so the counts below belong to the
    // second DrawActor alone.
    EXPECT_TRUE(g_StandIns.calls.empty());

    Global(global::DibujaDebug) = 1;
    RunScript(fwl_Script_DrawActor, actor);
    const std::vector<StandInCall> circles = g_StandIns.Named("draw_circle");
    ASSERT_EQ(circles.size(), 1u) << "only parts with a radius";
    // The first part's room position, 200 - 64 = 136 and 300 + 1 = 301, then its radius 8. The
    // second part has radius 0 and gets no circle.
    EXPECT_EQ(circles[0].numbers, (std::vector<double>{136, 301, 8, 0}));
    const std::vector<StandInCall> texts = g_StandIns.Named("draw_text");
    ASSERT_EQ(texts.size(), 12u);
    EXPECT_EQ(texts[0].texts[2].substr(0, 3), "X: ");
    // The twelve texts are two passes of six, so text 6 is the white copy of text 0.
    EXPECT_EQ(texts[6].numbers[0], texts[0].numbers[0] - 1) << "the white pass is one pixel up and left";
    EXPECT_EQ(g_StandIns.Named("draw_rectangle").size(), 2u);
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

}  // namespace
