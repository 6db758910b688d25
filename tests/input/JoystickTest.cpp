// The joystick built-ins over a scripted joystick source.
#include "InputTestSupport.h"
#include "input/Joysticks.h"

namespace {

// Feeds made-up presence, caps and positions to the joystick built-ins and checks what they
// return. The fixture installs the source in SetUp; tests then edit its arrays directly, and a
// later Call sees the new contents, so one test can change the stick halfway. The built-ins number
// joysticks from 1 and the source from 0, so argument 2 reads slot 1. The direction function is
// also tested alone, on raw axis values.
class ScriptedJoysticks final : public IJoystickSource {
public:
    bool Caps(int32_t index, JoystickCaps* out) override {
        if (!present[index]) return false;
        *out = caps[index];
        return true;
    }
    bool Position(int32_t index, JoystickPosition* out) override {
        if (!present[index]) return false;
        *out = positions[index];
        return true;
    }
    // Both slots start absent, so a test that sets nothing sees no joystick.
    bool present[2] = {};
    JoystickCaps caps[2];
    JoystickPosition positions[2];
};

class JoystickTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        Joysticks_SetSource(&joysticks);
    }
    void TearDown() override {
        // The source is a member of the fixture, so its pointer is withdrawn before that member is
        // destroyed.
        Joysticks_SetSource(nullptr);
        InputTest::TearDown();
    }
    ScriptedJoysticks joysticks;
    RegisteredFamilies families{&RegisterInputInteractionFunctions};
};

TEST_F(JoystickTest, AnAbsentJoystickGivesTheNeutralResults) {
    EXPECT_EQ(Call("joystick_exists", {1}), 0);
    EXPECT_EQ(Call("joystick_direction", {1}), 101);
    EXPECT_EQ(Call("joystick_pov", {1}), -1);
    EXPECT_EQ(Call("joystick_xpos", {1}), 0);
    EXPECT_EQ(Call("joystick_has_pov", {1}), 0);
    Call("joystick_name", {1});
    ASSERT_EQ(result.Kind(), KIND_STRING);
    EXPECT_STREQ(result.str, "");
}

TEST_F(JoystickTest, DirectionAxesButtonsAndHat) {
    joysticks.present[1] = true;
    joysticks.caps[1] = JoystickCaps{"Stick", 4, 12, false};
    joysticks.positions[1].axis[0] = 0;  // left
    joysticks.positions[1].axis[1] = 0;  // up
    // Bits 0 and 2 are set, so buttons 1 and 3 are down and button 2 is up.
    joysticks.positions[1].buttons = 0x5;
    EXPECT_EQ(Call("joystick_direction", {2}), 103) << "up and left";
    EXPECT_EQ(Call("joystick_direction", {1}), 101) << "joystick 1 is the first, which is absent";
    EXPECT_EQ(Call("joystick_xpos", {2}), -1.0);
    EXPECT_NEAR(Call("joystick_zpos", {2}), 0.0, 1e-4) << "a centred axis";
    EXPECT_EQ(Call("joystick_check_button", {2, 3}), 1);
    EXPECT_EQ(Call("joystick_check_button", {2, 2}), 0);
    EXPECT_EQ(Call("joystick_check_button", {2, 33}), 0);
    EXPECT_EQ(Call("joystick_axes", {2}), 4);
    EXPECT_EQ(Call("joystick_buttons", {2}), 12);
    EXPECT_EQ(Call("joystick_has_pov", {2}), 0) << "no hat";
    EXPECT_EQ(Call("joystick_pov", {2}), -1) << "centred";
    joysticks.caps[1].hasHat = true;
    // The hat is given in hundredths of a degree, so 9000 reads as 90.
    joysticks.positions[1].hat = 9000;
    EXPECT_EQ(Call("joystick_has_pov", {2}), 1);
    EXPECT_EQ(Call("joystick_pov", {2}), 90);
    Call("joystick_name", {2});
    EXPECT_STREQ(result.str, "Stick");
}

TEST(JoystickDirection, KeypadCodesByRowAndColumn) {
    // The code is 96 plus the keypad digit: 101 is 5 (centre), 99 is 3 (down and right), 97 is 1
    // (down and left).
    EXPECT_EQ(Joystick_Direction(32767, 32767), 101);
    EXPECT_EQ(Joystick_Direction(65535, 65535), 99);
    EXPECT_EQ(Joystick_Direction(0, 65535), 97);
    EXPECT_EQ(Joystick_Direction(20000, 44000), 101) << "both bounds belong to the centre";
    EXPECT_EQ(Joystick_Direction(44001, 19999), 105);
}

}  // namespace
