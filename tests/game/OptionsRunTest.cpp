// The front end played headless from a generated playback file: start screen,
// quality screen, title menu, options, a new key set for both players and
// pause, back to the menu, then to the high scores and back to the title, whose
// creation saves the settings; then a new game, the story's opening skipped to
// its controls page, and the first level. The run must pass through those rooms, leave the
// new keys in "trv2.dat", and go the same way when played again.
#include "GameDescriptor.h"
#include "GameResourceIds.h"
#include "layer/GameLayer.h"
#include "game/EmptyUnits.h"
#include "scripts/SaveFileDecode.h"
#include "game/GameRunFixture.h"
#include "app/FrameLoop.h"
#include "app/ProcessEntry.h"
#include "world/Room.h"
#include "world/RoomTransition.h"
#include "world/TestControls.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int32_t kEnter = 13;
constexpr int32_t kLeft = 37;
constexpr int32_t kUp = 38;
constexpr int32_t kRight = 39;
constexpr int32_t kDown = 40;
constexpr int32_t kFrames = 2800;

// The thirteen answers in the order they are asked: player 1 up, down, left,
// right, fire, bombs; the same for player 2; pause.
constexpr std::array<int32_t, 13> kNewKeys = {87, 83, 65, 68, 74, 72, 73, 75, 85, 79, 78, 77, 66};

// Frames of the walk (60 frames a second). The title room opens at frame 521
// and takes keys 400 frames later, when its opening has played.
constexpr int32_t kQualityChoice = 420;   // the quality screen takes input 1.5 s after it opens
constexpr int32_t kTitleMoves = 960;
constexpr int32_t kOptionsInput = 1200;   // the options panel accepts input 2 s after it opens
constexpr int32_t kFirstAnswer = 1246;   // one answer every 12 frames
constexpr int32_t kAnswerSpacing = 12;
constexpr int32_t kConfirm = 1440;
constexpr int32_t kBack = 1490;
constexpr int32_t kToScores = 1640;
// The title opens again at 1921 and takes keys 400 frames later; the story's
// opening takes presses 90 steps after it opens.
constexpr int32_t kNewGame = 2330;
constexpr int32_t kStoryHold = 2450;
constexpr int32_t kStoryEnd = 2600;

std::vector<int32_t> s_roomsSeen;
std::string s_roomLog;  // "room@frame" of every room change, for failure messages
int32_t s_frame = 0;

// The settings in force after the first frame, when the start screen has
// loaded the save file.
struct StartSettings {
    double idioma = -1, volMusica = -1, volSonido = -1;
};
StartSettings s_atStart;

// The options panel's redefinition state after each frame (none: -1).
struct PanelState {
    double redefine = -1, tecla = -1;
    bool operator==(const PanelState&) const = default;
};
std::vector<PanelState> s_panel;

// The thirteen key globals in the order they are asked, and their values after the last frame.
constexpr std::array<int32_t, 13> kKeyGlobals = {
    fwl::global::teclaArriba1, fwl::global::teclaAbajo1,    fwl::global::teclaIzquierda1, fwl::global::teclaDerecha1,
    fwl::global::teclaDisparo1, fwl::global::teclaBomba1,   fwl::global::teclaArriba2,    fwl::global::teclaAbajo2,
    fwl::global::teclaIzquierda2, fwl::global::teclaDerecha2, fwl::global::teclaDisparo2, fwl::global::teclaBomba2,
    fwl::global::teclaPausa};
std::array<double, 13> s_keysAtEnd{};

PanelState PanelNow() {
    PanelState state;
    for (CLiveInstance* i = Run_Room != nullptr ? Run_Room->active.first : nullptr; i != nullptr; i = i->chain_next) {
        if (i->object_index != fwl::object::Opciones || i->marked) continue;
        state.redefine = fwl::SlotOf(i->id, fwl::slot::redefine).Real();
        state.tecla = fwl::SlotOf(i->id, fwl::slot::tecla).Real();
    }
    return state;
}

int32_t RecordingFrame() {
    const int32_t speed = RunFrame();
    const int32_t room = Room_CurrentIndex();
    ++s_frame;
    s_panel.push_back(PanelNow());
    for (size_t i = 0; i < kKeyGlobals.size(); ++i) s_keysAtEnd[i] = fwl::Global(kKeyGlobals[i]).Real();
    if (s_frame == 1) {
        s_atStart.idioma = fwl::Global(fwl::global::idioma).Real();
        s_atStart.volMusica = fwl::Global(fwl::global::volMusica).Real();
        s_atStart.volSonido = fwl::Global(fwl::global::volSonido).Real();
    }
    if (s_roomsSeen.empty() || s_roomsSeen.back() != room) {
        s_roomsSeen.push_back(room);
        s_roomLog += std::to_string(room) + "@" + std::to_string(s_frame) + " ";
    }
    return speed;
}

// While the title room runs, its two piston rows end every 19 steps and each
// end clears the input state (io_clear) in the title's step, which comes
// before the options panel's: a press in such a step is lost, as in live play.
// In the first visit the rows first end at frame 539 (the title's creation
// step is frame 520); presses then keep clear of those steps.
constexpr int32_t kFirstPistonEnd = 539;
constexpr int32_t kPistonSteps = 19;
constexpr int32_t kTitleOpensAgain = 1921;
int32_t ClearOfPistonEnds(int32_t frame) {
    if (frame < kFirstPistonEnd || frame >= kTitleOpensAgain) return frame;
    return (frame - kFirstPistonEnd) % kPistonSteps == 0 ? frame + 1 : frame;
}

void Tap(PlaybackScript& script, int32_t key, int32_t frame) { script.Tap(key, ClearOfPistonEnds(frame)); }

// A press on the title menu is repeated two frames later, for the second
// visit, whose piston steps are not counted here (a repeat while the menu
// scrolls is ignored).
void TitleTap(PlaybackScript& script, int32_t key, int32_t frame) {
    const int32_t at = ClearOfPistonEnds(frame);
    script.Tap(key, at).Tap(key, at + 2);
}

PlaybackScript OptionsWalk() {
    PlaybackScript script;
    Tap(script, kEnter, kQualityChoice);                 // high quality
    TitleTap(script, kDown, kTitleMoves);                // two players
    TitleTap(script, kDown, kTitleMoves + 40);           // options
    TitleTap(script, kEnter, kTitleMoves + 80);          // open the panel
    Tap(script, kLeft, kOptionsInput);                   // back -> touch controls
    Tap(script, kUp, kOptionsInput + 6);                 // -> redefine controls
    Tap(script, kEnter, kOptionsInput + 12);             // start asking
    for (size_t i = 0; i < kNewKeys.size(); ++i) {
        Tap(script, kNewKeys[i], kFirstAnswer + kAnswerSpacing * static_cast<int32_t>(i));
    }
    Tap(script, 70, kConfirm);                           // any key keeps the new set
    Tap(script, kRight, kBack);                          // redefine -> credits
    Tap(script, kDown, kBack + 6);                       // -> back
    Tap(script, kEnter, kBack + 12);                     // close the panel
    TitleTap(script, kNewKeys[1], kToScores);            // the menu obeys the new "down": high scores
    TitleTap(script, kEnter, kToScores + 40);
    Tap(script, 70, kToScores + 260);                    // any key leaves the high scores
    TitleTap(script, kEnter, kNewGame);                  // back on the title: a one-player game
    script.Hold(70, kStoryHold, kStoryHold + 80);        // holding skips the story to its controls page
    script.Tap(70, kStoryEnd);                           // a new press ends it: the first level follows
    return script;
}

class OptionsRun : public HomeFolderRunTest {
protected:
    void SetUp() override {
        HomeFolderRunTest::SetUp();
        s_roomsSeen.clear();
        Runner_SetFrameRoutine(&RecordingFrame);
        TestControls_Set(SteadyControls(kFrames));
    }

    // A run from a fresh save folder, or (`keepSaves`) from the one the last run left.
    int RunWithPlayback(const PlaybackScript& script, bool keepSaves = false) {
        if (!keepSaves) std::filesystem::remove_all(SaveFolder());
        std::filesystem::create_directories(SaveFolder());
        WritePlayback(SaveFolder() + "/input.rec", script, kFrames);
        s_roomsSeen.clear();
        s_roomLog.clear();
        s_frame = 0;
        s_atStart = StartSettings{};
        s_panel.clear();
        return Run({"-playback", "input.rec"}, &FillCompiledGameInfo);
    }

    std::string SaveFileBytes() const {
        std::ifstream in(SaveFolder() + "/trv2.dat", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    bool Decoded(fwl::save::SavedSettings* settings) const {
        std::ifstream in(SaveFolder() + "/trv2.dat", std::ios::binary);
        std::array<double, fwl::save::kLineCount> lines{};
        std::string line;
        for (double& value : lines) {
            if (!std::getline(in, line) || !fwl::save::ParseNumber(line, &value)) return false;
        }
        return fwl::save::Decode(lines, settings);
    }

    std::string MissingPieces() const {
        std::string missing;
        for (const char* unit : {"fwl_Object_setCalidad_Step_0", "fwl_Object_MainMenu_Step_0",
                                 "fwl_Object_MainMenu_Create_0", "fwl_Object_HighScores_Step_0"}) {
            if (UnitIsStillEmpty(unit)) missing += std::string(unit) + " ";
        }
        return missing;
    }

};

TEST_F(OptionsRun, TheOptionsWalkRedefinesTheKeysAndTheTitleSavesThemTheSameWayTwice) {
    const std::string missing = MissingPieces();
    if (!missing.empty()) GTEST_SKIP() << "the screens on the way are not written yet: " << missing;
    const std::vector<int32_t> expectedRooms = {fwl::room::pantallaInicial, fwl::room::calidad, fwl::room::portada,
                                                fwl::room::scorex,          fwl::room::portada, fwl::room::intermedio1,
                                                fwl::room::city};
    std::string firstLog;
    fwl::save::SavedSettings first{};
    for (int pass = 0; pass < 2; ++pass) {
        const int status = RunWithPlayback(OptionsWalk());
        if (Says("Compiled code calls the unknown function")) {
            GTEST_SKIP() << "built-ins the game calls are not registered";
        }
        EXPECT_EQ(status, 0) << errors.Text();
        EXPECT_EQ(s_roomsSeen, expectedRooms) << "pass " << pass << ", room@frame: " << s_roomLog;

        const std::string bytes = SaveFileBytes();
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), fwl::save::kLineCount) << "160 lines";
        fwl::save::SavedSettings settings{};
        ASSERT_TRUE(Decoded(&settings)) << "the save file reads back";
        for (size_t i = 0; i < fwl::save::kKeyLines.size(); ++i) {
            const int32_t global = fwl::save::kKeyLines[i].global;
            const int32_t asked = global == fwl::global::teclaPausa ? 12 : global - fwl::global::teclaArriba1;
            EXPECT_EQ(settings.keys[i], kNewKeys[static_cast<size_t>(asked)]) << "key line " << i;
        }
        // The file is scrambled anew at every save; what it holds must not change.
        if (pass == 0) {
            first = settings;
            firstLog = s_roomLog;
            continue;
        }
        EXPECT_EQ(s_roomLog, firstLog) << "the second run changes rooms on the same frames";
        EXPECT_EQ(settings.keys, first.keys);
        EXPECT_EQ(settings.flags, first.flags);
        EXPECT_EQ(settings.musicVolume, first.musicVolume);
        EXPECT_EQ(settings.soundVolume, first.soundVolume);
    }
}

// Options changed and the program left from the title menu at once: the
// title saved before the change, so the panel's close must have saved it.
TEST_F(OptionsRun, OptionsChangedThenExitFromTheTitleAreFoundAtTheNextStart) {
    const std::string missing = MissingPieces();
    if (!missing.empty()) GTEST_SKIP() << "the screens on the way are not written yet: " << missing;
    PlaybackScript script;
    Tap(script, kEnter, kQualityChoice);        // high quality
    TitleTap(script, kDown, kTitleMoves);       // two players
    TitleTap(script, kDown, kTitleMoves + 40);  // options
    TitleTap(script, kEnter, kTitleMoves + 80); // open the panel, on "back"
    Tap(script, kLeft, kOptionsInput);          // -> touch controls
    Tap(script, kUp, kOptionsInput + 6);        // -> redefine controls
    Tap(script, kUp, kOptionsInput + 12);       // -> language
    Tap(script, kEnter, kOptionsInput + 18);    // Spanish
    Tap(script, kRight, kOptionsInput + 30);    // -> touch hand
    Tap(script, kDown, kOptionsInput + 36);     // -> credits
    Tap(script, kDown, kOptionsInput + 42);     // -> back
    Tap(script, kEnter, kOptionsInput + 48);    // close the panel
    TitleTap(script, kDown, kToScores);         // options -> high scores
    TitleTap(script, kDown, kToScores + 40);    // -> exit
    TitleTap(script, kEnter, kToScores + 80);   // leave the program
    const int status = RunWithPlayback(script);
    if (Says("Compiled code calls the unknown function")) GTEST_SKIP() << "built-ins the game calls are not registered";
    ASSERT_EQ(status, 0) << errors.Text();
    const std::vector<int32_t> rooms = {fwl::room::pantallaInicial, fwl::room::calidad, fwl::room::portada};
    ASSERT_EQ(s_roomsSeen, rooms) << "the walk ends on the title menu; room@frame: " << s_roomLog;
    ASSERT_LT(s_frame, kFrames) << "the program was left by the title's exit, not by the frame limit";
    fwl::save::SavedSettings saved{};
    ASSERT_TRUE(Decoded(&saved)) << "the save file reads back";
    EXPECT_EQ(saved.flags[0], 1) << "the language line holds Spanish";

    // The next start: the start screen loads the file before its first frame.
    LimitFrames(3);
    ASSERT_EQ(RunWithPlayback(PlaybackScript(), true), 0) << errors.Text();
    EXPECT_EQ(s_atStart.idioma, 1) << "Spanish at the next start";
    EXPECT_DOUBLE_EQ(s_atStart.volMusica, 0.8) << "the other settings as they were";
    EXPECT_DOUBLE_EQ(s_atStart.volSonido, 0.5);
}

// The whole redefinition as a player types it: every answer held for a
// tenth of a second, with no regard for the title's piston steps under the
// panel, then the confirmation by each key the panel also activates with
// (Enter, space, the new fire key). The confirmation must end the mode for
// good: ten seconds later the new keys are still in force and no prompt is up.
TEST_F(OptionsRun, TheWholeRedefinitionTakesEveryAnswerAndTheConfirmationOnlyConfirms) {
    const std::string missing = MissingPieces();
    if (!missing.empty()) GTEST_SKIP() << "the screens on the way are not written yet: " << missing;
    constexpr int32_t kHold = 6, kSpacing = 17;  // a press every 17 frames meets every phase of the pistons' 20
    constexpr int32_t kWalkEnd = 2200;
    const int32_t confirmKeys[] = {kEnter, 32, kNewKeys[4]};
    for (const int32_t confirm : confirmKeys) {
        SCOPED_TRACE("confirmed with key " + std::to_string(confirm));
        PlaybackScript script;
        Tap(script, kEnter, kQualityChoice);
        TitleTap(script, kDown, kTitleMoves);
        TitleTap(script, kDown, kTitleMoves + 40);
        TitleTap(script, kEnter, kTitleMoves + 80);
        Tap(script, kLeft, kOptionsInput);
        Tap(script, kUp, kOptionsInput + 6);
        Tap(script, kEnter, kOptionsInput + 12);  // the first prompt
        int32_t at = kFirstAnswer;
        for (const int32_t key : kNewKeys) {
            script.Hold(key, at, at + kHold - 1);
            at += kSpacing;
        }
        const int32_t confirmAt = at + 20;
        script.Hold(confirm, confirmAt, confirmAt + kHold - 1);
        LimitFrames(kWalkEnd);
        ASSERT_EQ(RunWithPlayback(script), 0) << errors.Text();
        ASSERT_EQ(s_panel.size(), static_cast<size_t>(kWalkEnd));
        const PanelState asking = s_panel[static_cast<size_t>(confirmAt - 1)];
        EXPECT_EQ(asking.redefine, 1);
        EXPECT_EQ(asking.tecla, 14) << "all thirteen answers were taken before the confirmation";
        for (size_t f = static_cast<size_t>(confirmAt) + kHold; f < s_panel.size(); ++f) {
            ASSERT_EQ(s_panel[f].redefine, 0) << "the mode ended and did not start again (frame " << f << ")";
        }
        ASSERT_GT(kWalkEnd - confirmAt, 600) << "the run outlasts the ten seconds that would bring the defaults back";
        for (size_t i = 0; i < kKeyGlobals.size(); ++i) {
            EXPECT_EQ(s_keysAtEnd[i], kNewKeys[i]) << "answer " << i + 1;
        }
    }
}

}  // namespace
