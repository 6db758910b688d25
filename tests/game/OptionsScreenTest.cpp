// The options panel: its slide and input gate, the selection by keys, pointer
// and gamepad, the sliders, the buttons' effects, closing back to the menu
// that opened it, key redefinition with its timeout, and the credits page.
#include "OptionsScreenFixture.h"

#include <cmath>
#include <string>

namespace {

using namespace fwl;

constexpr int kEnter = 13;
constexpr int kSpace = 32;
constexpr int kUp = 38;
constexpr int kDown = 40;
constexpr int kLeft = 37;
constexpr int kRight = 39;
constexpr int kPad = 2;
constexpr int kFace1 = 32769;
constexpr int kFace3 = 32771;
// The panel's resting height. The slide ends only near it, so Open writes this exact value and the
// pointer tests give their zones as offsets from it.
constexpr int kPanelY = 360;

struct KeyDefault {
    int global;
    double code;
};
// The order is that of the questions: answer i is stored in the global of entry i, so the
// redefinition tests use one index for both. The codes also matter to the menu tests, where 75,
// player 1's fire key, activates an item.
constexpr KeyDefault kDefaults[] = {
    {global::teclaArriba1, 38}, {global::teclaAbajo1, 40},     {global::teclaIzquierda1, 37},
    {global::teclaDerecha1, 39}, {global::teclaDisparo1, 75},  {global::teclaBomba1, 76},
    {global::teclaArriba2, 82}, {global::teclaAbajo2, 70},     {global::teclaIzquierda2, 68},
    {global::teclaDerecha2, 71}, {global::teclaDisparo2, 81},  {global::teclaBomba2, 87},
    {global::teclaPausa, 80},
};

class OptionsTest : public ScreenTest {
protected:
    // The globals must be set before a panel is created, since its creation turns the volumes into
    // slider positions: 230 + 600 * 0.8 = 710 for music and 230 + 600 * 0.5 = 530 for sound.
    void SetUp() override {
        ScreenTest::SetUp();
        Global(global::volMusica) = 0.8;
        Global(global::volSonido) = 0.5;
        // The number of the playing track, by which the slider test recognises the gain call meant
        // for it.
        Global(global::musicaActual) = 5;
        Global(global::idioma) = 0;
        Global(global::joystick1) = 0;
        Global(global::joystick2) = 0;
        for (const KeyDefault& key : kDefaults) Global(key.global) = key.code;
    }

    CLiveInstance* Create(double parent = 0) {
        CLiveInstance* panel = Spawn(540, -1000, object::Opciones);
        fwl_Object_Opciones_Create_0(panel, panel);
        // With no parent given, padre keeps what the creation left in it, which is the case of a
        // panel that nobody claimed.
        if (parent > 0) Slot(panel, slot::padre) = parent;
        return panel;
    }
    // A panel that has come down and accepts input, at y 360.
    CLiveInstance* Open(double parent = 0) {
        CLiveInstance* panel = Create(parent);
        // 98 steps move the panel and the 99th ends the slide. Step runs just the step unit and no
        // alarms, so the alarm that opens the input gate is fired by hand afterwards.
        for (int step = 0; step < 99; ++step) Step(panel);
        fwl_Object_Opciones_Alarm_1(panel, panel);
        Slot(panel, slot::posicionY) = kPanelY;
        // Forgets the calls made while opening, so that a test counts only those its own steps
        // cause.
        g_StandIns.calls.clear();
        return panel;
    }
    // One step with this input; the input is gone afterwards.
    static void Step(CLiveInstance* panel, ScriptedInput input = {}) {
        g_Input = std::move(input);
        fwl_Object_Opciones_Step_0(panel, panel);
        g_Input = ScriptedInput{};
    }
    // Fills both sets, as a real key does in the step it goes down, whichever of the two keyboard
    // checks the unit makes. It leaves keyboard_lastkey alone; Answer sets that as well.
    static void Press(CLiveInstance* panel, int key) {
        ScriptedInput input;
        input.pressedKeys = {key};
        input.heldKeys = {key};
        Step(panel, input);
    }
    // Writes the selection directly, so a test can start from any item without depending on
    // navigation.
    static void Select(CLiveInstance* panel, int item) { Slot(panel, slot::opcionActual) = item; }
    static double Item(CLiveInstance* panel) { return Slot(panel, slot::opcionActual).Real(); }
    static std::vector<std::string> DrawnTexts() {
        std::vector<std::string> texts;
        // The string is the third argument of the draw call. The texts come back in drawing order,
        // and a shadow drawn as a text of its own counts as an entry.
        for (const StandInCall& call : g_StandIns.Named("draw_text_ext_transformed_colour")) texts.push_back(call.texts[2]);
        return texts;
    }
};

TEST_F(OptionsTest, OpeningClearsTheKeysSlidesDownAndWaitsTwoSecondsForInput) {
    CLiveInstance* panel = Create();
    ASSERT_FALSE(g_StandIns.calls.empty());
    EXPECT_EQ(g_StandIns.calls.front().name, "io_clear") << "keys held while the panel opens do not count";
    // 120 steps are the two seconds at 60 steps a second.
    EXPECT_EQ(Var(panel, var::alarm, 1), 120);
    EXPECT_EQ(Slot(panel, slot::volumenMusica).Real(), 710);
    EXPECT_EQ(Slot(panel, slot::volumenSonido).Real(), 530);
    EXPECT_EQ(Item(panel), 8) << "the back item is selected first";
    EXPECT_EQ(Slot(panel, slot::posicionY).Real(), -1000);

    // The slide: 98 computed positions, then the slide ends.
    for (int step = 0; step < 98; ++step) Step(panel);
    // The start of -1000 plus a change of 1360 gives 360. Time 99 of 100 is just short of the end,
    // so the check against 360 below needs a margin.
    const double expected = RunScript(fwl_Script_Tween, Spawn(), 22, 99, -1000, 1360, 100);
    EXPECT_DOUBLE_EQ(Slot(panel, slot::posicionY).Real(), expected);
    EXPECT_NEAR(expected, 360, 5);
    // This is the 99th step, which ends the slide, marked by -1 in the first tween cell. The key
    // is still ignored: the gate is opened by the alarm, not by the end of the movement.
    Press(panel, kDown);
    EXPECT_EQ(Slot(panel, slot::tweens).At(0).Real(), -1);
    EXPECT_EQ(Item(panel), 8) << "no input before the gate opens";
    fwl_Object_Opciones_Alarm_1(panel, panel);
    Press(panel, kDown);
    // The same key now works, and down from the last item, 8, wraps to 1.
    EXPECT_EQ(Item(panel), 1);
}

TEST_F(OptionsTest, KeysMoveTheSelectionAndSwapColumns) {
    struct Case {
        int from;
        int key;
        int to;
    };
    // Up and down run through 1 to 8 and wrap at both ends. Items 3, 4, 5 form the left column and
    // 6, 7, 8 the right one; left and right both swap columns, so 7 goes right to 4 and 4 goes
    // left to 7. In the last case 87 is player 2's bomb key, which does not navigate.
    const Case cases[] = {
        {8, kUp, 7},    {8, kDown, 1}, {1, kUp, 8},    {4, kDown, 5},  {3, kRight, 6}, {4, kLeft, 7},
        {5, kRight, 8}, {6, kLeft, 3}, {7, kRight, 4}, {8, kLeft, 5},  {2, 87, 2},
    };
    CLiveInstance* panel = Open();
    for (const Case& test : cases) {
        Select(panel, test.from);
        Press(panel, test.key);
        EXPECT_EQ(Item(panel), test.to) << test.from << " key " << test.key;
    }
    // The player's own keys work as well as the arrows.
    Global(global::teclaAbajo1) = 83;
    Select(panel, 3);
    Press(panel, 83);
    EXPECT_EQ(Item(panel), 4);
    // Up and right in one step both act.
    ScriptedInput both;
    // From 4 the result is 6 by either order, up to 3 and then right, or right to 7 and then up. A
    // result of 3 or 7 would mean that one of the keys was dropped.
    both.pressedKeys = {kUp, kRight};
    Select(panel, 4);
    Step(panel, both);
    EXPECT_EQ(Item(panel), 6);
}

TEST_F(OptionsTest, SlidersMoveByATenthWithinTheirLimitsAndTheMusicGainFollows) {
    CLiveInstance* panel = Open();
    Select(panel, 1);
    Press(panel, kRight);
    // The track runs from 230 to 830, 600 wide, so a tenth is 60: 530 + 60 = 590, and (590 - 230)
    // / 600 = 0.6.
    EXPECT_EQ(Slot(panel, slot::volumenSonido).Real(), 590);
    EXPECT_NEAR(Global(global::volSonido).Real(), 0.6, 1e-12);
    // Four presses reach 830 and the rest must change nothing. Going back, ten of the twenty
    // presses cover the whole track to 230. The volume at both ends is compared exactly, so no
    // rounding error may remain there.
    for (int i = 0; i < 10; ++i) Press(panel, kRight);
    EXPECT_EQ(Slot(panel, slot::volumenSonido).Real(), 830);
    EXPECT_EQ(Global(global::volSonido).Real(), 1);
    for (int i = 0; i < 20; ++i) Press(panel, kLeft);
    EXPECT_EQ(Slot(panel, slot::volumenSonido).Real(), 230);
    EXPECT_EQ(Global(global::volSonido).Real(), 0);

    Select(panel, 2);
    // The sound slider's presses have been recorded too; clearing them leaves the calls of the
    // music step alone.
    g_StandIns.calls.clear();
    Press(panel, kLeft);
    EXPECT_EQ(Slot(panel, slot::volumenMusica).Real(), 650);
    EXPECT_NEAR(Global(global::volMusica).Real(), 0.7, 1e-12);
    // The step may set other gains as well, so the loop looks for one call with track 5, gain 0.7
    // from (650 - 230) / 600, and a fade time of 0.
    bool musicGainSet = false;
    for (const StandInCall& call : g_StandIns.Named("audio_sound_gain")) {
        if (call.numbers[0] == 5 && std::abs(call.numbers[1] - 0.7) < 1e-12 && call.numbers[2] == 0) musicGainSet = true;
    }
    EXPECT_TRUE(musicGainSet) << "the playing track's gain changes at once";
    EXPECT_FALSE(g_StandIns.Named("part_particles_create").size() > 0) << "no sparks without a click";
}

TEST_F(OptionsTest, ThePointerSelectsByHoverAndAClickGrabsASliderThatFollowsItsRow) {
    CLiveInstance* panel = Open();
    // The view's left edge is put at 0, so the x values below need no offset.
    SetVar(panel, var::view_xview, 0, 0);
    struct Hover {
        double x, y;
        int item;
    };
    // Several points lie one unit inside a zone: 101 and 499 for the left column, 551 and 999 for
    // the right one, and 249 below the panel's centre for the last row. Shifting a zone by a
    // little breaks one of them.
    const Hover hovers[] = {{300, kPanelY - 200, 1}, {850, kPanelY - 40, 2}, {101, kPanelY + 30, 3},
                            {499, kPanelY + 130, 4}, {300, kPanelY + 240, 5}, {551, kPanelY + 20, 6},
                            {999, kPanelY + 140, 7}, {700, kPanelY + 249, 8}};
    for (const Hover& hover : hovers) {
        ScriptedInput input;
        input.mouseX = hover.x;
        input.mouseY = hover.y;
        Step(panel, input);
        EXPECT_EQ(Item(panel), hover.item) << hover.x << "," << hover.y;
    }
    // Bounds are open: the edge of a zone leaves the selection alone.
    ScriptedInput edge;
    // x = 500 is one unit past the point that chose item 4. The selection stays at 8, the item of
    // the last hover.
    edge.mouseX = 500;
    edge.mouseY = kPanelY + 30;
    Step(panel, edge);
    EXPECT_EQ(Item(panel), 8);

    ScriptedInput click;
    click.mouseX = 400;
    click.mouseY = kPanelY - 200;
    click.clicked = true;
    Step(panel, click);
    EXPECT_EQ(Slot(panel, slot::sonidopulsado).Real(), 1);
    // One click makes two bursts of sparks, one for taking hold of the slider and one for
    // activating the item. The second number of the call is the x of the burst, here the
    // pointer's.
    EXPECT_EQ(g_StandIns.Named("part_particles_create").size(), 2u) << "a click grabs and activates";
    EXPECT_EQ(g_StandIns.Named("part_particles_create")[0].numbers[1], 400);
    EXPECT_NEAR(Global(global::volSonido).Real(), (400 - 230) / 600.0, 1e-12);

    // Neither clicked nor buttonHeld is set: once grabbed, the slider follows the pointer by its
    // own flag for as long as the pointer stays in the row.
    ScriptedInput drag;
    drag.mouseX = 850;
    drag.mouseY = kPanelY - 180;
    Step(panel, drag);
    // The keys stop at 830, but a drag to 850 is taken as it is: (850 - 230) / 600 is about 1.033.
    EXPECT_NEAR(Global(global::volSonido).Real(), 620 / 600.0, 1e-12) << "a drag may pass full volume a little";
    // (235 - 230) / 600 is about 0.008, under the threshold, so the volume becomes 0 while the
    // knob stays at 235.
    drag.mouseX = 235;
    Step(panel, drag);
    EXPECT_EQ(Global(global::volSonido).Real(), 0) << "below 0.01 is silence";
    EXPECT_EQ(Slot(panel, slot::volumenSonido).Real(), 235);
    drag.mouseY = kPanelY - 100;
    Step(panel, drag);
    EXPECT_EQ(Slot(panel, slot::sonidopulsado).Real(), 0) << "leaving the row lets go";
}

TEST_F(OptionsTest, ButtonsToggleTheirSettings) {
    struct Case {
        int item;
        int global;
        double before;
        double after;
    };
    // Language 2 goes to 1, so the button does more than swap 0 and 1: a value that is neither
    // still ends on a valid language. Items 4, 7 and 8 are absent because they open a mode or
    // close the panel.
    const Case cases[] = {
        {3, global::idioma, 0, 1}, {3, global::idioma, 1, 0}, {3, global::idioma, 2, 1},
        {5, global::controles, 0, 1}, {5, global::controles, 1, 0}, {6, global::switchControles, 0, 1},
        {6, global::switchControles, 1, 0},
    };
    CLiveInstance* panel = Open();
    for (const Case& test : cases) {
        for (int key : {kEnter, kSpace, 75}) {
            // Set again for each key, since the press before has already changed it.
            Global(test.global) = test.before;
            Select(panel, test.item);
            Press(panel, key);
            EXPECT_EQ(Global(test.global).Real(), test.after) << "item " << test.item << " key " << key;
        }
    }
}

TEST_F(OptionsTest, SwitchingTheHandSetsTheCraftsTouchLayout) {
    CLiveInstance* craft = Spawn(100, 100);
    // The panel finds the craft through this global, so it must hold the id of a live instance for
    // the layout to be written.
    Global(global::JugadorId) = craft->id;
    Global(global::switchControles) = 0;
    CLiveInstance* panel = Open();
    Select(panel, 6);
    Press(panel, kEnter);
    const double left[] = {980, 730, 1080, 115, 205, 5, 75};
    // The seven layout values are addressed as joyIniX + i, so their slots must stay next to each
    // other in this order. The first press takes switchControles from 0 to 1 and writes the left
    // set; the second takes it back and writes the right set.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Slot(craft, slot::joyIniX + i).Real(), left[i]) << i;
    Press(panel, kEnter);
    const double right[] = {100, 0, 350, 875, 965, 1005, 1075};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Slot(craft, slot::joyIniX + i).Real(), right[i]) << i;
    // Id 0 stands for no craft. The third press flips the global to 1 again, and the 100 left from
    // the second press shows that the old craft was not touched.
    Global(global::JugadorId) = 0;
    Press(panel, kEnter);
    EXPECT_EQ(Global(global::switchControles).Real(), 1) << "without a craft only the global changes";
    EXPECT_EQ(Slot(craft, slot::joyIniX).Real(), 100);
}

TEST_F(OptionsTest, BackSlidesUpTellsTheMenuAndGoes) {
    CLiveInstance* menu = Spawn();
    // Starting values that differ from the expected ones, so the checks below prove that closing
    // wrote them.
    Slot(menu, slot::opciones) = 2;
    Slot(menu, slot::seleccionado) = 1;
    Global(global::pausaSincronizada) = 1;
    CLiveInstance* panel = Open(menu->id);
    // No Select is needed, because a new panel starts on item 8, back.
    Press(panel, kEnter);
    EXPECT_EQ(Slot(menu, slot::opciones).Real(), 5);
    EXPECT_EQ(Slot(menu, slot::seleccionado).Real(), 0);
    EXPECT_EQ(Global(global::pausaSincronizada).Real(), 0);
    // The alarm that removes the panel has the same 100 steps as the slide's length in the row
    // below, so the panel goes when it is out of sight.
    EXPECT_EQ(Var(panel, var::alarm, 0), 100);
    // The tween row of the way out: 1 marks it as running, where -1 marked the finished slide,
    // then the curve's number, the start at 360, the target of -1000, 100 steps and the counter at
    // 0.
    const double row[] = {1, 24, kPanelY, -1000, 100, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Slot(panel, slot::tweens).At(i).Real(), row[i]) << i;
    Step(panel);
    // The bound is loose because the first step of the curve may hardly move the panel; it only
    // rules out a jump downwards.
    EXPECT_LT(Slot(panel, slot::posicionY).Real(), kPanelY + 1) << "sliding up";
    Press(panel, kDown);
    EXPECT_EQ(Item(panel), 8) << "no input while sliding out";
    // Alarms do not run by themselves here. This one marks the instance for removal and destroys
    // its particle system, which would otherwise outlive it.
    fwl_Object_Opciones_Alarm_0(panel, panel);
    EXPECT_TRUE(panel->marked);
    EXPECT_EQ(g_StandIns.Named("part_system_destroy").size(), 1u);
}

// Opened from a level's pause menu, the panel gives the level controller back
// the value it listens at (4), not the title menu's (5).
TEST_F(OptionsTest, BackHandsTheLevelControllerItsOwnListeningValue) {
    // The panel tells its opener apart by object index, so both instances are spawned as the real
    // objects. Each starts at 0, a value that neither may keep.
    CLiveInstance* controller = Spawn(0, 0, object::Control);
    Slot(controller, slot::opciones) = 0;
    CLiveInstance* panel = Open(controller->id);
    Press(panel, kEnter);
    EXPECT_EQ(Slot(controller, slot::opciones).Real(), 4);
    CLiveInstance* menu = Spawn(0, 0, object::MainMenu);
    Slot(menu, slot::opciones) = 0;
    Press(Open(menu->id), kEnter);
    EXPECT_EQ(Slot(menu, slot::opciones).Real(), 5);
}

TEST_F(OptionsTest, BackWithAParentThatIsGoneOrNeverSetTouchesNoOtherInstance) {
    // The bystander is an instance of object 0 on purpose. In GameMaker a small number names an
    // object rather than an instance, so a write through a parent of 0 would land here.
    CLiveInstance* bystander = Spawn(0, 0, 0);
    Slot(bystander, slot::opciones) = 2;
    CLiveInstance* panel = Open();
    Press(panel, kEnter);
    EXPECT_EQ(Slot(bystander, slot::opciones).Real(), 2);
    // An id that no instance has, as when the menu was destroyed while the panel was open. The
    // write is skipped, yet the panel must still start closing.
    CLiveInstance* second = Open(999999);
    Press(second, kEnter);
    EXPECT_EQ(Var(second, var::alarm, 0), 100);
}

TEST_F(OptionsTest, GamepadsNavigateWithButtonsAndSticksButCannotStartRedefinition) {
    // A pad is read when its joystick global is on, at the port given by its port_num global. Both
    // are needed, as the second player's half of the test shows.
    Global(global::joystick1) = 1;
    Global(global::port_num1) = kPad;
    CLiveInstance* panel = Open();
    ScriptedInput down;
    down.padPressed = {{kPad, 32782}};
    Step(panel, down);
    EXPECT_EQ(Item(panel), 1);
    ScriptedInput stick;
    // Deflected the other way from down, the stick moves up: the first step wraps from 1 to 8 and
    // the second goes on to 7. Buttons count once when pressed, while the stick counts in each
    // step it is held.
    stick.padAxes[{kPad, 32786}] = -0.9;
    Step(panel, stick);
    Step(panel, stick);
    EXPECT_EQ(Item(panel), 7) << "a held stick repeats every step";
    Select(panel, 4);
    ScriptedInput face;
    face.padPressed = {{kPad, kFace1}};
    Step(panel, face);
    EXPECT_EQ(Slot(panel, slot::redefine).Real(), 0) << "a face button on redefine does nothing";
    // The same button on the language item works, so the refusal above belongs to the redefine
    // item and not to the button.
    Select(panel, 3);
    Step(panel, face);
    EXPECT_EQ(Global(global::idioma).Real(), 1);
    // Player 2's pad is read only when bound.
    Global(global::port_num2) = 3;
    ScriptedInput second;
    second.padPressed = {{3, 32782}};
    Step(panel, second);
    EXPECT_EQ(Item(panel), 3);
    Global(global::joystick2) = 1;
    Step(panel, second);
    EXPECT_EQ(Item(panel), 4);
}

class RedefinitionTest : public OptionsTest {
protected:
    // The step that starts the mode is part of this helper and already counts towards the timeout,
    // which the timeout test has to allow for.
    CLiveInstance* StartRedefining() {
        CLiveInstance* panel = Open();
        Select(panel, 4);
        Press(panel, kEnter);
        return panel;
    }
    // The player presses a key: the runner notes it as the last key.
    static void Answer(CLiveInstance* panel, int key) {
        SetVar(panel, var::keyboard_lastkey, key);
        Press(panel, key);
    }
    // The index counts from 0 while tecla counts from 1, so question tecla fills Key(tecla - 1).
    static double Key(int index) { return Global(kDefaults[index].global).Real(); }
};

TEST_F(RedefinitionTest, StartingAsksForTheFirstKeyWithAClearedKeyboard) {
    CLiveInstance* panel = StartRedefining();
    EXPECT_EQ(Slot(panel, slot::redefine).Real(), 1);
    EXPECT_EQ(Slot(panel, slot::tecla).Real(), 1);
    // The last key and the key states are both wiped at the start. Without that, the Enter that
    // opened the mode would be stored as player 1's up key.
    EXPECT_EQ(Var(panel, var::keyboard_lastkey), -1);
    EXPECT_FALSE(g_StandIns.Named("io_clear").empty());
    EXPECT_EQ(Key(0), 38) << "the enter that chose the item is no answer";
    EXPECT_EQ(Item(panel), 4);
    // Press leaves keyboard_lastkey at -1, so this step is neither an answer nor a move in the
    // menu.
    Press(panel, kDown);
    EXPECT_EQ(Item(panel), 4) << "the menu does not navigate while redefining";
}

TEST_F(RedefinitionTest, ThirteenAnswersAndAConfirmationKeepTheNewKeys) {
    CLiveInstance* panel = StartRedefining();
    // Space, Enter and 27 are among the answers: keys that act on the menu elsewhere must be
    // stored like any other while a question is open.
    const int answers[] = {87, 83, 65, 68, 32, 13, 73, 75, 74, 76, 85, 79, 27};
    for (int i = 0; i < 13; ++i) {
        // The waits add up to 1300 steps, more than twice the timeout, so the mode survives only
        // because each answer sets cuentatecla back to 0.
        for (int wait = 0; wait < 100; ++wait) Step(panel);
        Answer(panel, answers[i]);
        EXPECT_EQ(Key(i), answers[i]) << "written at once";
        // After answer i, counted from 0, the next question is i + 2. The last answer therefore
        // leaves 14, the state that waits for the confirmation.
        EXPECT_EQ(Slot(panel, slot::tecla).Real(), i + 2);
        EXPECT_EQ(Slot(panel, slot::cuentatecla).Real(), 0);
        EXPECT_EQ(Var(panel, var::keyboard_lastkey), -1);
    }
    EXPECT_EQ(Slot(panel, slot::redefine).Real(), 1) << "the confirmation is asked";
    // keyboard_lastkey is still -1 here, so the confirmation depends on a key going down and needs
    // no code.
    ScriptedInput confirm;
    confirm.pressedKeys = {70};
    confirm.heldKeys = {70};
    Step(panel, confirm);
    EXPECT_EQ(Slot(panel, slot::redefine).Real(), 0);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(Key(i), answers[i]) << "the confirming key is stored nowhere";
    // The arrow moves up although player 1's up key is now 87: the arrows keep working whatever is
    // redefined. Going from 4 to 3 also shows that the selection was kept.
    Press(panel, kUp);
    EXPECT_EQ(Item(panel), 3) << "the menu is back with the same item";
}

// The last answer's key is still down in the steps after it was taken: that
// is the same press, not the confirmation, which takes a key that goes down
// after the last answer.
TEST_F(RedefinitionTest, TheLastAnswerStillHeldIsNoConfirmation) {
    CLiveInstance* panel = StartRedefining();
    for (int i = 0; i < 13; ++i) Answer(panel, 65 + i);
    ScriptedInput held;
    // The key is in heldKeys alone, so keyboard_check reports it and keyboard_check_pressed does
    // not. A confirmation based on the held state would end the mode in the first of these steps.
    held.heldKeys = {65 + 12};
    for (int step = 0; step < 5; ++step) Step(panel, held);
    EXPECT_EQ(Slot(panel, slot::redefine).Real(), 1) << "still asking for the confirmation";
    EXPECT_EQ(Slot(panel, slot::tecla).Real(), 14);
    Press(panel, kEnter);
    EXPECT_EQ(Slot(panel, slot::redefine).Real(), 0) << "a new press confirms";
    // Redefine is still the selected item and Enter activates items, so a confirmation that was
    // not used up would start the mode again at once.
    Step(panel);
    EXPECT_EQ(Slot(panel, slot::redefine).Real(), 0) << "and is not taken again as the item's activation";
    for (int i = 0; i < 13; ++i) EXPECT_EQ(Key(i), 65 + i);
}

TEST_F(RedefinitionTest, SixHundredStepsOfSilenceRestoreEveryDefault) {
    struct Case {
        int answered;
        int silentSteps;
        bool restored;
    };
    // The step that starts the mode already counts one.
    const Case cases[] = {{0, 598, false}, {0, 599, true}, {5, 599, false}, {5, 600, true}, {13, 599, false},
                          {13, 600, true}};
    for (const Case& test : cases) {
        // The case before may have left new keys behind, so each case starts from the defaults.
        for (const KeyDefault& key : kDefaults) Global(key.global) = key.code;
        CLiveInstance* panel = StartRedefining();
        for (int i = 0; i < test.answered; ++i) {
            // 500 steps stay under the limit of 600 even with the one counted at the start, though
            // five such waits add up to 2500. The limit applies to each question, not to the mode
            // as a whole.
            for (int wait = 0; wait < 500; ++wait) Step(panel);
            Answer(panel, 65 + i);
        }
        for (int wait = 0; wait < test.silentSteps; ++wait) Step(panel);
        EXPECT_EQ(Slot(panel, slot::redefine).Real(), test.restored ? 0 : 1) << test.answered << "/" << test.silentSteps;
        for (int i = 0; i < 13; ++i) {
            // Before the timeout the answered keys are already in force and the others still hold
            // their defaults; after it the answered ones have gone back too.
            const double expected = test.restored || i >= test.answered ? kDefaults[i].code : 65 + i;
            EXPECT_EQ(Key(i), expected) << test.answered << "/" << test.silentSteps << " key " << i;
        }
        // Frees this panel's particle system before the next case opens another panel.
        fwl_Object_Opciones_Other_5(panel, panel);
    }
}

TEST_F(RedefinitionTest, APressWithoutAKeyCodeIsNoAnswer) {
    CLiveInstance* panel = StartRedefining();
    SetVar(panel, var::keyboard_lastkey, -1);
    // The any-key check is true for this press, but there is no code to store. The question must
    // stay open, or -1 would become player 1's up key.
    Press(panel, 1000);
    EXPECT_EQ(Key(0), 38);
    EXPECT_EQ(Slot(panel, slot::tecla).Real(), 1);
}

TEST_F(RedefinitionTest, TheNewKeysSurviveInTheSaveFile) {
    CLiveInstance* panel = StartRedefining();
    const int answers[] = {87, 83, 65, 68, 32, 13, 73, 75, 74, 76, 85, 79, 27};
    for (int key : answers) Answer(panel, key);
    ScriptedInput confirm;
    confirm.pressedKeys = {70};
    confirm.heldKeys = {70};
    Step(panel, confirm);
    ASSERT_EQ(Slot(panel, slot::redefine).Real(), 0);
    RunScript(fwl_Script_PlindoEncrypt_save, Spawn());
    // Puts the defaults back between saving and loading, so the new keys can only have come from
    // the file.
    for (const KeyDefault& key : kDefaults) Global(key.global) = key.code;
    RunScript(fwl_Script_PlindoEncrypt_load, Spawn());
    for (int i = 0; i < 13; ++i) EXPECT_EQ(Key(i), answers[i]) << i;
}

class CreditsTest : public OptionsTest {};

TEST_F(CreditsTest, TheCreditsRollUpSlowingDownAndStop) {
    CLiveInstance* panel = Open();
    Select(panel, 7);
    Press(panel, kEnter);
    EXPECT_EQ(Slot(panel, slot::creditos).Real(), 1);
    EXPECT_EQ(Slot(panel, slot::rollcredit).Real(), 700);
    int frames = 0;
    double last = 700;
    // Each draw moves the page once, and the first draw that leaves it in place ends the loop. The
    // limit of 400 keeps a page that never stops from hanging the test; the count of 198 then
    // fails.
    while (frames < 400) {
        fwl_Object_Opciones_Draw_0(panel, panel);
        const double now = Slot(panel, slot::rollcredit).Real();
        if (now == last) break;
        last = now;
        ++frames;
    }
    EXPECT_EQ(frames, 198);
    // The page comes to rest just past 0 rather than on it, hence the tolerance.
    EXPECT_NEAR(last, -0.42, 0.01);
    EXPECT_GT(Slot(panel, slot::avanzacredit).Real(), 0.1);
    // Nearly two hundred draws have been recorded by now; clearing them leaves the texts of a
    // single one. The page has stopped, so this draw shows its final state.
    g_StandIns.calls.clear();
    fwl_Object_Opciones_Draw_0(panel, panel);
    const std::vector<std::string> texts = DrawnTexts();
    // Each line takes two entries, so line n, counted from 0, begins at 2n: entry 4 is the third
    // line, 6 the fourth and 10 the last.
    ASSERT_EQ(texts.size(), 12u) << "six lines, each with its shadow";
    EXPECT_EQ(texts[0], "Graphics, program and#some musical themes:");
    EXPECT_EQ(texts[6], "Music:");
    EXPECT_NE(texts[4].find("DejaVu"), std::string::npos) << "the credits name the free font";
    EXPECT_NE(texts[10].find("SDL2"), std::string::npos) << "and the libraries";
}

TEST_F(CreditsTest, TheSameItemOrAnyFaceButtonClosesThePageAndReopeningRestarts) {
    Global(global::joystick1) = 1;
    Global(global::port_num1) = kPad;
    CLiveInstance* panel = Open();
    Select(panel, 7);
    Press(panel, kEnter);
    // Rolls the page away from its start, so that the 700 after reopening shows a restart and not
    // a position that never changed.
    for (int i = 0; i < 10; ++i) fwl_Object_Opciones_Draw_0(panel, panel);
    Press(panel, kDown);
    EXPECT_EQ(Item(panel), 7) << "no navigation on the credits page";
    ScriptedInput face;
    // A different face button from the one that activates menu items: the credits page accepts
    // more buttons for closing than the menu does for choosing.
    face.padPressed = {{kPad, kFace3}};
    Step(panel, face);
    EXPECT_EQ(Slot(panel, slot::creditos).Real(), 0);
    // The selection stayed on item 7, so an activation key opens the page again without a new
    // choice.
    Press(panel, kSpace);
    EXPECT_EQ(Slot(panel, slot::rollcredit).Real(), 700) << "reopened from the bottom";
    ScriptedInput click;
    click.clicked = true;
    click.mouseX = 400;
    click.mouseY = 300;
    g_StandIns.calls.clear();
    Step(panel, click);
    EXPECT_EQ(Slot(panel, slot::creditos).Real(), 0);
    const std::vector<StandInCall> sparks = g_StandIns.Named("part_particles_create");
    ASSERT_FALSE(sparks.empty());
    // The click closes the page wherever it lands. Its sparks appear at x = -50 and not at the
    // pointer's 400.
    EXPECT_EQ(sparks[0].numbers[1], -50) << "the pointer is not read on the credits page";
}

TEST_F(OptionsTest, TheMenuPageShowsTheStateInTheChosenLanguage) {
    CLiveInstance* panel = Open();
    Select(panel, 3);
    Global(global::controles) = 1;
    fwl_Object_Opciones_Draw_0(panel, panel);
    std::vector<std::string> texts = DrawnTexts();
    // The menu page draws one text for each item, without shadows, so entry i belongs to item i +
    // 1.
    ASSERT_EQ(texts.size(), 8u);
    EXPECT_EQ(texts[0], "Sound Volume 50%");
    EXPECT_EQ(texts[1], "Music Volume 80%");
    EXPECT_EQ(texts[2], "Language: English");
    // The label names what the button would do next: with the controls on, it offers to hide them.
    EXPECT_EQ(texts[4], "Hide Virtual Controls#(For touch devices)");
    EXPECT_EQ(texts[7], "Back");
    const std::vector<StandInCall> drawn = g_StandIns.Named("draw_text_ext_transformed_colour");
    // Argument 8 is the first of the text's colours. Entry 2 is item 3, the one selected above,
    // and entry 3 its unselected neighbour.
    EXPECT_EQ(drawn[2].numbers[8], c_white) << "the selected item is white";
    EXPECT_EQ(drawn[3].numbers[8], c_black);

    Global(global::idioma) = 1;
    // Both positions lie outside the track of 230 to 830 and would give about -22% and 112%, so
    // the drawn figures must be clamped. The volume globals still hold 0.5 and 0.8, which shows
    // that the text is worked out from the sliders.
    Slot(panel, slot::volumenSonido) = 100;
    Slot(panel, slot::volumenMusica) = 900;
    g_StandIns.calls.clear();
    fwl_Object_Opciones_Draw_0(panel, panel);
    texts = DrawnTexts();
    EXPECT_EQ(texts[0], "Volumen Sonido 0%");
    EXPECT_EQ(texts[1], "Volumen Musica 100%");
    EXPECT_EQ(texts[2], "Idioma: Espanol");
    EXPECT_EQ(texts[7], "Volver");
}

TEST_F(OptionsTest, RoomEndAndGameEndFreeTheSparks) {
    // Both ways out are tried with the particle system present and already gone. The destroy call
    // may be made only when part_system_exists says yes, so a system freed earlier is not freed
    // twice.
    for (auto unit : {&fwl_Object_Opciones_Other_5, &fwl_Object_Opciones_Other_3}) {
        for (double exists : {1.0, 0.0}) {
            CLiveInstance* panel = Create();
            g_StandIns.AnswerReal("part_system_exists", exists);
            g_StandIns.calls.clear();
            unit(panel, panel);
            EXPECT_EQ(g_StandIns.Named("part_system_destroy").size(), exists > 0 ? 1u : 0u);
        }
    }
}

}  // namespace
