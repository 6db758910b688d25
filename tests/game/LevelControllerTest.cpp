// The level controller: its start, the frame skip, the pause triggers, the
// pause and game-over menus, the frozen picture taken when the pause begins
// and what the paused frames draw.
#include "FrontEndFixture.h"
#include "graphics/FrameStats.h"

#include <cmath>

namespace {

using namespace fwl;

// The pause key works because SetUp stores kPauseKey in teclaPausa. SetUp also writes the up and
// down bindings as plain 38 and 40, so kUp and kDown must change together with them.
constexpr double kEnter = 13, kSpace = 32, kUp = 38, kDown = 40, kPauseKey = 80;
// GameMaker's own gamepad button constants. A press is put into input.padButtons as a pair of port
// number and button.
constexpr double kPadStart = 32778, kPadUp = 32781, kPadFace1 = 32769;

// fps_real answers the rate of the last frame the frame statistics counted.
void SetRealFrameRate(double rate) { FrameStats_EndFrame(std::llround(1000000.0 / rate)); }

// Drives one Control instance by calling its events directly. Nothing runs between those calls, so
// a test has to fire the step, draw and alarm events itself, in the order a real frame would need
// them.
class LevelControllerTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        AddGameObject(object::MaderFader, "MaderFader");
        AddGameObject(object::Opciones, "Opciones");
        AddGameObject(object::Control, "Control");
        FrameStats_Reset();
        // A rate above 50 keeps drawing enabled, as the frame skip test below shows. 60 is
        // recorded as a frame of 16667 microseconds.
        SetRealFrameRate(60);
        Global(global::teclaPausa) = kPauseKey;
        Global(global::teclaArriba1) = 38;
        Global(global::teclaAbajo1) = 40;
        Global(global::teclaDisparo1) = 75;
        Global(global::joystick1) = 0;
        Global(global::joystick2) = 0;
        Global(global::jugadores) = 1;
        // 1 is the settled state. When a paused test sets it to 0, the next step resumes the game
        // and puts 1 back.
        Global(global::pausaSincronizada) = 1;
        Global(global::idioma) = 0;
        Global(global::fase) = "city";
        g_StandIns.AnswerReal("sprite_duplicate", 77);
        // Has to come before the Create event, which already makes and frees two surfaces. Those
        // take ids 10 and 11, and the picture test relies on that numbering.
        AnswerSurfaces();
        control = Spawn(0, 0, object::Control);
        fwl_Object_Control_Create_0(control, control);
    }
    // The frame statistics are kept outside the fixture, so they are reset to keep this test's
    // frame rate from reaching the next one.
    void TearDown() override {
        FrameStats_Reset();
        FrontEndTest::TearDown();
    }

    // Runs one step with the given keys and then clears the whole input, so a key lasts a single
    // step. Mouse or pad input set beforehand is seen by that step too and is then dropped.
    void Step(std::set<double> keys = {}) {
        input.keys = std::move(keys);
        fwl_Object_Control_Step_0(control, control);
        input = frontend::StepInput{};
    }
    // Paused, the picture taken and the menu listening.
    void PauseAndOpenMenu() {
        // The order matters: the key sets pausa, the first Draw_75 of the pause takes the picture,
        // and Alarm_2 lets the menu take input. Calling the alarm by hand replaces the 90 steps
        // the controller would wait.
        Step({kPauseKey});
        fwl_Object_Control_Draw_75(control, control);
        fwl_Object_Control_Alarm_2(control, control);
    }
    // The returned Cell refers to the slot itself, so tests use it both to read a value and to
    // assign one.
    Cell Var(int32_t slot) { return Slot(control, slot); }
    // Surfaces made, freed and asked for as the runner keeps them.
    void AnswerSurfaces() {
        // Ids go up from 10 and are not reused, so a stale id cannot match a newer surface. The
        // lambdas capture this fixture and are valid no longer than it is.
        g_StandIns.answers["surface_create"] = [this](CTaggedValue& result, const std::vector<double>&) {
            liveSurfaces.insert(++lastSurface);
            TaggedValue_SetReal(&result, lastSurface);
        };
        // erase returns 0 for an id that is not live, so a second free, or freeing the -1 that
        // marks no surface, fails the test at once.
        g_StandIns.answers["surface_free"] = [this](CTaggedValue&, const std::vector<double>& n) {
            EXPECT_EQ(liveSurfaces.erase(n.at(0)), 1u) << "surface " << n.at(0) << " freed twice or never made";
        };
        g_StandIns.answers["surface_exists"] = [this](CTaggedValue& result, const std::vector<double>& n) {
            TaggedValue_SetReal(&result, liveSurfaces.count(n.at(0)) ? 1 : 0);
        };
    }
    // Ids made and not yet freed. An empty set at the end of a scenario means that no surface
    // leaked.
    std::set<double> liveSurfaces;
    double lastSurface = 9;
    // Leaving a room is seen as a MaderFader whose nextroom holds the destination, so tests look
    // for such a fader instead of a change of room.
    std::vector<CLiveInstance*> FadersTo(double room) {
        std::vector<CLiveInstance*> found;
        for (CLiveInstance* fader : InstancesOf(object::MaderFader)) {
            if (Slot(fader, slot::nextroom) == room) found.push_back(fader);
        }
        return found;
    }

    CLiveInstance* control = nullptr;

};

TEST_F(LevelControllerTest, CreateTakesTheLevelOverAndSleepsTheWorld) {
    EXPECT_EQ(Global(global::Kontrol).Real(), control->id);
    EXPECT_EQ(Global(global::DibujaDebug).Real(), 0);
    EXPECT_EQ(Global(global::jefeactivado).Real(), 0);
    EXPECT_EQ(Var(slot::opcionPausa).Real(), 1);
    EXPECT_EQ(Var(slot::opciones).Real(), 4);
    EXPECT_EQ(Var(slot::musicaboss).Real(), 9900);
    EXPECT_EQ(Var(slot::pausa).Real(), 0);
    // 77 is the id SetUp answers for sprite_duplicate, so this shows that the controller keeps the
    // copy it made.
    EXPECT_EQ(Var(slot::screenshot).Real(), 77);
    EXPECT_EQ(control->alarm[2], 60);
    EXPECT_EQ(control->alarm[0], 120);
    EXPECT_EQ(g_StandIns.Named("surface_create").size(), 2u);
    EXPECT_EQ(g_StandIns.Named("surface_free").size(), 2u);
    EXPECT_TRUE(liveSurfaces.empty());
    EXPECT_EQ(Var(slot::surface1).Real(), -1) << "a freed surface's id is not kept";
    const std::vector<StandInCall> sleeps = g_StandIns.Named("instance_deactivate_all");
    ASSERT_EQ(sleeps.size(), 1u);
    // The argument is GameMaker's notme flag: with 1 the calling controller stays active while the
    // other instances are put to sleep.
    EXPECT_EQ(sleeps[0].numbers[0], 1);
}

TEST_F(LevelControllerTest, DrawingIsSkippedWhileTheRealFrameRateIsBelowFifty) {
    struct Case {
        float fps;
        double enabled;
    };
    // The bound itself counts as fast enough: 50 becomes a frame of exactly 20000 microseconds and
    // draws, while 49.9 becomes 20040 and is skipped.
    for (const Case& test : {Case{30, 0}, Case{49.9f, 0}, Case{50, 1}, Case{60, 1}, Case{2000, 1}}) {
        g_StandIns.calls.clear();
        SetRealFrameRate(test.fps);
        Step();
        const std::vector<StandInCall> switches = g_StandIns.Named("draw_enable_drawevent");
        ASSERT_EQ(switches.size(), 1u);
        EXPECT_EQ(switches[0].numbers[0], test.enabled) << test.fps;
    }
}

TEST_F(LevelControllerTest, TheViewRegionWakesEveryFourthStepAndTheBossMusicFollowsTheCountdown) {
    for (int step = 0; step < 8; ++step) Step();
    const std::vector<StandInCall> wakes = g_StandIns.Named("instance_activate_region");
    ASSERT_EQ(wakes.size(), 2u);
    // The arguments are left, top, width, height and inside. The region runs from -100 to 1180
    // across and from -1000 to 1720 down, a margin of 100 and 1000 pixels around a 1080 by 720
    // view at the origin.
    EXPECT_EQ(wakes[0].numbers, (std::vector<double>{-100, -1000, 1280, 2720, 1}));
    for (const char* phase : {"city", "final"}) {
        Global(global::musicaSiguiente) = 0;
        Global(global::fase) = phase;
        // Forces the countdown to its end instead of stepping through the 9900 that Create sets.
        // The step then picks track 6 for the phase "final", 9 for "city", and reloads the counter
        // with 100000.
        Var(slot::musicaboss) = 0;
        Step();
        EXPECT_EQ(Global(global::musicaSiguiente).Real(), std::string(phase) == "final" ? 6 : 9) << phase;
        EXPECT_EQ(Var(slot::musicaboss).Real(), 100000);
        EXPECT_STREQ(Global(global::fadeMusicaIN).Text(), "lento");
    }
}

TEST_F(LevelControllerTest, ThePauseKeyTogglesOnlyWhileThePauseMenuOwnsTheInput) {
    Step({kPauseKey});
    EXPECT_EQ(Var(slot::pausa).Real(), 1);
    EXPECT_EQ(Var(slot::permisoPulsar).Real(), 0);
    EXPECT_EQ(control->alarm[2], 90) << "menu input waits 90 steps";
    EXPECT_EQ(g_StandIns.Named("io_clear").size(), 1u);
    // opciones is 4 while the pause menu has the input and 0 while the options overlay has it. The
    // keyboard's pause key is ignored at 0, but a pad's start button is not.
    Var(slot::opciones) = 0;
    Step({kPauseKey});
    EXPECT_EQ(Var(slot::pausa).Real(), 1) << "the options overlay is open";
    Global(global::joystick1) = 1;
    Global(global::port_num1) = 2;
    input.padButtons = {{2, kPadStart}};
    fwl_Object_Control_Step_0(control, control);
    EXPECT_EQ(Var(slot::pausa).Real(), 0) << "a pad's start button still toggles";
    input = frontend::StepInput{};
    Var(slot::opciones) = 4;
    Var(slot::gameover) = 1;
    Step({kPauseKey});
    EXPECT_EQ(Var(slot::pausa).Real(), 1) << "the key also toggles the game-over menu";
}

TEST_F(LevelControllerTest, TheSecondPadPausesOnlyInATwoPlayerGame) {
    // joystick1 stays 0 from SetUp, so the press on port 1 can count for the second player's pad
    // alone.
    Global(global::joystick2) = 2;
    Global(global::port_num2) = 1;
    for (double players : {1.0, 2.0}) {
        Global(global::jugadores) = players;
        Var(slot::pausa) = 0;
        input.padButtons = {{1, kPadStart}};
        fwl_Object_Control_Step_0(control, control);
        EXPECT_EQ(Var(slot::pausa).Real(), players == 2 ? 1 : 0) << players;
    }
}

TEST_F(LevelControllerTest, RequestsAndTheOptionsOverlayClosingPauseAndResume) {
    Var(slot::pausame) = 1;
    // An armed end-of-game confirm is set beforehand to show that pausing clears it, so a new
    // pause does not begin one press away from quitting.
    Var(slot::endgame) = 1;
    Step();
    EXPECT_EQ(Var(slot::pausa).Real(), 1);
    EXPECT_EQ(Var(slot::pausame).Real(), 0);
    EXPECT_EQ(Var(slot::endgame).Real(), 0);
    Global(global::pausaSincronizada) = 0;
    Step();
    EXPECT_EQ(Var(slot::pausa).Real(), 0);
    EXPECT_EQ(Global(global::pausaSincronizada).Real(), 1) << "resumes once";
}

TEST_F(LevelControllerTest, ThePauseBeginsWithTheBlurredPictureAndEndsWithTheWorldAwake) {
    // These sizes feed the blur: the half-pixel offsets expected below are 0.5 / 720 and 0.5 /
    // 1080.
    g_StandIns.AnswerReal("surface_get_width", 1080);
    g_StandIns.AnswerReal("surface_get_height", 720);
    g_StandIns.AnswerReal("sprite_exists", 1);
    Step({kPauseKey});
    // Drops the calls made by Create and the pausing step, so the counts below belong to the first
    // paused Draw_75 alone.
    g_StandIns.calls.clear();
    fwl_Object_Control_Draw_75(control, control);
    EXPECT_EQ(Var(slot::contaPausa).Real(), 1);
    ASSERT_EQ(liveSurfaces.size(), 1u) << "the picture is kept";
    EXPECT_EQ(Var(slot::surface2).Real(), *liveSurfaces.begin());
    const std::vector<StandInCall> shaders = g_StandIns.Named("shader_set");
    ASSERT_EQ(shaders.size(), 2u);
    EXPECT_EQ(shaders[0].numbers[0], shader::shd_hoz_blur);
    EXPECT_EQ(shaders[1].numbers[0], shader::shd_vert_blur);
    const std::vector<StandInCall> uniforms = g_StandIns.Named("shader_set_uniform_f");
    ASSERT_EQ(uniforms.size(), 4u);
    EXPECT_NEAR(uniforms[0].numbers[1], 2.001, 1e-12);
    EXPECT_NEAR(uniforms[1].numbers[1], 0.5 / 720, 1e-12);
    EXPECT_NEAR(uniforms[3].numbers[1], 0.5 / 1080, 1e-12);
    // Two blur passes need two surfaces, 12 and 13. Surface 12 holds the first pass, is drawn into
    // 13 and then freed; 13 stays in surface2 as the picture for the rest of the pause.
    EXPECT_EQ(g_StandIns.Named("surface_create").size(), 2u);
    EXPECT_EQ(g_StandIns.Named("surface_free").size(), 1u) << "the first blur surface lasts one frame";
    const std::vector<StandInCall> drawn = g_StandIns.Named("draw_surface");
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].numbers[0], 12) << "the first pass (10 and 11 were made and freed at creation)";
    EXPECT_EQ(Var(slot::surface2).Real(), 13);
    EXPECT_EQ(Var(slot::surface1).Real(), -1);
    EXPECT_EQ(g_StandIns.Named("instance_deactivate_all").size(), 1u);
    EXPECT_EQ(Unit(control, control).Get(var::background_visible, 3).Real(), 0);

    g_StandIns.calls.clear();
    // contaPausa is already past 0 here, so Draw_75 does not take the picture again and Draw_0
    // shows the kept surface.
    fwl_Object_Control_Draw_75(control, control);
    fwl_Object_Control_Draw_0(control, control);
    EXPECT_TRUE(g_StandIns.Named("surface_create").empty()) << "nothing is made in the paused frames";
    ASSERT_EQ(g_StandIns.Named("draw_surface_ext").size(), 1u);
    EXPECT_EQ(g_StandIns.Named("draw_surface_ext")[0].numbers[0], Var(slot::surface2).Real());

    g_StandIns.calls.clear();
    Step({kPauseKey});
    EXPECT_EQ(Var(slot::pausa).Real(), 0);
    EXPECT_EQ(Var(slot::contaPausa).Real(), 0);
    EXPECT_TRUE(liveSurfaces.empty()) << "the picture goes with the pause";
    EXPECT_EQ(g_StandIns.Named("sprite_delete").size(), 1u);
    EXPECT_EQ(g_StandIns.Named("instance_activate_region").size(), 1u);
    // Taking the picture hid the background layers, of which layer 3 was checked above. Resuming
    // has to show all seven again.
    for (int layer = 0; layer < 7; ++layer) {
        EXPECT_EQ(Unit(control, control).Get(var::background_visible, layer).Real(), 1) << layer;
    }
}

TEST_F(LevelControllerTest, MenuInputWaitsForAlarmTwo) {
    Step({kPauseKey});
    fwl_Object_Control_Draw_75(control, control);
    // This press falls in the wait after pausing and is lost, not queued: after the alarm, one
    // more press moves the entry from 1 to 2, not to 3.
    Step({kDown});
    EXPECT_EQ(Var(slot::opcionPausa).Real(), 1);
    fwl_Object_Control_Alarm_2(control, control);
    Step({kDown});
    EXPECT_EQ(Var(slot::opcionPausa).Real(), 2);
}

TEST_F(LevelControllerTest, ThePauseMenuMovesAndWrapsByKeysMouseAndPads) {
    PauseAndOpenMenu();
    struct Case {
        double start;
        double key;
        double expected;
    };
    for (const Case& test : {Case{1, kUp, 3}, Case{3, kDown, 1}, Case{2, kDown, 3}, Case{2, kUp, 1}}) {
        Var(slot::opcionPausa) = test.start;
        Step({test.key});
        EXPECT_EQ(Var(slot::opcionPausa).Real(), test.expected) << test.start << " key " << test.key;
    }
    struct Hover {
        double x, y, expected;
    };
    // The last two points miss the entries, x 300 to the left and y 250 above, so the selection
    // stays where it was.
    for (const Hover& test : {Hover{500, 300, 1}, Hover{500, 450, 2}, Hover{500, 600, 3}, Hover{300, 450, 1},
                              Hover{500, 250, 1}}) {
        Var(slot::opcionPausa) = 1;
        input.mouseX = test.x;
        input.mouseY = test.y;
        fwl_Object_Control_Step_0(control, control);
        EXPECT_EQ(Var(slot::opcionPausa).Real(), test.expected) << test.x << "," << test.y;
    }
    input = frontend::StepInput{};
    // Here joystick1 is 2 where other tests use 1; both values make the controller read the pad on
    // port_num1.
    Global(global::joystick1) = 2;
    Global(global::port_num1) = 0;
    Var(slot::opcionPausa) = 1;
    input.padButtons = {{0, kPadUp}};
    fwl_Object_Control_Step_0(control, control);
    EXPECT_EQ(Var(slot::opcionPausa).Real(), 3) << "the pad wraps up from the first entry";
}

TEST_F(LevelControllerTest, EndingTheGameTakesTwoConfirmsOnTheThirdEntry) {
    PauseAndOpenMenu();
    Var(slot::opcionPausa) = 3;
    Step({kEnter});
    EXPECT_EQ(Var(slot::endgame).Real(), 1) << "armed";
    EXPECT_TRUE(FadersTo(room::portada).empty());
    // Up moves from entry 3 to 2 and clears endgame. Coming back with Down therefore needs two
    // fresh confirms, which Space gives as well as Enter.
    Step({kUp});
    EXPECT_EQ(Var(slot::endgame).Real(), 0) << "leaving the entry disarms it";
    Step({kDown});
    Step({kSpace});
    EXPECT_EQ(Var(slot::endgame).Real(), 1);
    Step({kSpace});
    ASSERT_EQ(FadersTo(room::portada).size(), 1u);
    EXPECT_STREQ(Slot(FadersTo(room::portada)[0], slot::fade).Text(), "in");
    EXPECT_EQ(Global(global::musicaSiguiente).Real(), 0);
    EXPECT_STREQ(Global(global::fadeMusicaOUT).Text(), "normal");
}

TEST_F(LevelControllerTest, ResumeAndOptionsFromThePauseMenu) {
    PauseAndOpenMenu();
    Var(slot::opcionPausa) = 2;
    input.mouseReleased = true;
    // The release confirms the selected entry. At x 10 the pointer is clear of the entries, so it
    // does not move the selection away from 2 first.
    input.mouseX = 10;
    fwl_Object_Control_Step_0(control, control);
    input = frontend::StepInput{};
    const std::vector<CLiveInstance*> overlays = InstancesOf(object::Opciones);
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_EQ(Slot(overlays[0], slot::padre).Real(), control->id);
    EXPECT_EQ(overlays[0]->x, 540);
    EXPECT_EQ(Var(slot::opciones).Real(), 0);
    Step({kEnter});
    EXPECT_EQ(InstancesOf(object::Opciones).size(), 1u) << "the menu does not listen while the overlay is open";
    // Does by hand what closing the overlay would do, giving the input back to the pause menu.
    Var(slot::opciones) = 4;
    Var(slot::opcionPausa) = 1;
    Var(slot::intro) = 1;  // a pad's confirm
    Step();
    EXPECT_EQ(Var(slot::pausa).Real(), 0);
    EXPECT_EQ(Var(slot::intro).Real(), 0);
}

TEST_F(LevelControllerTest, RetryHalvesTheScoreAndRestartsTheRoom) {
    PauseAndOpenMenu();
    Var(slot::gameover) = 1;
    // An odd score shows the rounding: half of 7 is 3.5, and 3 is kept.
    Unit(control, control).Set(var::score, 7);
    Global(global::minas) = 3;
    Global(global::teslaDrone2) = 1;
    Step({kEnter});
    EXPECT_EQ(Unit(control, control).Get(var::score).Real(), 3);
    EXPECT_EQ(Global(global::minas).Real(), 0);
    EXPECT_EQ(Global(global::teslaDrone2).Real(), 0);
    // Restarting is a fade to the room that is already current.
    const double current = Unit(control, control).Get(var::room);
    EXPECT_EQ(FadersTo(current).size(), 1u);
    EXPECT_STREQ(Global(global::fadeMusicaIN).Text(), "normal");
}

TEST_F(LevelControllerTest, GivingUpLeadsToTheNameEntryWithItsMusic) {
    PauseAndOpenMenu();
    Var(slot::gameover) = 1;
    Step({kDown});
    EXPECT_EQ(Var(slot::opcionPausa).Real(), 2);
    // With gameover set the menu has two entries, so Down from 2 goes back to 1 where the pause
    // menu would go on to 3.
    Step({kDown});
    EXPECT_EQ(Var(slot::opcionPausa).Real(), 1) << "the game-over menu wraps over two entries";
    input.mouseX = 600;
    input.mouseY = 550;
    fwl_Object_Control_Step_0(control, control);
    EXPECT_EQ(Var(slot::opcionPausa).Real(), 2);
    input = frontend::StepInput{};
    Global(global::joystick1) = 1;
    Global(global::port_num1) = 0;
    input.padButtons = {{0, kPadFace1}};
    fwl_Object_Control_Step_0(control, control);  // sets intro; the confirm comes next step
    input = frontend::StepInput{};
    // The pad press is gone by now. The confirm comes from the intro flag the previous step left,
    // which this step acts on.
    fwl_Object_Control_Step_0(control, control);
    EXPECT_EQ(FadersTo(room::enterScores).size(), 1u);
    EXPECT_EQ(Global(global::musicaSiguiente).Real(), 8);
    EXPECT_STREQ(Global(global::fadeMusicaIN).Text(), "rapido");
}

TEST_F(LevelControllerTest, TheCapturedFrameHoldsThePlainMenuAndLaterFramesOnlyTheHighlight) {
    Global(global::idioma) = 1;
    Step({kPauseKey});
    // Drawn before Draw_75, while there is no picture yet: this frame shows the title and all
    // entries so that they become part of the picture. Later frames add just the selected entry on
    // top.
    fwl_Object_Control_Draw_0(control, control);
    EXPECT_EQ(TextsOf("draw_text", 2),
              (std::vector<std::string>{"PAUSA", "CONTINUAR", "OPCIONES", "FINALIZAR JUEGO"}));
    fwl_Object_Control_Draw_75(control, control);
    struct Case {
        double entry;
        double endgame;
        const char* text;
        bool red;
    };
    for (const Case& test : {Case{1, 0, "CONTINUAR", false}, Case{3, 0, "FINALIZAR JUEGO", false},
                             Case{3, 1, "FINALIZAR JUEGO", true}}) {
        g_StandIns.calls.clear();
        Var(slot::opcionPausa) = test.entry;
        Var(slot::endgame) = test.endgame;
        fwl_Object_Control_Draw_0(control, control);
        EXPECT_EQ(TextsOf("draw_text", 2), std::vector<std::string>{test.text});
        bool sawRed = false;
        // 255 is pure red, since GameMaker keeps red in the lowest byte of a colour. It is
        // expected only once the end-of-game entry has been armed.
        for (const StandInCall& colour : g_StandIns.Named("draw_set_colour")) sawRed |= colour.numbers[0] == 255;
        EXPECT_EQ(sawRed, test.red) << test.entry << " armed " << test.endgame;
        EXPECT_EQ(g_StandIns.Named("draw_roundrect_ext").size(), 37u) << "the panel and its 36 outlines";
        EXPECT_EQ(g_StandIns.Named("shader_set").size(), 1u);
        EXPECT_EQ(g_StandIns.Named("shader_set")[0].numbers[0], shader::shd_grayscale);
        EXPECT_EQ(SpriteDraws(sprite::old_movie).size(), 1u);
        EXPECT_EQ(SpriteDraws(sprite::cog_SPR).size(), 2u);
    }
}

TEST_F(LevelControllerTest, TheGameOverPictureAlternatesTheGeneralsLaugh) {
    Var(slot::gameover) = 1;
    Step({kPauseKey});
    fwl_Object_Control_Draw_75(control, control);
    Var(slot::opcionPausa) = 2;
    int laughing = 0;
    // 21 frames are one full cycle: general2_SPR shows in 10 of them and general3_SPR in the other
    // 11, one of the two in each frame.
    for (int frame = 0; frame < 21; ++frame) {
        g_StandIns.calls.clear();
        fwl_Object_Control_Draw_0(control, control);
        laughing += SpriteDraws(sprite::general2_SPR).size();
        EXPECT_EQ(SpriteDraws(sprite::general2_SPR).size() + SpriteDraws(sprite::general3_SPR).size(), 1u);
        EXPECT_TRUE(g_StandIns.Named("draw_roundrect_ext").empty()) << "no panel on the game-over menu";
    }
    EXPECT_EQ(laughing, 10) << "10 frames laughing in every 21";
    Var(slot::opcionPausa) = 1;
    g_StandIns.calls.clear();
    fwl_Object_Control_Draw_0(control, control);
    EXPECT_EQ(SpriteDraws(sprite::general1_SPR).size(), 1u);
    // The text is English because SetUp leaves idioma at 0.
    EXPECT_EQ(TextsOf("draw_text_ext_transformed", 2), std::vector<std::string>{"RETRY"});
}

TEST_F(LevelControllerTest, TheEndEventsFreeThePictureAndTheSurfaces) {
    g_StandIns.AnswerReal("sprite_exists", 1);
    // In GameMaker Other_5 is the room end and Other_3 the game end. Together with Destroy, each
    // must release the sprite and the picture by itself, whichever comes first.
    for (auto end : {&fwl_Object_Control_Other_5, &fwl_Object_Control_Other_3, &fwl_Object_Control_Destroy_0}) {
        // Starts each round unpaused. With pausa still 1 the key would resume, and with contaPausa
        // above 0 Draw_75 would take no new picture.
        Var(slot::pausa) = 0;
        Var(slot::contaPausa) = 0;
        Step({kPauseKey});
        fwl_Object_Control_Draw_75(control, control);
        ASSERT_EQ(liveSurfaces.size(), 1u);
        g_StandIns.calls.clear();
        end(control, control);
        EXPECT_EQ(g_StandIns.Named("sprite_delete").size(), 1u);
        EXPECT_TRUE(liveSurfaces.empty());
    }
}

}  // namespace
