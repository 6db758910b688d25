// The score tables and the score entry: the timing of the tables, the padded
// scores and both languages, the grid's moves and pointer cells, typing a
// name of at most 12 characters, storing the score in the local table and
// its sort.
#include "FrontEndScreenFixture.h"

namespace {

using namespace fwl;

// The tests call a screen's event functions by hand, in the order they need: Create on a spawned
// instance, then Step, Alarm or Draw. Alarms are only read as counters here, so a test that needs
// one to go off calls its function itself. Results are read from the instance's slots, the globals
// and the record of drawing and service calls, which a test clears before a Draw whose calls it
// counts.
class ScoreScreensTest : public FrontEndScreenTest {
protected:
    void SetUp() override {
        FrontEndScreenTest::SetUp();
        Global(global::jugadores) = 1;
        // The grid tests press 37 to 40 as directions, so these bindings must stay in step with
        // them. TypeCell confirms with 13, which is none of the codes bound here.
        for (auto [key, code] : {std::pair{global::teclaArriba1, 38}, {global::teclaAbajo1, 40},
                                 {global::teclaIzquierda1, 37}, {global::teclaDerecha1, 39},
                                 {global::teclaDisparo1, 75}}) {
            Global(key) = code;
        }
    }

    // Any log-on has to come before this call, because Create already decides on the download and
    // on the two alarm times.
    CLiveInstance* Tables() {
        CLiveInstance* screen = Spawn(32, 32, object::HighScores);
        fwl_Object_HighScores_Create_0(screen, screen);
        return screen;
    }
    // The score is set before the screen exists, and Alarm 0 runs once as part of the start. Tests
    // that store a score call Alarm 0 again before they look at the order of the table.
    CLiveInstance* Entry(int32_t score) {
        g_Score = score;
        CLiveInstance* screen = Spawn(0, 0, object::introScores);
        fwl_Object_introScores_Create_0(screen, screen);
        fwl_Object_introScores_Alarm_0(screen, screen);
        return screen;
    }
    // The keys are let go after the single step, so each call counts as a press of its own.
    // Without keys it is a plain step.
    void Step(CLiveInstance* screen, std::vector<double> keys = {}) {
        PressKeys(std::move(keys));
        fwl_Object_introScores_Step_0(screen, screen);
        ReleaseKeys();
    }
    // Moves to the cell with the right arrow from cell 0 and presses it.
    void TypeCell(CLiveInstance* screen, int cell) {
        // Starting from cell 0 makes the number of right presses equal the cell's index: cell 38
        // takes 38 steps, and one more step presses it.
        Slot(screen, slot::opcion) = 0;
        for (int i = 0; i < cell; ++i) Step(screen, {39});
        Step(screen, {13});
    }
    static double Alarm(CLiveInstance* screen, int index) {
        return Unit(screen, screen).Get(var::alarm, index).Real();
    }
};

TEST_F(ScoreScreensTest, TheTablesLeaveAfterTheirTimeOrAtOnceOnAKey) {
    CLiveInstance* local = Tables();
    EXPECT_EQ(Alarm(local, 1), 800);
    EXPECT_EQ(Slot(local, slot::puntuascroll).Real(), 800);
    ASSERT_EQ(Faders().size(), 1u);
    EXPECT_EQ(Faders()[0].fade, "out");
    EXPECT_TRUE(g_StandIns.Named("dedov_download_scores").empty());
    PressKeys({1});
    fwl_Object_HighScores_Step_0(local, local);
    // The key does not leave the screen in Step. It cuts the remaining 800 to 1, so that leaving
    // still goes through Alarm 1, which makes the second fader.
    EXPECT_EQ(Alarm(local, 1), 1);
    fwl_Object_HighScores_Alarm_1(local, local);
    ASSERT_EQ(Faders().size(), 2u);
    EXPECT_EQ(Faders()[1].fade, "in");
    EXPECT_EQ(Faders()[1].nextroom, room::portada);
    EXPECT_EQ(Faders()[1].velocidad, "rapido");
}

TEST_F(ScoreScreensTest, WithDedovTheGlobalTableScrollsInAndTheReplyFillsIt) {
    DedovLoggedOn(11);
    CLiveInstance* screen = Tables();
    // Alarm 0 starts the second scroll, to the global table, and the time to leave is 1600 instead
    // of the 800 used without Dedov.
    EXPECT_EQ(Alarm(screen, 0), 700);
    EXPECT_EQ(Alarm(screen, 1), 1600);
    // The slot keeps the request's number, 11, and the reply below is delivered under the same
    // number.
    EXPECT_EQ(Slot(screen, slot::score_get).Real(), 11);
    // Once the C++ and JSON escapes are undone, the first name holds a space, a quote, a backslash
    // and the control character 2 between "Bad" and "name". All four are gone from the stored
    // name.
    DeliverDedovReply(fwl_Object_HighScores_Other_69, screen, 11,
                      "{\"entries\":[{\"name\":\"Bad \\\"\\\\\\u0002name\",\"score\":77,\"rank\":1},"
                      "{\"name\":\"Good\",\"score\":1234567,\"rank\":2}]}");
    EXPECT_STREQ(Global(global::dedov_name).At(0).Text(), "Badname");
    EXPECT_STREQ(Global(global::dedov_name).At(1).Text(), "Good");
    // The scroll advances in Draw, not in Step, so repeated drawing moves it: from 800 to 0 here,
    // and from 0 to -670 once Alarm 0 has run. Both stretches come to rest within 400 draws.
    for (int i = 0; i < 400; ++i) fwl_Object_HighScores_Draw_0(screen, screen);
    EXPECT_EQ(Slot(screen, slot::puntuascroll).Real(), 0) << "the local table rests after 400 frames";
    fwl_Object_HighScores_Alarm_0(screen, screen);
    for (int i = 0; i < 400; ++i) fwl_Object_HighScores_Draw_0(screen, screen);
    EXPECT_EQ(Slot(screen, slot::puntuascroll).Real(), -670);
    g_StandIns.calls.clear();
    fwl_Object_HighScores_Draw_0(screen, screen);
    const auto texts = TextsDrawn();
    // Each table draws its title twice and ten rows of three texts twice, shadow and face, which
    // makes 62 texts. The global title is therefore at 62 and 63, its first row has its shadows at
    // 64 to 66 and its faces at 67 to 69, and the second row starts at 70. All ten rows are drawn
    // although the reply had two entries.
    ASSERT_EQ(texts.size(), 2u * (2 + 2 * 30));
    EXPECT_EQ(texts[63].texts[2], "Global High Scores");
    EXPECT_EQ(texts[64].texts[2], "Badname");
    EXPECT_EQ(texts[66].texts[2], "000077");
    // Padding fills up to six digits but does not cut a longer score.
    EXPECT_EQ(texts[72].texts[2], "1234567");
    EXPECT_EQ(texts[64].numbers[1], 840 - 670) << "global rows' shadows 5 pixels lower";
    EXPECT_EQ(texts[67].numbers[1], 835 - 670);
}

TEST_F(ScoreScreensTest, TheLocalTableShowsPaddedScoresInEitherLanguage) {
    // Column 0 of the table is the name and column 1 the score.
    Global(global::puntuaciones).Element(0, 1) = 42;
    Global(global::puntuaciones).Element(0, 0) = "ANA";
    for (double idioma : {0.0, 1.0}) {
        Global(global::idioma) = idioma;
        CLiveInstance* screen = Tables();
        g_StandIns.calls.clear();
        fwl_Object_HighScores_Draw_0(screen, screen);
        const auto texts = TextsDrawn();
        ASSERT_EQ(texts.size(), 2u + 60u) << "no global table without Dedov";
        EXPECT_EQ(texts[0].texts[2], idioma == 1 ? "Puntuaciones Locales" : "Local High Scores");
        EXPECT_EQ(texts[0].numbers[0], 545);
        EXPECT_EQ(texts[1].numbers[0], 550);
        EXPECT_EQ(texts[2].texts[2], "ANA");
        EXPECT_EQ(texts[4].texts[2], "000042");
        // Text 4 is the score's shadow and text 7 its face, three texts later because a row draws
        // its three shadows before its three faces.
        EXPECT_EQ(texts[4].numbers[1] - texts[7].numbers[1], 3) << "the shadow first, 3 pixels lower";
        screen->marked = true;
    }
}

TEST_F(ScoreScreensTest, TheGridMovesWrapAsTheTableSays) {
    struct Case {
        double from;
        double key;
        double to;
    };
    // The cells form four rows of ten. Right and left run on across row ends (9 to 10) and wrap
    // between 39 and 0. Down adds 10 and up takes 10, modulo 40: 35 becomes 45 and then 5, 0
    // becomes -10 and then 30.
    const Case cases[] = {{9, 39, 10}, {39, 39, 0}, {35, 40, 5}, {0, 38, 30}, {0, 37, 39}, {12, 37, 11},
                          {31, 38, 21}};
    CLiveInstance* screen = Entry(100);
    for (const Case& c : cases) {
        Slot(screen, slot::opcion) = c.from;
        Step(screen, {c.key});
        EXPECT_EQ(Slot(screen, slot::opcion).Real(), c.to) << c.from << " key " << c.key;
    }
}

TEST_F(ScoreScreensTest, ThePointerSelectsCellsOn88PixelSteps) {
    struct Case {
        double x, y;
        double cell;
    };
    // From x 150 to 238 is one column. At x 103 the column comes out as -1, which in the second
    // row gives 10 - 1 = 9, while in the first row the result is held at 0. The last two points,
    // at heights 380 and 290, hit no row, so the cell stays as it was.
    const Case cases[] = {{150, 300, 0}, {238, 300, 1}, {150, 400, 10}, {103, 400, 9}, {103, 300, 0},
                          {970, 650, 39}, {500, 380, 7}, {500, 290, 7}};
    for (const Case& c : cases) {
        CLiveInstance* screen = Entry(100);
        // Cell 7 is not a result of the other points, so finding it after the step shows that the
        // pointer selected nothing.
        Slot(screen, slot::opcion) = 7;
        PointerAt(c.x, c.y, false);
        Step(screen);
        EXPECT_EQ(Slot(screen, slot::opcion).Real(), c.cell) << c.x << "," << c.y;
        screen->marked = true;
    }
}

TEST_F(ScoreScreensTest, ANameTakesTwelveCharactersAndTheDeleteCell) {
    CLiveInstance* screen = Entry(100);
    EXPECT_STREQ(Slot(screen, slot::nombre).Text(), "MrNobody") << "the start-up name loses its dot";
    // "MrNobody" has eight characters, so eight presses of the delete cell, 38, empty it exactly.
    for (int i = 0; i < 8; ++i) TypeCell(screen, 38);
    EXPECT_STREQ(Slot(screen, slot::nombre).Text(), "");
    TypeCell(screen, 38);
    EXPECT_STREQ(Slot(screen, slot::nombre).Text(), "") << "delete on an empty name does nothing";
    // Nine letters, then the cells for 0, the dot and the space make twelve characters. Cell 25
    // comes thirteenth and must leave the name unchanged.
    const int cells[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 26, 36, 37, 25};
    for (int cell : cells) TypeCell(screen, cell);
    EXPECT_STREQ(Slot(screen, slot::nombre).Text(), "ABCDEFGHI0. ") << "the thirteenth character is ignored";
}

TEST_F(ScoreScreensTest, AConfirmedEmptyNameStoresThePlayersNameWithItsDot) {
    CLiveInstance* screen = Entry(100);
    Slot(screen, slot::nombre) = "";
    // Cell 39 confirms the name. That sets intro to 1, and the next step stores the score.
    TypeCell(screen, 39);
    EXPECT_EQ(Slot(screen, slot::intro).Real(), 1);
    Step(screen);
    // Storing sets the score to 0, which keeps later steps from storing it again. They make faders
    // to the next room instead.
    EXPECT_EQ(g_Score, 0);
    fwl_Object_introScores_Alarm_0(screen, screen);
    EXPECT_STREQ(Global(global::puntuaciones).At(0, 0).Text(), "Mr.Nobody");
    EXPECT_EQ(Global(global::puntuaciones).At(0, 1).Real(), 100);
    Step(screen);
    Step(screen);
    ASSERT_EQ(Faders().size(), 3u) << "one fader out, then one more each step with no score";
    EXPECT_EQ(Faders()[2].nextroom, room::scorex);
}

TEST_F(ScoreScreensTest, TheNewScoreReplacesTheLowestRowAndTheTableIsSorted) {
    struct Case {
        const char* what;
        int32_t score;
        int expectedRow;  // where the new name lands after the sort, -1 when not entered
    };
    // The filled table sorts to 1000, 900 and so on down to 100. A 450 replaces the 100 and lands
    // behind 1000 to 500, in row 6. A new 500 also gets row 6, because the old 500 keeps row 5. To
    // be entered, a score must be greater than the lowest, so 100 is turned away.
    const Case cases[] = {
        {"above all", 1001, 0}, {"between", 450, 6}, {"equal to one ends below it", 500, 6},
        {"equal to the lowest is not entered", 100, -1}, {"below all", 50, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Cell table = Global(global::puntuaciones);
        // Rewriting all ten rows for each case also removes the "NEW" left by the case before,
        // which would otherwise be found again.
        for (int row = 0; row < 10; ++row) {
            table.Element(row, 0) = ("P" + std::to_string(row)).c_str();
            table.Element(row, 1) = 100 * (row + 1);  // ascending: the sort must turn it round
        }
        CLiveInstance* screen = Entry(c.score);
        Slot(screen, slot::nombre) = "NEW";
        // A name and intro 1 are the state that a confirmed entry leaves, so the test can skip the
        // typing.
        Slot(screen, slot::intro) = 1;
        Step(screen);
        fwl_Object_introScores_Alarm_0(screen, screen);
        int found = -1;
        for (int row = 0; row < 10; ++row) {
            if (Global(global::puntuaciones).At(row, 0) == "NEW") found = row;
            if (row > 0) {
                EXPECT_GE(Global(global::puntuaciones).At(row - 1, 1).Real(),
                          Global(global::puntuaciones).At(row, 1).Real());
            }
        }
        EXPECT_EQ(found, c.expectedRow);
        EXPECT_EQ(g_StandIns.Named("dedov_upload_score").size(), 0u) << "no upload without Dedov";
        screen->marked = true;
    }
}

TEST_F(ScoreScreensTest, WithDedovTheScoreIsUploadedEvenWhenNotEnteredLocally) {
    DedovLoggedOn(3);
    Global(global::puntuaciones).Element(9, 1) = 0;
    // With 999 in every row a score of 5 cannot enter the table, so the upload must not depend on
    // a local place.
    for (int row = 0; row < 10; ++row) Global(global::puntuaciones).Element(row, 1) = 999;
    CLiveInstance* screen = Entry(5);
    Slot(screen, slot::intro) = 1;
    Step(screen);
    const auto uploads = g_StandIns.Named("dedov_upload_score");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].texts[0], "trvscores");
    EXPECT_EQ(uploads[0].numbers[1], 5);
}

TEST_F(ScoreScreensTest, TheCursorBlinksEveryTenStepsAndThePadsAreRescanned) {
    CLiveInstance* screen = Entry(100);
    EXPECT_EQ(Alarm(screen, 1), 10);
    EXPECT_EQ(Alarm(screen, 2), 120);
    fwl_Object_introScores_Alarm_1(screen, screen);
    // The alarm flips the sign of parpadeo and sets itself again to 10. The message test shows the
    // two looks: 1 ends the name with "}" and -1 with "{".
    EXPECT_EQ(Slot(screen, slot::parpadeo).Real(), -1);
    EXPECT_EQ(Alarm(screen, 1), 10);
    fwl_Object_introScores_Alarm_2(screen, screen);
    EXPECT_EQ(Alarm(screen, 2), 120);
    EXPECT_EQ(g_StandIns.Named("gamepad_get_device_count").size(), 1u) << "the pads were rescanned";
}

TEST_F(ScoreScreensTest, TheMessageShowsTheScoreThePromptAndTheBlinkingCursor) {
    struct Case {
        double players, idioma, blink;
        const char* text;
    };
    // The number of players changes the prompt in both languages, but the score's line only in
    // Spanish. The score is padded as in the tables, 250 to 000250.
    const Case cases[] = {
        {1, 1, 1, "tu puntuacion: 000250#introduce tu nombre:#AB}"},
        {1, 0, -1, "your score 000250#insert your name:#AB{"},
        {2, 1, 1, "vuestra puntuacion: 000250#nombra a tu equipo:#AB}"},
        {2, 0, 1, "your score 000250#name your team:#AB}"},
    };
    for (const Case& c : cases) {
        Global(global::jugadores) = c.players;
        Global(global::idioma) = c.idioma;
        CLiveInstance* screen = Entry(250);
        Slot(screen, slot::nombre) = "AB";
        Slot(screen, slot::parpadeo) = c.blink;
        g_StandIns.calls.clear();
        fwl_Object_introScores_Draw_0(screen, screen);
        const auto texts = TextsDrawn();
        // The message is drawn twice, as shadow and face, the 40 cells take two texts each, and
        // two more follow: 84 in all.
        ASSERT_EQ(texts.size(), 2u + 40u * 2 + 2);
        EXPECT_EQ(texts[1].texts[2], c.text);
        EXPECT_EQ(texts[0].numbers[0], 545);
        EXPECT_EQ(texts[0].numbers[1], 45);
        EXPECT_EQ(g_StandIns.Named("draw_roundrect_ext").size(), 81u);
        screen->marked = true;
    }
}

}  // namespace
