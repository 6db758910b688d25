// The quality and language screen: its waiting time, the highlight moved by
// keys, pads and the mouse, the language toggled in place, a quality chosen and
// stored, and what it draws.
#include "FrontEndFixture.h"

namespace {

using namespace fwl;

constexpr double kEscape = 27, kEnter = 13, kSpace = 32, kUp = 38, kDown = 40;

// Tests feed the screen through the input member and call its events by hand. The Step helper
// covers keys; mouse and pad tests fill input themselves and call the Step event directly, so what
// they set stays until they replace it.
class QualityScreenTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        // Both objects are registered before Create runs, because Create itself makes a
        // MaderFader.
        AddGameObject(object::MaderFader, "MaderFader");
        AddGameObject(object::setCalidad, "setCalidad");
        g_StandIns.AnswerReal("display_get_width", 1920);
        g_StandIns.AnswerReal("display_get_height", 1080);
        // The redefinable up and down keys start with the same codes as the arrows, so a test must
        // change one to prove that it is read.
        Global(global::teclaArriba1) = 38;
        Global(global::teclaAbajo1) = 40;
        Global(global::teclaDisparo1) = 75;
        // A joystick value of 0 means that player's pad is not read, so keyboard and mouse tests
        // see no pad input.
        Global(global::joystick1) = 0;
        Global(global::joystick2) = 0;
        Global(global::idioma) = 0;
        Global(global::hq) = 0;
        screen = Spawn(0, 0, object::setCalidad);
        fwl_Object_setCalidad_Create_0(screen, screen);
    }
    // Running alarm 0 by hand replaces the 90-frame wait and sets permisoPulsar to 1, which lets
    // input through.
    void Ready() { fwl_Object_setCalidad_Alarm_0(screen, screen); }
    // One step with these keys pressed.
    void Step(std::set<double> keys = {}) {
        input.keys = std::move(keys);
        fwl_Object_setCalidad_Step_0(screen, screen);
        // Clearing the input makes a key last for one Step, so a later direct call does not see it
        // again.
        input = frontend::StepInput{};
    }
    // Filtering by target room leaves out the fader that Create makes, which is still around when
    // a choice adds its own.
    std::vector<CLiveInstance*> FadersTo(double room) {
        std::vector<CLiveInstance*> found;
        for (CLiveInstance* fader : InstancesOf(object::MaderFader)) {
            if (Slot(fader, slot::nextroom) == room) found.push_back(fader);
        }
        return found;
    }

    CLiveInstance* screen = nullptr;
};

TEST_F(QualityScreenTest, CreateWaitsAndFadesTheScreenUp) {
    EXPECT_EQ(Slot(screen, slot::opcion).Real(), 1);
    EXPECT_EQ(Slot(screen, slot::permisoPulsar).Real(), 0);
    EXPECT_EQ(Slot(screen, slot::contahowto).Real(), 1200);
    EXPECT_EQ(screen->alarm[0], 90);
    EXPECT_EQ(screen->alarm[1], 120);
    const std::vector<CLiveInstance*> faders = InstancesOf(object::MaderFader);
    ASSERT_EQ(faders.size(), 1u);
    EXPECT_STREQ(Slot(faders[0], slot::fade).Text(), "out");
}

TEST_F(QualityScreenTest, InputIsIgnoredUntilAlarmZeroButEscapeQuitsAtOnce) {
    Step({kDown});
    Step({kEnter});
    EXPECT_EQ(Slot(screen, slot::opcion).Real(), 1);
    EXPECT_TRUE(FadersTo(room::portada).empty());
    EXPECT_EQ(New_Room, kNewRoomNone);
    // Escape comes last because it ends the game. The same locked state that swallowed Down and
    // Enter does not hold it back.
    Step({kEscape});
    EXPECT_EQ(New_Room, kNewRoomEndGame) << "the game ends";
}

TEST_F(QualityScreenTest, KeysMoveTheHighlightAroundTheThreeLines) {
    Ready();
    struct Case {
        double start;
        double key;
        double expected;
    };
    // The highlight wraps between 1 and 3. Code 40 is both the arrow and teclaAbajo1 here, yet one
    // press moves a single line: 1 becomes 2, not 3.
    const Case cases[] = {{1, kUp, 3}, {3, kDown, 1}, {1, kDown, 2}, {2, kDown, 3}, {3, kUp, 2}, {2, kUp, 1}};
    for (const Case& test : cases) {
        Slot(screen, slot::opcion) = test.start;
        Step({test.key});
        EXPECT_EQ(Slot(screen, slot::opcion).Real(), test.expected) << test.start << " key " << test.key;
    }
    Global(global::teclaAbajo1) = 83;  // a redefined key works as well as the arrow
    Slot(screen, slot::opcion) = 1;
    Step({83});
    EXPECT_EQ(Slot(screen, slot::opcion).Real(), 2);
}

TEST_F(QualityScreenTest, TheLanguageLineTogglesInPlaceEachTime) {
    Ready();
    Slot(screen, slot::opcion) = 3;
    // Three presses in a row work because this line does not lock input as a quality choice does,
    // so idioma goes 0, 1, 0, 1.
    const double expected[] = {1, 0, 1};
    for (double language : expected) {
        Step({kSpace});
        EXPECT_EQ(Global(global::idioma).Real(), language);
        EXPECT_EQ(Slot(screen, slot::intro).Real(), 0);
    }
    EXPECT_TRUE(FadersTo(room::portada).empty()) << "the screen stays";
    EXPECT_EQ(Slot(screen, slot::permisoPulsar).Real(), 1);
}

TEST_F(QualityScreenTest, AQualityChoiceIsStoredAppliedAndLeadsToTheTitle) {
    struct Case {
        double line;
        double hq;
        double viewWidth;
    };
    for (const Case& test : {Case{1, 1, 1920}, Case{2, 0, 960}}) {
        // The choice in the previous round set permisoPulsar to 0, so input has to be opened again
        // for the second case.
        Ready();
        // Starting from the opposite value makes sure that a matching hq afterwards comes from the
        // choice.
        Global(global::hq) = test.hq == 1 ? 0 : 1;
        Slot(screen, slot::opcion) = test.line;
        Step({kEnter});
        EXPECT_EQ(Global(global::hq).Real(), test.hq) << test.line;
        EXPECT_EQ(Slot(screen, slot::permisoPulsar).Real(), 0) << "input stops while the screen fades";
        EXPECT_EQ(Unit(screen, screen).Get(var::view_wview, 0).Real(), test.viewWidth) << "setHQ ran";
        const std::vector<CLiveInstance*> faders = FadersTo(room::portada);
        ASSERT_EQ(faders.size(), 1u);
        EXPECT_STREQ(Slot(faders[0], slot::fade).Text(), "in");
        // With the first fader removed, a fader found after the next Enter could only come from a
        // second choice.
        instance_destroy_direct(faders[0]);
        Step({kEnter});
        EXPECT_TRUE(FadersTo(room::portada).empty()) << "no second choice while leaving";
    }
}

TEST_F(QualityScreenTest, TheMouseHighlightsTheLineUnderItAndAReleaseAnywhereConfirms) {
    Ready();
    struct Case {
        double x, y, expected;
    };
    const Case cases[] = {{550, 170, 1}, {550, 370, 2}, {550, 570, 3}, {401, 121, 1}, {400, 370, 1},
                          {700, 370, 1}, {550, 220, 1}, {550, 300, 1}};
    for (const Case& test : cases) {
        Slot(screen, slot::opcion) = 1;
        input.mouseX = test.x;
        input.mouseY = test.y;
        fwl_Object_setCalidad_Step_0(screen, screen);
        EXPECT_EQ(Slot(screen, slot::opcion).Real(), test.expected) << test.x << "," << test.y;
    }
    Slot(screen, slot::opcion) = 3;
    input = frontend::StepInput{};
    input.mouseX = 10;
    input.mouseY = 10;
    input.mouseReleased = true;
    fwl_Object_setCalidad_Step_0(screen, screen);
    EXPECT_EQ(Global(global::idioma).Real(), 1) << "the click away from every line confirmed line 3";
}

TEST_F(QualityScreenTest, PadsMoveAndConfirmEachInTurn) {
    Ready();
    Global(global::joystick1) = 2;
    Global(global::port_num1) = 0;
    // Each entry pairs a port with a button, and the port must match the player's port_num: 0 for
    // player 1 here, 3 for player 2 below.
    input.padButtons = {{0, 32782}};
    fwl_Object_setCalidad_Step_0(screen, screen);
    EXPECT_EQ(Slot(screen, slot::opcion).Real(), 2) << "player 1's d-pad down";
    input = frontend::StepInput{};
    input.stick = -0.9;
    fwl_Object_setCalidad_Step_0(screen, screen);
    fwl_Object_setCalidad_Step_0(screen, screen);
    EXPECT_EQ(Slot(screen, slot::opcion).Real(), 3) << "a held stick moves one line per step";
    input = frontend::StepInput{};
    Global(global::joystick1) = 0;
    Global(global::joystick2) = 1;
    Global(global::port_num2) = 3;
    input.padButtons = {{3, 32770}};
    fwl_Object_setCalidad_Step_0(screen, screen);
    EXPECT_EQ(Global(global::idioma).Real(), 1) << "player 2's face button confirmed";
    input.padButtons = {{0, 32769}};
    fwl_Object_setCalidad_Step_0(screen, screen);
    EXPECT_EQ(Global(global::idioma).Real(), 1) << "player 1's pad is not read while joystick1 is 0";
}

TEST_F(QualityScreenTest, AlarmOneLooksForPadsEveryTwoSeconds) {
    g_StandIns.AnswerReal("gamepad_get_device_count", 1);
    g_StandIns.AnswerReal("gamepad_is_connected", 1);
    // The alarm is called by hand and has to set itself again, or the search for pads would run
    // only once.
    fwl_Object_setCalidad_Alarm_1(screen, screen);
    EXPECT_EQ(Global(global::joystick1).Real(), 1);
    EXPECT_EQ(screen->alarm[1], 120);
}

TEST_F(QualityScreenTest, TheLinesAreDrawnInTheLanguageWithTheHighlightOnTop) {
    struct Case {
        double language;
        double line;
        const char* again;
        const char* notice;
    };
    const Case cases[] = {
        {0, 2, "Fast quality#(For slower devices)", "please, support indie developers"},
        {1, 3, "Idioma: Espanol", "por favor, apoya a los creadores indie"},
    };
    for (const Case& test : cases) {
        g_StandIns.calls.clear();
        Global(global::idioma) = test.language;
        Slot(screen, slot::opcion) = test.line;
        fwl_Object_setCalidad_Draw_0(screen, screen);
        const std::vector<std::string> texts = TextsOf("draw_text_ext_transformed", 2);
        // The five texts are the three lines, the highlighted line again, and then the notice.
        // That fixes the indexes used below: 3 for the repeat and 4 for the notice.
        ASSERT_EQ(texts.size(), 5u);
        EXPECT_EQ(texts[3], test.again) << "drawn again in white";
        // This checks only that the text starts with the notice, so more may follow it.
        EXPECT_EQ(texts[4].rfind(test.notice, 0), 0u) << texts[4];
        const std::vector<StandInCall> colours = g_StandIns.Named("draw_set_colour");
        ASSERT_EQ(colours.size(), 2u);
        EXPECT_EQ(colours[0].numbers[0], 4210752);
        EXPECT_EQ(colours[1].numbers[0], c_white);
    }
    // Draw moves the notice, not Step. The two cases draw once each: 1200 - 2 * 2 = 1196.
    EXPECT_EQ(Slot(screen, slot::contahowto).Real(), 1196) << "the notice moves 2 pixels a frame";
}

TEST_F(QualityScreenTest, TheCogCursorTurnsOnceInTwelveFrames) {
    for (int frame = 0; frame < 12; ++frame) fwl_Object_setCalidad_Draw_0(screen, screen);
    // Each Draw must add 30 degrees, as 360 / 12 = 30, and the full turn is stored as 0 and not as
    // 360.
    EXPECT_EQ(Slot(screen, slot::rotamouse).Real(), 0) << "twelve frames turn it once";
    EXPECT_EQ(SpriteDraws(sprite::cog_SPR).size(), 24u) << "a shadow and the cog each frame";
}

}  // namespace
