// Frame edges of the input state, read through the keyboard and mouse built-ins.
#include <string>
#include <vector>

#include "InputTestSupport.h"
#include "platform/VirtualKeys.h"

namespace {

// One expectation: the built-in, called with this single argument after the frame's update, must
// return the expected number.
struct Check {
    const char* builtin;
    int32_t argument;
    double expected;
};

// One frame: the messages that arrive before it, then what the frame reads.
struct Frame {
    // Delivered in this order before the update, so a press and its release can both fall within
    // one frame.
    std::vector<WindowMessage> messages;
    std::vector<Check> checks;
};

// The frames of a case run one after another on the same input state, so what a later frame
// expects depends on the messages of the earlier ones.
struct EdgeCase {
    const char* name;
    std::vector<Frame> frames;
};

constexpr int32_t kA = 'A';
constexpr int32_t kB = 'B';
// Marks a key-down message for a key that was already down, as auto-repeat sends it. Such a
// message must not give a second pressed edge.
constexpr int32_t kRepeat = static_cast<int32_t>(kKeyDataWasDown);

WindowMessage Down(int32_t key, int32_t data = 0) { return {WindowMessageKind::KeyDown, key, data}; }
WindowMessage Up(int32_t key) { return {WindowMessageKind::KeyUp, key, 0}; }
WindowMessage ButtonDown(int32_t button) { return {WindowMessageKind::ButtonDown, button, 0}; }
WindowMessage ButtonUp(int32_t button) { return {WindowMessageKind::ButtonUp, button, 0}; }

// For keys, argument 0 asks for no key and 1 for any key; for buttons, 0 is none and -1 is any.
// Each check looks at its own state: in the frame where A goes up, "no key" is true for held keys
// but false for released ones, since A was just released.
const std::vector<EdgeCase>& EdgeCases() {
    static const std::vector<EdgeCase> cases = {
        {"a held key is pressed only in its first frame",
         {{{Down(kA)}, {{"keyboard_check_pressed", kA, 1}, {"keyboard_check", kA, 1}}},
          {{Down(kA, kRepeat)}, {{"keyboard_check_pressed", kA, 0}, {"keyboard_check", kA, 1}}},
          {{}, {{"keyboard_check_pressed", kA, 0}, {"keyboard_check", kA, 1}, {"keyboard_check_released", kA, 0}}},
          {{Up(kA)}, {{"keyboard_check_released", kA, 1}, {"keyboard_check", kA, 0}}},
          {{}, {{"keyboard_check_released", kA, 0}}}}},
        {"a key pressed and released between frames",
         {{{Down(kA), Up(kA)},
           {{"keyboard_check_pressed", kA, 1}, {"keyboard_check_released", kA, 1}, {"keyboard_check", kA, 0}}},
          {{}, {{"keyboard_check_pressed", kA, 0}, {"keyboard_check_released", kA, 0}}}}},
        {"holding A, pressing and releasing B",
         {{{Down(kA)}, {{"keyboard_check", kA, 1}}},
          {{Down(kB)}, {{"keyboard_check_pressed", kB, 1}, {"keyboard_check", kA, 1}}},
          {{Up(kB)}, {{"keyboard_check_released", kB, 1}, {"keyboard_check", kA, 1}, {"keyboard_check", kB, 0}}}}},
        {"any key and no key",
         {{{}, {{"keyboard_check", 0, 1}, {"keyboard_check", 1, 0}, {"keyboard_check_pressed", 0, 1}}},
          {{Down(kA)}, {{"keyboard_check", 0, 0}, {"keyboard_check", 1, 1}, {"keyboard_check_pressed", 1, 1}}},
          {{Up(kA)},
           {{"keyboard_check", 0, 1}, {"keyboard_check_released", 1, 1}, {"keyboard_check_released", 0, 0}}}}},
        {"left shift sets the generic and the left code",
         {{{Down(VirtualKey::kShift, 0x2A << 16)},
           {{"keyboard_check", VirtualKey::kShift, 1},
            {"keyboard_check", VirtualKey::kLeftShift, 1},
            {"keyboard_check", VirtualKey::kRightShift, 0}}}}},
        {"a click between frames is pressed and released in the next",
         {{{ButtonDown(1), ButtonUp(1)},
           {{"mouse_check_button_pressed", 1, 1}, {"mouse_check_button_released", 1, 1}, {"mouse_check_button", 1, 0}}},
          {{}, {{"mouse_check_button_pressed", 1, 0}, {"mouse_check_button_released", 1, 0}}}}},
        {"mb_none and mb_any over the middle button",
         {{{ButtonDown(3)},
           {{"mouse_check_button", 0, 0}, {"mouse_check_button", -1, 1}, {"mouse_check_button", 3, 1}}},
          {{ButtonUp(3)}, {{"mouse_check_button", 0, 1}, {"mouse_check_button_released", -1, 1}}}}},
        {"out-of-range keys and buttons read 0",
         {{{Down(kA), ButtonDown(2)},
           {{"keyboard_check", 300, 0}, {"keyboard_check", -5, 0}, {"mouse_check_button", 4, 0}}}}},
    };
    return cases;
}

class InputStateTest : public InputTest {
protected:
    // A member is built before SetUp runs, so the built-ins are registered by the time a test
    // calls them by name.
    RegisteredFamilies families{&RegisterInputInteractionFunctions};
};

TEST_F(InputStateTest, FrameEdgesOverSeveralUpdates) {
    for (const EdgeCase& edgeCase : EdgeCases()) {
        // Each case needs a fresh start, because a case may end with keys still down. The one with
        // A and B leaves A held, and the next begins by expecting no key at all.
        StartInput();
        int32_t frameNumber = 0;
        for (const Frame& frame : edgeCase.frames) {
            for (const WindowMessage& message : frame.messages) Window_Proc(message);
            // Messages change a pending state, and the update turns that into the frame's copy,
            // which the built-ins read. Checks made before the update would still see the previous
            // frame.
            Input_Update();
            for (const Check& check : frame.checks) {
                EXPECT_EQ(Call(check.builtin, {check.argument}), check.expected)
                    << edgeCase.name << ", frame " << frameNumber << ": " << check.builtin << "(" << check.argument
                    << ")";
            }
            ++frameNumber;
        }
    }
}

TEST_F(InputStateTest, KeyboardKeyFollowsTheHeldKeys) {
    Send(WindowMessageKind::KeyDown, kA);
    Send(WindowMessageKind::KeyDown, kB);
    Input_Update();
    EXPECT_EQ(Input_GetCurrentKey(), kB);
    // The current key falls back to A, which is still down, while the last key stays B: letting a
    // key go does not alter it.
    Send(WindowMessageKind::KeyUp, kB);
    Input_Update();
    EXPECT_EQ(Input_GetCurrentKey(), kA) << "back to the key still held";
    EXPECT_EQ(Input_GetLastKey(), kB);
    Send(WindowMessageKind::KeyUp, kA);
    Input_Update();
    EXPECT_EQ(Input_GetCurrentKey(), 0);
}

TEST_F(InputStateTest, KeyReleaseOfAHeldKeyIsReleasedInTheNextFrame) {
    Send(WindowMessageKind::KeyDown, kA);
    Input_Update();
    // Only the pending state is changed, so the key still reads as held in this step and its
    // released edge comes with the next update. The simulated press of B below goes the same way.
    Call("keyboard_key_release", {kA});
    EXPECT_EQ(Call("keyboard_check", {kA}), 1) << "the frame's copy is untouched";
    Input_Update();
    EXPECT_EQ(Call("keyboard_check_released", {kA}), 1);
    EXPECT_EQ(Call("keyboard_check", {kA}), 0);
    Call("keyboard_key_press", {kB});
    Input_Update();
    EXPECT_EQ(Call("keyboard_check_pressed", {kB}), 1);
}

TEST_F(InputStateTest, RightShiftLeavesTheLeftCodeUp) {
    // Both shift keys arrive under the generic code, and the side has to be found out. The scan
    // code in bits 16 to 23 is 0x36 for the right key, against 0x2A for the left one in the table
    // above, and the scripted system reports the right key as held too.
    system.heldKeys = {VirtualKey::kRightShift};
    Send(WindowMessageKind::KeyDown, VirtualKey::kShift, 0x36 << 16);
    Input_Update();
    EXPECT_EQ(Call("keyboard_check", {VirtualKey::kShift}), 1);
    EXPECT_EQ(Call("keyboard_check", {VirtualKey::kRightShift}), 1);
    EXPECT_EQ(Call("keyboard_check", {VirtualKey::kLeftShift}), 0);
    system.heldKeys = {};
    Send(WindowMessageKind::KeyUp, VirtualKey::kShift, 0x36 << 16);
    Input_Update();
    EXPECT_EQ(Call("keyboard_check_released", {VirtualKey::kRightShift}), 1);
    EXPECT_EQ(Call("keyboard_check", {VirtualKey::kShift}), 0);
}

TEST_F(InputStateTest, RightAltSetsTheGenericAndTheSideCode) {
    // With Alt the key arrives as a system key message, and the extended bit marks the right-hand
    // one.
    Send(WindowMessageKind::SysKeyDown, VirtualKey::kAlt, static_cast<int32_t>(kKeyDataExtended));
    Input_Update();
    EXPECT_TRUE(Input_KeyDown(VirtualKey::kAlt));
    EXPECT_TRUE(Input_KeyDown(VirtualKey::kRightAlt));
    EXPECT_FALSE(Input_KeyDown(VirtualKey::kLeftAlt));
}

TEST_F(InputStateTest, KeyboardMapRedirectsKeyMessages) {
    // The map is applied as a message comes in: pressing A is stored as B, and A itself stays up.
    // A code outside the table, such as 300, maps to itself, and removing the map makes A stand
    // for A again.
    Call("keyboard_set_map", {kA, kB});
    EXPECT_EQ(Call("keyboard_get_map", {kA}), kB);
    EXPECT_EQ(Call("keyboard_get_map", {300}), 300);
    Send(WindowMessageKind::KeyDown, kA);
    Input_Update();
    EXPECT_EQ(Call("keyboard_check", {kB}), 1);
    EXPECT_EQ(Call("keyboard_check", {kA}), 0);
    Call("keyboard_unset_map", {});
    EXPECT_EQ(Call("keyboard_get_map", {kA}), kA);
}

// Takes the units by their stored count, without looking for a terminator, so a wrong count shows
// up in the comparison.
std::u16string CurrentString() {
    const InputCurrent& current = Input_Current();
    return std::u16string(reinterpret_cast<const char16_t*>(current.keyboardString),
                          static_cast<size_t>(current.stringLength));
}

TEST_F(InputStateTest, KeyboardStringLimits) {
    Send(WindowMessageKind::Char, 8);
    Input_Update();
    EXPECT_EQ(CurrentString(), u"") << "backspace on an empty string";
    // 1022 letters and the 'y' make 1023 characters. The 'z' does not lengthen the string to 1,024
    // but leaves only the character before it and itself, "yz".
    for (int32_t i = 0; i < 1022; ++i) Send(WindowMessageKind::Char, 'a');
    Send(WindowMessageKind::Char, 'y');
    Send(WindowMessageKind::Char, 'z');  // the 1,024th character
    Input_Update();
    EXPECT_EQ(CurrentString(), u"yz");
    Send(WindowMessageKind::Char, 8);
    Send(WindowMessageKind::Char, 9);  // other control units are dropped
    Input_Update();
    EXPECT_EQ(CurrentString(), u"y");
    // A dropped control unit stays out of the string but is still remembered as the last
    // character.
    EXPECT_EQ(Input_GetLastChar(), 9);
    // A character outside the 16-bit range arrives as two units and counts as two.
    Send(WindowMessageKind::Char, 0xD83D);
    Send(WindowMessageKind::Char, 0xDE00);
    Input_Update();
    // The "y" left from before and the two units make three.
    EXPECT_EQ(Input_Current().stringLength, 3);
}

TEST_F(InputStateTest, KeyboardStringReadsSurrogatePairsAsFourByteCharacters) {
    struct Case {
        std::u16string typed;
        std::string read;
    } const cases[] = {
        {u"a\U0001F600z", "a\xF0\x9F\x98\x80z"},
        {u"\U00010000\U0010FFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        {u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        Input_SetKeyboardString("");
        // Each unit is sent as its own message, so the halves of a pair arrive separately and are
        // joined only when the text is read. For example, 0xD83D and 0xDE00 give 0x10000 + 0x3D *
        // 0x400 + 0x200 = 0x1F600, which is F0 9F 98 80 in UTF-8. The second case holds the lowest
        // and highest characters that need a pair.
        for (char16_t unit : c.typed) Send(WindowMessageKind::Char, unit);
        Input_Update();
        EXPECT_EQ(std::string(Input_GetKeyboardString()), c.read);
        // The game's own text goes back into units the same way.
        Input_SetKeyboardString(c.read.c_str());
        // No update runs in between: text set by the game is in the frame's copy at once.
        EXPECT_EQ(CurrentString(), c.typed);
        EXPECT_EQ(std::string(Input_GetKeyboardString()), c.read);
    }
}

TEST_F(InputStateTest, GameSetKeyboardStringKeepsTheFirst1024Characters) {
    const std::string longText(1500, 'q');
    // The limit counts characters and not bytes: the two-byte "é" takes one place and leaves 1023
    // for the rest. Text set by the game is cut at 1024, whereas typing the 1,024th character
    // starts the string over.
    Input_SetKeyboardString(("é" + longText).c_str());
    EXPECT_EQ(Input_Current().stringLength, 1024);
    EXPECT_EQ(std::string(Input_GetKeyboardString()), "é" + std::string(1023, 'q'));
    Input_Update();
    EXPECT_EQ(Input_Current().stringLength, 1024) << "the pending copy took it too";
    // A null pointer empties the string, just as empty text would.
    Input_SetKeyboardString(nullptr);
    EXPECT_STREQ(Input_GetKeyboardString(), "");
}

TEST_F(InputStateTest, IoClearEmptiesKeysStringAndButtons) {
    Send(WindowMessageKind::KeyDown, kA);
    Send(WindowMessageKind::Char, 'a');
    Send(WindowMessageKind::ButtonDown, 1);
    Input_Update();
    Call("io_clear", {});
    EXPECT_EQ(Call("keyboard_check", {kA}), 0);
    EXPECT_EQ(Call("mouse_check_button", {1}), 0);
    EXPECT_STREQ(Input_GetKeyboardString(), "");
    // The update takes over the pending state again. Had only the frame's copy been cleared, A
    // would come back as held here, since no key-up message was ever sent.
    Input_Update();
    EXPECT_EQ(Call("keyboard_check", {kA}), 0) << "cleared in the pending copy as well";
    EXPECT_EQ(Input_GetMouseButton(0), 0);
}

TEST_F(InputStateTest, ClearOneKeyAndOneButton) {
    Send(WindowMessageKind::KeyDown, kA);
    Send(WindowMessageKind::KeyDown, kB);
    Send(WindowMessageKind::ButtonDown, 1);
    Send(WindowMessageKind::ButtonDown, 2);
    Input_Update();
    Call("keyboard_clear", {kA});
    Call("mouse_clear", {2});
    EXPECT_EQ(Call("keyboard_check", {kA}), 0);
    EXPECT_EQ(Call("keyboard_check", {kB}), 1);
    EXPECT_EQ(Call("mouse_check_button", {2}), 0);
    EXPECT_EQ(Call("mouse_check_button", {1}), 1);
    // Clearing -1 stands for every button, so button 1, which the call for button 2 had left down,
    // is cleared too.
    Call("mouse_clear", {-1});
    EXPECT_EQ(Call("mouse_check_button", {1}), 0);
}

TEST_F(InputStateTest, WheelLastsOneFrame) {
    // A negative delta is a turn downwards. The flag belongs to a single frame, so the next update
    // clears it without any message.
    Send(WindowMessageKind::MouseWheel, -120);
    Input_Update();
    EXPECT_EQ(Call("mouse_wheel_down", {}), 1);
    EXPECT_EQ(Call("mouse_wheel_up", {}), 0);
    Input_Update();
    EXPECT_EQ(Call("mouse_wheel_down", {}), 0);
}

TEST_F(InputStateTest, WaitsReturnWhatArrives) {
    // The lambdas below capture nothing, so the counter must be static. Its initialiser runs only
    // once, which is why it is also set to 0 by hand before each wait.
    static int32_t pumps = 0;
    pumps = 0;
    g_InputPumpServices.pump = [] {
        // The first two pumps bring nothing and the wait goes on; the third delivers the key. The
        // count of exactly 3 shows that the wait returns without pumping again. Returning false
        // means that there is no quit.
        if (++pumps == 3) Window_Proc(WindowMessage{WindowMessageKind::KeyDown, 'Q', 0});
        return false;
    };
    EXPECT_EQ(Call("keyboard_wait", {}), 'Q');
    EXPECT_EQ(pumps, 3);
    pumps = 0;
    g_InputPumpServices.pump = [] {
        if (++pumps == 2) Window_Proc(WindowMessage{WindowMessageKind::ButtonDown, 2, 0});
        return false;
    };
    EXPECT_EQ(Call("mouse_wait", {}), 2);
    g_InputPumpServices.pump = [] { return true; };
    EXPECT_EQ(Call("keyboard_wait", {}), 0) << "a quit ends the wait";
}

TEST_F(InputStateTest, DirectCheckAsksTheSystem) {
    // No message is sent and no update runs, so the answer can come only from the system's own
    // list of held keys. The argument 65.9 is cut to 65, the code of A.
    system.heldKeys = {kA};
    EXPECT_EQ(Call("keyboard_check_direct", {kA + 0.9}), 1) << "the fraction is dropped";
    EXPECT_EQ(Call("keyboard_check_direct", {kB}), 0);
}

}  // namespace
