// Player 1's craft moving: the forced scrolling, the keyboard, gamepad and
// touch schemes, the speed law and the bobbing on the animation frames.
#include "VoreVevazoFixture.h"

#include <cmath>

namespace {

using namespace fwl;
using namespace craft_test;

// Adds two helpers to the craft fixture: a craft without scrolling, and a reader for the logged
// pushes. The tests set the input state of the fixture (keys, pad, touches), run Step and then
// read the craft's speeds and slots.
class VoreVevazoControlsTest : public VoreVevazoTest {
protected:
    // A craft that does not scroll, so that view and room coordinates stay the same.
    CLiveInstance* StillCraft() {
        CLiveInstance* craft = MakeCraftIn("mar");
        // The step moves view and craft by this slot, so 0 leaves a change of speed as the effect
        // of input alone.
        Slot(craft, slot::velocidad) = 0;
        return craft;
    }
    // The amounts of the motion_add calls of the last step, by direction.
    static std::vector<std::pair<double, double>> Pushes() {
        // The pairs are direction and amount. The reader takes whatever motion_add calls the log
        // holds, so a test that wants a single step's pushes must clear the log before that step.
        std::vector<std::pair<double, double>> pushes;
        for (const StandInCall& call : g_StandIns.Named("motion_add")) pushes.emplace_back(call.numbers[0], call.numbers[1]);
        return pushes;
    }
};

TEST_F(VoreVevazoControlsTest, TheCraftScrollsWithTheViewAliveOrDeadAndWithTheFasterCraft) {
    CLiveInstance* craft = MakeCraftIn("city");
    for (int step = 1; step <= 3; ++step) {
        Step(craft);
        EXPECT_EQ(ViewX(), 6 * step);
        EXPECT_EQ(craft->x, 160 + 6 * step) << "no input: only the scrolling moves it";
    }
    // The craft takes the larger of the two speeds while the view keeps to the craft's own: x goes
    // from 178 to 187, by 9, and the view from 18 to 24, by 6.
    SetSlotOf(Slot(craft, slot::deduRodi), slot::velocidad, 9);
    Step(craft);
    EXPECT_EQ(ViewX(), 24);
    EXPECT_EQ(craft->x, 187) << "the second craft's faster scroll";
    Slot(craft, slot::deduRodi) = -1;  // no instance id: not the craft itself either
    Slot(craft, slot::velocidad) = 7;
    Step(craft);
    EXPECT_EQ(craft->x, 194);
    Slot(craft, slot::velocidad) = 6;
    Slot(craft, slot::vida) = -95;
    Step(craft);
    // The view went 24 + 7 + 6 = 37 over the last two steps.
    EXPECT_EQ(ViewX(), 37);
    EXPECT_NEAR(craft->x, 200, 1e-4) << "a dead craft still travels with the view";
}

// A push of 0.5 loses 0.2 in the same step, which leaves 0.3. Of two opposite keys one is ignored
// and they do not cancel: left beats right and up beats down.
TEST_F(VoreVevazoControlsTest, KeysPushHalfAPixelAndLeftAndUpWin) {
    struct Case {
        std::set<double> keys;
        double hspeed, vspeed;
    };
    // Two pushes of 0.5 at right angles give a speed of sqrt(0.5) = 0.707. The loss of 0.2 is
    // taken from that length, not from each axis, and the remaining 0.507 times sqrt(0.5) puts
    // about 0.359 on each axis.
    const double diagonal = (std::sqrt(0.5) - 0.2) * std::sqrt(0.5);
    const Case cases[] = {
        {{}, 0, 0},
        {{kLeft}, -0.3, 0},
        {{kRight}, 0.3, 0},
        {{kLeft, kRight}, -0.3, 0},
        {{kUp}, 0, -0.3},
        {{kDown}, 0, 0.3},
        {{kUp, kDown}, 0, -0.3},
        {{kLeft, kUp}, -diagonal, -diagonal},
        {{kRight, kDown, kUp}, diagonal, -diagonal},
    };
    for (const Case& c : cases) {
        CLiveInstance* craft = StillCraft();
        heldKeys = c.keys;
        Step(craft);
        EXPECT_NEAR(Var(craft, var::hspeed), c.hspeed, 1e-5) << c.keys.size();
        EXPECT_NEAR(Var(craft, var::vspeed), c.vspeed, 1e-5) << c.keys.size();
        // Retires this case's craft before the next one is made.
        craft->marked = 1;
    }
}

// The cap comes before the loss: 10 is cut to 8 and then becomes 7.8, the same as a start at 8.
// Speeds below 0.2 stop at 0 and do not turn negative.
TEST_F(VoreVevazoControlsTest, TheSpeedLawCapsAtEightAndTakesAFifthEveryStep) {
    struct Case {
        double hspeed, after;
    };
    for (const Case& c : {Case{10, 7.8}, Case{8, 7.8}, Case{3, 2.8}, Case{0.1, 0}, Case{-0.15, 0}, Case{0, 0}}) {
        CLiveInstance* craft = StillCraft();
        SetVar(craft, var::hspeed, c.hspeed);
        Step(craft);
        // Reads the length of the motion, which has no sign, so the start at -0.15 also has to end
        // at 0.
        EXPECT_NEAR(Var(craft, var::speed), c.after, 1e-5) << c.hspeed;
        craft->marked = 1;
    }
}

// With joystick1 at 1 the pad has direction buttons alone; at 2 the stick counts too. A stick
// deflection is used as the push itself, so 1 gives 1 - 0.2 = 0.8 and -0.5 gives 0.3 upwards. The
// analog slot ends at 1 when a direction button steered and at 0 otherwise.
TEST_F(VoreVevazoControlsTest, TheGamepadReplacesTheDirectionKeys) {
    struct Case {
        double joystick;
        std::set<double> buttons;
        double stickH, stickV;
        double hspeed, vspeed, analog;
    };
    const Case cases[] = {
        {1, {kPadUp}, 0, 0, 0, -0.3, 1},
        {1, {kPadDown, kPadLeft}, 0, 0, -(std::sqrt(0.5) - 0.2) * std::sqrt(0.5), (std::sqrt(0.5) - 0.2) * std::sqrt(0.5), 1},
        {1, {kPadLeft, kPadRight}, 0, 0, 0.3, 0, 1},  // right is asked first
        {1, {}, 1, 0, 0, 0, 0},                       // a plain pad: no stick
        {2, {}, 1, 0, 0.8, 0, 0},                     // the stick pushes by its deflection
        {2, {}, 0, -0.5, 0, -0.3, 0},
        {2, {kPadRight}, 0, -1, 0.3, 0, 1},           // a pressed direction wins over the stick
    };
    for (const Case& c : cases) {
        Global(global::joystick1) = c.joystick;
        CLiveInstance* craft = StillCraft();
        // If these keys were read, the row with right pressed and the row with an idle plain pad
        // would show a drift to the upper left.
        heldKeys = {kLeft, kUp};  // the direction keys are not read with a pad
        heldPadButtons = c.buttons;
        padAxes = {{kAxisH, c.stickH}, {kAxisV, c.stickV}};
        Step(craft);
        EXPECT_NEAR(Var(craft, var::hspeed), c.hspeed, 1e-5) << c.joystick << " " << c.stickH;
        EXPECT_NEAR(Var(craft, var::vspeed), c.vspeed, 1e-5) << c.joystick << " " << c.stickV;
        EXPECT_EQ(Slot(craft, slot::analog).Real(), c.analog);
        craft->marked = 1;
    }
}

// Faces 1 and 3 fire, faces 2 and 4 bomb. After the step bombeando is 1 while pulsabombas is
// already back at 0, so the request does not stay pending for a later step.
TEST_F(VoreVevazoControlsTest, PadFaceButtonsFireAndBomb) {
    Global(global::joystick1) = 1;
    for (double button : {kPadFace1, kPadFace3, kPadFace2, kPadFace4}) {
        CLiveInstance* craft = StillCraft();
        heldPadButtons = {button};
        Step(craft);
        const bool fires = button == kPadFace1 || button == kPadFace3;
        EXPECT_EQ(Slot(craft, slot::disparando).Real(), fires ? 1 : 0) << button;
        EXPECT_EQ(Slot(craft, slot::bombeando).Real(), fires ? 0 : 1) << button << ": the bomb request is taken at once";
        EXPECT_EQ(Slot(craft, slot::pulsabombas).Real(), 0);
        craft->marked = 1;
    }
}

// The joystick home is at 120, 630 and the touch 280 pixels to its right. While the touch begins,
// the centre sits under the finger, so the distance and the push are 0. Once the centre is home
// again the finger is too far away, and no push is made at all.
TEST_F(VoreVevazoControlsTest, ATouchFarFromTheJoystickHomeNeverSteers) {
    Global(global::controles) = 1;
    CLiveInstance* craft = StillCraft();
    touches[0] = {400, 630, true};
    for (int step = 0; step < 5; ++step) {
        // Clearing inside the loop makes the counts per step, and leaves just the last step's
        // calls for the key release check at the end.
        g_StandIns.calls.clear();
        Step(craft);
        // The finger stays down but no longer counts as new. The following step still makes its
        // one push of 0; from the third step on there is none.
        touches[0].began = false;
        ASSERT_LE(Pushes().size(), 1u);
        for (const auto& [direction, amount] : Pushes()) EXPECT_EQ(amount, 0) << "step " << step;
        EXPECT_EQ(Pushes().size(), step < 2 ? 1u : 0u) << "centred on the touch while it begins, then home";
    }
    EXPECT_EQ(Var(craft, var::speed), 0);
    EXPECT_EQ(Slot(craft, slot::firstPressX).Real(), 120) << "back home once no touch begins";
    EXPECT_EQ(Slot(craft, slot::firstPressY).Real(), 630);
    EXPECT_EQ(CallsWith("keyboard_key_release", 120).size(), 1u) << "the touch scheme releases F9 every step";
}

// This touch is 130 from the home, within reach, unlike the one at 400. The distance is cut to the
// circle's radius of 75, which gives a push of 75 / 100 = 0.75 in direction 0 and puts the knob at
// 120 + 75 = 195.
TEST_F(VoreVevazoControlsTest, ATouchNearTheHomeSteersAtFullDeflection) {
    Global(global::controles) = 1;
    CLiveInstance* craft = StillCraft();
    touches[0] = {250, 630, true};
    // Two steps are needed before measuring: one with the touch beginning, which centres the
    // joystick on it, and one after that, which brings the centre back to 120.
    Step(craft);
    touches[0].began = false;
    Step(craft);
    EXPECT_EQ(Slot(craft, slot::firstPressX).Real(), 120);
    g_StandIns.calls.clear();
    Step(craft);
    ASSERT_EQ(Pushes().size(), 1u);
    EXPECT_NEAR(Pushes()[0].first, 0, 1e-9);
    EXPECT_NEAR(Pushes()[0].second, 0.75, 1e-9);
    EXPECT_EQ(Slot(craft, slot::distJoy).Real(), 75);
    EXPECT_NEAR(Slot(craft, slot::joyX).Real(), 195, 1e-9) << "the knob is pulled back onto the circle";
    EXPECT_NEAR(Slot(craft, slot::joyY).Real(), 630, 1e-9);
    // These limits lie 200 from the home: 120 - 200 = -80 and 630 + 200 = 830.
    EXPECT_EQ(Slot(craft, slot::limiteJoy1).Real(), -80);
    EXPECT_EQ(Slot(craft, slot::limiteJoy4).Real(), 830);
}

// Unmirrored, the bomb button spans 875..965 and the fire button 1005..1075. A touch at 985 lies
// in neither but presses both, so a finger between them does both jobs. Mirrored, 100 does the
// same between 75 and 115. The buttons need a y above 600.
TEST_F(VoreVevazoControlsTest, TouchButtonsThePauseCornerAndTheGapBetweenTheButtons) {
    struct Case {
        double switchValue, x, y;
        bool fire, bomb, pause;
    };
    const Case cases[] = {
        {0, 1040, 650, true, false, false},
        {0, 900, 650, false, true, false},
        {0, 985, 650, true, true, false},   // between the bomb and the fire button
        {0, 900, 600, false, false, false},  // exactly 600 presses nothing
        {0, 1000, 50, false, false, true},
        {1, 40, 650, true, false, false},
        {1, 150, 650, false, true, false},
        {1, 100, 650, true, true, false},
    };
    for (const Case& c : cases) {
        Global(global::controles) = 1;
        // Must be set before the craft is made, because its Create event chooses the button
        // positions from this value.
        Global(global::switchControles) = c.switchValue;
        CLiveInstance* control = Spawn(0, 0, object::Control);
        Global(global::Kontrol) = control->id;
        CLiveInstance* craft = StillCraft();
        // The touch is held, not beginning: buttons react to a finger that is down, whereas
        // centring the joystick needs a new one.
        touches = {{1, Touch{c.x, c.y, false}}};
        Step(craft);
        EXPECT_EQ(Slot(craft, slot::disparando).Real(), c.fire ? 1 : 0) << c.x << "," << c.y;
        EXPECT_EQ(Slot(craft, slot::bombeando).Real(), c.bomb ? 1 : 0) << c.x << "," << c.y;
        EXPECT_EQ(Slot(control, slot::pausame).Real(), c.pause ? 1 : 0) << c.x << "," << c.y;
        craft->marked = 1;
        control->marked = 1;
    }
}

// With 0 a new touch at 300 centres the joystick, with 1 one at 700. The value 2 mirrors the
// layout like 1, yet a touch at 700 does not centre it, so this check asks for exactly 1.
TEST_F(VoreVevazoControlsTest, ANewTouchCentresTheJoystickOnlyOnItsOwnSide) {
    struct Case {
        double switchValue, x;
        bool centred;
    };
    for (const Case& c : {Case{0, 300, true}, Case{0, 700, false}, Case{1, 700, true}, Case{1, 300, false},
                          Case{2, 700, false}}) {
        Global(global::controles) = 1;
        Global(global::switchControles) = c.switchValue;
        CLiveInstance* craft = StillCraft();
        // Read from the craft because the home depends on the layout: 120 unmirrored, 960
        // mirrored.
        const double homeX = Slot(craft, slot::firstPressX).Real();
        touches = {{2, Touch{c.x, 500, true}}};
        Step(craft);
        EXPECT_EQ(Slot(craft, slot::firstPressX).Real(), c.centred ? c.x : homeX) << c.switchValue << " " << c.x;
        EXPECT_EQ(Slot(craft, slot::firstPressY).Real(), c.centred ? 500 : 630);
        craft->marked = 1;
    }
}

// Health of -95 makes the craft dead. The held left key would give an hspeed of -0.3 and the up
// key a vspeed, so -0.21 and 0 show that neither was read.
TEST_F(VoreVevazoControlsTest, ADeadCraftIgnoresEveryInput) {
    CLiveInstance* craft = MakeCraftIn("mar");
    Slot(craft, slot::vida) = -95;
    heldKeys = {kLeft, kUp, kFire, kBomb};
    Step(craft);
    EXPECT_NEAR(Var(craft, var::hspeed), -0.21, 1e-6) << "only the death drift";
    EXPECT_EQ(Var(craft, var::vspeed), 0);
    // Shots and bombs wait deactivated in their pools, so firing one would show up as an activate
    // call.
    EXPECT_TRUE(g_StandIns.Named("instance_activate_object").empty()) << "no shot, no bomb";
    EXPECT_EQ(Slot(craft, slot::bombeando).Real(), 0);
}

// Frame 5 pushes down and costs 2 health, frame 2 pushes up and gives 2.25, and frame 3 does
// nothing. Health stops at 150: 149 + 2.25 would be 151.25. The frame's fraction is dropped, so
// 5.7 acts as 5, not as 6.
TEST_F(VoreVevazoControlsTest, TheCraftBobsAndItsHealthFollowsTheAnimationFrame) {
    struct Case {
        double frame, health, vspeed, healthAfter;
    };
    const Case cases[] = {
        {5, 145, 0.4, 143}, {2, 145, -0.4, 147.25}, {2, 149, -0.4, 150}, {3, 145, 0, 145}, {5.7, 100, 0.4, 98},
    };
    for (const Case& c : cases) {
        CLiveInstance* craft = StillCraft();
        Slot(craft, slot::frameActual) = c.frame;
        Slot(craft, slot::vida) = c.health;
        Step(craft);
        EXPECT_NEAR(Var(craft, var::vspeed), c.vspeed, 1e-6) << c.frame;
        EXPECT_EQ(Slot(craft, slot::vida).Real(), c.healthAfter) << c.frame;
        craft->marked = 1;
    }
}

}  // namespace
