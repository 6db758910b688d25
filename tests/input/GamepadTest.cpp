// Gamepads over a scripted pad backend: scanning, polling, the built-ins and
// the connect and disconnect events.
#include <string>
#include <utility>
#include <vector>

#include "InputTestSupport.h"
#include "ds/AsyncRequests.h"
#include "ds/DsResultMaps.h"
#include "input/GamepadBackend.h"
#include "input/Gamepads.h"
#include "support/CapturingConsole.h"

namespace {

// Stands in for the pad hardware. Tests set the arrays and the gamepad code reads them through the
// backend interface, while motor levels travel the other way into an array that a test can
// inspect. Slots index the arrays directly, so they must lie between 0 and kGamepadSlots - 1.
class ScriptedPads final : public IGamepadBackend {
public:
    bool State(int32_t slot, GamepadReading* reading) override {
        // An absent pad returns before the reading is written, so the caller's reading keeps what
        // it had.
        if (!present[slot]) return false;
        *reading = readings[slot];
        return true;
    }
    // Unlike State, this fills in the subtype for an empty slot too; the return value alone tells
    // whether a pad is there.
    bool Capabilities(int32_t slot, int32_t* subtype) override {
        *subtype = subtypes[slot];
        return present[slot];
    }
    void SetMotors(int32_t slot, uint16_t left, uint16_t right) override { motors[slot] = {left, right}; }

    bool present[kGamepadSlots] = {};
    GamepadReading readings[kGamepadSlots] = {};
    // Four values are listed by hand. With more slots than that, the further ones would get
    // subtype 0 instead of 1.
    int32_t subtypes[kGamepadSlots] = {1, 1, 1, 1};
    std::pair<uint16_t, uint16_t> motors[kGamepadSlots] = {};
};

// The posted pad events, oldest first, as "type:index".
std::vector<std::string> PostedPadEvents() {
    std::vector<std::string> events;
    // The walk starts at the head of the list, where the newest request stands. Each match is
    // therefore inserted at the front of the result, which turns the order round to oldest first.
    for (HTTP_REQ_CONTEXT* record = RequestList_Head(); record != nullptr; record = record->next) {
        const auto* posted = static_cast<const PostedEventData*>(record->userData);
        if (posted == nullptr || posted->sub != kAsyncSystemEvent) continue;
        CDS_Dictionary* map = DsMap_Get(posted->map);
        if (map == nullptr) continue;
        // One key value serves both lookups and is released once after the second. The pairs found
        // belong to the map, so they can still be read after that release.
        CTaggedValue key = TaggedValue_Undefined();
        TaggedValue_SetString(&key, "event_type");
        const KeyValuePair* type = map->Find(&key);
        TaggedValue_SetString(&key, "pad_index");
        const KeyValuePair* index = map->Find(&key);
        TaggedValue_Release(&key);
        if (type == nullptr || index == nullptr) continue;
        // The index is stored as a real, and going through int gives "gamepad lost:1" rather than
        // a text with decimals.
        events.insert(events.begin(), std::string(type->value.str) + ":" + std::to_string(int(index->value.real)));
    }
    return events;
}

class GamepadTest : public InputTest {
protected:
    // Leftover requests are dropped so that a test counts only its own events. Gamepad_Init is
    // left to each test, because some must plug pads in, turn scanning off or remove the backend
    // before it runs.
    void SetUp() override {
        InputTest::SetUp();
        RequestList_FreeAll();
        Gamepad_SetBackend(&pads);
    }
    void TearDown() override {
        // Quitting comes first, while the scripted backend is still installed. Scanning is turned
        // back on because one test switches it off for the whole module, and the backend pointer
        // is cleared before the pads it points to are destroyed with the fixture.
        Gamepad_Quit();
        Gamepad_SetScanning(true);
        Gamepad_SetBackend(nullptr);
        RequestList_FreeAll();
        InputTest::TearDown();
    }

    // Changes only what the backend will answer and posts nothing by itself; the game learns of
    // the pad at its next scan. Without a reading given, the pad starts with all inputs at rest.
    void Plug(int32_t slot, const GamepadReading& reading = {}) {
        pads.present[slot] = true;
        pads.readings[slot] = reading;
    }

    ScriptedPads pads;
    RegisteredFamilies families{&Function_Gamepad_Register};
};

TEST_F(GamepadTest, OneEventPerConnectAndDisconnectWithItsMap) {
    Plug(1);
    // Initialising already scans, so pad 1 is reported without a separate call.
    Gamepad_Init();
    EXPECT_EQ(PostedPadEvents(), std::vector<std::string>{"gamepad discovered:1"});
    EXPECT_STREQ(Gamepad_Get(1)->description, "Xbox 360 Controller (XInput STANDARD GAMEPAD)");
    Gamepad_Scan();
    Gamepad_Poll();
    EXPECT_EQ(PostedPadEvents().size(), 1u) << "no event while nothing changes";
    Plug(3);
    // A poll does not look into slots that are not connected, so pad 3 stays unnoticed here until
    // the device-change message causes a scan.
    Gamepad_Poll();
    EXPECT_EQ(PostedPadEvents().size(), 1u) << "a new pad shows at the device-change message";
    Window_Proc(WindowMessage{WindowMessageKind::DeviceChange, 0, 0});
    // Loss works the other way from discovery: the poll itself notices it when the backend answers
    // false for a connected slot, and no window message is needed.
    pads.present[1] = false;
    Gamepad_Poll();
    EXPECT_EQ(PostedPadEvents(),
              (std::vector<std::string>{"gamepad discovered:1", "gamepad discovered:3", "gamepad lost:1"}));
    EXPECT_EQ(Call("gamepad_is_connected", {1}), 0);
    EXPECT_EQ(Call("gamepad_is_connected", {3}), 1);
    EXPECT_EQ(Call("gamepad_button_count", {3}), 16);
    EXPECT_EQ(Call("gamepad_button_count", {1}), 0);
    EXPECT_STREQ(Gamepad_Get(1)->description, "");
}

TEST_F(GamepadTest, PadsAreNotAskedForWhenTheGameTurnsScanningOff) {
    Plug(2);
    Gamepad_SetScanning(false);
    Gamepad_Init();
    Gamepad_Poll();
    EXPECT_TRUE(PostedPadEvents().empty());
    EXPECT_EQ(Call("gamepad_is_connected", {2}), 0);
    Gamepad_SetScanning(true);
    // With scanning off, neither the initialisation nor the poll reported the pad in slot 2. This
    // scan finds it, though it was plugged in long before.
    Gamepad_Scan();
    EXPECT_EQ(PostedPadEvents(), std::vector<std::string>{"gamepad discovered:2"});
    EXPECT_EQ(Call("gamepad_is_connected", {2}), 1);
}

TEST_F(GamepadTest, DeadZoneStickSignAndAxisConstants) {
    Plug(0);
    Gamepad_Init();
    GamepadReading reading;
    // 0.1 * 32768 is cut to 3276, which reads as just under 0.1 and so falls inside the dead zone
    // of 0.2 set below.
    reading.leftX = static_cast<int16_t>(0.1 * 32768);
    reading.leftY = 32767;  // pushed up
    reading.rightX = static_cast<int16_t>(0.6 * 32768);
    pads.readings[0] = reading;
    Gamepad_Poll();
    EXPECT_LT(Call("gamepad_axis_value", {0, 32786}), -0.99) << "up reads negative through gp_axislv";
    // The dead zone is set after the poll and still affects the next reads, so it is applied when
    // an axis is read and not when the pad is polled.
    Call("gamepad_set_axis_deadzone", {0, 0.2});
    EXPECT_EQ(Call("gamepad_axis_value", {0, 32785}), 0.0);
    // What lies beyond the dead zone is stretched back over the full range: the stick at about 0.6
    // gives (0.6 - 0.2) / (1 - 0.2) = 0.5. The tolerance covers the fraction lost in the cast to
    // int16_t.
    EXPECT_NEAR(Call("gamepad_axis_value", {0, 32787}), 0.5, 1e-4);
    EXPECT_EQ(Call("gamepad_axis_value", {0, 7}), 0.0) << "beyond the four axes";
    EXPECT_EQ(Call("gamepad_axis_value", {0, -1}), 0.0);
}

TEST_F(GamepadTest, TriggerThresholdAndEdgesAcrossPolls) {
    Plug(0);
    Gamepad_Init();
    GamepadReading reading;
    reading.leftTrigger = 127;
    pads.readings[0] = reading;
    Gamepad_Poll();
    // 127 / 256 is about 0.496, just under the default threshold of 0.5, so the trigger has a
    // value but does not count as pressed. At 128 the value is exactly 0.5 and counts, which makes
    // the threshold inclusive.
    EXPECT_NEAR(Call("gamepad_button_value", {0, 32775}), 127 / 256.0, 1e-6);
    EXPECT_EQ(Call("gamepad_button_check", {0, 32775}), 0);
    pads.readings[0].leftTrigger = 128;
    pads.readings[0].buttons = kPadA;
    Gamepad_Poll();
    EXPECT_EQ(Call("gamepad_button_check", {0, 32775}), 1);
    EXPECT_EQ(Call("gamepad_button_check_pressed", {0, 32769}), 1);
    // Nothing changes on the pad before this poll. The pressed edge lasts for one poll only, while
    // the held state goes on.
    Gamepad_Poll();
    EXPECT_EQ(Call("gamepad_button_check_pressed", {0, 32769}), 0);
    EXPECT_EQ(Call("gamepad_button_check", {0, 32769}), 1);
    pads.readings[0].buttons = 0;
    Gamepad_Poll();
    EXPECT_EQ(Call("gamepad_button_check_released", {0, 32769}), 1);
    EXPECT_EQ(Call("gamepad_button_check", {0, 16}), 0) << "a slot beyond the 16 buttons";
}

TEST_F(GamepadTest, AnAxisReadAsAButton) {
    Plug(0);
    Gamepad_Init();
    pads.readings[0].leftX = -32768;
    Gamepad_Poll();
    // The 0x1000 bit makes the index name an axis, the 0x2000 bit asks for its negative direction,
    // and the low bits pick axis 0. Without the direction bit, a stick pushed fully left does not
    // count. The value comes back as 1.0, with the sign taken off.
    EXPECT_EQ(Call("gamepad_button_check", {0, 0x1000 | 0x2000 | 0}), 1) << "left, the negative direction";
    EXPECT_EQ(Call("gamepad_button_check", {0, 0x1000 | 0}), 0);
    EXPECT_EQ(Call("gamepad_button_value", {0, 0x1000 | 0x2000 | 0}), 1.0);
}

TEST_F(GamepadTest, VibrationIsClampedAndSentAtThePoll) {
    Plug(2);
    Gamepad_Init();
    // The strengths 2 and -1 are limited to 1 and 0, which become motor levels 65535 and 0. The
    // motors are checked only after the poll, since that is what sends them.
    Call("gamepad_set_vibration", {2, 2, -1});
    Gamepad_Poll();
    EXPECT_EQ(pads.motors[2], (std::pair<uint16_t, uint16_t>{65535, 0}));
    Call("gamepad_set_button_threshold", {2, 1.5});
    EXPECT_EQ(Call("gamepad_get_button_threshold", {2}), 0.5) << "out of range: unchanged";
}

TEST_F(GamepadTest, WithoutPadSupportEveryPadIsDisconnectedAfterOneWarning) {
    Gamepad_SetBackend(nullptr);
    Gamepad_Init();
    // Capturing starts after Gamepad_Init, so the expected line is printed by the built-ins
    // themselves. Six calls follow, yet the text must hold the warning exactly once.
    CapturingConsole console(g_NormalConsole);
    EXPECT_EQ(Call("gamepad_is_supported", {}), 0);
    // The count is the number of slots and not of connected pads, so it stays 4 without any pad
    // support.
    EXPECT_EQ(Call("gamepad_get_device_count", {}), 4);
    EXPECT_EQ(Call("gamepad_button_check", {0, 32769}), 0);
    EXPECT_EQ(Call("gamepad_axis_value", {0, 32785}), 0);
    EXPECT_EQ(Call("gamepad_is_connected", {0}), 0);
    EXPECT_EQ(Call("gamepad_is_connected", {9}), 0);
    EXPECT_EQ(console.text, "!!!!! xinput1_3.dll not found. Gamepad support disabled\n");
    EXPECT_TRUE(PostedPadEvents().empty());
}

}  // namespace
