// The start screen: the defaults of the shared globals, the player's name from
// Dedov, the save file read over the defaults, the fade up and the timed fade
// to the quality screen.
#include "GameUnitFixture.h"

namespace {

using namespace fwl;

// Runs the start screen's Create event and checks the globals it leaves, then drives its alarm and
// Step events by hand. Create writes the defaults first and reads the save file over them, so
// saved values win. It also creates the fader, starts the first sound and arms the alarm that
// leads to the next room. Start can be called several times in a test; each call spawns another
// screen and runs Create again on the same globals, which is how the tests compare one start with
// the next.
class StartScreenTest : public GameUnitTest {
protected:
    void SetUp() override {
        GameUnitTest::SetUp();
        // The events create faders, and the tests later look them up by this object index, so both
        // objects are registered before any screen is started.
        AddGameObject(object::MaderFader, "MaderFader");
        AddGameObject(object::Inicio, "Inicio");
        // Create sizes the view from the display, so the answers must be in place before Start.
        // With hq at 0 the 1920 by 1080 display is halved to 960 by 540, which gives the expected
        // scales of 1080/960 = 1.125 and 720/540, about 1.333.
        g_StandIns.AnswerReal("display_get_width", 1920);
        g_StandIns.AnswerReal("display_get_height", 1080);
    }
    CLiveInstance* Start() {
        CLiveInstance* screen = Spawn(0, 0, object::Inicio);
        fwl_Object_Inicio_Create_0(screen, screen);
        return screen;
    }
};

TEST_F(StartScreenTest, WithoutASaveFileEveryGlobalTakesItsDefault) {
    Start();
    struct Default {
        int global;
        double value;
    };
    // joystick1 is -1 here because no pad support is reported; the gamepad script leaves the pad
    // globals alone while it has that value. The scales are the only entries that depend on the
    // display answers.
    const Default numbers[] = {
        {global::volMusica, 0.8},      {global::volSonido, 0.5},       {global::musicaActual, 1},
        {global::musicaSiguiente, 0},  {global::pausaSincronizada, 0}, {global::jefeactivado, 0},
        {global::jefeID, 0},           {global::jugadores, 1},         {global::JugadorId, 0},
        {global::JugadorId2, 0},       {global::continua1P, 0},        {global::muerte2P, 0},
        {global::powerUp, 0},          {global::teclaArriba1, 38},     {global::teclaAbajo1, 40},
        {global::teclaIzquierda1, 37}, {global::teclaDerecha1, 39},    {global::teclaDisparo1, 75},
        {global::teclaBomba1, 76},     {global::teclaArriba2, 82},     {global::teclaAbajo2, 70},
        {global::teclaIzquierda2, 68}, {global::teclaDerecha2, 71},    {global::teclaDisparo2, 81},
        {global::teclaBomba2, 87},     {global::teclaPausa, 80},       {global::joystick1, -1},
        {global::port_num1, 0},        {global::joystick2, 0},         {global::port_num2, 0},
        {global::controles, 0},        {global::idioma, 0},            {global::switchControles, 0},
        {global::hq, 0},               {global::steamapi, 0},          {global::escalaX, 1080.0 / 960},
        {global::escalaY, 720.0 / 540},
    };
    // The failure message prints the global's index, since the table holds no names.
    for (const Default& expected : numbers) EXPECT_EQ(Global(expected.global).Real(), expected.value) << expected.global;
    EXPECT_STREQ(Global(global::fadeMusicaIN).Text(), "rapido");
    EXPECT_STREQ(Global(global::fadeMusicaOUT).Text(), "rapido");
    EXPECT_STREQ(Global(global::fase).Text(), "nada");
    EXPECT_STREQ(Global(global::p_name).Text(), "Mr.Nobody");
    EXPECT_STREQ(Global(global::u_id).Text(), "");
    // Both score tables have ten rows, but they store scores differently: puntuaciones keeps a
    // number in column 1, while dedov_score keeps text.
    for (int i = 0; i < 10; ++i) {
        EXPECT_STREQ(Global(global::puntuaciones).At(i, 0).Text(), "mr.nobody");
        EXPECT_EQ(Global(global::puntuaciones).At(i, 1).Real(), 0);
        EXPECT_STREQ(Global(global::dedov_name).At(i).Text(), "mr.nobody");
        EXPECT_STREQ(Global(global::dedov_score).At(i).Text(), "0");
    }
    EXPECT_EQ(g_StandIns.Named("audio_sound_gain").size(), 31u) << "the silent track and the 30 effects";
}

TEST_F(StartScreenTest, PadsSupportedMakePlayerOnesPadStateZero) {
    // Support alone changes the value from -1 to 0, which means pads may be searched for but none
    // has been assigned yet.
    g_StandIns.AnswerReal("gamepad_is_supported", 1);
    Start();
    EXPECT_EQ(Global(global::joystick1).Real(), 0);
}

TEST_F(StartScreenTest, TheDedovPersonaNamesThePlayerOnlyWhenLoggedOn) {
    // The first start has Dedov initialised but no user logged on. The name and id answers are
    // already available, so keeping Mr.Nobody shows that the logon check decides.
    g_StandIns.AnswerReal("dedov_initialised", 1);
    g_StandIns.answers["dedov_get_persona_name"] = [](CTaggedValue& result, const auto&) {
        TaggedValue_SetString(&result, "Pilot");
    };
    g_StandIns.answers["dedov_get_user_dedov_id"] = [](CTaggedValue& result, const auto&) {
        TaggedValue_SetString(&result, "76561");
    };
    Start();
    EXPECT_STREQ(Global(global::p_name).Text(), "Mr.Nobody") << "not logged on";
    EXPECT_EQ(Global(global::steamapi).Real(), 0);
    // Starting again with the same answers plus the logon changes name, id and steamapi together.
    g_StandIns.AnswerReal("dedov_is_user_logged_on", 1);
    Start();
    EXPECT_STREQ(Global(global::p_name).Text(), "Pilot");
    EXPECT_STREQ(Global(global::u_id).Text(), "76561");
    EXPECT_EQ(Global(global::steamapi).Real(), 1);
}

TEST_F(StartScreenTest, TheSaveFileReplacesTheDefaults) {
    // The first start fills the globals, arrays included, so that the save script has a complete
    // set to write.
    Start();
    Global(global::idioma) = 1;
    Global(global::volMusica) = 0.2;
    Global(global::teclaPausa) = 27;
    // Element gives write access to a cell of the score table, while At, used below, reads it.
    Global(global::puntuaciones).Element(3, 0) = "CHAMP";
    RunScript(fwl_Script_PlindoEncrypt_save, Spawn());
    // This start writes the defaults again before reading the file, so the changed values can only
    // have come back from the save. volSonido was not changed and returns as its default of 0.5.
    Start();
    EXPECT_EQ(Global(global::idioma).Real(), 1);
    EXPECT_EQ(Global(global::volMusica).Real(), 0.2);
    EXPECT_EQ(Global(global::teclaPausa).Real(), 27);
    EXPECT_STREQ(Global(global::puntuaciones).At(3, 0).Text(), "CHAMP");
    EXPECT_EQ(Global(global::volSonido).Real(), 0.5);
}

TEST_F(StartScreenTest, TheScreenFadesUpAndAfter150StepsFadesToTheQualityScreen) {
    CLiveInstance* screen = Start();
    // The one fader at this point uses the fade named out, which is the screen appearing; the
    // later one named in covers it again.
    std::vector<CLiveInstance*> faders = InstancesOf(object::MaderFader);
    ASSERT_EQ(faders.size(), 1u);
    EXPECT_STREQ(Slot(faders[0], slot::fade).Text(), "out");
    EXPECT_EQ(screen->GetAlarm(0), 150);
    EXPECT_EQ(g_StandIns.Named("audio_play_sound").size(), 1u) << "the buzz";

    // The alarm event is called directly, without counting down its 150 steps. No fader steps run
    // in between, so the first fader still exists and the total becomes two.
    fwl_Object_Inicio_Alarm_0(screen, screen);
    faders = InstancesOf(object::MaderFader);
    ASSERT_EQ(faders.size(), 2u);
    // The new fader is found by its fade direction, so the test does not depend on the order in
    // which instances are listed.
    const auto fadeIn = std::find_if(faders.begin(), faders.end(),
                                     [](CLiveInstance* fader) { return Slot(fader, slot::fade).Is("in"); });
    // The iterator must be checked before it is dereferenced, and the ASSERT ends the test if no
    // such fader exists.
    ASSERT_NE(fadeIn, faders.end());
    EXPECT_EQ(Slot(*fadeIn, slot::nextroom).Real(), room::calidad);
    const std::vector<StandInCall> plays = g_StandIns.Named("audio_play_sound");
    ASSERT_EQ(plays.size(), 2u);
    // The recorded numbers are the sound, its priority and the loop flag. Index 0 in the list is
    // the buzz from Create.
    EXPECT_EQ(plays[1].numbers, (std::vector<double>{1, 0, 1})) << "the silent track, looped";
}

TEST_F(StartScreenTest, TheLogosTimeAdvancesEachStep) {
    CLiveInstance* screen = Start();
    for (int i = 0; i < 200; ++i) fwl_Object_Inicio_Step_0(screen, screen);
    // Each step adds 0.001, so 200 steps give 0.2. The small tolerance absorbs the rounding of
    // repeated addition.
    EXPECT_NEAR(Slot(screen, slot::conta).Real(), 0.2, 1e-12);
}

}  // namespace
