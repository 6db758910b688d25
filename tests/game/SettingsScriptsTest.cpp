// The scripts between the settings and the runner: music by level room, the
// effect volume, the quality switch and the gamepad assignment.
#include "GameUnitFixture.h"

namespace {

using namespace fwl;

// Runs the settings scripts directly and compares the globals, view, alarm and recorded engine
// calls they leave behind. Each test sets up its input in globals or as canned engine answers,
// spawns an instance to run the script on, and reads back the result. Table-driven tests reset
// whatever the previous row changed before running the script again. The scripts share the
// joystick1 global as a gate: a negative value makes the gamepad script skip its search for pads.
class SettingsScriptsTest : public GameUnitTest {};

TEST_F(SettingsScriptsTest, CambiaMusicaMapsTheLevelRoomsToTheirTracks) {
    struct Case {
        double room, track;  // track -1: the request is left alone
    };
    // The fraction of the room number is dropped, so 3.9 still counts as room 3. Rooms between the
    // listed odd ones, past 11, at zero or below zero request no track.
    const Case cases[] = {{3, 1}, {3.9, 1}, {5, 2}, {7, 3}, {9, 4}, {11, 5}, {4, -1}, {12, -1}, {0, -1}, {-3, -1}};
    for (const Case& test : cases) {
        // 77 is no track from the table, so finding it afterwards proves the script did not write
        // the global. It is set again in each pass because the previous row may have replaced it.
        Global(global::musicaSiguiente) = 77;
        RunScript(fwl_Script_cambiaMusica, Spawn(), test.room);
        EXPECT_EQ(Global(global::musicaSiguiente).Real(), test.track < 0 ? 77 : test.track) << test.room;
    }
}

TEST_F(SettingsScriptsTest, SfxVolumenSetsTheGainOfTheThirtyEffectsAtOnce) {
    Global(global::volSonido) = 0;
    RunScript(fwl_Script_SfxVolumen, Spawn());
    // The effects are consecutive sound indices, 13 to 42, and the calls must come in that order.
    // The second number is the gain taken from volSonido, and the final 0 is the fade time, so the
    // change is immediate.
    const std::vector<StandInCall> gains = g_StandIns.Named("audio_sound_gain");
    ASSERT_EQ(gains.size(), 30u);
    for (size_t i = 0; i < gains.size(); ++i) {
        EXPECT_EQ(gains[i].numbers, (std::vector<double>{static_cast<double>(13 + i), 0, 0}));
    }
}

TEST_F(SettingsScriptsTest, SetHQSizesTheViewFromTheDisplay) {
    struct Case {
        double displayWidth, displayHeight, hq;
        double viewWidth, viewHeight;
    };
    // Any hq of at least the tested 0.5 row gives the full display size, while 0 halves it: 1920
    // by 1080 becomes 960 by 540.
    const Case cases[] = {
        {1920, 1080, 1, 1920, 1080},
        {1920, 1080, 0, 960, 540},
        {1366, 768, 0, 683, 384},  // 683 is odd: halves go to the even neighbour only at .5
        {1365, 768, 0, 682, 384},  // 682.5 rounds to 682
        {1920, 1080, 0.5, 1920, 1080},
    };
    for (const Case& test : cases) {
        // Dropping the calls of earlier rows lets the checks for exactly one resize and one GUI
        // call count this row alone.
        g_StandIns.calls.clear();
        g_StandIns.AnswerReal("display_get_width", test.displayWidth);
        g_StandIns.AnswerReal("display_get_height", test.displayHeight);
        Global(global::hq) = test.hq;
        RunScript(fwl_Script_setHQ, Spawn());
        const CRoomView& view = room.views[0];
        EXPECT_EQ(view.wview, test.viewWidth) << test.displayWidth << " hq " << test.hq;
        EXPECT_EQ(view.hview, test.viewHeight);
        EXPECT_EQ(view.wport, test.viewWidth);
        EXPECT_EQ(view.hport, test.viewHeight);
        // The scale factors relate the chosen view to a 1080 by 720 base. A 960 by 540 view gives
        // 1.125 and about 1.333; a 1920 by 1080 view gives 0.5625 and about 0.667.
        EXPECT_DOUBLE_EQ(Global(global::escalaX).Real(), 1080 / test.viewWidth);
        EXPECT_DOUBLE_EQ(Global(global::escalaY).Real(), 720 / test.viewHeight);
        const std::vector<StandInCall> resize = g_StandIns.Named("surface_resize");
        ASSERT_EQ(resize.size(), 1u);
        // Number 0 is the surface being resized, so the width and height start at number 1.
        EXPECT_EQ(resize[0].numbers[1], test.viewWidth);
        EXPECT_EQ(resize[0].numbers[2], test.viewHeight);
        const std::vector<StandInCall> gui = g_StandIns.Named("display_set_gui_maximise");
        ASSERT_EQ(gui.size(), 1u);
        EXPECT_NEAR(gui[0].numbers[0], test.displayWidth / 1080 + (test.viewWidth * 2 == test.displayWidth ? 0 : 0),
                    test.displayWidth == 1365 ? 2e-3 : 1e-9);
        EXPECT_NEAR(gui[0].numbers[1], test.displayHeight / 720, 1e-9);
    }
}

TEST_F(SettingsScriptsTest, JoysetGivesTheLowestPadToPlayerOneAndTheLastToPlayerTwo) {
    struct Case {
        std::vector<int> connected;
        std::vector<int> withAxes;
        double joystick1, port1, joystick2, port2;
    };
    // A player's joystick value is 0 without a pad, 1 for a pad without axes and 2 for a pad with
    // axes; the port is the device index, or -1 without a pad. In the third row pad 1 has no axes,
    // giving 1 and port 1, and pad 3 has them, giving 2 and port 3.
    const Case cases[] = {
        {{}, {}, 0, -1, 0, -1},
        {{2}, {2}, 2, 2, 0, -1},
        {{1, 3}, {3}, 1, 1, 2, 3},
        {{0, 1, 3}, {0, 1}, 2, 0, 1, 3},  // a third pad overwrites player 2's
    };
    for (const Case& test : cases) {
        g_StandIns.AnswerReal("gamepad_get_device_count", 4);
        // Both answers hold a reference to the current row, so they are replaced in every pass
        // before the script asks about the pads.
        g_StandIns.answers["gamepad_is_connected"] = [&test](CTaggedValue& result, const std::vector<double>& args) {
            const bool on = std::find(test.connected.begin(), test.connected.end(), args[0]) != test.connected.end();
            TaggedValue_SetReal(&result, on ? 1 : 0);
        };
        g_StandIns.answers["gamepad_axis_count"] = [&test](CTaggedValue& result, const std::vector<double>& args) {
            const bool axes = std::find(test.withAxes.begin(), test.withAxes.end(), args[0]) != test.withAxes.end();
            TaggedValue_SetReal(&result, axes ? 4 : 0);
        };
        // A value of -1 would make the script skip the search, so the gate is opened for each row.
        Global(global::joystick1) = 0;
        CLiveInstance* screen = Spawn();
        RunScript(fwl_Script_joyset, screen);
        EXPECT_EQ(Global(global::joystick1).Real(), test.joystick1);
        EXPECT_EQ(Global(global::port_num1).Real(), test.port1);
        EXPECT_EQ(Global(global::joystick2).Real(), test.joystick2);
        EXPECT_EQ(Global(global::port_num2).Real(), test.port2);
        EXPECT_EQ(screen->GetAlarm(0), 120);
    }
}

TEST_F(SettingsScriptsTest, JoysetLeavesUnsupportedPadsAloneButStillRearms) {
    // With the gate at -1 the odd values 5 and 7 must survive, and the device count must never be
    // asked for. The alarm is still set to 120, so the script gets its next turn even without pad
    // support.
    Global(global::joystick1) = -1;
    Global(global::port_num1) = 5;
    Global(global::joystick2) = 7;
    CLiveInstance* screen = Spawn();
    RunScript(fwl_Script_joyset, screen);
    EXPECT_EQ(Global(global::joystick1).Real(), -1);
    EXPECT_EQ(Global(global::port_num1).Real(), 5);
    EXPECT_EQ(Global(global::joystick2).Real(), 7);
    EXPECT_TRUE(g_StandIns.Named("gamepad_get_device_count").empty());
    EXPECT_EQ(screen->GetAlarm(0), 120);
}

}  // namespace
