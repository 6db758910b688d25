// The screen fader and the music controller, step by step.
#include "GameUnitFixture.h"

namespace {

using namespace fwl;

// Steps the screen fader and the music controller by hand, one Step call for each game step, and
// counts how many they take. The fader moves its alfa up or down by an amount that the speed word
// chooses, and goes when it is done, unless it fades in with no next room; its slots are set after
// Create, over what Create put there. The music controller starts a change when musicaSiguiente
// differs from musicaActual, counts its steps while the old track fades, and then swaps the
// tracks. Its words and tracks are globals, read while it steps.
class FaderTest : public GameUnitTest {
protected:
    // A null word or the default nextroom leaves the slot as Create set it; -1 and above are
    // written.
    CLiveInstance* Fader(const char* fade, const char* speed = nullptr, double nextroom = -2) {
        CLiveInstance* fader = Spawn(0, 0, object::MaderFader);
        fwl_Object_MaderFader_Create_0(fader, fader);
        if (fade != nullptr) Slot(fader, slot::fade) = fade;
        if (speed != nullptr) Slot(fader, slot::velocidad) = speed;
        if (nextroom > -2) Slot(fader, slot::nextroom) = nextroom;
        return fader;
    }
    // Steps the fader until it goes (or the limit); answers the steps taken.
    static int StepUntilGone(CLiveInstance* fader, int limit) {
        int steps = 0;
        // The limit ends the loop for a fader that never goes, so an answer equal to it can mean
        // that the fader is still there.
        while (!fader->marked && steps < limit) {
            fwl_Object_MaderFader_Step_0(fader, fader);
            ++steps;
        }
        return steps;
    }
};

TEST_F(FaderTest, AFadeInDarkensAtItsSpeedAndThenChangesRoom) {
    struct Case {
        const char* speed;
        int steps;
    };
    // Full cover is an alfa of 1, so the steps give the rates: 1 / 200 = 0.005, 1 / 100 = 0.01 and
    // 1 / 20 = 0.05. No word and an unknown one run like medio.
    const Case cases[] = {{"lento", 200}, {"medio", 100}, {"rapido", 20}, {nullptr, 100}, {"other", 100}};
    for (const Case& test : cases) {
        g_StandIns.calls.clear();
        CLiveInstance* fader = Fader("in", test.speed, 5);
        EXPECT_EQ(StepUntilGone(fader, 1000), test.steps) << (test.speed ? test.speed : "no word");
        EXPECT_EQ(Slot(fader, slot::alfa).Real(), 1);
        const std::vector<StandInCall> gotos = g_StandIns.Named("room_goto");
        ASSERT_EQ(gotos.size(), 1u);
        EXPECT_EQ(gotos[0].numbers[0], 5);
        EXPECT_EQ(g_StandIns.Named("draw_texture_flush").size(), 1u);
        EXPECT_EQ(g_StandIns.calls.front().name, "draw_texture_flush") << "the pages are flushed before the change";
    }
}

TEST_F(FaderTest, AFadeInWithoutANextRoomStaysBlack) {
    CLiveInstance* fader = Fader("in", "rapido");
    EXPECT_EQ(StepUntilGone(fader, 300), 300);
    EXPECT_EQ(Slot(fader, slot::alfa).Real(), 1);
    EXPECT_TRUE(g_StandIns.Named("room_goto").empty());
}

TEST_F(FaderTest, AnyOtherFadeUncoversThePictureAndGoes) {
    for (const char* fade : {"out", static_cast<const char*>(nullptr)}) {
        CLiveInstance* fader = Fader(fade, "rapido");
        fwl_Object_MaderFader_Step_0(fader, fader);
        EXPECT_NEAR(Slot(fader, slot::alfa).Real(), 0.95, 1e-12);
        // One step was already taken, so the whole way from 1 down to 0 is 20 steps of 0.05, as
        // long as the rapido fade in.
        EXPECT_EQ(StepUntilGone(fader, 1000), 19) << (fade ? fade : "no fade");
        EXPECT_TRUE(g_StandIns.Named("room_goto").empty());
    }
}

TEST_F(FaderTest, ANewSpeedTakesEffectFromTheNextStep) {
    CLiveInstance* fader = Fader("in", "lento", 3);
    for (int step = 0; step < 10; ++step) fwl_Object_MaderFader_Step_0(fader, fader);
    EXPECT_NEAR(Slot(fader, slot::alfa).Real(), 0.05, 1e-12);
    Slot(fader, slot::velocidad) = "rapido";
    // Only the rate changes and alfa goes on from where it was: 10 * 0.005 = 0.05, then 0.05 +
    // 0.05 = 0.1.
    fwl_Object_MaderFader_Step_0(fader, fader);
    EXPECT_NEAR(Slot(fader, slot::alfa).Real(), 0.1, 1e-12);
}

TEST_F(FaderTest, TheLayerCoversTheGamePictureInGuiCoordinates) {
    CLiveInstance* fader = Fader("in");
    fwl_Object_MaderFader_Step_0(fader, fader);
    g_StandIns.AnswerReal("surface_get_width", 960);
    g_StandIns.AnswerReal("surface_get_height", 540);
    Global(global::escalaX) = 1.125;
    Global(global::escalaY) = 720.0 / 540;
    g_StandIns.calls.clear();
    fwl_Object_MaderFader_Draw_75(fader, fader);
    const std::vector<StandInCall> rectangles = g_StandIns.Named("draw_rectangle");
    ASSERT_EQ(rectangles.size(), 1u);
    // The picture's size times the scale gives the far corner: 960 * 1.125 = 1080 and 540 * 720 /
    // 540 = 720.
    EXPECT_NEAR(rectangles[0].numbers[2], 1080, 1e-9);
    EXPECT_NEAR(rectangles[0].numbers[3], 720, 1e-9);
    EXPECT_EQ(rectangles[0].numbers[4], 0) << "filled";
    const std::vector<StandInCall> alphas = g_StandIns.Named("draw_set_alpha");
    ASSERT_EQ(alphas.size(), 2u);
    EXPECT_NEAR(alphas[0].numbers[0], 0.01, 1e-12);
    // Alpha is set back to 1 so that what is drawn later is not faded too.
    EXPECT_EQ(alphas[1].numbers[0], 1);
}

class MusicTest : public GameUnitTest {
protected:
    void SetUp() override {
        GameUnitTest::SetUp();
        Global(global::musicaActual) = 1;
        Global(global::musicaSiguiente) = 1;
        Global(global::volMusica) = 0.8;
        Global(global::fadeMusicaOUT) = "rapido";
        Global(global::fadeMusicaIN) = "rapido";
        controller = Spawn(0, 0, object::ControlMusica);
        fwl_Object_ControlMusica_Create_0(controller, controller);
    }
    void Step(int count = 1) {
        for (int i = 0; i < count; ++i) fwl_Object_ControlMusica_Step_0(controller, controller);
    }
    static std::vector<std::string> Names(const std::vector<StandInCall>& calls) {
        std::vector<std::string> names;
        for (const StandInCall& call : calls) {
            if (call.name.rfind("audio_", 0) == 0) names.push_back(call.name);
        }
        return names;
    }
    CLiveInstance* controller = nullptr;
};

TEST_F(MusicTest, TheControllerNamesItselfAndIdlesWhileTheTrackIsWanted) {
    EXPECT_EQ(Global(global::KontrolMusica).Real(), controller->id);
    room.views[0].xview = 500;
    Step(10);
    EXPECT_TRUE(Names(g_StandIns.calls).empty());
    // The controller follows the view, one pixel in from its corner: 500 + 1 and 0 + 1.
    EXPECT_EQ(controller->x, 501);
    EXPECT_EQ(controller->y, 1);
}

TEST_F(MusicTest, AChangeFadesOutWaitsAndStartsTheNewTrack) {
    struct Case {
        const char* out;
        const char* in;
        int switchStep;  // the fade-out length + 2 in a new controller
        double outMs, inMs;
    };
    // The wait in steps and the fade in milliseconds are separate lengths: rapido waits 60 steps,
    // so the switch comes on step 62, but asks for a fade of 500 ms.
    const Case cases[] = {{"rapido", "lento", 62, 500, 5000}, {"normal", "rapido", 152, 1500, 500},
                          {"lento", "normal", 362, 5000, 1500}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.out);
        Global(global::musicaActual) = 1;
        Global(global::musicaSiguiente) = 0;
        Global(global::fadeMusicaOUT) = test.out;
        Global(global::fadeMusicaIN) = test.in;
        // A fresh Create restarts the counter; without it the case would begin at the contador of
        // 1 that the last change left, and switch a step early.
        fwl_Object_ControlMusica_Create_0(controller, controller);
        g_StandIns.calls.clear();
        Step(test.switchStep - 1);
        const std::vector<StandInCall> fades = g_StandIns.Named("audio_sound_gain");
        ASSERT_EQ(fades.size(), 2u) << "the fade-out is asked in the first two steps";
        EXPECT_EQ(fades[0].numbers, (std::vector<double>{1, 0, test.outMs}));
        EXPECT_TRUE(g_StandIns.Named("audio_play_sound").empty());
        g_StandIns.calls.clear();
        Step();
        EXPECT_EQ(Names(g_StandIns.calls), (std::vector<std::string>{"audio_stop_sound", "audio_play_sound",
                                                                      "audio_sound_gain", "audio_sound_gain"}));
        EXPECT_EQ(g_StandIns.calls.back().numbers, (std::vector<double>{0, 0.8, test.inMs}));
        EXPECT_EQ(Global(global::musicaActual).Real(), 0);
        EXPECT_EQ(Slot(controller, slot::contador).Real(), 1);
        g_StandIns.calls.clear();
        Step(5);
        EXPECT_TRUE(Names(g_StandIns.calls).empty()) << "idle again";
    }
}

TEST_F(MusicTest, TheJinglesPlayOnceAndTheRestLoop) {
    for (double track : {10.0, 11.0, 12.0, 6.0}) {
        fwl_Object_ControlMusica_Create_0(controller, controller);
        Global(global::musicaSiguiente) = track;
        g_StandIns.calls.clear();
        Step(62);
        const std::vector<StandInCall> plays = g_StandIns.Named("audio_play_sound");
        ASSERT_EQ(plays.size(), 1u) << track;
        EXPECT_EQ(plays[0].numbers, (std::vector<double>{track, 0, track == 10 || track == 11 ? 0.0 : 1.0}));
    }
}

TEST_F(MusicTest, AnUnknownSpeedWordKeepsThePreviousLengths) {
    Global(global::musicaSiguiente) = 2;
    Global(global::fadeMusicaOUT) = "normal";
    Step(152);
    EXPECT_EQ(Global(global::musicaActual).Real(), 2);
    Global(global::musicaSiguiente) = 3;
    Global(global::fadeMusicaOUT) = "deprisa";
    // The counter now starts from the 1 the last change left, so normal's 150 steps end at step
    // 151 and not 152. Had the unknown word meant rapido, the track would have changed within
    // these steps.
    Step(150);
    EXPECT_EQ(Global(global::musicaActual).Real(), 2) << "still the 150 steps of normal";
    Step();
    EXPECT_EQ(Global(global::musicaActual).Real(), 3);
}

}  // namespace
