// The title menu: what entering it resets and saves, the opening animation,
// moving through the wrapping list with keys and pointer, the five choices,
// the idle walk to the score tables, the leaderboard reply and the drawing.
#include "FrontEndScreenFixture.h"

#include <cmath>
#include <filesystem>

namespace {

using namespace fwl;

// The step on which the last part of the opening, the OK panel, comes to rest. Input has no effect
// before that, so tests that press keys start from Ready.
constexpr int kOpeningSteps = 279;
// Together with the step that takes the key press this makes 20 steps, after which contador is
// back at 0 and the menu accepts input again.
constexpr int kScrollSteps = 19;
// Found by its place right after puntIni, so it holds only as long as the slot numbering keeps the
// two side by side.
constexpr double kContaMarcadorSlot = slot::puntIni + 1;

// Calls the menu's event functions directly instead of running a game loop. Nothing but the named
// event happens, so alarms do not count down by themselves and a test that needs one calls its
// handler.
class TitleMenuTest : public FrontEndScreenTest {
protected:
    CLiveInstance* Enter() {
        CLiveInstance* menu = Spawn(544, -288, object::MainMenu);
        fwl_Object_MainMenu_Create_0(menu, menu);
        return menu;
    }
    void Steps(CLiveInstance* menu, int count) {
        for (int i = 0; i < count; ++i) fwl_Object_MainMenu_Step_0(menu, menu);
    }
    // A menu whose opening is over.
    CLiveInstance* Ready() {
        CLiveInstance* menu = Enter();
        Steps(menu, kOpeningSteps);
        return menu;
    }
    // One step with these keys pressed, then the rest of the scroll.
    void PressAndSettle(CLiveInstance* menu, std::vector<double> keys) {
        PressKeys(std::move(keys));
        Steps(menu, 1);
        ReleaseKeys();
        Steps(menu, kScrollSteps);
    }
    // Reads a built-in variable such as y or an alarm, which is addressed by variable number and
    // index, whereas Slot reaches the game's own fields.
    static double Var(CLiveInstance* menu, int32_t position, int32_t index = kPlain) {
        return Unit(menu, menu).Get(position, index).Real();
    }
};

TEST_F(TitleMenuTest, EnteringResetsTheRunAndSavesTheSettings) {
    // The counts are made nonzero first; otherwise the zeros checked below would prove nothing
    // about the reset.
    for (int weapon : {global::superDisparo1, global::teslaDrone22, global::cobete2}) Global(weapon) = 3;
    CLiveInstance* menu = Enter();
    EXPECT_EQ(Global(global::musicaSiguiente).Real(), 0);
    EXPECT_STREQ(Global(global::fase).Text(), "mainmenu");
    EXPECT_STREQ(Global(global::fadeMusicaIN).Text(), "rapido");
    EXPECT_EQ(Global(global::puntIni).Real(), 666);
    for (int weapon : {global::superDisparo1, global::teslaDrone22, global::cobete2}) {
        EXPECT_EQ(Global(weapon).Real(), 0) << weapon;
    }
    EXPECT_EQ(Slot(menu, slot::menu).Real(), 1);
    EXPECT_EQ(Slot(menu, slot::opciones).Real(), 5);
    // The idle counter starts at -3000 and rises by one a step, so the walk to the score tables is
    // due once it has passed 0.
    EXPECT_EQ(Slot(menu, kContaMarcadorSlot).Real(), -3000);
    EXPECT_STREQ(Slot(menu, slot::opcion).At(10).Text(), "Start 2 PLayers");
    EXPECT_STREQ(Slot(menu, slot::opcion).At(0).Text(), "Salir");
    EXPECT_EQ(Var(menu, var::alarm, 0), 120);
    ASSERT_EQ(Faders().size(), 1u);
    EXPECT_EQ(Faders()[0].fade, "out");
    EXPECT_EQ(InstancesOf(object::ControlMusica).size(), 1u);
    EXPECT_TRUE(g_StandIns.Named("dedov_download_scores").empty()) << "no request without Dedov";
    EXPECT_TRUE(std::filesystem::exists(saves.PathOf("trv2.dat")));
    EXPECT_EQ(errors.Text(), "");
    EXPECT_EQ(g_StandIns.Named("part_system_create").size(), 2u);
    EXPECT_EQ(g_StandIns.Named("part_type_create").size(), 4u);
}

TEST_F(TitleMenuTest, TheMachineSettlesWhereTheLastAppliedStepPutsIt) {
    CLiveInstance* menu = Enter();
    // One step short of the end the panel's tween is still active; the 279th step sets it to -1,
    // the mark of a finished tween. The resting places are therefore whatever the last applied
    // step gave, which is why they are not round numbers.
    Steps(menu, kOpeningSteps - 1);
    EXPECT_GT(Slot(menu, slot::tweens).At(5, 0).Real(), 0) << "the OK panel still runs before step 279";
    Steps(menu, 1);
    EXPECT_EQ(Slot(menu, slot::tweens).At(5, 0).Real(), -1);
    EXPECT_NEAR(Var(menu, var::y), 271.48, 0.01);
    EXPECT_NEAR(Slot(menu, slot::y_menu).Real(), 575.42, 0.01);
    EXPECT_NEAR(Slot(menu, slot::botonesX).Real(), 130.08, 0.01);
    EXPECT_NEAR(Slot(menu, slot::okX).Real(), 959.91, 0.01);
    const double piston1 = Slot(menu, slot::piston1X).Real();
    const double piston2 = Slot(menu, slot::piston2X).Real();
    EXPECT_TRUE(piston1 >= 230 && piston1 <= 280) << piston1;
    // The pistons mirror each other about 255: with one at 230 the other is at 280. The position
    // in the stroke is left open, and only the range and the sum are fixed.
    EXPECT_NEAR(piston1 + piston2, 510, 1e-9) << "the pistons move in opposite directions";
}

TEST_F(TitleMenuTest, KeysDuringTheOpeningDoNothing) {
    CLiveInstance* menu = Enter();
    // Down and Enter stay held for 100 of the 279 opening steps, so the test also shows that a
    // held key is ignored and makes no sound.
    PressKeys({40, 13});
    Steps(menu, 100);
    EXPECT_EQ(Slot(menu, slot::menu).Real(), 1);
    EXPECT_EQ(Slot(menu, slot::seleccionado).Real(), 0);
    EXPECT_TRUE(g_StandIns.Named("audio_play_sound").empty());
}

// The pistons go on forever and every row end clears the input while the
// menu owns it; once an entry is chosen (the options panel open on top) the
// row ends leave the input to the panel.
TEST_F(TitleMenuTest, PistonRowEndsClearTheInputOnlyWhileTheMenuOwnsIt) {
    CLiveInstance* menu = Ready();
    // Counts are compared as differences, so clears made during the opening do not matter.
    const size_t before = g_StandIns.Named("io_clear").size();
    Steps(menu, 40);
    const size_t whileOwned = g_StandIns.Named("io_clear").size() - before;
    EXPECT_GE(whileOwned, 2u) << "two rows end every 20 steps";
    // The flag is set by hand, not by a key, so that the choice itself runs no action and the
    // change in clearing can come from the flag alone.
    Slot(menu, slot::seleccionado) = 1;
    const size_t chosen = g_StandIns.Named("io_clear").size();
    Steps(menu, 40);
    EXPECT_EQ(g_StandIns.Named("io_clear").size(), chosen) << "nothing cleared under the options panel";
    EXPECT_NE(Slot(menu, slot::tweens).At(2, 0).Real(), 0) << "the pistons still run";
}

TEST_F(TitleMenuTest, TheListWrapsBothWaysAndUpWinsOverDownAndChoose) {
    struct Case {
        const char* what;
        std::vector<std::vector<double>> presses;
        double menu;
        double chosen;
    };
    // Each case starts on entry 1 of 5. Codes 38 and 40 are the up and down arrows, 13 is Enter
    // and 32 is space. With 38 and 40 together the result is 5, not 2, and with 38 and 13 nothing
    // is chosen, so up is tested first.
    const Case cases[] = {
        {"up at entry 1 goes to exit", {{38}}, 5, 0},
        {"down twice", {{40}, {40}}, 3, 0},
        {"down from 5 goes to 1", {{38}, {40}}, 1, 0},
        {"player one's up key", {{87}}, 5, 0},
        {"up and down together", {{38, 40}}, 5, 0},
        {"up and choose together", {{38, 13}}, 5, 0},
        {"space chooses", {{32}}, 1, 1},
        {"player one's fire key chooses", {{75}}, 1, 1},
    };
    Global(global::teclaArriba1) = 87;
    Global(global::teclaAbajo1) = 83;
    Global(global::teclaDisparo1) = 75;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLiveInstance* menu = Ready();
        for (const auto& keys : c.presses) PressAndSettle(menu, keys);
        EXPECT_EQ(Slot(menu, slot::menu).Real(), c.menu);
        // ultimoMenu must have caught up with menu once the scroll is over; a difference here
        // would mean the scroll had not finished.
        EXPECT_EQ(Slot(menu, slot::ultimoMenu).Real(), c.menu);
        EXPECT_EQ(Slot(menu, slot::seleccionado).Real(), c.chosen);
        EXPECT_EQ(Slot(menu, slot::contador).Real(), 0);
        // The next case builds its own menu, so this one and its faders are marked before the loop
        // goes on.
        for (CLiveInstance* i : InstancesOf(object::MaderFader)) i->marked = true;
        menu->marked = true;
    }
}

TEST_F(TitleMenuTest, ASecondPressDuringAScrollIsNotQueued) {
    CLiveInstance* menu = Ready();
    PressKeys({40});
    Steps(menu, 1);
    // The key stays down for six steps of the 20-step scroll. The steps after its release outlast
    // the scroll, so a remembered press would have moved the menu on to entry 3.
    Steps(menu, 5);
    ReleaseKeys();
    Steps(menu, kScrollSteps);
    EXPECT_EQ(Slot(menu, slot::menu).Real(), 2);
}

TEST_F(TitleMenuTest, EachEntryDoesWhatItSays) {
    struct Case {
        int downs;
        double players;
        double nextroom;
        const char* velocidad;
        bool options;
        double exitAlarm;
    };
    // Pressing down 0 to 4 times reaches entries 1 to 5. The -2 of the options row is never
    // compared, as that entry opens a panel and makes no fader, and -1 skips the room check for
    // exit. An exitAlarm of -1 means that the alarm is not set.
    const Case cases[] = {
        {0, 1, room::intermedio1, "", false, -1}, {1, 2, room::intermedio1, "", false, -1},
        {2, 0, -2, "", true, -1},                 {3, 0, room::scorex, "rapido", false, -1},
        {4, 0, -1, "rapido", false, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.downs);
        // Reset for each case, or the player count left by the one before could hide an entry that
        // sets it wrongly.
        Global(global::jugadores) = 0;
        CLiveInstance* menu = Ready();
        for (int i = 0; i < c.downs; ++i) PressAndSettle(menu, {40});
        // Entering the menu makes a fader of its own, so only the growth in number shows what the
        // choice added.
        const size_t fadersBefore = Faders().size();
        PressKeys({13});
        Steps(menu, 1);
        ReleaseKeys();
        EXPECT_EQ(Slot(menu, slot::seleccionado).Real(), 1);
        EXPECT_EQ(Global(global::jugadores).Real(), c.players);
        if (c.options) {
            const auto options = InstancesOf(object::Opciones);
            ASSERT_EQ(options.size(), 1u);
            EXPECT_EQ(Slot(options[0], slot::padre).Real(), menu->id);
            EXPECT_EQ(Faders().size(), fadersBefore);
        } else {
            ASSERT_EQ(Faders().size(), fadersBefore + 1);
            const Fader made = Faders().back();
            EXPECT_EQ(made.fade, "in");
            if (c.nextroom != -1) {
                EXPECT_EQ(made.nextroom, c.nextroom);
            }
            EXPECT_EQ(made.velocidad, c.velocidad);
        }
        if (c.players > 0) {
            EXPECT_EQ(Global(global::musicaSiguiente).Real(), 7);
        }
        EXPECT_EQ(Var(menu, var::alarm, 1), c.exitAlarm);
        // Down would start a scroll and make contador nonzero if the chosen menu still listened.
        PressKeys({40});
        Steps(menu, 1);
        ReleaseKeys();
        EXPECT_EQ(Slot(menu, slot::contador).Real(), 0) << "a chosen menu takes no more input";
        for (CLiveInstance* i : InstancesOf(object::Opciones)) i->marked = true;
        for (CLiveInstance* i : InstancesOf(object::MaderFader)) i->marked = true;
        menu->marked = true;
    }
}

TEST_F(TitleMenuTest, ThePointerMovesAndChoosesInsideStrictBands) {
    struct Case {
        double x, y;
        double contador;
        double chosen;
    };
    // The left band scrolls, up at y 500 and down at 600, and contador shows the direction by its
    // sign. The right band chooses. The values 65, 360 and 650 lie on limits and count as outside,
    // and 575 falls between the two scroll areas.
    const Case cases[] = {
        {100, 500, -6, 0}, {100, 600, 6, 0},  {100, 575, 0, 0}, {65, 500, 0, 0},
        {500, 600, 0, 1},  {360, 600, 0, 0},  {500, 650, 0, 0}, {999, 501, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        CLiveInstance* menu = Ready();
        // Drops the calls made by the opening, so the particle count below belongs to this one
        // click: one burst if it acted, none if it was ignored.
        g_StandIns.calls.clear();
        PointerAt(c.x, c.y, true);
        Steps(menu, 1);
        PointerAt(c.x, c.y, false);
        EXPECT_EQ(Slot(menu, slot::contador).Real(), c.contador);
        EXPECT_EQ(Slot(menu, slot::seleccionado).Real(), c.chosen);
        const bool acted = c.contador != 0 || c.chosen != 0;
        EXPECT_EQ(g_StandIns.Named("part_particles_create").size(), acted ? 1u : 0u);
        for (CLiveInstance* i : InstancesOf(object::MaderFader)) i->marked = true;
        menu->marked = true;
    }
}

TEST_F(TitleMenuTest, IdlingLeadsToTheScoreTablesExceptOnOptions) {
    CLiveInstance* menu = Ready();
    // The counter also runs during the opening, so its 279 steps are part of the 3000. The fade to
    // the score tables starts on step 3001.
    Steps(menu, 3000 - kOpeningSteps);
    EXPECT_TRUE(Faders().empty() || Faders().back().nextroom != room::scorex);
    Steps(menu, 1);
    ASSERT_FALSE(Faders().empty());
    EXPECT_EQ(Faders().back().nextroom, room::scorex);

    // A second menu is driven from here on; Steps advances only the one it is given, so the first
    // stands still. On entry 3, the options, the counter must not move for 100 steps.
    CLiveInstance* waiting = Ready();
    PressAndSettle(waiting, {40});
    PressAndSettle(waiting, {40});
    ASSERT_EQ(Slot(waiting, slot::menu).Real(), 3);
    const double counted = Slot(waiting, kContaMarcadorSlot).Real();
    Steps(waiting, 100);
    EXPECT_EQ(Slot(waiting, kContaMarcadorSlot).Real(), counted);
}

TEST_F(TitleMenuTest, LeavingDestroysBothParticleSystemsOnce) {
    CLiveInstance* menu = Enter();
    g_StandIns.AnswerReal("part_system_exists", 1);
    fwl_Object_MainMenu_Other_5(menu, menu);
    EXPECT_EQ(g_StandIns.Named("part_system_destroy").size(), 2u);
    // The second leaving event finds the systems gone and must not destroy them again. The count
    // of 2 is a running total over both events.
    g_StandIns.AnswerReal("part_system_exists", 0);
    fwl_Object_MainMenu_Other_3(menu, menu);
    EXPECT_EQ(g_StandIns.Named("part_system_destroy").size(), 2u);
}

TEST_F(TitleMenuTest, ExitEndsTheGameThirtyStepsLater) {
    CLiveInstance* menu = Ready();
    PressKeys({38});
    Steps(menu, 1);
    ReleaseKeys();
    Steps(menu, kScrollSteps);
    PressKeys({13});
    Steps(menu, 1);
    EXPECT_EQ(Var(menu, var::alarm, 1), 30);
    // Choosing exit only sets the alarm; the room request appears when its handler runs, called by
    // hand here because Steps runs no alarms.
    EXPECT_EQ(New_Room, kNewRoomNone) << errors.Text();
    fwl_Object_MainMenu_Alarm_1(menu, menu);
    EXPECT_EQ(New_Room, kNewRoomEndGame);
}

// The leaderboard reply: odd names keep only their letters and never cost the
// other entries; replies to other requests and failed downloads change nothing.
TEST_F(TitleMenuTest, TheLeaderboardReplyFillsTheGlobalArrays) {
    // Logging on has to come before Enter, since the create event sends the request. The 7 becomes
    // the request's id in score_get, and replies are matched against it.
    DedovLoggedOn(7);
    CLiveInstance* menu = Enter();
    EXPECT_STREQ(Global(global::p_name).Text(), "Ada Lovelace 2");
    ASSERT_EQ(g_StandIns.Named("dedov_download_scores").size(), 1u);
    EXPECT_EQ(g_StandIns.Named("dedov_download_scores")[0].texts[0], "trvscores");
    EXPECT_EQ(Slot(menu, slot::score_get).Real(), 7);

    // The doubled backslashes reach the parser as JSON escapes, so it must decode a quote, a
    // backslash, control characters and a tab before the names are filtered down to "quotetab".
    // Spaces and digits go too: "Plain Name 42" becomes "PlainName". The third name has no
    // letters, yet its score of 12 is stored.
    const char* odd =
        "{\n\"entries\": [\n"
        "{ \"name\":\"q\\\"uo\\\\te\\u0001\\ttab\" , \"score\":900 , \"rank\":1 },\n"
        "{ \"name\":\"Plain Name 42\" , \"score\":450 , \"rank\":2 },\n"
        "{ \"name\":\"\\u0007\\u001f\" , \"score\":12 , \"rank\":3 }\n]}";
    DeliverDedovReply(fwl_Object_MainMenu_Other_69, menu, 8, odd);
    EXPECT_STREQ(Global(global::dedov_name).At(0).Text(), "mr.nobody") << "another request's reply is ignored";
    DeliverDedovReply(fwl_Object_MainMenu_Other_69, menu, 7, odd);
    EXPECT_STREQ(Global(global::dedov_name).At(0).Text(), "quotetab");
    EXPECT_EQ(Global(global::dedov_score).At(0).Real(), 900);
    EXPECT_STREQ(Global(global::dedov_name).At(1).Text(), "PlainName");
    EXPECT_EQ(Global(global::dedov_score).At(1).Real(), 450);
    EXPECT_STREQ(Global(global::dedov_name).At(2).Text(), "");
    EXPECT_EQ(Global(global::dedov_score).At(2).Real(), 12);

    DeliverDedovReply(fwl_Object_MainMenu_Other_69, menu, 7, "not json at all");
    // A good reply after the unreadable one shows that the failure leaves the menu able to take
    // more. It has one entry, so index 1 keeps its older name.
    DeliverDedovReply(fwl_Object_MainMenu_Other_69, menu, 7, "{\"entries\":[{\"name\":\"Solo\",\"score\":5}]}");
    EXPECT_STREQ(Global(global::dedov_name).At(0).Text(), "Solo");
    EXPECT_STREQ(Global(global::dedov_name).At(1).Text(), "PlainName") << "fewer entries leave the rest";
    EXPECT_EQ(errors.Text(), "");
}

TEST_F(TitleMenuTest, AtRestOneTextIsDrawnAndTwoWhileScrollingInTheChosenLanguage) {
    struct Case {
        double idioma;
        bool scrolling;
        std::vector<std::string> texts;
    };
    // Language 0 is English, while 1 and 2 both give Spanish. Scrolling up from entry 1 wraps to
    // exit, so the old text is drawn first and the new one after it.
    const Case cases[] = {
        {0, false, {"Start 1 Player"}},
        {1, false, {"Inicio 1 Jugador"}},
        {0, true, {"Start 1 Player", "Exit"}},
        {2, true, {"Inicio 1 Jugador", "Salir"}},
    };
    for (const Case& c : cases) {
        Global(global::idioma) = c.idioma;
        CLiveInstance* menu = Ready();
        if (c.scrolling) {
            PressKeys({38});
            // A single step leaves the scroll under way, which is what makes both texts visible.
            Steps(menu, 1);
            ReleaseKeys();
        }
        g_StandIns.calls.clear();
        fwl_Object_MainMenu_Draw_0(menu, menu);
        std::vector<std::string> drawn;
        for (const StandInCall& call : g_StandIns.Named("draw_text")) drawn.push_back(call.texts[2]);
        EXPECT_EQ(drawn, c.texts);
        // At least 31 sprites are expected; it is a lower bound, so further sprites do not break
        // the test.
        EXPECT_GE(g_StandIns.Named("draw_sprite_ext").size(), 2u * 6 + 2u * 5 + 2 + 2 + 2 + 1 + 2);
        menu->marked = true;
    }
}

}  // namespace
