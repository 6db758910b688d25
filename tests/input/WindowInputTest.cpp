// The window's input state: what the window messages leave for the step.
#include <gtest/gtest.h>

#include "input/WindowInput.h"
#include "platform/PlatformWindow.h"
#include "platform/VirtualKeys.h"
#include "support/ScriptedWindowSystem.h"
#include "world/WindowInputSource.h"

namespace {

// Checks how window messages become the input that a step reads. Messages gather until
// WindowInput_Update, which publishes them as pressed, held and released states; the tests then
// read these through the source interface. Pressed, released and wheel states last for one update,
// while held states stay until the release arrives. The state is global, so it is cleared before
// and after each test.
class WindowInputTest : public ::testing::Test {
protected:
    void SetUp() override { WindowInput_Clear(); }
    void TearDown() override { WindowInput_Clear(); }

    static void Send(WindowMessageKind kind, int32_t a = 0, int32_t b = 0) { Window_Proc(WindowMessage{kind, a, b}); }

    ScriptedWindowSystem system;
};

TEST_F(WindowInputTest, AKeyIsPressedOnceHeldUntilReleasedAndRepeatsPressNothing) {
    Send(WindowMessageKind::KeyDown, 'Z', 0);
    WindowInput_Update();
    const IStageInput& input = WindowInputSource();
    EXPECT_TRUE(input.KeyPressed('Z'));
    EXPECT_TRUE(input.KeyHeld('Z'));
    // The flag in the key data says the key was already down, which is how a repeat is told from a
    // new press.
    Send(WindowMessageKind::KeyDown, 'Z', static_cast<int32_t>(kKeyDataWasDown));
    WindowInput_Update();
    EXPECT_FALSE(input.KeyPressed('Z')) << "a repeat";
    EXPECT_TRUE(input.KeyHeld('Z'));
    Send(WindowMessageKind::KeyUp, 'Z', 0);
    WindowInput_Update();
    EXPECT_TRUE(input.KeyReleased('Z'));
    EXPECT_FALSE(input.KeyHeld('Z'));
    WindowInput_Update();
    EXPECT_FALSE(input.KeyReleased('Z'));
}

TEST_F(WindowInputTest, ModifiersSetTheGenericAndTheSideCodes) {
    // The window system reports only the right Shift as held, so the left code must stay clear.
    system.heldKeys = {VirtualKey::kRightShift};
    Send(WindowMessageKind::KeyDown, VirtualKey::kShift, 0x36 << 16);
    // Alt arrives as a system key message and, with no key data, counts as the left one.
    Send(WindowMessageKind::SysKeyDown, VirtualKey::kAlt, 0);
    WindowInput_Update();
    const IStageInput& input = WindowInputSource();
    EXPECT_TRUE(input.KeyHeld(VirtualKey::kShift));
    EXPECT_TRUE(input.KeyHeld(VirtualKey::kRightShift));
    EXPECT_FALSE(input.KeyHeld(VirtualKey::kLeftShift));
    EXPECT_TRUE(input.KeyHeld(VirtualKey::kAlt));
    EXPECT_TRUE(input.KeyHeld(VirtualKey::kLeftAlt));
    EXPECT_FALSE(input.KeyHeld(300)) << "outside the key range";
}

TEST_F(WindowInputTest, ButtonsWheelAndMouse) {
    Send(WindowMessageKind::ButtonDown, 1);
    // Down and up within one step must both survive: pressed and released are true although the
    // button is no longer held.
    Send(WindowMessageKind::ButtonUp, 1);
    Send(WindowMessageKind::ButtonDown, 3);
    Send(WindowMessageKind::MouseWheel, 120);
    Send(WindowMessageKind::MouseMove, 12, 34);
    WindowInput_Update();
    const IStageInput& input = WindowInputSource();
    EXPECT_TRUE(input.MousePressed(1));
    EXPECT_TRUE(input.MouseReleased(1));
    EXPECT_FALSE(input.MouseHeld(1));
    EXPECT_TRUE(input.MouseHeld(3));
    EXPECT_FALSE(input.MouseHeld(4));
    EXPECT_TRUE(input.WheelUp());
    EXPECT_FALSE(input.WheelDown());
    int32_t x = 0;
    int32_t y = 0;
    input.MouseRoomPosition(&x, &y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);
    // With no new messages the wheel and the press are gone, but button 3 was never released and
    // stays held.
    WindowInput_Update();
    EXPECT_FALSE(input.WheelUp());
    EXPECT_FALSE(input.MousePressed(1));
    EXPECT_TRUE(input.MouseHeld(3));
}

}  // namespace
