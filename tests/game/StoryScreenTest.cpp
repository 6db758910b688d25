// The story screens: the page schedule of each story room, presses that jump
// to the next page, holding to skip, the controls page with the player's keys,
// and the fade to the next room.
#include "OptionsScreenFixture.h"
#include "world/InstanceFunctions.h"
#include "world/RoomTransition.h"

#include <string>

namespace {

using namespace fwl;

// Length given to the room array on each entry, so an index passed to Enter has to stay below 16.
constexpr int kRoomCount = 16;

// Each test enters a story room with Enter and then calls the screen's event functions directly.
// No frame loop runs between the calls, so an alarm has to be fired by hand and the faders stay
// where they were created.
class StoryTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        AddGameObject(object::MaderFader, "MaderFader");
        AddGameObject(object::ControlMusica, "ControlMusica");
        AddGameObject(object::pantallor, "pantallor");
        // Language 0 gives the English texts; the tests that need Spanish set 1 before entering a
        // room.
        Global(global::idioma) = 0;
        Global(global::volSonido) = 0.5;
        Global(global::jugadores) = 1;
        Global(global::joystick1) = 0;
        Global(global::joystick2) = 0;
        // Codes 75 and 76 are the letters K and L, which the controls page test expects to read
        // back as 'k' and 'l'.
        Global(global::teclaDisparo1) = 75;
        Global(global::teclaBomba1) = 76;
        Global(global::musicaSiguiente) = 0;
    }
    // The story room goes first, so that the base fixture is torn down with its own room current
    // again.
    void TearDown() override {
        LeaveStory();
        ScreenTest::TearDown();
    }

    // Empties and drops the current story room. It does nothing when no room was entered, so Enter
    // can call it before the first room and TearDown can call it after a test that entered none.
    void LeaveStory() {
        if (m_story == nullptr) return;
        // The head of the list is read again on each pass, because the instance just handled has
        // been taken out of it.
        while (CLiveInstance* instance = m_story->active.first) {
            m_story->active.Remove(instance);
            InstanceMap_Delete(instance->id, ContainerDisposal::DeleteObject);
        }
        RoomArray_SetLength(0);
        // Run_Room still points at the story room here and must return to the fixture's room
        // before m_story is forgotten.
        Run_Room = &room;
        m_story = nullptr;
    }

    // The story room `index` as the current room (the one before is left),
    // its screen created in it.
    CLiveInstance* Enter(int index) {
        // A test may enter several rooms in a loop; leaving the old one first keeps its faders and
        // music out of the next room's counts.
        LeaveStory();
        // Cleared before the screen is created, so the recorded calls begin with those of its
        // Create event.
        g_StandIns.calls.clear();
        // The story room's size and stored view as the packed game has them.
        const shipped::RoomRecord* shippedRoom = shipped::ShippedGame().RoomAt(index);
        // An ASSERT cannot be used in a function that returns a value, so a missing room is
        // reported here and the copy below is guarded separately.
        EXPECT_NE(shippedRoom, nullptr) << "room " << index;
        m_story = new CRoomData();
        if (shippedRoom != nullptr) {
            m_story->width = shippedRoom->width;
            m_story->height = shippedRoom->height;
            m_story->viewsEnabled = shippedRoom->viewsEnabled ? 1 : 0;
            CRoomView& view = m_story->views[0];
            view.visible = shippedRoom->views[0].visible ? 1 : 0;
            view.wview = shippedRoom->views[0].wview;
            view.hview = shippedRoom->views[0].hview;
            view.wport = shippedRoom->views[0].wport;
            view.hport = shippedRoom->views[0].hport;
        }
        RoomArray_SetLength(kRoomCount);
        RoomArray_Set(index, m_story);
        // Made current before the screen is created, because InStory searches the active list of
        // this room.
        Run_Room = m_story;
        const int32_t id = instance_create_direct(0, 0, object::pantallor);
        CLiveInstance* screen = Instance_FindById(id);
        // The Create event is called by hand after the instance exists. It is what makes the fader
        // and the music object that the tests look for.
        fwl_Object_pantallor_Create_0(screen, screen);
        return screen;
    }
    // Runs one step with the given input and then empties it, so a press lasts exactly one step.
    // To hold a key, a test has to pass the held input again on each step.
    static void Step(CLiveInstance* screen, ScriptedInput input = {}) {
        g_Input = std::move(input);
        fwl_Object_pantallor_Step_0(screen, screen);
        g_Input = ScriptedInput{};
    }
    // A fresh press is both pressed and held in the same step. Key 70 is neither the fire key nor
    // the bomb key from SetUp, so the screen must react to a key without a role in the game.
    static ScriptedInput KeyPress() {
        ScriptedInput input;
        input.pressedKeys = {70};
        input.heldKeys = {70};
        return input;
    }
    // The step counter that the page schedule runs on: it reads 1 after the first step, and pages
    // change at multiples of 150.
    static double Clock(CLiveInstance* screen) { return Slot(screen, slot::contador).Real(); }
    // Finds the unmarked instances of an object in the story room, in chain order. The schedule
    // test relies on that order to tell the opening fader from the closing one.
    std::vector<CLiveInstance*> InStory(int32_t objectIndex) const {
        std::vector<CLiveInstance*> found;
        for (CLiveInstance* i = m_story->active.first; i != nullptr; i = i->chain_next) {
            if (i->object_index == objectIndex && !i->marked) found.push_back(i);
        }
        return found;
    }
    std::vector<CLiveInstance*> Faders() const { return InStory(object::MaderFader); }

    CRoomData* m_story = nullptr;
};

TEST_F(StoryTest, CreationFadesUpStartsTheFilmNoiseAndTheMusicAndWaitsThreeSeconds) {
    CLiveInstance* screen = Enter(room::intermedio2);
    const std::vector<CLiveInstance*> faders = Faders();
    ASSERT_EQ(faders.size(), 1u);
    EXPECT_TRUE(Slot(faders[0], slot::fade).Is("out"));
    const std::vector<CLiveInstance*> music = InStory(object::ControlMusica);
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0]->x, 1);
    EXPECT_EQ(music[0]->y, 1);
    // The texture flush has to come before any other recorded call of the Create event.
    EXPECT_EQ(g_StandIns.calls.front().name, "draw_texture_flush");
    const std::vector<StandInCall> plays = g_StandIns.Named("audio_play_sound");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].numbers, (std::vector<double>{sound::oldfilm_SFX, 10, 1}));
    // The screen keeps the handle of the playing noise, and the first gain call below addresses
    // the same 77.
    EXPECT_EQ(Slot(screen, slot::ruidocinta).Real(), 77);
    const std::vector<StandInCall> gains = g_StandIns.Named("audio_sound_gain");
    ASSERT_EQ(gains.size(), 2u);
    // The noise is silenced at once, with a fade time of 0, and then raised to 0.3 over a time of
    // 60, so it does not start with a jump in volume.
    EXPECT_EQ(gains[0].numbers, (std::vector<double>{77, 0, 0}));
    EXPECT_NEAR(gains[1].numbers[1], 0.3, 1e-12);
    EXPECT_EQ(gains[1].numbers[2], 60);
    // Three seconds are 90 steps, which puts the game at 30 steps per second.
    EXPECT_EQ(Var(screen, var::alarm, 0), 90);
    Step(screen, KeyPress());
    // An accepted press would have moved the clock to 150; here it has just counted one step.
    EXPECT_EQ(Clock(screen), 1) << "presses wait for the alarm";
}

// What one story room must show when nobody touches the controls.
struct Schedule {
    int room;
    // The first page comes at clock 1 and the others 150 steps apart: ten pages in intermedio1
    // start at 1, 150, 300 and so on up to 1350. The value -1 is the controls page.
    std::vector<int> pages;  // imagen at each page step, in order
    // Not always 150 steps after the last page: escenaFinal opens its eighth page at 1050 and
    // keeps it until step 1351.
    int lastStep;            // the step on which the screen ends
    int nextRoom;
};

TEST_F(StoryTest, EachStoryRoomShowsItsPagesAndGoesOnToTheNextRoom) {
    const Schedule schedules[] = {
        {room::intermedio1, {0, 0, 6, 0, 7, 3, 1, 3, 2, -1}, 1500, 3},
        {room::intermedio2, {0, 8, 1, 2, 3}, 751, 5},
        {room::intermedio3, {0, 9, 3, 2, 1, 3, 2}, 1051, 7},
        {room::intermedio4, {0, 4, 1, 2, 3, 4, 10}, 1051, 9},
        {room::intermedio5, {0, 3, 1, 2, 5, 4, 11}, 1051, 11},
        {room::escenaFinal, {4, 2, 1, 3, 1, 2, 3, 12}, 1351, room::enterScores},
    };
    for (const Schedule& schedule : schedules) {
        CLiveInstance* screen = Enter(schedule.room);
        std::vector<int> seen;
        std::string lastPage = "none";
        int steps = 0;
        // The limit stops a screen that never ends; the step count below then fails instead of the
        // test hanging.
        while (!screen->marked && steps < 2000) {
            Step(screen);
            ++steps;
            if (screen->marked) break;
            // Picture and text together identify a page. The second page of intermedio1 shows
            // picture 0 like the first, so the picture alone would miss the change.
            const std::string page =
                std::to_string(Slot(screen, slot::imagen).Int()) + Slot(screen, slot::texto).Text();
            if (page != lastPage) {
                EXPECT_TRUE(Clock(screen) == 1 || static_cast<int>(Clock(screen)) % 150 == 0) << Clock(screen);
                seen.push_back(Slot(screen, slot::imagen).Int());
                lastPage = page;
            }
        }
        EXPECT_EQ(seen, schedule.pages) << "room " << schedule.room;
        EXPECT_EQ(steps, schedule.lastStep) << "room " << schedule.room;
        // The fader that opened the screen, then the one that closes it.
        const std::vector<CLiveInstance*> faders = Faders();
        // The opening fader is never stepped here, so it is still present beside the closing one.
        ASSERT_EQ(faders.size(), 2u);
        EXPECT_TRUE(Slot(faders[1], slot::fade).Is("in"));
        EXPECT_EQ(Slot(faders[1], slot::nextroom).Real(), schedule.nextRoom);
        EXPECT_EQ(faders[1]->x, 0) << "at the view's corner";
        // The final scene leads to the score entry and not to a level, so no level music is
        // expected from it.
        if (schedule.room != room::escenaFinal) {
            EXPECT_TRUE(Global(global::fadeMusicaIN).Is("lento"));
            EXPECT_TRUE(Global(global::fadeMusicaOUT).Is("rapido"));
            EXPECT_EQ(Global(global::musicaSiguiente).Real(), schedule.room / 2) << "the level's music";
        }
        fwl_Object_pantallor_Destroy_0(screen, screen);
        EXPECT_FALSE(g_StandIns.Named("audio_stop_sound").empty());
    }
}

TEST_F(StoryTest, EveryLineIsSpokenByTheCharacterShownAndFitsThePage) {
    // Indexed by imagen - 1. Pictures 4 and 5 both belong to the baron, and each '#' is a line
    // break, so the name stands above an empty line.
    const std::pair<int, const char*> speakers[] = {{1, "anton:##"}, {2, "dupont:##"}, {3, "miss lily:##"},
                                                    {4, "baron:##"}, {5, "baron:##"}};
    for (int storyRoom : {room::intermedio1, room::intermedio2, room::intermedio3, room::intermedio4,
                          room::intermedio5, room::escenaFinal}) {
        for (double language : {0.0, 1.0}) {
            Global(global::idioma) = language;
            CLiveInstance* screen = Enter(storyRoom);
            // Stops short of step 1350, so the longer text of the controls page is not reached.
            for (int step = 0; step < 1300 && !screen->marked; ++step) {
                Step(screen);
                const int imagen = Slot(screen, slot::imagen).Int();
                const std::string text = Slot(screen, slot::texto).Text();
                if (imagen >= 1 && imagen <= 5) {
                    // Searching backwards from position 0 can match at the start alone, which
                    // makes this a prefix test.
                    EXPECT_EQ(text.rfind(speakers[imagen - 1].second, 0), 0u) << text;
                    EXPECT_LE(text.size(), 110u) << text;
                }
                if (imagen >= 6) {
                    EXPECT_EQ(text, "") << "scene pages carry no text";
                }
                for (char c : text) EXPECT_FALSE(c >= 'A' && c <= 'Z') << text;
            }
        }
    }
}

TEST_F(StoryTest, APressJumpsToTheNextPageAndOnTheLastPageEndsTheScreen) {
    struct Case {
        int room;
        // The value of the clock during the step that sees the press.
        int pressAt;
        int clockAfter;  // -1: the screen has ended
        bool endsNextStep;
    };
    // A press moves the clock to the next multiple of 150, so 100 and 149 both give 150, while 150
    // already belongs to the second page and gives 300. On the last talking page of intermedio2
    // the clock goes to 1500, past the room's end, and the following step closes the screen. On
    // the controls page of intermedio1 the press closes it at once.
    const Case cases[] = {
        {room::intermedio2, 100, 150, false}, {room::intermedio2, 700, 1500, true}, {room::intermedio1, 1400, -1, false},
        {room::intermedio1, 149, 150, false}, {room::intermedio1, 150, 300, false},
    };
    for (const Case& test : cases) {
        CLiveInstance* screen = Enter(test.room);
        // Fires the three-second alarm by hand, since presses are ignored until it has run.
        fwl_Object_pantallor_Alarm_0(screen, screen);
        // The step adds one to the clock before it looks at the press, so one less is stored.
        Slot(screen, slot::contador) = test.pressAt - 1;
        Step(screen, KeyPress());
        if (test.clockAfter < 0) {
            EXPECT_TRUE(screen->marked) << test.pressAt;
        } else {
            EXPECT_EQ(Clock(screen), test.clockAfter) << test.pressAt;
            EXPECT_FALSE(screen->marked);
            Step(screen);
            EXPECT_EQ(screen->marked, test.endsNextStep) << test.pressAt;
        }
    }
}

// The alarm is deliberately not fired: holding is counted from the first step, even while single
// presses are still ignored. Sixty held steps are two seconds, and the screen ends on the step
// after them.
TEST_F(StoryTest, HoldingForTwoSecondsSkipsEvenBeforePressesCount) {
    CLiveInstance* screen = Enter(room::intermedio3);
    ScriptedInput hold;
    hold.heldKeys = {70};
    for (int step = 0; step < 60; ++step) Step(screen, hold);
    EXPECT_FALSE(screen->marked);
    Step(screen, hold);
    EXPECT_TRUE(screen->marked) << "61 steps of holding end the screen";
}

TEST_F(StoryTest, HoldingInTheFirstStoryShowsTheControlsPageUntilANewPress) {
    CLiveInstance* screen = Enter(room::intermedio1);
    fwl_Object_pantallor_Alarm_0(screen, screen);
    ScriptedInput hold;
    // Holds a button instead of a key, so both kinds of input are covered by the two holding
    // tests.
    hold.buttonHeld = true;
    for (int step = 0; step < 61; ++step) Step(screen, hold);
    // In this room a long hold jumps to the controls page instead of ending the screen, so a
    // player who skips the story still sees the keys.
    EXPECT_EQ(Clock(screen), 1350);
    EXPECT_EQ(Slot(screen, slot::imagen).Real(), -1);
    EXPECT_EQ(Slot(screen, slot::fondo).Real(), 0);
    EXPECT_EQ(std::string(Slot(screen, slot::texto).Text()),
              "fly the steamobile with the arrows keys, shoot with the 'k' key#and throw bombs with the 'l' key.#you "
              "can use compatible controllers or redefine the controls at the options menu.");
    // Reached by the normal schedule, this page runs out at step 1500. Reached by holding, the
    // clock stands still at 1350, and 200 more steps change nothing.
    for (int step = 0; step < 200; ++step) Step(screen);
    EXPECT_EQ(Clock(screen), 1350) << "the controls page stays after the release";
    EXPECT_FALSE(screen->marked);
    Step(screen, KeyPress());
    EXPECT_TRUE(screen->marked);
}

TEST_F(StoryTest, TheControlsPageNamesTheFireAndBombKeysOnlyWhenTheyAreLetters) {
    Global(global::idioma) = 1;
    // Code 32 is the space bar, which is no letter and leaves the quotes empty; code 66 is B and
    // appears as 'b'.
    Global(global::teclaDisparo1) = 32;
    Global(global::teclaBomba1) = 66;
    CLiveInstance* screen = Enter(room::intermedio1);
    // The next step raises the clock to 1350, where the controls page begins.
    Slot(screen, slot::contador) = 1349;
    Step(screen);
    EXPECT_EQ(std::string(Slot(screen, slot::texto).Text()),
              "pilota el steamobile con las teclas de direccion, dispara con la tecla ''#y lanza bombas con la tecla "
              "'b'.#puedes usar mandos compatibles o redefinir los controles en el menu de opciones.");
}

TEST_F(StoryTest, PlayerTwosPadSkipsOnlyInATwoPlayerGame) {
    Global(global::joystick2) = 1;
    Global(global::port_num2) = 4;
    for (double players : {1.0, 2.0}) {
        Global(global::jugadores) = players;
        CLiveInstance* screen = Enter(room::intermedio2);
        fwl_Object_pantallor_Alarm_0(screen, screen);
        // Brings the clock to 1, so the pad step below ends at 2 if the press is ignored and at
        // 150 if it counts.
        Step(screen);
        ScriptedInput pad;
        // The press comes from port 4, the one assigned to player two above.
        pad.padPressed = {{4, 32770}};
        Step(screen, pad);
        EXPECT_EQ(Clock(screen), players == 2 ? 150 : 2) << players;
    }
}

TEST_F(StoryTest, TheSkipHintScrollsLeftInTheFirstStoryOnly) {
    for (int storyRoom : {room::intermedio1, room::intermedio2}) {
        CLiveInstance* screen = Enter(storyRoom);
        Step(screen);
        // The hint moves in the Draw event, 6 pixels per draw, so repeated drawing without steps
        // is enough: from 1200 to -600 after 300 draws.
        for (int frame = 0; frame < 300; ++frame) fwl_Object_pantallor_Draw_0(screen, screen);
        const bool first = storyRoom == room::intermedio1;
        EXPECT_EQ(Slot(screen, slot::contahowto).Real(), first ? 1200 - 6 * 300 : 1200);
        bool hintDrawn = false;
        for (const StandInCall& call : g_StandIns.Named("draw_text_ext_transformed")) {
            // The text is the third argument of the drawing call, after the two coordinates.
            if (call.texts[2] == "press to skip, keep pressed to skip all") hintDrawn = true;
        }
        EXPECT_EQ(hintDrawn, first);
        EXPECT_FALSE(g_StandIns.Named("draw_background").empty()) << "the cine backdrop";
    }
}

}  // namespace
